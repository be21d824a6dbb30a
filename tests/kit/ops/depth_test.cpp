// Depth changes: standard palettes, nearest entry, alpha removal, depth decrease with
// and without error diffusion, depth increase, and what each carries over.
#include "kit/ops/depth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// RgbQuad lists blue first, so this helper takes red, green, blue and builds the quad in the
// reverse field order.
kit::RgbQuad rgb(uint8_t r, uint8_t g, uint8_t b) {
    return kit::RgbQuad{b, g, r, 0};
}

// One bit gives black then white, four bits the sixteen colours listed here, and eight bits no
// standard table at all.
TEST(StandardPaletteTest, OneAndFourBitTables) {
    EXPECT_EQ(kit::standardPalette(1),
              (std::vector<kit::RgbQuad>{rgb(0, 0, 0), rgb(255, 255, 255)}));
    const std::vector<kit::RgbQuad> vga = {
        rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
        rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
        rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
        rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
    EXPECT_EQ(kit::standardPalette(4), vga);
    EXPECT_TRUE(kit::standardPalette(8).empty());
}

// NearestColorFinder must pick exactly the entry the image's own linear search picks, including
// which of several equally near entries wins. A fixed seed keeps the rounds repeatable.
TEST(NearestColorFinderTest, AgreesWithTheImagesLinearSearchIncludingTies) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255), coarse(0, 4);
    for (int round = 0; round < 20; ++round) {
        kit::Image img;
        // Every third round uses 16 entries, the others 256.
        ASSERT_TRUE(img.create(1, 1, round % 3 == 2 ? 4 : 8));  // 256 and 16 entries
        // Coarse values make many exact ties and duplicate entries.
        const bool coarsePalette = round % 2 == 0;
        for (int i = 0; i < img.numColors(); ++i) {
            const auto v = [&] {
                return static_cast<uint8_t>(coarsePalette ? coarse(rng) * 60 : byte(rng));
            };
            img.setPaletteColor(i, rgb(v(), v(), v()));
        }
        const kit::NearestColorFinder finder(img.palette());
        for (int q = 0; q < 2000; ++q) {
            const kit::RgbQuad c =
                rgb(static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)),
                    static_cast<uint8_t>(byte(rng)));
            // find takes the three channels separately and must return the same index as
            // nearestIndex.
            ASSERT_EQ(finder.find(c.red, c.green, c.blue), img.nearestIndex(c))
                << "round " << round;
        }
    }
}

// Red follows the full formula. Green has a zero background and blue a zero pixel, so each checks
// one half of the mix. Since a tops out at 255, an opaque 200 over black gives (255*200)>>8 = 199,
// and a = 1 of black over 255 gives (255*255)>>8 = 254.
TEST(AlphaStripTest, BlendsOntoTheTransparentColourAndDropsAlpha) {
    struct Case {
        uint8_t alpha, pixel, background, expected;
    };
    // (a * pixel + (256 - a) * background) >> 8
    const std::vector<Case> cases = {
        {255, 200, 0, 199},   {255, 100, 255, 100}, {0, 200, 50, 50},
        {128, 200, 100, 150}, {1, 0, 255, 254},
    };
    for (const auto& c : cases) {
        kit::Image img;
        ASSERT_TRUE(img.create(1, 1, 24));
        img.setPixelColor(0, 0, rgb(c.pixel, c.pixel, 0));
        img.alphaCreate(c.alpha);
        img.setTransColor(rgb(c.background, 0, c.background));
        ASSERT_TRUE(kit::alphaStrip(img));
        EXPECT_FALSE(img.alphaIsValid());
        const kit::RgbQuad out = img.pixelColor(0, 0, false);
        EXPECT_EQ(out.red, c.expected)
            << int{c.alpha} << " " << int{c.pixel} << " " << int{c.background};
        EXPECT_EQ(out.green, (c.alpha * c.pixel) >> 8);
        EXPECT_EQ(out.blue, ((256 - c.alpha) * c.background) >> 8);
    }
}

