// TIFF codec: the option bit the writer reads, and the writer itself (tiff_encode.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::codecs {

// Codec option bit for IMAGE_TYPE_TIF: compress with Deflate instead of LZW.
inline constexpr uint32_t kTiffOptionDeflate = 1;

// Writes the pages as the directories of one TIFF file, each stored as it is.
bool encodeTiff(const std::vector<const Image*>& pages, const std::string& extension,
                std::vector<uint8_t>& out, std::string& error);

}  // namespace kit::codecs
