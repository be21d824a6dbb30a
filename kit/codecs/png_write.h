// The PNG file writer behind encodePng: chunks written by hand, the image data filtered
// and deflated quickly (libdeflate, or runs of one byte as the only matches on
// photographic rows), or with Zopfli when the smallest file is asked for.
#pragma once

#include <cstdint>
#include <functional>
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

// The picture's rows as the file holds them before filtering: writes row y (0 the top),
// of the layout's row size, to out. The writer reads the rows as it needs them, from
// several threads at once, so that no copy of the whole picture is made where none is
// needed (a photograph's bands are filtered straight from the picture).
using PngRowReader = std::function<void(uint32_t y, uint8_t* out)>;

// Appends the PNG file of the rows to out. False with error set when memory runs out.
bool writePngFile(const PngLayout& layout, const PngRowReader& rows, PngEffort effort,
                  std::vector<uint8_t>& out, std::string& error);

}  // namespace kit::codecs
