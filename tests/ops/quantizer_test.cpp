// CQuantizer: leaves per colour, folding order, walk order, the merge below 16
// colours, the fourth byte, and refused or malformed bitmaps.
#include "ops/quantizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using kit::RgbQuad;

// Channels are given red first and stored blue first; the fourth byte defaults to 0.
RgbQuad rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t fourth = 0) {
    return RgbQuad{b, g, r, fourth};
}

// Writes x little-endian, lowest byte first.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (8 * i));
}

// An in-memory bitmap of the image: 40-byte header, every palette entry, the rows.
std::vector<uint8_t> MakeDib(const kit::Image& img, uint16_t bitCount = 0) {
    // A nonzero bitCount writes a header that claims another depth over this image's own rows, so
    // refusals can be tested.
    const uint16_t bits = bitCount ? bitCount : static_cast<uint16_t>(img.bpp());
    const size_t colors = static_cast<size_t>(img.numColors());
    std::vector<uint8_t> dib(40 + 4 * colors + img.stride() * img.height());
    // The field offsets follow BITMAPINFOHEADER: size 40, width, height, one plane, bit count at
    // 14, and colours used at 32. The rest stays zero.
    put32(dib, 0, 40);
    put32(dib, 4, img.width());
    put32(dib, 8, img.height());
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bits);
    dib[15] = static_cast<uint8_t>(bits >> 8);
    put32(dib, 32, static_cast<uint32_t>(colors));
    for (size_t i = 0; i < colors; ++i) {
        const RgbQuad e = img.paletteColor(static_cast<int>(i));
        dib[40 + 4 * i] = e.blue;
        dib[41 + 4 * i] = e.green;
        dib[42 + 4 * i] = e.red;
        dib[43 + 4 * i] = e.reserved;
    }
    std::copy(img.bits(), img.bits() + img.stride() * img.height(),
              dib.begin() + static_cast<ptrdiff_t>(40 + 4 * colors));
    return dib;
}

// Depth-first leaf order: the octree's child indices from the top bit down.
uint32_t OctreeKey(RgbQuad c) {
    // Each level adds one octal digit from the same bit of each channel, with red weighted 4,
    // green 2 and blue 1. Pure blue (0,0,255) gives 1 at every level, green gives 2 and red gives
    // 4, so they sort blue, green, red.
    uint32_t key = 0;
    for (int level = 0; level < 8; ++level) {
        const int shift = 7 - level;
        key = key * 8 + 4u * ((c.red >> shift) & 1u) + 2u * ((c.green >> shift) & 1u) +
              ((c.blue >> shift) & 1u);
    }
    return key;
}

void SortByOctree(std::vector<RgbQuad>& colors) {
    // The sort is stable, so colours with equal keys keep their input order.
    std::stable_sort(colors.begin(), colors.end(),
                     [](RgbQuad a, RgbQuad b) { return OctreeKey(a) < OctreeKey(b); });
}

// A 24-bit image holding the given colours, bottom row first, left to right.
kit::Image TrueColourRows(const std::vector<std::vector<RgbQuad>>& rows) {
    // The first row sets the width, so every row must be as long as it.
    kit::Image img;
    EXPECT_TRUE(
        img.create(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()), 24));
    for (uint32_t y = 0; y < rows.size(); ++y)
        for (uint32_t x = 0; x < rows[y].size(); ++x)
            img.setPixelColor(x, y, rows[y][x]);
    return img;
}

// Marks table entries that FillPalette left unwritten.
const RgbQuad kSentinel = rgb(1, 2, 3, 4);

