// Per-item colour-depth, transparency and colour-replacement edits, and the
// Bit-Depth menu's check and enable rules.
#include "ops/depth_edits.h"

#include <gtest/gtest.h>

#include "kit/ops/depth.h"

namespace {

using kit::RgbQuad;

// The braces fill blue, green and red in that order, so callers can write colours as red, green
// and blue.
RgbQuad rgb(uint8_t r, uint8_t g, uint8_t b) {
    return RgbQuad{b, g, r, 0};
}

// EXPECT rather than ASSERT lets a failed create report and still return the item.
CIcoImage Item(uint32_t w, uint32_t h, int bpp) {
    CIcoImage item;
    EXPECT_TRUE(item.create(w, h, bpp));
    item.m_strFileName = "/tmp/a.png";
    return item;
}

// A 24-bit item with an alpha channel: pixel (0,0) half transparent red, (1,0) opaque
// green, and a transparent colour in use.
CIcoImage ThirtyTwoBit() {
    CIcoImage item = Item(2, 1, 24);
    item.setPixelColor(0, 0, rgb(200, 0, 0));
    item.setPixelColor(1, 0, rgb(0, 200, 0));
    item.alphaCreate(255);
    item.setAlphaAt(0, 0, 128);
    item.setTransColor(rgb(0, 0, 100));
    item.setTransIndex(0);
    return item;
}

// One selected item with alpha counts as both 32-bit and 24-bit. After ApplyBpp24 only 24 stays
// checked, and the transparent index 0 is kept.
TEST(DepthEditsTest, ThirtyTwoToTwentyFourBlendsAlphaAndMovesTheCheckMark) {
    CIcoImage item = ThirtyTwoBit();
    EXPECT_TRUE(IsBitDepthChecked(1, &item, 32));
    EXPECT_TRUE(IsBitDepthChecked(1, &item, 24));
    ApplyBpp24(item);
    EXPECT_EQ(item.bpp(), 24);
    EXPECT_FALSE(item.alphaIsValid());
    // The expected values mix each pixel with the transparent colour (0,0,100) by its alpha. At
    // alpha 128, red 200 gives 100 and the transparent blue 100 gives 50.
    EXPECT_EQ(item.pixelColor(0, 0, false), rgb(128 * 200 >> 8, 0, 128 * 100 >> 8));
    // At alpha 255, green 200 gives 199 and the transparent blue gives 100>>8, which is 0.
    EXPECT_EQ(item.pixelColor(1, 0, false), rgb(0, 255 * 200 >> 8, 100 >> 8));
    EXPECT_FALSE(IsBitDepthChecked(1, &item, 32));
    EXPECT_TRUE(IsBitDepthChecked(1, &item, 24));
    EXPECT_EQ(item.transIndex(), 0);
}

// All sixteen source and target pairs are tried. The 24-bit source is the alpha item, so every
// target must also drop alpha, and the width stays 2.
TEST(DepthEditsTest, EveryConversionLandsOnItsDepthWithoutAlpha) {
    struct Case {
        const char* name;
        void (*apply)(CIcoImage&);
        int depth;
    };
    const std::vector<Case> cases = {
        {"1", ApplyBpp1, 1}, {"4", ApplyBpp4, 4}, {"8", ApplyBpp8, 8}, {"24", ApplyBpp24, 24}};
    for (const auto& c : cases)
        for (int from : {1, 4, 8, 24}) {
            SCOPED_TRACE(testing::Message() << from << " -> " << c.name);
            CIcoImage item = from == 24 ? ThirtyTwoBit() : Item(2, 1, from);
            ASSERT_NO_FATAL_FAILURE(c.apply(item));
            EXPECT_EQ(item.bpp(), c.depth);
            EXPECT_FALSE(item.alphaIsValid());
            EXPECT_EQ(item.width(), 2u);
        }
}

// The two-entry 1-bit palette is black then white. Going to 4 bits pads it to 16 entries with
// black and keeps each pixel's index.
TEST(DepthEditsTest, OneBitToFourKeepsPixelsAndPadsThePaletteWithBlack) {
    CIcoImage item = Item(3, 2, 1);
    item.setPalette(kit::standardPalette(1));
    item.setPixelIndex(1, 1, 1);
    item.setPixelIndex(2, 0, 1);
    ApplyBpp4(item);
    ASSERT_EQ(item.numColors(), 16);
    EXPECT_EQ(item.paletteColor(0), rgb(0, 0, 0));
    EXPECT_EQ(item.paletteColor(1), rgb(255, 255, 255));
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(item.paletteColor(i), rgb(0, 0, 0)) << i;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(item.pixelIndex(x, y), (x == 1 && y == 1) || (x == 2 && y == 0) ? 1 : 0);
}

// With no alpha, converting 8-bit to 8-bit keeps the palette, and the pixel buffer is still shared
// with the copy, so nothing was written.
TEST(DepthEditsTest, EightBitWithoutAlphaKeepsPaletteAndPixels) {
    CIcoImage item = Item(2, 2, 8);
    item.setPaletteColor(9, rgb(1, 2, 3));
    item.setPixelIndex(1, 1, 9);
    const CIcoImage before = item;
    ApplyBpp8(item);
    EXPECT_EQ(item.palette(), before.palette());
    EXPECT_TRUE(item.sharesPixelsWith(before));
}

// Four pixels hold three distinct colours, two of them red, so the quantized table has three
// entries and each pixel maps back to its exact colour.
TEST(DepthEditsTest, TrueColourToEightKeepsIndexZeroOnTheQuantizedPalette) {
    CIcoImage item = Item(4, 1, 24);
    const RgbQuad colors[4] = {rgb(250, 0, 0), rgb(0, 250, 0), rgb(0, 0, 250), rgb(250, 0, 0)};
    for (uint32_t x = 0; x < 4; ++x)
        item.setPixelColor(x, 0, colors[x]);
    item.setTransColor(rgb(0, 250, 0));
    item.setTransIndex(0);
    ApplyBpp8(item);
    ASSERT_EQ(item.bpp(), 8);
    // The transparent index stays 0 even though the palette was rebuilt.
    EXPECT_EQ(item.transIndex(), 0);
    // Octree order: blue (child 1), green (2), red (4); the rest of the table black.
    EXPECT_EQ(item.paletteColor(0), rgb(0, 0, 250));
    EXPECT_EQ(item.paletteColor(1), rgb(0, 250, 0));
    EXPECT_EQ(item.paletteColor(2), rgb(250, 0, 0));
    EXPECT_EQ(item.paletteColor(3), rgb(0, 0, 0));
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(item.pixelColor(x, 0, false), colors[x]) << x;
}

// Converting to 4 bits sets the transparent index to -1, while converting to 1 bit keeps index 1.
TEST(DepthEditsTest, FourBitClearsTheTransparentColourOneBitKeepsIt) {
    CIcoImage four = Item(2, 1, 24);
    four.setTransIndex(0);
    ApplyBpp4(four);
    EXPECT_EQ(four.transIndex(), -1);
    CIcoImage one = Item(2, 1, 8);
    one.setTransIndex(1);
    ApplyBpp1(one);
    EXPECT_EQ(one.transIndex(), 1);
}

TEST(TransparencyEditsTest, WriteRgbSetsColourAndIndex) {
    struct Case {
        int bpp;
        int expectedIndex;
    };
    // The grey ramp of a fresh 8-bit item holds (90, 90, 90) at 90; a 4-bit one is
    // nearest at 85 (index 5).
    for (const Case& c : {Case{24, 0}, Case{8, 90}, Case{4, 5}, Case{1, 0}}) {
        CIcoImage item = Item(1, 1, c.bpp);
        ApplyTransColor(item, kit::MakeColor(90, 91, 89));
        EXPECT_EQ(item.transIndex(), c.expectedIndex) << c.bpp;
        // The stored transparent colour is the exact requested one, (90,91,89), even where the
        // index points at a plain grey entry.
        EXPECT_EQ(item.transColor(), rgb(90, 91, 89)) << c.bpp;
    }
}

// ApplyTransRemove returns true when it leaves an item alone. The alpha item keeps index 0, while
// the 24-, 8- and 1-bit items report false and lose their index.
TEST(TransparencyEditsTest, RemoveSkipsThirtyTwoBitItemsOnly) {
    CIcoImage alpha = ThirtyTwoBit();
    EXPECT_TRUE(ApplyTransRemove(alpha));
    EXPECT_EQ(alpha.transIndex(), 0);
    for (int bpp : {24, 8, 1}) {
        CIcoImage item = Item(1, 1, bpp);
        item.setTransIndex(0);
        EXPECT_FALSE(ApplyTransRemove(item));
        EXPECT_EQ(item.transIndex(), -1);
    }
}

// Only exact matches are replaced, so (10,20,31) stays and untouched pixels remain black. The
// alpha value of 7 is kept on replaced pixels.
TEST(ReplaceColorsTest, ReplacesMatchingRgbKeepingAlpha) {
    CIcoImage tc = Item(3, 2, 24);
    tc.setPixelColor(0, 0, rgb(10, 20, 30));
    tc.setPixelColor(2, 1, rgb(10, 20, 30));
    tc.setPixelColor(1, 0, rgb(10, 20, 31));
    tc.alphaCreate(7);
    ApplyReplaceColors(tc, kit::MakeColor(10, 20, 30), kit::MakeColor(200, 100, 0));
    EXPECT_EQ(tc.pixelColor(0, 0, false), rgb(200, 100, 0));
    EXPECT_EQ(tc.pixelColor(2, 1, false), rgb(200, 100, 0));
    EXPECT_EQ(tc.pixelColor(1, 0, false), rgb(10, 20, 31));
    EXPECT_EQ(tc.pixelColor(0, 1, false), rgb(0, 0, 0));
    EXPECT_EQ(tc.alphaAt(0, 0), 7);

    // Paletted: the nearest entry to the replacement is stored.
    CIcoImage pal = Item(2, 1, 8);
    pal.setPaletteColor(1, rgb(10, 20, 30));
    pal.setPixelIndex(1, 0, 1);
    ApplyReplaceColors(pal, kit::MakeColor(10, 20, 30), kit::MakeColor(101, 99, 100));
    // The replacement (101,99,100) is closest to grey entry 100 of a fresh 8-bit palette, so index
    // 100 is written.
    EXPECT_EQ(pal.pixelIndex(1, 0), 100);
    EXPECT_EQ(pal.pixelIndex(0, 0), 0);

    // A colour that does not occur changes nothing.
    CIcoImage none = Item(2, 2, 24);
    const CIcoImage before = none;
    ApplyReplaceColors(none, kit::MakeColor(1, 1, 1), kit::MakeColor(255, 255, 255));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            EXPECT_EQ(none.pixelColor(x, y), before.pixelColor(x, y));
}

// Checked needs exactly one selected item whose depth matches the target, and an item with alpha
// counts as both 32 and 24. Enabled needs at least one selected item and any target but 32.
TEST(BitDepthMenuTest, CheckAndEnableRules) {
    CIcoImage eight = Item(1, 1, 8);
    CIcoImage alpha = ThirtyTwoBit();
    struct Case {
        int selected;
        const CIcoImage* current;
        int target;
        bool checked, enabled;
    };
    const std::vector<Case> cases = {
        {1, &eight, 8, true, true},    {1, &eight, 24, false, true},  {1, &alpha, 32, true, false},
        {1, &alpha, 24, true, true},   {1, &eight, 32, false, false}, {2, &eight, 8, false, true},
        {2, &alpha, 32, false, false}, {1, nullptr, 8, false, true},  {0, &eight, 8, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBitDepthChecked(c.selected, c.current, c.target), c.checked)
            << c.selected << " selected, target " << c.target;
        EXPECT_EQ(IsBitDepthEnabled(c.selected, c.target), c.enabled)
            << c.selected << " selected, target " << c.target;
    }
}

}  // namespace
