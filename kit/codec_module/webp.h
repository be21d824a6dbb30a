// WebP writing, shared by the WebP codec entry (webp.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::codecs {

// Encodes the first page as a lossless WebP file, every pixel's colour and opacity kept
// exactly (the colour of clear pixels too). Opacity is the alpha plane's, else the
// palette's, and 0 for the transparent index (or, at 24 bits without alpha, the
// transparent colour) as a PNG written from the image shows it.
bool encodeWebp(const std::vector<const Image*>& pages, const std::string& extension,
                std::vector<uint8_t>& out, std::string& error);

}  // namespace kit::codecs
