// TIFF codec: the option bit its writer (codec_module/tiff_encode.cpp) reads.
#pragma once

#include <cstdint>

namespace kit::codecs {

// Codec option bit for IMAGE_TYPE_TIF: compress with Deflate instead of LZW.
inline constexpr uint32_t kTiffOptionDeflate = 1;

}  // namespace kit::codecs
