// A quicker reader of the pixels of the most common PNG files, 8-bit RGBA without
// interlacing: libdeflate inflates their data many times faster than zlib under libpng's
// row reader (a 512 px icon's 1 MiB of rows in 0.1 ms instead of 1.8 ms), into one buffer
// that then becomes the image's pixels, so the run touches no more fresh memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/image.h"

namespace kit::codecs {

// Reads the pixels of an 8-bit RGBA PNG without interlacing, width x height, whose first
// IDAT chunk starts at idatAt (its length field): out becomes the picture at 24 bits with
// an alpha plane. False, with out untouched, when anything is unusual (a chunk's CRC, the
// zlib stream, a filter type, a chunk after the image data that is not ancillary): libpng
// then reads the file, and its checks and messages decide. out keeps its page data and
// settings, as create() leaves them.
bool readRgbaQuickly(const uint8_t* data, size_t size, size_t idatAt, uint32_t width,
                     uint32_t height, Image& out);

}  // namespace kit::codecs
