// Linear-light resizing: the brightness of fine detail, transparency that neither
// bleeds nor blurs flat areas, exact round trips through the tables, the sharpening
// limit, and bad sizes.
#include "kit/ops/linear_resize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "kit/ops/linear_light.h"
#include "op_images.h"

using kit::Image;
using kit::RgbQuad;
using opstest::rgb;

namespace {

Image Resized(const Image& source, uint32_t w, uint32_t h, bool sharpen) {
    Image out;
    // On failure the error is printed from `out`, which is still returned, so the caller's checks
    // also fail.
    EXPECT_TRUE(kit::resizeLinearLight(source, out, w, h, {.sharpen = sharpen})) << out.lastError();
    return out;
}

// 1-pixel black and white columns, opaque.
Image Stripes(uint32_t size) {
    Image image;
    image.create(size, size, 24);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            image.setPixelColor(x, y, x % 2 ? rgb(255, 255, 255) : rgb(0, 0, 0));
    return image;
}

// Left half opaque green, right half fully transparent with a red colour that must
// never show.
Image GreenBesideHiddenRed(uint32_t size) {
    Image image;
    image.create(size, size, 24);
    // Alpha starts at 0 everywhere and only the left half is set opaque below, so the red can only
    // appear through leakage from transparent pixels.
    image.alphaCreate(0);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const bool left = x < size / 2;
            image.setPixelColor(x, y, left ? rgb(0, 200, 0) : rgb(255, 0, 0));
            image.setAlphaAt(x, y, left ? 255 : 0);
        }
    return image;
}

}  // namespace

TEST(LinearLight, EveryByteComesBackThroughLinearLight) {
    // ASSERT stops at the first byte that fails to come back exactly, out of all 256.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(kit::linearToSrgb(kit::srgbToLinear(static_cast<uint8_t>(v))), v);
    // sRGB 188 is about half the linear light, which is what the stripes test below relies on.
    EXPECT_NEAR(kit::srgbToLinear(188), 0.5, 0.003);
    EXPECT_EQ(kit::linearToSrgb(-1.0f), 0);
    EXPECT_EQ(kit::linearToSrgb(2.0f), 255);
}

TEST(LinearResize, StripesShrinkToHalfTheLightNotHalfTheValue) {
    for (bool sharpen : {false, true}) {
        SCOPED_TRACE(sharpen ? "sharpened" : "plain");
        // From 256 to 16, each result pixel covers 16 columns, half black and half white, i.e.
        // linear 0.5, which encodes to about 188 rather than 127.5.
        const Image small = Resized(Stripes(256), 16, 16, sharpen);
        ASSERT_EQ(small.bpp(), 24);
        double sum = 0;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const RgbQuad c = small.pixelColor(x, y, true);
                sum += c.red + c.green + c.blue;
                // The source has no alpha plane, yet every result pixel reports alpha 255.
                ASSERT_EQ(c.reserved, 255);
            }
        EXPECT_NEAR(sum / (16 * 16 * 3), 187.5, 1.5);
    }
}

TEST(LinearResize, TransparentColourNeverBleedsAndFlatAlphaStaysExact) {
    for (bool sharpen : {false, true}) {
        for (uint32_t to : {16u, 24u, 48u, 100u}) {
            SCOPED_TRACE(std::to_string(to) + (sharpen ? " sharpened" : " plain"));
            const Image out = Resized(GreenBesideHiddenRed(128), to, to, sharpen);
            // Lanczos reaches three result pixels (plus one for the mask) from the edge.
            const uint32_t edge = to / 2;
            for (uint32_t y = 0; y < to; ++y)
                for (uint32_t x = 0; x < to; ++x) {
                    const RgbQuad c = out.pixelColor(x, y, true);
                    // Red stays at most 2 even where alpha is partial, so the hidden red adds no
                    // weight.
                    ASSERT_LE(c.red, 2) << x << "," << y;
                    // Any visible pixel keeps green of at least 150, so it is not darkened toward
                    // the transparent side, and a fully transparent pixel has its green at 0.
                    ASSERT_TRUE(c.reserved > 0 ? c.green >= 150 : c.green == 0)
                        << x << "," << y << ": " << int{c.green};
                    const int expected = x + 4 < edge ? 255 : x >= edge + 4 ? 0 : c.reserved;
                    ASSERT_EQ(c.reserved, expected) << x << "," << y;
                }
        }
    }
}

