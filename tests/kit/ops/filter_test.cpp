// The 3x3 filter: interior sums, the border rule, factor and offset, kernel
// orientation, paletted images and the alpha plane.
#include "kit/ops/filter.h"

#include <gtest/gtest.h>

namespace {

const kit::Kernel3 kSoften = {1, 1, 1, 1, 8, 1, 1, 1, 1};
const kit::Kernel3 kSharpen = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
const kit::Kernel3 kEdge = {-1, -1, -1, -1, 8, -1, -1, -1, -1};

// A grey image at 24 bits, or at 8 bits with the grey ramp (index = grey value).
kit::Image greyImage(uint32_t w, uint32_t h, int bpp, uint8_t fill) {
    kit::Image img;
    EXPECT_TRUE(img.create(w, h, bpp));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.setPixelColor(x, y, kit::RgbQuad{fill, fill, fill, 0});
    return img;
}

uint8_t grey(const kit::Image& img, uint32_t x, uint32_t y) {
    const kit::RgbQuad c = img.pixelColor(x, y, false);
    EXPECT_TRUE(c.red == c.green && c.green == c.blue);
    return c.red;
}

void setGrey(kit::Image& img, uint32_t x, uint32_t y, uint8_t v) {
    img.setPixelColor(x, y, kit::RgbQuad{v, v, v, 0});
}

class FilterDepthTest : public ::testing::TestWithParam<int> {};

TEST_P(FilterDepthTest, SoftenIsAWeightedMeanRescaledAtTheBorder) {
    kit::Image img = greyImage(3, 3, GetParam(), 0);
    setGrey(img, 1, 1, 160);
    ASSERT_TRUE(kit::filter(img, kSoften, 16, 0));
    EXPECT_EQ(grey(img, 1, 1), 80);                    // 8 * 160 / 16, all nine weights used
    EXPECT_EQ(grey(img, 0, 0), 160 * 16 / (11 * 16));  // corner: weights 8 + 3 used
    EXPECT_EQ(grey(img, 1, 0), 160 * 16 / (13 * 16));  // side: weights 8 + 5 used
    EXPECT_EQ(grey(img, 2, 2), 14);
}

TEST_P(FilterDepthTest, EdgeGives255PlusCentreContrastInsideAnd255OnTheBorder) {
    kit::Image img = greyImage(5, 5, GetParam(), 100);
    setGrey(img, 2, 2, 90);
    ASSERT_TRUE(kit::filter(img, kEdge, -1, 255));
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            // Centre: 255 + 8*90 - 8*100 = 175; its neighbours 255 + 800 - 790, clamped.
            const int expected = (x == 2 && y == 2) ? 175 : 255;
            EXPECT_EQ(grey(img, x, y), expected) << x << "," << y;
        }
}

TEST_P(FilterDepthTest, SharpenHasUnitGainOnAFlatImageIncludingTheBorder) {
    kit::Image img = greyImage(4, 3, GetParam(), 77);
    ASSERT_TRUE(kit::filter(img, kSharpen, 7, 0));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(grey(img, x, y), 77) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(TrueColourAndGreyPalette, FilterDepthTest, ::testing::Values(24, 8));

TEST(FilterTest, KernelTopRowReadsThePixelAboveAndZeroFactorAddsOffsetOnly) {
    // One column, rows from the bottom: 10, 20, 30. Only the top-centre weight is set,
    // so each pixel takes the one above it; the top row has no weight inside (w = 0).
    kit::Image img = greyImage(1, 3, 24, 0);
    setGrey(img, 0, 0, 10);
    setGrey(img, 0, 1, 20);
    setGrey(img, 0, 2, 30);
    ASSERT_TRUE(kit::filter(img, {0, 1, 0, 0, 0, 0, 0, 0, 0}, 0, 5));
    EXPECT_EQ(grey(img, 0, 0), 25);
    EXPECT_EQ(grey(img, 0, 1), 35);
    EXPECT_EQ(grey(img, 0, 2), 5);
}

TEST(FilterTest, ChannelsAreFilteredApartAndAlphaIsKept) {
    kit::Image img;
    ASSERT_TRUE(img.create(2, 1, 24));
    img.setPixelColor(0, 0, kit::RgbQuad{0, 90, 180, 0});
    img.setPixelColor(1, 0, kit::RgbQuad{90, 0, 18, 0});
    img.alphaCreate(42);
    ASSERT_TRUE(kit::filter(img, kSoften, 16, 0));
    // Each pixel uses weights 8 (itself) + 1 (the other): (8 * own + other) / 9.
    EXPECT_EQ(img.pixelColor(0, 0, false), (kit::RgbQuad{10, 80, 162, 0}));
    EXPECT_EQ(img.pixelColor(1, 0, false), (kit::RgbQuad{80, 10, 36, 0}));
    EXPECT_EQ(img.alphaAt(1, 0), 42);
}

TEST(FilterTest, OversizedWeightsAndEmptyImagesAreRefused) {
    kit::Image img = greyImage(2, 2, 24, 1);
    EXPECT_FALSE(kit::filter(img, {0, 0, 0, 0, 1 << 30, 0, 0, 0, 0}, 1, 0));
    EXPECT_NE(img.lastError().find("kernel"), std::string::npos);
    EXPECT_EQ(grey(img, 0, 0), 1);
    kit::Image empty;
    EXPECT_FALSE(kit::filter(empty, kSoften, 16, 0));
}

}  // namespace
