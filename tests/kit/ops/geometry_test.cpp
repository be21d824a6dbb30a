// Flip and mirror at every depth, with the alpha plane following the pixels.
#include "kit/ops/geometry.h"

#include <gtest/gtest.h>

namespace {

// An image whose every pixel and alpha value differs from its neighbours'.
kit::Image patterned(uint32_t w, uint32_t h, int bpp) {
    kit::Image img;
    EXPECT_TRUE(img.create(w, h, bpp));
    img.alphaCreate();
    // For paletted depths the values wrap at the palette size, so at 1 bit `colors` is 2 and v
    // alternates 0, 1 along a row because the x step of 7 is odd; 24 bits wraps at 256.
    const int colors = bpp == 24 ? 256 : 1 << bpp;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const auto v =
                static_cast<uint8_t>((x * 7 + y * 3 + 1) % static_cast<uint32_t>(colors));
            // The 24-bit pixel gets blue v, green v ^ 0x55 and red x * 16 + y, so both coordinates
            // show in one colour; paletted depths store v as a raw index.
            if (bpp == 24)
                img.setPixelColor(x, y,
                                  kit::RgbQuad{v, static_cast<uint8_t>(v ^ 0x55),
                                               static_cast<uint8_t>(x * 16 + y), 0});
            else
                img.setPixelIndex(x, y, v);
            // The alpha value x * 20 + y stays below 256 for every case listed below (largest 10 *
            // 20 + 2), so no two pixels in a row share it.
            img.setAlphaAt(x, y, static_cast<uint8_t>(x * 20 + y));
        }
    return img;
}

struct GeometryCase {
    int bpp;
    uint32_t width;
    uint32_t height;
};

class GeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, FlipReversesRowsAndMirrorReversesColumnsWithAlpha) {
    const auto [bpp, w, h] = GetParam();
    const kit::Image original = patterned(w, h, bpp);

    // The edits go to copies of `original`, so the last two checks can show that the source kept
    // its own pixels and alpha.
    kit::Image flipped = original;
    ASSERT_TRUE(kit::flip(flipped));
    kit::Image mirrored = original;
    ASSERT_TRUE(kit::mirror(mirrored));

    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            SCOPED_TRACE(testing::Message() << "x=" << x << " y=" << y);
            // Flip maps row y to h - 1 - y and mirror maps column x to w - 1 - x; in the 11x3
            // case, flipped (0, 0) must equal original (0, 2).
            EXPECT_EQ(flipped.pixelColor(x, y), original.pixelColor(x, h - 1 - y));
            EXPECT_EQ(mirrored.pixelColor(x, y), original.pixelColor(w - 1 - x, y));
            EXPECT_EQ(flipped.alphaAt(x, y), original.alphaAt(x, h - 1 - y));
            EXPECT_EQ(mirrored.alphaAt(x, y), original.alphaAt(w - 1 - x, y));
        }
    // The copy the edits started from is untouched (pixels were unshared first).
    EXPECT_EQ(original.pixelColor(0, 0), patterned(w, h, bpp).pixelColor(0, 0));
    // The expected value is rebuilt from a fresh `patterned` image, which is deterministic, rather
    // than kept from before the edits.
    EXPECT_EQ(original.alphaAt(w - 1, 0), patterned(w, h, bpp).alphaAt(w - 1, 0));
}

// Odd sizes, and 1- and 4-bit widths that end inside a byte.
INSTANTIATE_TEST_SUITE_P(AllDepths, GeometryTest,
                         ::testing::Values(GeometryCase{1, 11, 3}, GeometryCase{4, 5, 4},
                                           GeometryCase{8, 7, 5}, GeometryCase{24, 3, 3},
                                           GeometryCase{24, 1, 1}),
                         [](const auto& p) {
                             // Names each case like "bpp1_11x3" so a failing depth and size show
                             // in the test name.
                             return "bpp" + std::to_string(p.param.bpp) + "_" +
                                    std::to_string(p.param.width) + "x" +
                                    std::to_string(p.param.height);
                         });

TEST(GeometryTest, EmptyImageIsRefusedWithAReason) {
    kit::Image empty;
    EXPECT_FALSE(kit::flip(empty));
    // Flip stores the reason in the image's lastError; for mirror only the false result is
    // checked.
    EXPECT_NE(empty.lastError().find("empty"), std::string::npos);
    EXPECT_FALSE(kit::mirror(empty));
}

}  // namespace
