// The size-set maker: which page each size comes from, the square and its margins, the
// low-depth versions and their AND mask as an icon file carries it, and the presets.
#include "ops/size_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kit/codec.h"
#include "kit/image_types.h"

namespace {

using kit::RgbQuad;

CIcoImage Page(uint32_t w, uint32_t h, int bpp, bool alpha = false) {
    CIcoImage item;
    EXPECT_TRUE(item.create(w, h, bpp));
    if (alpha)
        item.alphaCreate(255);
    item.m_strFileName = "/tmp/logo.png";
    return item;
}

// A 64x64 picture: an opaque disc of colours over full transparency, a soft edge.
CIcoImage Disc() {
    CIcoImage item = Page(64, 64, 24, true);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            const auto a = static_cast<uint8_t>(std::clamp((28 - d) * 128, 0.0, 255.0));
            item.setPixelColor(
                x, y, RgbQuad{static_cast<uint8_t>(4 * x), 90, static_cast<uint8_t>(4 * y), 0});
            item.setAlphaAt(x, y, a);
        }
    return item;
}

}  // namespace

TEST(SizeSet, EachSizeComesFromTheSmallestPageAtLeastThatLargeElseTheLargest) {
    const CIcoImage p16 = Page(16, 16, 8);
    const CIcoImage p48 = Page(48, 48, 8);
    const CIcoImage p48Rich = Page(48, 48, 24, true);
    const CIcoImage p32x64 = Page(32, 64, 24);
    const std::vector<const CIcoImage*> pages = {&p16, &p48, &p48Rich, &p32x64};
    struct Case {
        int size;
        const CIcoImage* expected;
    };
    for (const Case& c : {Case{8, &p16}, Case{16, &p16}, Case{17, &p48Rich}, Case{48, &p48Rich},
                          Case{60, &p32x64}, Case{256, &p32x64}})
        EXPECT_EQ(ChooseSizeSource(pages, c.size), c.expected) << c.size;
    EXPECT_EQ(ChooseSizeSource({}, 16), nullptr);
}

TEST(SizeSet, SquaresKeepTheAspectRatioCentredOnTransparency) {
    CIcoImage tall = Page(50, 100, 24);
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 50; ++x)
            tall.setPixelColor(x, y, RgbQuad{10, 20, 200, 0});
    CIcoImage icon;
    std::string error;
    ASSERT_TRUE(MakeSquareIcon(tall, 32, {}, icon, error)) << error;
    ASSERT_EQ(icon.width(), 32u);
    ASSERT_EQ(icon.height(), 32u);
    ASSERT_TRUE(icon.alphaIsValid());
    EXPECT_EQ(icon.m_strFileName, "/tmp/logo.png");
    for (uint32_t x = 0; x < 32; ++x) {
        const uint8_t expected = x >= 8 && x < 24 ? 255 : 0;
        EXPECT_EQ(icon.alphaAt(x, 0), expected) << x;
        EXPECT_EQ(icon.alphaAt(x, 31), expected) << x;
    }
    EXPECT_EQ(icon.pixelColor(8, 16).red, 200);
    EXPECT_EQ(icon.pixelColor(23, 16).blue, 10);
    EXPECT_EQ(icon.pixelColor(7, 16), RgbQuad{});
    EXPECT_FALSE(MakeSquareIcon(tall, 0, {}, icon, error));
    EXPECT_FALSE(MakeSquareIcon(tall, 1025, {}, icon, error));
    EXPECT_NE(error.find("1024"), std::string::npos) << error;
}

TEST(SizeSet, LowDepthVersionsFollowTheThirtyTwoBitOnesAndMaskTheirClearPixels) {
    const CIcoImage disc = Disc();
    std::vector<CIcoImage> made;
    std::string error;
    ASSERT_TRUE(
        MakeSizeSet({&disc}, {16, 24, 32}, {.m_bSharpen = true, .m_bLowDepth = true}, made, error))
        << error;
    struct Expected {
        uint32_t size;
        int bpp;
    };
    const Expected expected[] = {{16, 24}, {24, 24}, {32, 24}, {16, 8}, {16, 4}, {32, 8}, {32, 4}};
    ASSERT_EQ(made.size(), std::size(expected));
    std::vector<const kit::Image*> pages;
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].width(), expected[i].size) << i;
        EXPECT_EQ(made[i].bpp(), expected[i].bpp) << i;
        EXPECT_EQ(made[i].frame(), static_cast<int>(i));
        EXPECT_EQ(made[i].m_strFileName, "/tmp/logo.png");
        pages.push_back(&made[i]);
    }
    // Written as an icon and read back: the low-depth images are clear exactly where
    // their 32-bit image is less than half covered, and opaque elsewhere.
    std::vector<uint8_t> file;
    ASSERT_TRUE(kit::encode(pages, kit::IMAGE_TYPE_ICO, "ico", file, error)) << error;
    for (size_t i = 3; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const CIcoImage& full = made[i < 5 ? 0 : 2];
        kit::Image back;
        ASSERT_TRUE(
            kit::decode(back, file.data(), file.size(), kit::IMAGE_TYPE_ICO, static_cast<int>(i)))
            << back.lastError();
        EXPECT_EQ(back.bpp(), expected[i].bpp);
        int clear = 0;
        for (uint32_t y = 0; y < full.height(); ++y)
            for (uint32_t x = 0; x < full.width(); ++x) {
                const bool shouldClear = full.alphaAt(x, y) < 128;
                clear += shouldClear;
                const RgbQuad c = back.pixelColor(x, y, true);
                ASSERT_EQ(c.reserved, shouldClear ? 0 : 255) << x << "," << y;
            }
        EXPECT_GT(clear, 0);
    }
}

TEST(SizeSet, AnOpaqueIconNeedsNoMaskAndClearPixelsTakeABlackEntry) {
    // 256 colours, all in use; then a few clear pixels, which must show black in the file.
    CIcoImage icon = Page(16, 16, 24, true);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            icon.setPixelColor(
                x, y,
                RgbQuad{static_cast<uint8_t>(16 * x + 8), static_cast<uint8_t>(16 * y + 8), 77, 0});
    CIcoImage opaque;
    MakeLowDepthIcon(icon, 8, opaque);
    EXPECT_EQ(opaque.bpp(), 8);
    EXPECT_FALSE(opaque.alphaIsValid());
    icon.setAlphaAt(0, 0, 0);
    icon.setAlphaAt(1, 0, 127);
    icon.setAlphaAt(2, 0, 128);
    CIcoImage masked;
    MakeLowDepthIcon(icon, 8, masked);
    ASSERT_TRUE(masked.alphaIsValid());
    EXPECT_EQ(masked.alphaAt(0, 0), 0);
    EXPECT_EQ(masked.alphaAt(1, 0), 0);
    EXPECT_EQ(masked.alphaAt(2, 0), 255);
    EXPECT_EQ(masked.paletteColor(masked.pixelIndex(0, 0)), (RgbQuad{0, 0, 0, 0}));
}

TEST(SizeSet, PresetsByName) {
    ASSERT_NE(FindSizePreset("windows11"), nullptr);
    EXPECT_EQ(PresetSizes(*FindSizePreset("windows11")),
              (std::vector<int>{16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256}));
    EXPECT_EQ(PresetSizes(*FindSizePreset("windows")), (std::vector<int>{16, 24, 32, 48, 256}));
    EXPECT_EQ(PresetSizes(*FindSizePreset("favicon")), (std::vector<int>{16, 32, 48}));
    EXPECT_EQ(FindSizePreset("Windows"), nullptr);
    EXPECT_EQ(FindSizePreset(""), nullptr);
}
