// The PNG file writer behind encodePng: chunks written by hand, the image data filtered
// and deflated quickly (libdeflate, or runs of one byte as the only matches on
// photographic rows), or with Zopfli when the smallest file is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit::codecs {

struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 8;
    int colorType = 2;             // 2 RGB, 3 palette, 6 RGBA
    std::vector<uint8_t> palette;  // PLTE: red, green, blue per entry
    std::vector<uint8_t> trans;    // tRNS as the chunk holds it
    uint32_t xPerMetre = 0;        // pHYs, written when both are set
    uint32_t yPerMetre = 0;
};

// How the image data is compressed.
enum class PngEffort {
    Small,     // for speed: the filtering and deflate chosen on a sample of the rows
    Smallest,  // for bytes: the filterings ranked, the best deflated with Zopfli
};

// Appends the PNG file of the rows (unfiltered, top row first, each of the layout's
// row size) to out. False with error set when memory runs out.
bool writePngFile(const PngLayout& layout, const std::vector<uint8_t>& rows, PngEffort effort,
                  std::vector<uint8_t>& out, std::string& error);

}  // namespace kit::codecs
