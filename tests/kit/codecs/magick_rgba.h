// Test helpers for codecs read against ImageMagick: a file's pixels as ImageMagick reads
// them, compared with a decoded kit image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/image.h"
#include "support/temp_dir.h"

namespace magick {

// Raw 8-bit RGBA of a file, top row first, as ImageMagick's `convert` reads it.
struct Rgba {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Runs a shell command line and fails the test when it does not succeed.
inline void Run(const std::string& commandLine) {
    ASSERT_EQ(RunCommand(commandLine + " 2>&1"), 0) << commandLine;
}

inline Rgba Read(const CTempDir& dir, const std::string& path) {
    Rgba out;
    std::string size;
    EXPECT_EQ(RunCommand("identify -format '%w %h' '" + path + "[0]'", &size), 0) << path;
    out.width = static_cast<uint32_t>(std::strtoul(size.c_str(), nullptr, 10));
    out.height =
        static_cast<uint32_t>(std::strtoul(size.c_str() + size.find(' ') + 1, nullptr, 10));
    const std::string raw = dir.file("magick.rgba");
    EXPECT_EQ(RunCommand("convert '" + path + "[0]' -depth 8 'rgba:" + raw + "'"), 0) << path;
    out.pixels = ReadBytes(raw);
    EXPECT_EQ(out.pixels.size(), size_t{4} * out.width * out.height) << path;
    return out;
}

// The largest difference between the image's red, green, blue (and alpha, when
// compareAlpha) and ImageMagick's, over all pixels; 999 when the sizes differ. The
// colour of pixels that are fully transparent in both is not compared.
inline int MaxDifference(const kit::Image& image, const Rgba& ref, bool compareAlpha) {
    if (image.width() != ref.width || image.height() != ref.height ||
        ref.pixels.size() != size_t{4} * ref.width * ref.height)
        return 999;
    int worst = 0;
    for (uint32_t j = 0; j < ref.height; ++j) {
        for (uint32_t x = 0; x < ref.width; ++x) {
            const kit::RgbQuad c = image.pixelColor(x, ref.height - 1 - j);
            const uint8_t* p = &ref.pixels[(size_t{j} * ref.width + x) * 4];
            if (compareAlpha && c.reserved == 0 && p[3] == 0)
                continue;
            worst = std::max(
                {worst, std::abs(c.red - p[0]), std::abs(c.green - p[1]), std::abs(c.blue - p[2])});
            if (compareAlpha)
                worst = std::max(worst, std::abs(c.reserved - p[3]));
        }
    }
    return worst;
}

}  // namespace magick
