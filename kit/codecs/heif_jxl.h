// The kit's side of the HEIF and JPEG XL decoder module: loading it on first use and
// turning what it decodes into an image. Shared by the HEIC, AVIF and JPEG XL codecs and
// the About box's library versions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/codecs/heif_jxl_decoder.h"
#include "kit/image.h"

namespace kit::codecs::heif_jxl {

// The decoder module, loaded on the first call; nullptr with the reason when it cannot
// be loaded.
const VelmoraHeifJxlDecoder* loadedDecoder(std::string& error);

// Decodes page `page` through one of the module's decoders into out: 24 bits, with an
// alpha plane when the picture has alpha, its numFrames() the file's page count. On
// failure error is "<format>: <reason>".
bool decodePage(VelmoraDecodePageFn VelmoraHeifJxlDecoder::*decoder, const uint8_t* data,
                size_t size, int page, const char* format, Image& out, std::string& error);

}  // namespace kit::codecs::heif_jxl
