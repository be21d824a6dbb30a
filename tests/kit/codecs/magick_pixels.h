// Test helpers for codec tests: pixels as ImageMagick reads a file, the colour one of our
// images shows at a point, and a pixel-by-pixel comparison of the two.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kit/image.h"
#include "support/temp_dir.h"

struct MagickPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // top row first, 4 bytes a pixel

    kit::RgbQuad at(uint32_t x, uint32_t yTop) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(yTop) * width + x) * 4];
        return kit::RgbQuad{p[2], p[1], p[0], p[3]};
    }
};

inline std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// Reads `input` (a quoted path, maybe with a [page] suffix) with ImageMagick, applying
// `options` after reading; false when ImageMagick fails.
inline bool ReadWithMagick(const std::string& input, MagickPixels& out,
                           const std::string& options = "") {
    std::string size, bytes;
    if (RunCommand("convert " + input + " " + options + " -format '%w %h' info: 2>/dev/null",
                   &size) != 0)
        return false;
    if (std::sscanf(size.c_str(), "%u %u", &out.width, &out.height) != 2)
        return false;
    if (RunCommand("convert " + input + " " + options + " -depth 8 rgba:- 2>/dev/null", &bytes) !=
        0)
        return false;
    out.rgba.assign(bytes.begin(), bytes.end());
    return out.rgba.size() == static_cast<size_t>(out.width) * out.height * 4;
}

// The colour our image shows at (x, row from the top), its fourth byte the opacity;
// a pixel of the transparent index shows opacity 0.
inline kit::RgbQuad Shown(const kit::Image& image, uint32_t x, uint32_t yTop) {
    const uint32_t y = image.height() - 1 - yTop;
    kit::RgbQuad c = image.pixelColor(x, y, true);
    if (image.bpp() != 24 && image.transIndex() >= 0 &&
        image.pixelIndex(x, y) == image.transIndex())
        c.reserved = 0;
    return c;
}

// Every pixel of ours shows what ImageMagick shows: colour and opacity within tolerance,
// full transparency exactly (colours of fully transparent pixels do not matter).
inline void ExpectSameAsMagick(const kit::Image& ours, const MagickPixels& theirs, int tolerance,
                               const std::string& label) {
    ASSERT_TRUE(ours.isValid()) << label;
    ASSERT_EQ(ours.width(), theirs.width) << label;
    ASSERT_EQ(ours.height(), theirs.height) << label;
    size_t mismatches = 0;
    std::string first;
    for (uint32_t y = 0; y < theirs.height; ++y) {
        for (uint32_t x = 0; x < theirs.width; ++x) {
            const kit::RgbQuad a = Shown(ours, x, y), b = theirs.at(x, y);
            auto near = [tolerance](int p, int q) { return std::abs(p - q) <= tolerance; };
            const bool same =
                (a.reserved == 0) == (b.reserved == 0) && near(a.reserved, b.reserved) &&
                (a.reserved == 0 ||
                 (near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue)));
            if (!same && mismatches++ == 0) {
                first = "at " + std::to_string(x) + "," + std::to_string(y) + " ours rgba " +
                        std::to_string(a.red) + "," + std::to_string(a.green) + "," +
                        std::to_string(a.blue) + "," + std::to_string(a.reserved) + " theirs " +
                        std::to_string(b.red) + "," + std::to_string(b.green) + "," +
                        std::to_string(b.blue) + "," + std::to_string(b.reserved);
            }
        }
    }
    EXPECT_EQ(mismatches, 0u) << label << ": first difference " << first;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