// 300 x 200 is filtered in several bands of rows, whose seams must not show.
TEST(LinearResize, SameSizeKeepsEveryVisiblePixel) {
    for (const auto& [w, h] : {std::pair{37u, 23u}, {300u, 200u}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Image source = opstest::randomImage(w, h, true);
        const Image out = Resized(source, w, h, true);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const RgbQuad a = source.pixelColor(x, y, true);
                const RgbQuad b = out.pixelColor(x, y, true);
                ASSERT_EQ(b.reserved, a.reserved) << x << "," << y;
                // Only alpha is compared where a pixel is fully transparent, because its colour
                // need not survive.
                if (a.reserved > 0) {
                    ASSERT_EQ(b, a) << x << "," << y;
                }
            }
    }
}

TEST(LinearResize, SharpensShrunkResultsUpTo48PixelsOnly) {
    // A step from dark to light, off the result's pixel grid: shrinking softens it and
    // sharpening steepens it again.
    Image step;
    step.create(256, 256, 24);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint8_t v = x < 123 ? 40 : 232;
            step.setPixelColor(x, y, rgb(v, v, v));
        }
    struct Case {
        uint32_t size;
        bool differs;
    };
    // 48 is the largest size where sharpening must change the result; at 49 and 64 it must stay
    // within 3 of the plain resize.
    for (const Case& c : {Case{16, true}, Case{48, true}, Case{49, false}, Case{64, false}}) {
        SCOPED_TRACE(c.size);
        const Image plain = Resized(step, c.size, c.size, false);
        const Image sharp = Resized(step, c.size, c.size, true);
        int largest = 0;
        // Only row 0 is scanned, since every row of the step is the same.
        for (uint32_t x = 0; x < c.size; ++x)
            largest = std::max(largest,
                               std::abs(plain.pixelColor(x, 0).red - sharp.pixelColor(x, 0).red));
        EXPECT_EQ(largest > 3, c.differs) << largest;
        // Flat ends stay flat either way.
        EXPECT_EQ(sharp.pixelColor(0, 0).red, 40);
        EXPECT_EQ(sharp.pixelColor(c.size - 1, 0).red, 232);
    }
}

TEST(LinearResize, PaletteTransparentIndexCountsAsTransparent) {
    // The image is 8-bit with a grey ramp, so index 200 reads back as grey 200; every index is
    // overwritten, left half 200 and right half 9.
    Image source = opstest::randomIndexed(32, 32, 8);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            source.setPixelIndex(x, y, x < 16 ? 200 : 9);
    source.setTransIndex(9);
    const Image out = Resized(source, 8, 8, false);
    EXPECT_EQ(out.pixelColor(0, 0).reserved, 255);
    EXPECT_EQ(out.pixelColor(0, 0).red, 200);
    EXPECT_EQ(out.pixelColor(7, 7).reserved, 0);
}

TEST(LinearResize, BadSizesAndEmptySourcesFail) {
    Image out;
    // The error goes to the destination image's lastError, since that is where it is read back.
    EXPECT_FALSE(kit::resizeLinearLight(Stripes(8), out, 0, 4));
    EXPECT_NE(out.lastError().find("out of range"), std::string::npos) << out.lastError();
    EXPECT_FALSE(kit::resizeLinearLight(Image(), out, 4, 4));
    EXPECT_NE(out.lastError().find("empty"), std::string::npos) << out.lastError();
    // After both failures the destination holds no image.
    EXPECT_FALSE(out.isValid());
}
