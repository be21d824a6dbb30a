// Device-independent bitmap decoding shared by the BMP codec and the icon codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/image.h"

namespace kit::codecs {

// Decodes a bitmap whose info header starts at data[0]. pixelOffset is where the pixel
// rows start, counted from data[0]; 0 means right after the header and palette. With
// icon set, the header's height counts the colour rows and the AND mask together (the
// icon resource form); the AND mask then becomes the alpha plane when the colour rows
// carry no alpha of their own. Error texts start with `name` ("BMP", "ICO").
bool decodeDib(const uint8_t* data, size_t size, size_t pixelOffset, bool icon, const char* name,
               Image& out, std::string& error);

}  // namespace kit::codecs
