// What other codecs take from the icon and cursor reader: one image of an icon or cursor
// file held in memory (an animated cursor's frames are such files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/image.h"

namespace kit::codecs {

// Decodes image `index` of an icon or cursor file; error texts start with `name`. out's
// numFrames() is the file's image count, and a cursor's image carries its hot spot.
bool decodeIconImage(const uint8_t* data, size_t size, int index, const std::string& name,
                     Image& out, std::string& error);

// The image whose directory entry states the most pixels (0 stands for 256), the first
// of those that state as many; -1 when the bytes hold no icon or cursor directory.
int largestIconImage(const uint8_t* data, size_t size);

}  // namespace kit::codecs