// Runs the quantizer over the image through both entry points; both must agree.
std::vector<RgbQuad> Quantize(const kit::Image& img, uint32_t maxColors, uint32_t colorBits,
                              uint32_t* leaves = nullptr) {
    // Every slot starts as the sentinel, so a test can see how many entries each run wrote.
    std::vector<RgbQuad> fromImage(256, kSentinel), fromDib(256, kSentinel);
    CQuantizer a(maxColors, colorBits);
    EXPECT_TRUE(a.FeedImage(img));
    a.FillPalette(fromImage.data(), fromImage.size());
    const std::vector<uint8_t> dib = MakeDib(img);
    CQuantizer b(maxColors, colorBits);
    EXPECT_TRUE(b.FeedImage(dib.data(), dib.size()));
    b.FillPalette(fromDib.data(), fromDib.size());
    EXPECT_EQ(fromImage, fromDib);
    EXPECT_EQ(a.GetLeafCount(), b.GetLeafCount());
    if (leaves)
        *leaves = a.GetLeafCount();
    return fromImage;
}

TEST(QuantizerTest, SingleColourGivesOneLeafAndLeavesTheRestOfTheTable) {
    kit::Image img =
        TrueColourRows({{rgb(10, 20, 30), rgb(10, 20, 30)}, {rgb(10, 20, 30), rgb(10, 20, 30)}});
    uint32_t leaves = 0;
    const auto pal = Quantize(img, 256, 8, &leaves);
    EXPECT_EQ(leaves, 1u);
    EXPECT_EQ(pal[0], rgb(10, 20, 30));
    // A second sentinel entry proves that only one entry was written.
    EXPECT_EQ(pal[1], kSentinel);
}

TEST(QuantizerTest, UpTo256ColoursGiveOneExactLeafEachInDepthFirstOrder) {
    // The fixed seed keeps the 256 distinct 24-bit colours the same on every run; the set skips
    // repeats.
    std::mt19937 rng(3);
    std::set<uint32_t> seen;
    std::vector<RgbQuad> colors;
    while (colors.size() < 256) {
        const uint32_t v = rng() & 0xFFFFFF;
        if (seen.insert(v).second)
            colors.push_back(rgb(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                 static_cast<uint8_t>(v >> 16)));
    }
    std::vector<std::vector<RgbQuad>> rows(16);
    for (size_t i = 0; i < 256; ++i)
        rows[i / 16].push_back(colors[i]);
    uint32_t leaves = 0;
    const auto pal = Quantize(TrueColourRows(rows), 256, 8, &leaves);
    EXPECT_EQ(leaves, 256u);
    SortByOctree(colors);
    EXPECT_EQ(pal, colors);
}

