// The Apple icon file (.icns) writer: PNG entries of square images, each stored under
// every chunk type that holds its pixel size. Encode only; the kit reads no .icns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::codecs {

// The chunk types written and the pixel size each holds, in file order: ic04 16,
// ic05 32, ic11 32 (16 at 2x), ic12 64 (32 at 2x), ic07 128, ic08 256, ic13 256 (128 at
// 2x), ic09 512, ic14 512 (256 at 2x), ic10 1024 (512 at 2x).
struct IcnsChunkType {
    char name[5];
    uint32_t size;
};
const std::vector<IcnsChunkType>& icnsChunkTypes();

// Writes the file: "icns", the file's length (big-endian), then for every chunk type
// whose size one of the images has (the first of that size), the type, the chunk's
// length (its 8 header bytes included) and the image as a PNG file. Images of other
// sizes, and images that are not square, are refused with error; so is a set that
// fills no chunk.
bool encodeIcns(const std::vector<const Image*>& images, std::vector<uint8_t>& out,
                std::string& error);

}  // namespace kit::codecs
