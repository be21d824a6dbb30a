// One image of an icon or cursor, shared by the icon codec and the readers of containers
// that hold such images (the icon and cursor resources of Windows programs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/image.h"

namespace kit::codecs {

// Decodes one icon or cursor image from the bytes held from its start on: a PNG file or
// an icon bitmap (info header, palette, colour rows, AND mask; the header's height counts
// both). Error texts start with `name` ("ICO") and name the image by its number (from 1).
bool decodeIconImage(const uint8_t* block, size_t held, const std::string& name, int number,
                     Image& out, std::string& error);

}  // namespace kit::codecs
