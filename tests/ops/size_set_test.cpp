// The size-set maker: which page each size comes from, the square and its margins, the
// low-depth versions and their AND mask as an icon file carries it, and the presets.
#include "ops/size_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "model/vector_source.h"

namespace {

using kit::RgbQuad;

// Builds a blank page of the given size and depth, and gives it a full-opacity alpha channel when
// asked. It sets a shared file name so that made sizes can be checked for inheriting it. A failed
// create is recorded as a test failure, but the item is still returned.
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
    // Alpha falls from 255 to 0 between distances of about 26 and 28 from the centre; for example,
    // d = 27 gives (28 - 27) * 128 = 128. Red and blue follow x and y, so any resample changes the
    // colours as well as the edge.
    CIcoImage item = Page(64, 64, 24, true);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // Measuring from 31.5, the middle between the centre pixels, keeps the disc symmetric
            // on the 64-pixel grid.
            const double d = std::hypot(x - 31.5, y - 31.5);
            // Clamping before the cast keeps the converted value inside 0..255; outside the disc
            // the raw value is negative.
            const auto a = static_cast<uint8_t>(std::clamp((28 - d) * 128, 0.0, 255.0));
            item.setPixelColor(
                x, y, RgbQuad{static_cast<uint8_t>(4 * x), 90, static_cast<uint8_t>(4 * y), 0});
            item.setAlphaAt(x, y, a);
        }
    return item;
}

}  // namespace

// Each case builds its pages, then checks both the page chosen for the size and whether that size
// counts as enlarged. For example, mixed at 32 takes the 16 vector (16 is half of 32), but at 33
// the 16 is under half, so the 512 vector is taken. For {16v, 32v, 256 raster} at 128, no vector
// reaches 64, so the largest vector (32) wins over shrinking the 256 raster. Two equal vectors
// resolve to the first.
TEST(SizeSet, EachSizeTakesAnExactRasterPageElseTheNearestVectorElseShrinksOrEnlarges) {
    // A page by its size, whether it keeps a vector source, and its depth.
    struct PageShape {
        uint32_t width;
        uint32_t height;
        bool vector = false;
        int bpp = 24;
    };
    struct Case {
        std::vector<PageShape> pages;
        int size;
        int chosen;  // index into pages
        bool enlarged;
    };
    const std::vector<PageShape> raster = {
        {16, 16, false, 8}, {16, 16}, {32, 24}, {64, 64, false, 8}, {64, 64}};
    const std::vector<PageShape> mixed = {{48, 48}, {16, 16, true}, {512, 512, true}, {16, 16}};
    const Case cases[] = {
        // An exact raster page is kept, the richer of two; a non-square one is not exact.
        {raster, 16, 1, false},
        {raster, 24, 2, false},
        {raster, 32, 2, false},
        {raster, 40, 4, false},
        {raster, 64, 4, false},
        {raster, 8, 1, false},
        {raster, 100, 4, true},
        // Kept raster pages beat vector ones; else of the vectors of at least half the size
        // the nearest in scale, else the largest vector; raster pages are not shrunk while
        // a vector exists.
        {mixed, 16, 3, false},
        {mixed, 48, 0, false},
        {mixed, 12, 1, false},
        {mixed, 20, 1, false},
        {mixed, 32, 1, false},
        {mixed, 33, 2, false},
        {mixed, 256, 2, false},
        {mixed, 1024, 2, false},
        {{{16, 16, true}, {32, 32, true}, {256, 256}}, 128, 1, false},
        {{{16, 16, true}, {16, 16, true}}, 16, 0, false},
        {{{512, 256, true}, {300, 300, true}}, 400, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<CIcoImage> items;
        for (const PageShape& shape : c.pages) {
            // Alpha follows depth: 8-bit pages have none, so they lose to a 24-bit page of the
            // same size.
            items.push_back(Page(shape.width, shape.height, shape.bpp, shape.bpp == 24));
            // A single '<' byte is enough to mark the page as carrying a vector source for the
            // choice being tested.
            if (shape.vector)
                items.back().m_pVectorSource = std::make_shared<const kit::BulkBytes>(1, '<');
        }
        // These pointers point into items, which must not grow after this point or the pointers
        // would dangle.
        std::vector<const CIcoImage*> pages;
        for (const CIcoImage& item : items)
            pages.push_back(&item);
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", " << c.pages.size() << " pages");
        EXPECT_EQ(ChooseSizeSource(pages, c.size), pages[static_cast<size_t>(c.chosen)]);
        EXPECT_EQ(SizeIsEnlarged(pages, c.size), c.enlarged);
    }
    // An empty page list has no source to offer, and no size is enlarged.
    EXPECT_EQ(ChooseSizeSource({}, 16), nullptr);
    EXPECT_FALSE(SizeIsEnlarged({}, 16));
}