// Seventeen distinct leaves: two pairs that share their level-7 parent (they differ in
// the lowest bit only) and thirteen colours with parents of their own. The overflow
// folds the level-7 nodes from the most recently created back; the single-child ones
// lose no leaf, so the first fold that helps is the pair created later in the walk.
TEST(QuantizerTest, FoldsTheMostRecentNodeOfTheDeepestLevelInBottomUpWalkOrder) {
    // a and a2 (like b and b2) differ only in the lowest bit of each channel, e.g. 2/3, 4/5 and
    // 6/7.
    const RgbQuad a = rgb(2, 4, 6), a2 = rgb(3, 5, 7), b = rgb(250, 8, 8), b2 = rgb(251, 9, 9);
    std::vector<RgbQuad> d;
    for (int i = 1; i <= 13; ++i)
        d.push_back(rgb(static_cast<uint8_t>(i * 15), static_cast<uint8_t>(255 - i * 15),
                        static_cast<uint8_t>(i * 37 % 256)));
    const std::vector<RgbQuad> rowA = {a, a2, d[0], d[1], d[2], d[3], d[4], d[5], d[6]};
    // rowB ends with d[7] again, so 18 pixels hold 17 distinct colours: one leaf more than the 16
    // allowed.
    const std::vector<RgbQuad> rowB = {b, b2, d[7], d[8], d[9], d[10], d[11], d[12], d[7]};

    struct Case {
        const char* what;
        std::vector<std::vector<RgbQuad>> rows;  // bottom row first
        RgbQuad merged, absorbed;
    };
    // Row 0 becomes the bottom row, so swapping the rows changes which pair the walk reaches last.
    const std::vector<Case> cases = {
        {"pair B walked last", {rowA, rowB}, b, b2},
        {"pair A walked last", {rowB, rowA}, a, a2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RgbQuad> expected = {a, a2, b, b2};
        expected.insert(expected.end(), d.begin(), d.end());
        // The merged pair keeps the even colour because (2 + 3) / 2 truncates to 2.
        expected.erase(std::find(expected.begin(), expected.end(), c.absorbed));
        SortByOctree(expected);  // the merged leaf's mean truncates to the even colour
        uint32_t leaves = 0;
        std::vector<RgbQuad> pal = Quantize(TrueColourRows(c.rows), 16, 8, &leaves);
        EXPECT_EQ(leaves, 16u);
        pal.resize(16);
        EXPECT_EQ(pal, expected);
    }
}

// Red sums to 10 + 3 × 20 = 70, green to 130, blue to 190 and the fourth byte to 100 + 3 × 200 =
// 700. Each is divided by the 4 pixels.
TEST(QuantizerTest, LeafMeansAreCountWeightedAndCarryTheFourthByte) {
    // With one colour bit all these colours (every channel below 128) share one leaf.
    kit::Image img;
    ASSERT_TRUE(img.create(4, 1, 8));
    img.setPaletteColor(5, rgb(10, 10, 10, 100));
    img.setPaletteColor(6, rgb(20, 40, 60, 200));
    img.setPixelIndex(0, 0, 5);
    for (uint32_t x = 1; x < 4; ++x)
        img.setPixelIndex(x, 0, 6);
    uint32_t leaves = 0;
    const auto pal = Quantize(img, 256, 1, &leaves);
    EXPECT_EQ(leaves, 1u);
    EXPECT_EQ(pal[0], rgb(70 / 4, 130 / 4, 190 / 4, 700 / 4));
    // A 24-bit pixel always brings fourth byte 0.
    EXPECT_EQ(Quantize(TrueColourRows({{rgb(9, 9, 9)}}), 256, 8)[0].reserved, 0);
}

// Each case uses one pixel at the start of its byte, so reading the low bits would pick another
// index and another colour.
TEST(QuantizerTest, SubBytePixelsAreReadFromTheHighBitsFirst) {
    struct Case {
        int bpp;
        uint8_t index;
    };
    for (const Case& c : {Case{1, 1}, Case{4, 5}, Case{4, 10}}) {
        kit::Image img;
        ASSERT_TRUE(img.create(1, 1, c.bpp));
        img.setPaletteColor(c.index, rgb(200, 100, 50));
        img.setPixelIndex(0, 0, c.index);
        const auto pal = Quantize(img, 256, 8);
        EXPECT_EQ(pal[0], rgb(200, 100, 50)) << "bpp " << c.bpp;
        // The sentinel in entry 1 shows that exactly one colour was found.
        EXPECT_EQ(pal[1], kSentinel);
    }
}

// The 136 pixels give 16 leaves. For n below 16, entry j merges leaves j·16/n up to (j+1)·16/n − 1
// in octree order. With n = 5 the groups are 0–2, 3–5, 6–8, 9–11 and 12–15; with n = 15 the last
// entry merges leaves 14 and 15.
TEST(QuantizerTest, FewerThanSixteenColoursMergeGroupsByWeightedMeans) {
    // Sixteen colours, colour i drawn i + 1 times.
    std::vector<RgbQuad> colors;
    for (int i = 0; i < 16; ++i)
        colors.push_back(rgb(static_cast<uint8_t>(i * 16 + 3), static_cast<uint8_t>(250 - i * 13),
                             static_cast<uint8_t>(i * 41 % 256), 0));
    std::vector<RgbQuad> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), static_cast<size_t>(i + 1), colors[static_cast<size_t>(i)]);
    const kit::Image img = TrueColourRows({pixels});
    std::vector<std::pair<RgbQuad, uint64_t>> leaves;
    for (int i = 0; i < 16; ++i)
        leaves.push_back({colors[static_cast<size_t>(i)], static_cast<uint64_t>(i + 1)});
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](auto x, auto y) { return OctreeKey(x.first) < OctreeKey(y.first); });

    for (uint32_t n : {4u, 5u, 1u, 15u}) {
        SCOPED_TRACE(n);
        uint32_t leafCount = 0;
        const auto pal = Quantize(img, n, 8, &leafCount);
        EXPECT_EQ(leafCount, 16u);  // the tree still holds 16 leaves
        for (uint32_t j = 0; j < n; ++j) {
            uint64_t sum[3] = {0, 0, 0}, weight = 0;
            for (uint32_t k = j * 16 / n; k < (j + 1) * 16 / n; ++k) {
                sum[0] += leaves[k].second * leaves[k].first.red;
                sum[1] += leaves[k].second * leaves[k].first.green;
                sum[2] += leaves[k].second * leaves[k].first.blue;
                weight += leaves[k].second;
            }
            EXPECT_EQ(pal[j], rgb(static_cast<uint8_t>(sum[0] / weight),
                                  static_cast<uint8_t>(sum[1] / weight),
                                  static_cast<uint8_t>(sum[2] / weight)))
                << "entry " << j;
        }
        // Exactly n entries are written.
        EXPECT_EQ(pal[n], kSentinel);
    }
    // Four groups of four: entry 0 is the weighted mean of the first four leaves.
    const auto four = Quantize(img, 4, 8);
    // A weighted mean of four distinct colours differs from the first leaf, so a merge took place.
    EXPECT_NE(four[0], leaves[0].first);
}

