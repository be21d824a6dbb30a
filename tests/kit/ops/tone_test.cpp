// Threshold, gamma, light and negative: the tables' numbers, and where each edit
// writes (pixels, or palette entries of paletted images; never the alpha plane).
#include "kit/ops/tone.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds an RgbQuad in its blue, green, red, reserved field order with reserved 0, so results
// compare equal when they carry no fourth byte.
kit::RgbQuad rgb(uint8_t r, uint8_t g, uint8_t b) {
    return kit::RgbQuad{b, g, r, 0};
}

struct TableCase {
    const char* name;
    kit::ToneTable table;
    std::vector<std::pair<int, int>> inOut;
};

TEST(ToneTableTest, TablesGiveTheDocumentedValues) {
    // The light values fit 128 + light + (in - 128)(1 + contrast / 100), then truncated and
    // clamped. For light 10 and contrast -25: 138 - 96 = 42 at 0, and 138 + 127 * 0.75 = 233.25
    // gives 233 at 255. Gamma keeps 0 and 255 fixed; 1.23 raises 64 and 0.9 lowers it.
    const std::vector<TableCase> cases = {
        {"gamma 1.23",
         kit::gammaTable(1.23),
         {{0, 0}, {64, 82}, {128, 145}, {192, 202}, {255, 255}}},
        {"gamma 0.9", kit::gammaTable(0.9), {{0, 0}, {64, 54}, {128, 118}, {192, 186}, {255, 255}}},
        {"contrast up", kit::lightTable(10, 25), {{0, 0}, {64, 58}, {128, 138}, {255, 255}}},
        {"contrast down", kit::lightTable(10, -25), {{0, 42}, {64, 90}, {128, 138}, {255, 233}}},
        {"light up", kit::lightTable(20, 0), {{0, 20}, {100, 120}, {235, 255}, {250, 255}}},
        {"light down", kit::lightTable(-20, 0), {{0, 0}, {19, 0}, {100, 80}, {255, 235}}},
        // Slope 2: results below 0 and above 255 clamp, 0.5 truncates to 0.
        {"steep", kit::lightTable(0, 100), {{64, 0}, {100, 72}, {191, 254}}},
    };
    for (const auto& c : cases)
        for (const auto& [in, out] : c.inOut)
            EXPECT_EQ(c.table[static_cast<size_t>(in)], out) << c.name << " at " << in;
}

using Edit = std::function<bool(kit::Image&)>;

struct EditCase {
    const char* name;
    Edit edit;
    std::function<uint8_t(uint8_t)> expected;
};

// The expected functions come from gammaTable and lightTable with the same arguments as the edits,
// so each edit is checked against tables whose values are pinned above. Negative is 255 - v.
std::vector<EditCase> toneEdits() {
    const kit::ToneTable g = kit::gammaTable(1.23);
    const kit::ToneTable l = kit::lightTable(10, -25);
    return {
        {"gamma", [](kit::Image& i) { return kit::gamma(i, 1.23); },
         [g](uint8_t v) { return g[v]; }},
        {"light", [](kit::Image& i) { return kit::light(i, 10, -25); },
         [l](uint8_t v) { return l[v]; }},
        {"negative", [](kit::Image& i) { return kit::negative(i); },
         [](uint8_t v) { return static_cast<uint8_t>(255 - v); }},
    };
}

// Each colour channel goes through the table, while the alpha plane of 77 and the transparent
// colour stay as they were.
TEST(ToneEditTest, TrueColourPixelsChangeAlphaAndTransparentColourDoNot) {
    for (const auto& c : toneEdits()) {
        SCOPED_TRACE(c.name);
        kit::Image img;
        ASSERT_TRUE(img.create(2, 1, 24));
        img.setPixelColor(0, 0, rgb(10, 128, 200));
        img.setPixelColor(1, 0, rgb(255, 0, 64));
        img.alphaCreate(77);
        img.setTransColor(rgb(1, 2, 3));
        ASSERT_TRUE(c.edit(img));
        EXPECT_EQ(img.pixelColor(0, 0, false),
                  rgb(c.expected(10), c.expected(128), c.expected(200)));
        EXPECT_EQ(img.pixelColor(1, 0, false), rgb(c.expected(255), c.expected(0), c.expected(64)));
        EXPECT_EQ(img.alphaAt(0, 0), 77);
        EXPECT_EQ(img.transColor(), rgb(1, 2, 3));
    }
}

// On a 4-bit image the edit rewrites palette entries; every pixel keeps its index.
TEST(ToneEditTest, PalettedImagesChangeEntriesNotIndices) {
    for (const auto& c : toneEdits()) {
        SCOPED_TRACE(c.name);
        kit::Image img;
        ASSERT_TRUE(img.create(3, 1, 4));
        // Blue 30, green 60, red 90 and a fourth byte of 123.
        img.setPaletteColor(2, kit::RgbQuad{30, 60, 90, 123});
        img.setPixelIndex(0, 0, 2);
        img.setPixelIndex(1, 0, 15);
        ASSERT_TRUE(c.edit(img));
        EXPECT_EQ(img.pixelIndex(0, 0), 2);
        EXPECT_EQ(img.pixelIndex(1, 0), 15);
        // Pixel 2 was never set and keeps index 0.
        EXPECT_EQ(img.pixelIndex(2, 0), 0);
        // The fourth byte (palette alpha) is kept.
        EXPECT_EQ(img.paletteColor(2),
                  (kit::RgbQuad{c.expected(30), c.expected(60), c.expected(90), 123}));
        // Entry 15 is expected to be the white mapped through the table, so it reads as white
        // before the edit.
        EXPECT_EQ(img.paletteColor(15), rgb(c.expected(255), c.expected(255), c.expected(255)));
    }
}