// Each kept 16x16 page must come out unchanged even with sharpening on, while 32 is made from the
// disc. When 16 is forced onto the disc, the kept page is ignored for that size.
TEST(SizeSet, AKeptPageIsCopiedPixelForPixelAndAForcedSizeLooksOnlyAtItsPages) {
    // One-pixel checks: any resize or sharpening would change them.
    CIcoImage checks = Page(16, 16, 24, true);
    CIcoImage paletted = Page(16, 16, 4);
    paletted.setPaletteColor(1, RgbQuad{0, 0, 255, 0});
    paletted.setPaletteColor(2, RgbQuad{255, 0, 0, 0});
    paletted.setTransIndex(2);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const bool on = (x + y) % 2 == 0;
            checks.setPixelColor(x, y, on ? RgbQuad{250, 250, 250, 0} : RgbQuad{5, 60, 5, 0});
            // On the off squares, alpha steps by 16 across x (0 to 240), so any blending or
            // sharpening would alter some of them.
            checks.setAlphaAt(x, y, on ? 255 : static_cast<uint8_t>(x * 16));
            paletted.setPixelIndex(x, y, on ? 1 : 2);
        }
    const CIcoImage big = Disc();
    // One kept page is true colour with alpha; the other is 4-bit, with palette index 2 as its
    // transparent entry.
    for (const CIcoImage* kept : {&checks, &paletted}) {
        std::vector<CIcoImage> made;
        std::string error;
        ASSERT_TRUE(MakeSizeSet({&big, kept}, {16, 32}, {.m_bSharpen = true}, made, error))
            << error;
        ASSERT_EQ(made.size(), 2u);
        ASSERT_EQ(made[0].width(), 16u);
        EXPECT_EQ(made[0].bpp(), 24);
        ASSERT_TRUE(made[0].alphaIsValid());
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                RgbQuad expected = kept->pixelColor(x, y, true);
                // A pixel on the transparent index must come out fully clear in the 24-bit copy,
                // whatever colour its palette entry holds.
                if (kept->bpp() == 4 && kept->pixelIndex(x, y) == 2)
                    expected.reserved = 0;
                ASSERT_EQ(made[0].pixelColor(x, y, true), expected) << x << "," << y;
            }

        // With the 16 forced onto the disc, it is shrunk from there instead.
        made.clear();
        // The forced map lists only the disc for size 16, so the exact 16x16 kept page is passed
        // over.
        const CForcedSources forced = {{16, {&big}}};
        ASSERT_TRUE(MakeSizeSet({&big, kept}, {16}, {}, made, error, forced)) << error;
        ASSERT_EQ(made.size(), 1u);
        // Pixel (0,0) lies outside the disc's radius and (8,8) lies inside it, after shrinking 64
        // to 16.
        EXPECT_EQ(made[0].alphaAt(0, 0), 0);  // the disc's clear corner
        EXPECT_EQ(made[0].alphaAt(8, 8), 255);
    }
}

