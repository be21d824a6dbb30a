// Test helpers for the raster codecs: fixture images made in code, file bytes, pixel
// comparison between two images, and comparison with what ImageMagick reads from a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image.h"
#include "support/temp_dir.h"

namespace rastertest {

enum class Palette { Colour, Grey, BlackWhite };

// A w x h image of the depth with a pattern every pixel of which differs from its
// neighbours; palette images use all their entries. withAlpha adds an alpha plane.
inline kit::Image MakeImage(int bpp, uint32_t w, uint32_t h, Palette palette = Palette::Colour,
                            bool withAlpha = false) {
    kit::Image image;
    EXPECT_TRUE(image.create(w, h, bpp)) << image.lastError();
    const int n = image.numColors();
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<uint8_t>(i * 255 / (n - 1));
        switch (palette) {
            case Palette::Colour:
                image.setPaletteColor(i, kit::RgbQuad{static_cast<uint8_t>(255 - v),
                                                      static_cast<uint8_t>((i * 97) & 255), v, 0});
                break;
            case Palette::Grey:
            case Palette::BlackWhite:
                image.setPaletteColor(i, kit::RgbQuad{v, v, v, 0});
                break;
        }
    }
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            if (bpp == 24) {
                image.setPixelColor(x, y,
                                    kit::RgbQuad{static_cast<uint8_t>((x * y * 11) & 255),
                                                 static_cast<uint8_t>(y * 53 + x * 3),
                                                 static_cast<uint8_t>(x * 37 + y), 0});
            } else {
                image.setPixelIndex(
                    x, y, static_cast<uint8_t>((x * 7 + y * 3) % static_cast<uint32_t>(n)));
            }
        }
    }
    if (withAlpha) {
        image.alphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                image.setAlphaAt(x, y, static_cast<uint8_t>(x * 40 + y * 20));
    }
    return image;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Decodes bytes with the given type; the image is invalid and error set on failure.
inline kit::Image Decode(const std::vector<uint8_t>& bytes, int type,
                         std::string* error = nullptr) {
    kit::Image image;
    kit::decode(image, bytes.data(), bytes.size(), type);
    if (error)
        *error = image.lastError();
    return image;
}

// Runs ImageMagick's convert with the arguments (a shell command tail); true on success.
inline bool Convert(const std::string& arguments) {
    return RunCommand("convert " + arguments + " 2>/dev/null") == 0;
}

// Counts the pixels whose colours differ by more than tolerance in red, green or blue,
// or (with alpha) whose opacities differ; reports the first one.
inline void ExpectSamePixels(const kit::Image& expected, const kit::Image& actual, bool alpha,
                             int tolerance = 0, const std::string& what = "") {
    ASSERT_TRUE(actual.isValid()) << what << ": " << actual.lastError();
    ASSERT_EQ(expected.width(), actual.width()) << what;
    ASSERT_EQ(expected.height(), actual.height()) << what;
    int wrong = 0;
    for (uint32_t y = 0; y < expected.height(); ++y) {
        for (uint32_t x = 0; x < expected.width(); ++x) {
            const kit::RgbQuad e = expected.pixelColor(x, y, alpha);
            const kit::RgbQuad a = actual.pixelColor(x, y, alpha);
            const bool same = std::abs(e.red - a.red) <= tolerance &&
                              std::abs(e.green - a.green) <= tolerance &&
                              std::abs(e.blue - a.blue) <= tolerance && e.reserved == a.reserved;
            if (!same && wrong++ == 0)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << " from the bottom) is "
                              << int(a.red) << "," << int(a.green) << "," << int(a.blue) << ","
                              << int(a.reserved) << ", expected " << int(e.red) << ","
                              << int(e.green) << "," << int(e.blue) << "," << int(e.reserved);
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": pixels that differ";
}

// Compares the image with ImageMagick's reading of the file: red, green and blue within
// tolerance, and the opacity (255 where the image has no alpha). -auto-orient makes
// ImageMagick honour a TGA file's origin, which it otherwise only records.
inline void ExpectMatchesImageMagick(const kit::Image& image, const std::string& path,
                                     int tolerance = 0) {
    ASSERT_TRUE(image.isValid()) << path << ": " << image.lastError();
    std::string rgba;
    ASSERT_EQ(RunCommand("convert '" + path + "' -auto-orient -depth 8 rgba:- 2>/dev/null", &rgba),
              0)
        << path;
    const uint32_t w = image.width();
    const uint32_t h = image.height();
    ASSERT_EQ(rgba.size(), size_t{w} * h * 4) << path << ": size differs from ImageMagick's";
    kit::Image theirs;
    ASSERT_TRUE(theirs.create(w, h, 24));
    theirs.alphaCreate();
    for (uint32_t r = 0; r < h; ++r) {
        for (uint32_t x = 0; x < w; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(rgba.data()) + (size_t{r} * w + x) * 4;
            theirs.setPixelColor(x, h - 1 - r, kit::RgbQuad{p[2], p[1], p[0], p[3]}, true);
        }
    }
    ExpectSamePixels(theirs, image, true, tolerance, path);
}

}  // namespace rastertest