// Gamma must be positive; 0 and -1 are refused and leave an error text. Empty images are refused
// by negative and threshold.
TEST(ToneEditTest, BadArgumentsAndEmptyImagesAreRefused) {
    kit::Image img;
    ASSERT_TRUE(img.create(1, 1, 24));
    EXPECT_FALSE(kit::gamma(img, 0.0));
    EXPECT_FALSE(kit::gamma(img, -1.0));
    EXPECT_FALSE(img.lastError().empty());
    kit::Image empty;
    EXPECT_FALSE(kit::negative(empty));
    EXPECT_FALSE(kit::threshold(empty, 127));
}

// The result is 1 bit with black at 0 and white at 1. Grey 128 at level 127 gives 1 and 127 gives
// 0, so only a grey strictly above the level becomes white.
TEST(ThresholdTest, GreyLevelAboveTheLevelBecomesWhite) {
    struct Case {
        kit::RgbQuad color;
        uint8_t level;
        uint8_t index;
    };
    // Grey = (306 R + 601 G + 117 B) >> 10.
    const std::vector<Case> cases = {
        {rgb(128, 128, 128), 127, 1}, {rgb(127, 127, 127), 127, 0},
        {rgb(255, 0, 0), 127, 0},  // grey 76
        {rgb(0, 255, 0), 127, 1},  // grey 149
        {rgb(255, 0, 0), 75, 1},      {rgb(0, 0, 255), 29, 0},
        {rgb(0, 0, 255), 28, 1},  // grey 29
        {rgb(0, 0, 0), 0, 0},         {rgb(1, 1, 1), 0, 1},
    };
    for (const auto& c : cases) {
        for (int bpp : {24, 8}) {
            kit::Image img;
            ASSERT_TRUE(img.create(2, 1, bpp));
            // Entry 200 holds the colour, so the paletted pixel can be given it.
            if (bpp == 8)
                img.setPaletteColor(200, c.color);
            img.setPixelColor(1, 0, c.color);
            // The alpha plane of 9 must survive the change to 1 bit.
            img.alphaCreate(9);
            ASSERT_TRUE(kit::threshold(img, c.level));
            EXPECT_EQ(img.bpp(), 1);
            EXPECT_EQ(img.pixelIndex(1, 0), c.index)
                << "bpp " << bpp << " level " << int{c.level} << " rgb " << int{c.color.red} << ","
                << int{c.color.green} << "," << int{c.color.blue};
            EXPECT_EQ(img.pixelIndex(0, 0), 0);  // black stays black
            EXPECT_EQ(img.paletteColor(0), rgb(0, 0, 0));
            EXPECT_EQ(img.paletteColor(1), rgb(255, 255, 255));
            EXPECT_EQ(img.alphaAt(1, 0), 9);
        }
    }
}

// A 1-bit image keeps even an inverted palette and its indices; nothing is remapped.
TEST(ThresholdTest, OneBitImageIsLeftAsItIs) {
    kit::Image img;
    ASSERT_TRUE(img.create(2, 1, 1));
    img.setPaletteColor(0, rgb(200, 200, 200));
    img.setPaletteColor(1, rgb(10, 10, 10));
    img.setPixelIndex(1, 0, 1);
    ASSERT_TRUE(kit::threshold(img, 127));
    EXPECT_EQ(img.paletteColor(0), rgb(200, 200, 200));
    EXPECT_EQ(img.pixelIndex(1, 0), 1);
}

// Palette alpha becomes a per-pixel alpha plane: pixel 1 takes entry 3's fourth byte of 40, and
// the palette's alpha flag is cleared.
TEST(ThresholdTest, PaletteAlphaBecomesAnAlphaPlane) {
    kit::Image img;
    ASSERT_TRUE(img.create(2, 1, 8));
    img.setPaletteColor(3, kit::RgbQuad{200, 200, 200, 40});
    img.setPaletteHasAlpha(true);
    img.setPixelIndex(1, 0, 3);
    ASSERT_TRUE(kit::threshold(img, 127));
    EXPECT_FALSE(img.paletteHasAlpha());
    ASSERT_TRUE(img.alphaIsValid());
    EXPECT_EQ(img.alphaAt(1, 0), 40);
    EXPECT_EQ(img.alphaAt(0, 0), 0);  // entry 0 of the grey ramp has fourth byte 0
    EXPECT_EQ(img.pixelIndex(1, 0), 1);
}

// Entry 7 is near white (grey above 127), so the transparent index moves to white's 1. A 24-bit
// image with black as its transparent colour keeps index 0 and the colour.
TEST(ThresholdTest, TransparentIndexFollowsItsColour) {
    kit::Image img;
    ASSERT_TRUE(img.create(1, 1, 8));
    img.setPaletteColor(7, rgb(250, 250, 250));
    img.setTransIndex(7);
    ASSERT_TRUE(kit::threshold(img, 127));
    EXPECT_EQ(img.transIndex(), 1);

    kit::Image tc;
    ASSERT_TRUE(tc.create(1, 1, 24));
    tc.setTransColor(rgb(0, 0, 0));
    tc.setTransIndex(0);
    ASSERT_TRUE(kit::threshold(tc, 127));
    EXPECT_EQ(tc.transIndex(), 0);
    EXPECT_EQ(tc.transColor(), rgb(0, 0, 0));
}

}  // namespace