// Index 3 (red 200, reserved 0) reads as fully transparent and becomes the background (10,20,30).
// Index 4 is opaque green 100: green is (255*100 + 1*20)>>8 = 99, red (1*10)>>8 = 0, blue 30>>8 =
// 0.
TEST(AlphaStripTest, PaletteWithAlphaBecomesTrueColourKeepingTransparencyInUse) {
    kit::Image img;
    ASSERT_TRUE(img.create(2, 1, 8));
    img.setPaletteColor(3, kit::RgbQuad{0, 0, 200, 0});    // fully transparent red
    img.setPaletteColor(4, kit::RgbQuad{0, 100, 0, 255});  // opaque green
    img.setPaletteHasAlpha(true);
    img.setPixelIndex(0, 0, 3);
    img.setPixelIndex(1, 0, 4);
    img.setTransIndex(3);
    img.setTransColor(rgb(10, 20, 30));
    ASSERT_TRUE(kit::alphaStrip(img));
    EXPECT_EQ(img.bpp(), 24);
    EXPECT_FALSE(img.paletteHasAlpha());
    EXPECT_FALSE(img.alphaIsValid());
    EXPECT_EQ(img.pixelColor(0, 0, false), rgb(10, 20, 30));  // a = 0: the background
    EXPECT_EQ(img.pixelColor(1, 0, false),
              rgb((256 - 255) * 10 >> 8, (255 * 100 + 20) >> 8, (30) >> 8));
    // The transparent index turns from 3 to 0 while the transparent colour is kept. An image with
    // no transparent index keeps -1, as the increase test shows.
    EXPECT_EQ(img.transIndex(), 0);
    EXPECT_EQ(img.transColor(), rgb(10, 20, 30));
}

// Without alpha, alphaStrip succeeds and leaves both the depth and the pixel sharing with an
// earlier copy as they were. alphaDelete drops even a zero alpha plane without blending, so the
// pixel keeps its colour.
TEST(AlphaStripTest, WithoutAlphaNothingChangesAndDeleteDoesNotBlend) {
    kit::Image img;
    ASSERT_TRUE(img.create(1, 1, 8));
    const kit::Image before = img;
    ASSERT_TRUE(kit::alphaStrip(img));
    EXPECT_EQ(img.bpp(), 8);
    EXPECT_TRUE(img.sharesPixelsWith(before));

    kit::Image withAlpha;
    ASSERT_TRUE(withAlpha.create(1, 1, 24));
    withAlpha.setPixelColor(0, 0, rgb(200, 100, 50));
    withAlpha.alphaCreate(0);
    ASSERT_TRUE(kit::alphaDelete(withAlpha));
    EXPECT_FALSE(withAlpha.alphaIsValid());
    EXPECT_EQ(withAlpha.pixelColor(0, 0, false), rgb(200, 100, 50));
}

// Grey levels of a 24-bit image given bottom row first.
kit::Image greyRows(const std::vector<std::vector<uint8_t>>& rows) {
    kit::Image img;
    // Width comes from the first row, so all rows must be the same length. The helper uses EXPECT
    // rather than ASSERT because it returns a value.
    EXPECT_TRUE(
        img.create(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()), 24));
    for (uint32_t y = 0; y < rows.size(); ++y)
        for (uint32_t x = 0; x < rows[y].size(); ++x)
            img.setPixelColor(x, y, rgb(rows[y][x], rows[y][x], rows[y][x]));
    return img;
}

