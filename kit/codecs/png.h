// PNG reading and writing from memory, shared by the PNG codec and the icon codec
// (which stores large images as embedded PNG files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::codecs {

// True when the bytes start with the PNG signature.
bool isPng(const uint8_t* data, size_t size);

// Decodes a whole PNG file into out (a fresh image): depth 1, 4, 8 or 24, palette,
// alpha plane, palette alpha or transparent index as the file has them.
bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error);

// Encodes the image as a PNG file, appended to out.
bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace kit::codecs