// Three leaves under a limit of 8 are copied as they are, in octree order, and a fourth slot stays
// untouched.
TEST(QuantizerTest, SmallRequestsWithFewerLeavesCopyTheLeavesAndZeroWritesNothing) {
    const kit::Image img = TrueColourRows({{rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)}});
    const auto eight = Quantize(img, 8, 8);
    EXPECT_EQ((std::vector<RgbQuad>(eight.begin(), eight.begin() + 4)),
              (std::vector<RgbQuad>{rgb(0, 0, 255), rgb(0, 255, 0), rgb(255, 0, 0), kSentinel}));
    const auto none = Quantize(img, 0, 8);
    EXPECT_EQ(none[0], kSentinel);
}

// Each case must be refused, and FillPalette must then leave the table untouched. The cases are
// depths other than the sub-byte ones and 8 and 24, any shortfall of bytes, sizes too large to
// hold, a negative height and a palette count running past the block.
TEST(QuantizerTest, RefusesOtherDepthsAndMalformedBitmapsWritingNothing) {
    kit::Image img = TrueColourRows({{rgb(9, 8, 7), rgb(6, 5, 4)}, {rgb(3, 2, 1), rgb(0, 0, 0)}});
    const std::vector<uint8_t> good = MakeDib(img);
    struct Case {
        const char* what;
        std::vector<uint8_t> dib;
    };
    std::vector<Case> cases = {
        {"16-bit", MakeDib(img, 16)},
        {"32-bit", MakeDib(img, 32)},
        {"65535-bit", MakeDib(img, 0xFFFF)},
        {"truncated rows", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 39)},
    };
    auto huge = good;
    put32(huge, 4, 0x7FFFFFFF);
    put32(huge, 8, 0x7FFFFFFF);
    cases.push_back({"absurd extent", huge});
    auto negative = good;
    put32(negative, 8, static_cast<uint32_t>(-2));
    cases.push_back({"negative height", negative});
    auto manyColours = good;
    put32(manyColours, 32, 0xFFFFFFFF);
    cases.push_back({"palette count past the block", manyColours});
    for (const auto& c : cases) {
        CQuantizer q(256, 8);
        EXPECT_FALSE(q.FeedImage(c.dib.data(), c.dib.size())) << c.what;
        std::vector<RgbQuad> pal(4, kSentinel);
        q.FillPalette(pal.data(), pal.size());
        EXPECT_EQ(pal, std::vector<RgbQuad>(4, kSentinel)) << c.what;
    }
    CQuantizer q(256, 8);
    EXPECT_TRUE(q.FeedImage(good.data(), good.size()));
    EXPECT_EQ(q.GetLeafCount(), 4u);
    // An empty image is refused too.
    EXPECT_FALSE(CQuantizer(256, 8).FeedImage(kit::Image()));
}