TEST(DecreaseBppTest, ErrorDiffusionToBlackAndWhiteByHand) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> rows;  // bottom row first
        std::vector<std::vector<uint8_t>> diffused;
        std::vector<std::vector<uint8_t>> plain;
    };
    const std::vector<Case> cases = {
        // 100 -> black, 100 + 100*7/16 = 143 -> white.
        {"7/16 to the right", {{100, 100}}, {{0, 1}}, {{0, 0}}},
        // Bottom row first: 120 -> black, then 110 + 120*4/16 = 140 -> white.
        {"4/16 upward, row 0 first", {{120}, {110}}, {{0}, {1}}, {{0}, {0}}},
        // 100 -> black; above-right gets 100/16 = 6: 122 + 6 = 128 -> white. 230 + 25 -> white.
        {"1/16 to x + 1 of the next row",
         {{100, 255}, {230, 122}},
         {{0, 1}, {1, 1}},
         {{0, 1}, {1, 0}}},
        // Pixel (1,0) 100 -> black; above-left gets 100*2/16 = 12: 116 + 12 = 128 -> white.
        {"2/16 to x - 1 of the next row",
         {{255, 100}, {116, 0}},
         {{1, 0}, {1, 0}},
         {{1, 0}, {0, 0}}},
    };
    // Each case runs with and without diffusion. The plain results show what each pixel maps to on
    // its own: 116, 122 and 110 are nearer black, while 128 and above are nearer white.
    for (const auto& c : cases) {
        for (bool diffuse : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (diffuse ? " diffused" : " plain"));
            kit::Image img = greyRows(c.rows);
            ASSERT_TRUE(kit::decreaseBpp(img, 1, diffuse));
            ASSERT_EQ(img.bpp(), 1);
            // A decrease to 1 bit with no palette given installs the standard black and white
            // table.
            EXPECT_EQ(img.palette(), kit::standardPalette(1));
            const auto& want = diffuse ? c.diffused : c.plain;
            for (uint32_t y = 0; y < want.size(); ++y)
                for (uint32_t x = 0; x < want[y].size(); ++x)
                    EXPECT_EQ(img.pixelIndex(x, y), want[y][x]) << x << "," << y;
        }
    }
}

// The stated algorithm written plainly over a whole-image array, with the image's own
// linear nearest-entry search.
std::vector<uint8_t> referenceDiffusion(const kit::Image& src, const kit::Image& paletteHolder) {
    // Rows go from y = 0, the bottom row, upward and left to right. Each pixel takes its nearest
    // entry, and its error goes 7/16 to the right, then 2/16, 4/16 and 1/16 to x - 1, x and x + 1
    // on the next row. Each target is clamped to 0..255 as it is changed.
    const int w = static_cast<int>(src.width()), h = static_cast<int>(src.height());
    // Three ints per pixel, red then green then blue, in rows of w pixels; ints let an error be
    // added before clamping.
    std::vector<int> v(static_cast<size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const kit::RgbQuad c =
                src.pixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y), false);
            v[static_cast<size_t>((y * w + x) * 3)] = c.red;
            v[static_cast<size_t>((y * w + x) * 3 + 1)] = c.green;
            v[static_cast<size_t>((y * w + x) * 3 + 2)] = c.blue;
        }
    std::vector<uint8_t> out(static_cast<size_t>(w * h));
    const auto add = [&](int x, int y, int ch, int amount) {
        // Targets past either side or above the top row are dropped. y never falls below the
        // current row, so no lower check is needed.
        if (x < 0 || x >= w || y >= h)
            return;
        int& t = v[static_cast<size_t>((y * w + x) * 3 + ch)];
        t = std::clamp(t + amount, 0, 255);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int* p = &v[static_cast<size_t>((y * w + x) * 3)];
            const kit::RgbQuad want = rgb(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]),
                                          static_cast<uint8_t>(p[2]));
            const uint8_t idx = paletteHolder.nearestIndex(want);
            out[static_cast<size_t>(y * w + x)] = idx;
            const kit::RgbQuad got = paletteHolder.paletteColor(idx);
            // The error is signed and the divisions truncate toward zero: a channel of 200 mapped
            // to 255 has error -55, sending -385/16 = -24 to the right.
            const int err[3] = {p[0] - got.red, p[1] - got.green, p[2] - got.blue};
            for (int ch = 0; ch < 3; ++ch) {
                add(x + 1, y, ch, err[ch] * 7 / 16);
                add(x - 1, y + 1, ch, err[ch] * 2 / 16);
                add(x, y + 1, ch, err[ch] * 4 / 16);
                add(x + 1, y + 1, ch, err[ch] * 1 / 16);
            }
        }
    return out;
}

