// What other codecs take from the icon and cursor reader: one image of an icon or cursor,
// for the containers that hold such images (the icon and cursor resources of Windows
// programs) or whole icon and cursor files (an animated cursor's frames).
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

// Decodes image `index` of an icon or cursor file; error texts start with `name`. out's
// numFrames() is the file's image count, and a cursor's image carries its hot spot.
bool decodeIconFileImage(const uint8_t* data, size_t size, int index, const std::string& name,
                         Image& out, std::string& error);

// The image whose directory entry states the most pixels (0 stands for 256), the first
// of those that state as many; -1 when the bytes hold no icon or cursor directory.
int largestIconImage(const uint8_t* data, size_t size);

}  // namespace kit::codecs
