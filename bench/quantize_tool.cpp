// quantize_tool IN.ppm OUT.ppm: the 8-bit conversion (octree palette, error diffusion)
// of a binary PPM file, written back as PPM, for side-by-side timing with other tools.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ops/depth_edits.h"

namespace {

// Reads the next header number, skipping white space and comments.
bool ReadNumber(std::istream& in, uint32_t& value) {
    // A '#' starts a comment that runs to the end of the line, and the loop then keeps skipping
    // white space.
    int c = in.get();
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = in.get();
        c = in.get();
    }
    if (!std::isdigit(c))
        return false;
    uint64_t v = 0;
    // Reading stops once the value reaches 1,000,000, and a further digit then fails the
    // white-space test: "1000000 " gives 1,000,000, but "10000000" gives false.
    while (std::isdigit(c) && v < 1000000) {
        v = v * 10 + static_cast<uint64_t>(c - '0');
        c = in.get();
    }
    value = static_cast<uint32_t>(v);
    // Exactly one white-space byte after the number is consumed, so after maxval the stream stands
    // on the first pixel byte.
    return std::isspace(c);
}

bool ReadPpm(const std::string& path, CIcoImage& item) {
    std::ifstream in(path, std::ios::binary);
    uint32_t w = 0, h = 0, maxval = 0;
    if (!in || in.get() != 'P' || in.get() != '6' || !ReadNumber(in, w) || !ReadNumber(in, h) ||
        !ReadNumber(in, maxval) || maxval != 255 || !item.create(w, h, 24))
        return false;
    std::vector<uint8_t> line(static_cast<size_t>(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {  // the file's first row is the top one
        if (!in.read(reinterpret_cast<char*>(line.data()),
                     static_cast<std::streamsize>(line.size())))
            return false;
        // File rows run top-down and the image's rows run bottom-up, so file row y goes to row
        // h-1-y.
        uint8_t* row = item.mutableRow(h - 1 - y);
        for (uint32_t x = 0; x < w; ++x) {
            // Red and blue swap places, because the file holds red, green, blue and the image
            // blue, green, red.
            row[3 * x] = line[3 * x + 2];
            row[3 * x + 1] = line[3 * x + 1];
            row[3 * x + 2] = line[3 * x];
        }
    }
    return true;
}

bool WritePpm(const std::string& path, const CIcoImage& item) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << item.width() << " " << item.height() << "\n255\n";
    std::vector<uint8_t> line(static_cast<size_t>(item.width()) * 3);
    // The loop counts from height-1 down to 0 without unsigned wrap, so the top row is written
    // first.
    for (uint32_t y = item.height(); y-- > 0;) {
        for (uint32_t x = 0; x < item.width(); ++x) {
            // Colours are read through pixelColor, not from the row bytes, so the writer does not
            // depend on how the converted image stores its pixels.
            const kit::RgbQuad c = item.pixelColor(x, y, false);
            line[3 * x] = c.red;
            line[3 * x + 1] = c.green;
            line[3 * x + 2] = c.blue;
        }
        out.write(reinterpret_cast<const char*>(line.data()),
                  static_cast<std::streamsize>(line.size()));
    }
    // The stream state covers every write, so any failed write makes this return false.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quantize_tool IN.ppm OUT.ppm\n";
        return 2;
    }
    CIcoImage item;
    if (!ReadPpm(argv[1], item)) {
        std::cerr << "quantize_tool: cannot read " << argv[1] << " as an 8-bit binary PPM\n";
        return 1;
    }
    ApplyBpp8(item);
    if (!WritePpm(argv[2], item)) {
        std::cerr << "quantize_tool: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