// On noise every pixel's choice depends on error carried from earlier ones, so any difference in
// order, weights or rounding shows up as a mismatched index.
TEST(DecreaseBppTest, ErrorDiffusionMatchesThePlainAlgorithmOnNoise) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    kit::Image src;
    ASSERT_TRUE(src.create(23, 17, 24));
    for (uint32_t y = 0; y < 17; ++y)
        for (uint32_t x = 0; x < 23; ++x)
            src.setPixelColor(x, y,
                              rgb(static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)),
                                  static_cast<uint8_t>(byte(rng))));
    std::vector<kit::RgbQuad> custom(256);
    for (auto& e : custom)
        e = rgb(static_cast<uint8_t>(byte(rng) & 0xE0), static_cast<uint8_t>(byte(rng) & 0xE0), 0);

    struct Case {
        int bpp;
        const std::vector<kit::RgbQuad>* palette;
    };
    // Standard palettes at 4 and 1 bits, and at 8 bits the custom palette passed explicitly, since
    // 8 bits has no standard one.
    for (const Case& c : {Case{4, nullptr}, Case{1, nullptr}, Case{8, &custom}}) {
        SCOPED_TRACE(c.bpp);
        kit::Image holder;
        // This 1x1 image only holds the target palette and supplies nearestIndex to the reference.
        ASSERT_TRUE(holder.create(1, 1, c.bpp));
        holder.setPalette(c.palette ? *c.palette : kit::standardPalette(c.bpp));
        const std::vector<uint8_t> expected = referenceDiffusion(src, holder);
        kit::Image img = src;
        // The last argument supplies the palette, with null selecting the standard one. Either way
        // the result must carry exactly the holder's palette.
        ASSERT_TRUE(kit::decreaseBpp(img, c.bpp, true, c.palette));
        EXPECT_EQ(img.palette(), holder.palette());
        for (uint32_t y = 0; y < 17; ++y)
            for (uint32_t x = 0; x < 23; ++x)
                ASSERT_EQ(img.pixelIndex(x, y), expected[y * 23 + x]) << x << "," << y;
    }
}

TEST(DecreaseBppTest, NearestVgaEntryFromPalettedSource) {
    kit::Image img;
    ASSERT_TRUE(img.create(2, 1, 8));
    img.setPaletteColor(1, rgb(200, 10, 10));    // nearer to 255,0,0 (index 9) than 128,0,0
    img.setPaletteColor(2, rgb(150, 150, 150));  // nearer to 128 grey (8) than 192 grey (7)
    img.setPixelIndex(0, 0, 1);
    img.setPixelIndex(1, 0, 2);
    ASSERT_TRUE(kit::decreaseBpp(img, 4, false));
    EXPECT_EQ(img.bpp(), 4);
    EXPECT_EQ(img.pixelIndex(0, 0), 9);
    EXPECT_EQ(img.pixelIndex(1, 0), 8);
}

// Alpha plane values and the transparent colour survive every decrease. A transparent index inside
// the new palette is kept (5 of 16), one past it becomes 0 (200 at 4 bits), and -1 stays -1.
TEST(DecreaseBppTest, CarriesAlphaAndTransparencyOver) {
    struct Case {
        int from, to, transIndex, expectedIndex;
    };
    for (const Case& c :
         {Case{8, 4, 5, 5}, Case{8, 4, 200, 0}, Case{24, 1, 0, 0}, Case{24, 4, -1, -1}}) {
        kit::Image img;
        ASSERT_TRUE(img.create(3, 2, c.from));
        img.alphaCreate(33);
        img.setAlphaAt(2, 1, 99);
        img.setTransIndex(c.transIndex);
        img.setTransColor(rgb(1, 2, 3));
        ASSERT_TRUE(kit::decreaseBpp(img, c.to, true));
        EXPECT_EQ(img.bpp(), c.to);
        EXPECT_EQ(img.transIndex(), c.expectedIndex)
            << c.from << "->" << c.to << " index " << c.transIndex;
        EXPECT_EQ(img.transColor(), rgb(1, 2, 3));
        ASSERT_TRUE(img.alphaIsValid());
        EXPECT_EQ(img.alphaAt(0, 0), 33);
        EXPECT_EQ(img.alphaAt(2, 1), 99);
    }
}

