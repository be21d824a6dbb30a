// Interleaved 8-bit RGBA pixels (what the WebP, HEIF and JPEG XL libraries hand over,
// top row first) into a 24-bit image with an alpha plane when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/image.h"

namespace kit::codecs {

// Makes out (width x height, 24 bits) from rows of 4 bytes a pixel, `stride` bytes apart,
// red first; with `alpha` the fourth bytes become the alpha plane. On failure error is
// "<format>: <reason>".
bool imageFromRgba(const uint8_t* pixels, uint32_t width, uint32_t height, size_t stride,
                   bool alpha, const char* format, Image& out, std::string& error);

// Whether any fourth byte is below 255.
bool anyTranslucent(const uint8_t* pixels, uint32_t width, uint32_t height, size_t stride);

}  // namespace kit::codecs
