// Helpers for the tests of the WebP, HEIF and JPEG XL readers: a test picture, and pixels
// compared as the person sees them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image.h"
#include "magick_pixels.h"

namespace picturetest {

// A picture with every colour channel (and alpha, when asked) varying.
inline kit::Image Pattern(uint32_t w, uint32_t h, bool alpha) {
    kit::Image image;
    EXPECT_TRUE(image.create(w, h, 24));
    if (alpha)
        image.alphaCreate();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            image.setPixelColor(x, y,
                                kit::RgbQuad{uint8_t(x * 11 + y), uint8_t(y * 23 ^ x),
                                             uint8_t(x * y * 5), uint8_t(x * 17 + y * 9)},
                                true);
    return image;
}

// Pixels differing in colour or opacity (an image without alpha is opaque; the colour of
// pixels clear in both does not count); the sizes must be equal.
inline size_t Differences(const kit::Image& ours, const kit::Image& theirs,
                          const std::string& label, int tolerance = 0) {
    EXPECT_EQ(ours.width(), theirs.width()) << label;
    EXPECT_EQ(ours.height(), theirs.height()) << label;
    if (ours.width() != theirs.width() || ours.height() != theirs.height())
        return SIZE_MAX;
    size_t wrong = 0;
    for (uint32_t y = 0; y < ours.height(); ++y) {
        for (uint32_t x = 0; x < ours.width(); ++x) {
            const kit::RgbQuad a = Shown(ours, x, y), b = Shown(theirs, x, y);
            if (a.reserved == 0 && b.reserved == 0)
                continue;
            wrong += std::abs(a.red - b.red) > tolerance ||
                     std::abs(a.green - b.green) > tolerance ||
                     std::abs(a.blue - b.blue) > tolerance || a.reserved != b.reserved;
        }
    }
    return wrong;
}

// A file the decoder must refuse, and a piece of the message that names why.
struct RefusedFile {
    const char* label;
    std::vector<uint8_t> bytes;
    int page;
    const char* needle;
};

// Each file fails to decode as type, leaves no picture and says why.
inline void ExpectRefused(const std::vector<RefusedFile>& cases, int type) {
    for (const RefusedFile& c : cases) {
        kit::Image image;
        EXPECT_FALSE(kit::decode(image, c.bytes.data(), c.bytes.size(), type, c.page)) << c.label;
        EXPECT_FALSE(image.isValid()) << c.label;
        EXPECT_NE(image.lastError().find(c.needle), std::string::npos)
            << c.label << ": " << image.lastError();
    }
}

}  // namespace picturetest