// The same depth and a higher depth are refused, as is 24 to 8 bits with no palette given. The
// error mentions the palette and the image stays 24-bit.
TEST(DecreaseBppTest, RefusesWhatIsNotADecrease) {
    kit::Image img;
    ASSERT_TRUE(img.create(2, 2, 8));
    EXPECT_FALSE(kit::decreaseBpp(img, 8, true));
    EXPECT_FALSE(kit::decreaseBpp(img, 24, true));
    kit::Image tc;
    ASSERT_TRUE(tc.create(2, 2, 24));
    EXPECT_FALSE(kit::decreaseBpp(tc, 8, true));  // 8 bits has no standard palette
    EXPECT_NE(tc.lastError().find("palette"), std::string::npos);
    EXPECT_EQ(tc.bpp(), 24);
}

// After an increase between paletted depths the old entries keep their places and the added ones
// are black. Indices and the transparent index are unchanged, and row 0, never written, still
// reads 0.
TEST(IncreaseBppTest, PalettedTargetsKeepEntriesAndIndicesNewEntriesBlack) {
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{1, 4}, {1, 8}, {4, 8}}) {
        kit::Image img;
        ASSERT_TRUE(img.create(9, 2, from));
        img.setPalette(kit::standardPalette(from));
        for (uint32_t x = 0; x < 9; ++x)
            img.setPixelIndex(x, 1, static_cast<uint8_t>(x % (1u << from)));
        img.setTransIndex(1);
        ASSERT_TRUE(kit::increaseBpp(img, to));
        ASSERT_EQ(img.bpp(), to);
        ASSERT_EQ(img.numColors(), 1 << to);
        const auto old = kit::standardPalette(from);
        for (int i = 0; i < img.numColors(); ++i)
            EXPECT_EQ(img.paletteColor(i),
                      i < static_cast<int>(old.size()) ? old[static_cast<size_t>(i)] : rgb(0, 0, 0))
                << from << "->" << to << " entry " << i;
        for (uint32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(img.pixelIndex(x, 1), x % (1u << from));
            EXPECT_EQ(img.pixelIndex(x, 0), 0);
        }
        EXPECT_EQ(img.transIndex(), 1);
    }
}

// Going to 24 bits writes each pixel's palette colour. Entry 6 is blue 60, green 70, red 80, so it
// reads as rgb(80,70,60), and pixel 0 with index 0 gets black entry 0. The transparent index
// becomes that entry's colour with index 0, and the palette's reserved bytes become the alpha
// plane, 128 for that pixel.
TEST(IncreaseBppTest, TrueColourWritesPaletteColoursAndTurnsTheIndexIntoAColour) {
    kit::Image img;
    ASSERT_TRUE(img.create(3, 1, 4));
    img.setPaletteColor(6, kit::RgbQuad{60, 70, 80, 128});
    img.setPaletteHasAlpha(true);
    img.setPixelIndex(1, 0, 6);
    img.setTransIndex(6);
    ASSERT_TRUE(kit::increaseBpp(img, 24));
    EXPECT_EQ(img.bpp(), 24);
    EXPECT_EQ(img.pixelColor(1, 0, false), rgb(80, 70, 60));
    EXPECT_EQ(img.pixelColor(0, 0, false), rgb(0, 0, 0));
    EXPECT_EQ(img.transIndex(), 0);
    EXPECT_EQ(img.transColor(), rgb(80, 70, 60));
    ASSERT_TRUE(img.alphaIsValid());  // the palette's alpha became a plane
    EXPECT_EQ(img.alphaAt(1, 0), 128);

    // With no transparent index and no palette alpha the increase adds neither, and going from 24
    // to 8 bits through increaseBpp is refused.
    kit::Image none;
    ASSERT_TRUE(none.create(1, 1, 8));
    ASSERT_TRUE(kit::increaseBpp(none, 24));
    EXPECT_EQ(none.transIndex(), -1);
    EXPECT_FALSE(none.alphaIsValid());
    EXPECT_FALSE(kit::increaseBpp(none, 8));
}

}  // namespace
