// The Apple icon file (.icns) writer: square images, each stored under every entry type
// that holds its pixel size, in the form the type is defined for. The reader is the
// ICNS codec (icns_read.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::codecs {

// How an entry type stores its pixels.
enum class IcnsForm {
    Png,  // a PNG file
    Rgb,  // the red, green and blue planes, each run-length packed, followed by the 8-bit
          // mask chunk (`mask`) that carries the alpha
};

// The entry types written, in file order: is32 16 (+ s8mk) and il32 32 (+ l8mk), which
// older readers use; then as PNG icp4 16, icp5 32, ic11 32 (16 at 2x), ic12 64 (32 at 2x),
// ic07 128, ic08 256, ic13 256 (128 at 2x), ic09 512, ic14 512 (256 at 2x), ic10 1024 (512
// at 2x). No ARGB ic04 and ic05: the same pictures are in icp4 and icp5, and ARGB is
// shown only by recent systems (Qt's reader and icns2png skip it).
struct IcnsChunkType {
    char name[5];
    uint32_t size;
    IcnsForm form;
    char mask[5];  // the mask chunk of an Rgb entry
};
const std::vector<IcnsChunkType>& icnsChunkTypes();

// Writes the file: "icns", the file's length (big-endian), then for every entry type
// whose size one of the images has (the first of that size), the type, the chunk's
// length (its 8 header bytes included) and the image in the type's form. Images of other
// sizes, and images that are not square, are refused with error; so is a set that fills
// no chunk.
bool encodeIcns(const std::vector<const Image*>& images, std::vector<uint8_t>& out,
                std::string& error);

}  // namespace kit::codecs