// Size 16 is drawn in red and size 64 in blue. Each size is drawn from the vector nearest to it in
// scale, so the centre colour shows which source was used.
TEST(SizeSet, EachVectorSourceDrawsTheSizesItIsNearest) {
    const auto vector = [](const std::string& side, const char* colour) {
        const std::string text =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
            "\"><rect width=\"100%\" height=\"100%\" fill=\"" + colour + "\"/></svg>";
        const auto* data = reinterpret_cast<const uint8_t*>(text.data());
        CIcoImage item;
        EXPECT_TRUE(kit::decode(item, data, text.size(), kit::IMAGE_TYPE_SVG)) << item.lastError();
        item.m_pVectorSource = std::make_shared<const kit::BulkBytes>(data, data + text.size());
        return item;
    };
    const CIcoImage small = vector("16", "#ff0000");
    const CIcoImage large = vector("64", "#0000ff");
    const std::vector<int> sizes = {8, 12, 16, 20, 48, 128};
    std::vector<CIcoImage> made;
    std::string error;
    ASSERT_TRUE(MakeSizeSet({&large, &small}, sizes, {}, made, error)) << error;
    ASSERT_EQ(made.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        ASSERT_EQ(made[i].width(), static_cast<uint32_t>(sizes[i]));
        const RgbQuad centre = made[i].pixelColor(made[i].width() / 2, made[i].height() / 2, true);
        // RgbQuad holds blue, green, red, then alpha; a later check reads red from the third
        // field. So {0,0,255,255} is opaque red from the 16 source, expected for 8 to 20; 48 and
        // 128 come from the 64, in blue.
        EXPECT_EQ(centre, sizes[i] <= 20 ? (RgbQuad{0, 0, 255, 255}) : (RgbQuad{255, 0, 0, 255}));
    }
}

// A 50x100 page fitted into 32 scales by 0.32 to 16x32. Centring places it at x 8 to 23, leaving
// clear margins of 8 on each side, even though the source had no alpha.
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
    // The margin is all zero: no colour and no alpha.
    EXPECT_EQ(icon.pixelColor(7, 16), RgbQuad{});
    // A size of 0, or one above 1024, is refused, and the error names the limit.
    EXPECT_FALSE(MakeSquareIcon(tall, 0, {}, icon, error));
    EXPECT_FALSE(MakeSquareIcon(tall, 1025, {}, icon, error));
    EXPECT_NE(error.find("1024"), std::string::npos) << error;
}

// The 24-bit sizes come first, then 8- and 4-bit versions of 16 and 32 only, with each page's
// frame equal to its position. After an ICO round trip, each low-depth page must be clear exactly
// where its 32-bit page has alpha below 128.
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
        // Pages 3 and 4 are the 16 versions and pages 5 and 6 the 32 ones, so each is compared
        // with made[0] or made[2].
        const CIcoImage& full = made[i < 5 ? 0 : 2];
        kit::Image back;
        ASSERT_TRUE(
            kit::decode(back, file.data(), file.size(), kit::IMAGE_TYPE_ICO, static_cast<int>(i)))
            << back.lastError();
        EXPECT_EQ(back.bpp(), expected[i].bpp);
        int clear = 0;
        for (uint32_t y = 0; y < full.height(); ++y)
            for (uint32_t x = 0; x < full.width(); ++x) {
                // The cut is at 128: alpha 127 becomes clear and 128 becomes opaque, the same rule
                // checked pixel by pixel in the next test.
                const bool shouldClear = full.alphaAt(x, y) < 128;
                clear += shouldClear;
                const RgbQuad c = back.pixelColor(x, y, true);
                ASSERT_EQ(c.reserved, shouldClear ? 0 : 255) << x << "," << y;
            }
        // The disc's transparent corners guarantee that some pixels are clear, so the mask is
        // actually tested.
        EXPECT_GT(clear, 0);
    }
}

// Red is 16x+8 and green 16y+8, so all 256 pixels differ and the 8-bit palette is full. A fully
// opaque result carries no alpha; once some pixels are clear, they must map to a black palette
// entry.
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

// Names are matched exactly: a different case, or an empty name, finds nothing.
TEST(SizeSet, PresetsByName) {
    ASSERT_NE(FindSizePreset("windows11"), nullptr);
    EXPECT_EQ(PresetSizes(*FindSizePreset("windows11")),
              (std::vector<int>{16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256}));
    EXPECT_EQ(PresetSizes(*FindSizePreset("windows")), (std::vector<int>{16, 24, 32, 48, 256}));
    EXPECT_EQ(PresetSizes(*FindSizePreset("favicon")), (std::vector<int>{16, 32, 48}));
    EXPECT_EQ(FindSizePreset("Windows"), nullptr);
    EXPECT_EQ(FindSizePreset(""), nullptr);
}
