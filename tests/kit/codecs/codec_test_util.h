// Helpers for the codec tests: files in and out, ImageMagick as an outside reader, and
// pixel comparison of a decoded image with another image or with ImageMagick's output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image.h"
#include "support/temp_dir.h"

namespace codectest {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Runs a shell command; fails the test when it does not succeed.
inline void Shell(const std::string& command) {
    std::string out;
    ASSERT_EQ(RunCommand(command + " 2>&1", &out), 0) << command << "\n" << out;
}

// The pixels ImageMagick reads from a file (one image of it), as 8-bit RGBA, top row first.
inline std::string MagickRgba(const std::string& file, uint32_t& width, uint32_t& height) {
    std::string size;
    RunCommand("identify -format '%w %h' " + Quote(file) + " 2>/dev/null", &size);
    width = height = 0;
    if (std::sscanf(size.c_str(), "%u %u", &width, &height) != 2)
        return {};
    std::string rgba;
    RunCommand("convert " + Quote(file) + " -depth 8 rgba:- 2>/dev/null", &rgba);
    return rgba;
}

// A pixel as the person sees it, rows counted from the top: colour plus opacity, where a
// transparent index or transparent colour in use counts as opacity 0.
inline kit::RgbQuad Visible(const kit::Image& img, uint32_t x, uint32_t yTop) {
    const uint32_t y = img.height() - 1 - yTop;
    kit::RgbQuad c = img.pixelColor(x, y, true);
    if (img.transIndex() >= 0) {
        if (img.bpp() <= 8) {
            if (img.pixelIndex(x, y) == img.transIndex())
                c.reserved = 0;
        } else {
            const kit::RgbQuad t = img.transColor();
            if (c.red == t.red && c.green == t.green && c.blue == t.blue)
                c.reserved = 0;
        }
    }
    return c;
}

// Largest channel difference between the image and 8-bit RGBA rows; colours of pixels
// transparent on both sides are not compared. `where` says where the largest one is.
inline int MaxDifference(const kit::Image& img, const std::string& rgba,
                         std::string* where = nullptr) {
    if (rgba.size() != 4ull * img.width() * img.height()) {
        if (where)
            *where = "size " + std::to_string(rgba.size()) + " bytes";
        return 1000;
    }
    int worst = 0;
    for (uint32_t y = 0; y < img.height(); ++y) {
        for (uint32_t x = 0; x < img.width(); ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(rgba.data()) +
                            4 * (static_cast<size_t>(y) * img.width() + x);
            const kit::RgbQuad c = Visible(img, x, y);
            int d = std::abs(c.reserved - p[3]);
            if (c.reserved != 0 || p[3] != 0)
                d = std::max(
                    {d, std::abs(c.red - p[0]), std::abs(c.green - p[1]), std::abs(c.blue - p[2])});
            if (d > worst) {
                worst = d;
                if (where)
                    *where = "pixel " + std::to_string(x) + "," + std::to_string(y) + " ours " +
                             std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                             std::to_string(c.blue) + "," + std::to_string(c.reserved) + " other " +
                             std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                             std::to_string(p[2]) + "," + std::to_string(p[3]);
            }
        }
    }
    return worst;
}

// Largest channel difference between two images of one size (1000 when sizes differ).
inline int MaxDifference(const kit::Image& a, const kit::Image& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return 1000;
    std::string rgba;
    for (uint32_t y = 0; y < b.height(); ++y) {
        for (uint32_t x = 0; x < b.width(); ++x) {
            const kit::RgbQuad c = Visible(b, x, y);
            rgba += static_cast<char>(c.red);
            rgba += static_cast<char>(c.green);
            rgba += static_cast<char>(c.blue);
            rgba += static_cast<char>(c.reserved);
        }
    }
    return MaxDifference(a, rgba);
}

// Checks that ImageMagick reads the file with the pixels of the image (within tolerance).
inline void ExpectMagickSees(const std::string& file, const kit::Image& img, int tolerance = 0) {
    uint32_t w = 0, h = 0;
    const std::string rgba = MagickRgba(file, w, h);
    ASSERT_EQ(w, img.width()) << file;
    ASSERT_EQ(h, img.height()) << file;
    std::string where;
    EXPECT_LE(MaxDifference(img, rgba, &where), tolerance) << file << ": " << where;
}

// A test picture: smooth colour ramps with a distinct value at every pixel of a row.
inline kit::Image TrueColorPicture(uint32_t w, uint32_t h, bool alpha) {
    kit::Image img;
    img.create(w, h, 24);
    if (alpha)
        img.alphaCreate();
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* p = img.mutableRow(y);
        for (uint32_t x = 0; x < w; ++x) {
            p[3 * x] = static_cast<uint8_t>(x * 7 + y);
            p[3 * x + 1] = static_cast<uint8_t>(y * 11 + 3);
            p[3 * x + 2] = static_cast<uint8_t>((x ^ y) * 5);
            if (alpha)
                img.setAlphaAt(x, y, static_cast<uint8_t>((x * 37 + y * 17) % 256));
        }
    }
    return img;
}

// A palette picture at depth 1, 4 or 8: a colourful palette and indices in a pattern.
inline kit::Image PalettePicture(uint32_t w, uint32_t h, int bpp) {
    kit::Image img;
    img.create(w, h, bpp);
    for (int i = 0; i < img.numColors(); ++i)
        img.setPaletteColor(
            i, kit::RgbQuad{static_cast<uint8_t>(i * 29), static_cast<uint8_t>(255 - i * 13),
                            static_cast<uint8_t>(i * 71), 0});
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.setPixelIndex(
                x, y,
                static_cast<uint8_t>((x * 3 + y * 5) % static_cast<uint32_t>(img.numColors())));
    return img;
}

}  // namespace codectest