// Each of 2000 rounds overwrites three header bytes and drops up to seven trailing bytes. Whether
// the bitmap loads or not, the leaf count must stay within 256, and at least one round must still
// load.
TEST(QuantizerTest, CorruptedHeadersNeverReadOutsideTheBlock) {
    kit::Image img;
    ASSERT_TRUE(img.create(5, 3, 4));
    for (uint32_t x = 0; x < 5; ++x)
        img.setPixelIndex(x, 1, static_cast<uint8_t>(x + 3));
    const std::vector<uint8_t> good = MakeDib(img);
    std::mt19937 rng(5);
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> dib = good;
        for (int k = 0; k < 3; ++k)
            dib[rng() % 40] = static_cast<uint8_t>(rng());
        dib.resize(dib.size() - rng() % 8);
        CQuantizer q(256, 8);
        if (q.FeedImage(dib.data(), dib.size()))
            ++accepted;
        EXPECT_LE(q.GetLeafCount(), 256u);
    }
    EXPECT_GT(accepted, 0);  // harmless corruptions (resolution fields, say) still load
}

// The colours are red-only, so octree order is ascending red. The tenth entry is therefore 9 × 6 =
// 54, and the eleventh slot, beyond the count passed, stays untouched.
TEST(QuantizerTest, AShortTableIsNeverOverrun) {
    std::vector<std::vector<RgbQuad>> rows(1);
    for (int i = 0; i < 40; ++i)
        rows[0].push_back(rgb(static_cast<uint8_t>(i * 6), 0, 0));
    CQuantizer q(256, 8);
    ASSERT_TRUE(q.FeedImage(TrueColourRows(rows)));
    std::vector<RgbQuad> pal(11, kSentinel);
    q.FillPalette(pal.data(), 10);
    EXPECT_EQ(pal[9], rgb(54, 0, 0));
    EXPECT_EQ(pal[10], kSentinel);
}

}  // namespace

// The 1-, 4- and 8-bit tables hold 2, 16 and 256 colours, and the pixels use indices (x + 2y + 1)
// mod that count.
TEST(QuantizerTest, AColourCountOfZeroMeansTheFullTableOfTheDepth) {
    for (int bpp : {1, 4, 8}) {
        kit::Image img;
        ASSERT_TRUE(img.create(6, 3, bpp));
        const int colours = img.numColors();
        for (int i = 0; i < colours; ++i)
            img.setPaletteColor(
                i, rgb(static_cast<uint8_t>(40 + i), static_cast<uint8_t>(200 - i / 2), 9, 0));
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                img.setPixelIndex(
                    x, y, static_cast<uint8_t>((x + 2 * y + 1) % static_cast<uint32_t>(colours)));
        std::vector<uint8_t> dib = MakeDib(img);
        std::vector<RgbQuad> counted(256, kSentinel), full(256, kSentinel);
        CQuantizer a(256, 8);
        ASSERT_TRUE(a.FeedImage(dib.data(), dib.size()));
        a.FillPalette(counted.data(), counted.size());
        // Zeroing the colours-used field must give the same result as the full count written by
        // MakeDib.
        put32(dib, 32, 0);
        CQuantizer b(256, 8);
        ASSERT_TRUE(b.FeedImage(dib.data(), dib.size())) << bpp;
        b.FillPalette(full.data(), full.size());
        EXPECT_EQ(full, counted) << bpp;
        EXPECT_EQ(b.GetLeafCount(), a.GetLeafCount()) << bpp;
        // More than one leaf shows that the palette entries were read, not a single colour.
        EXPECT_GT(a.GetLeafCount(), 1u) << bpp;
    }
}
