// PCX reading of every plane layout from files the test builds (raw and run-length,
// padded lines, header, default and trailing palettes), dpi, and overlong runs.
#include <gtest/gtest.h>

#include "kit/image_types.h"
#include "raster_test_util.h"

using namespace kit;
using namespace rastertest;

namespace {

// Line bytes round up to an even count (2 at 1 bit, 4 at 2 bits, 6 at 4 bits, 12 at 8 bits), so
// every layout has bytes past its last pixel.
constexpr uint32_t kW = 11;  // odd, and not a whole number of bytes at any depth
constexpr uint32_t kH = 3;

// Colours fills the 16 header palette entries; Empty leaves them zero.
enum class Map { Colours, Empty };

struct Layout {
    const char* name;
    uint8_t bits;
    uint8_t planes;
    uint8_t encoding;  // 0 raw, 1 run-length
    uint16_t padding;  // extra bytes per line and plane
    Map map;
    // Appends the 0x0C marker and 256 colours after the pixel data.
    bool trailingPalette;
    int bpp;  // depth of the decoded image
};

// Distinct for indexes 0 to 15: i = 15 gives 105, 15 and 240.
RgbQuad HeaderColour(int i) {
    return RgbQuad{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i * 16),
                   static_cast<uint8_t>(i * 16), 0};
}
// Distinct and within a byte for all 256 indexes.
RgbQuad TrailingColour(int i) {
    return RgbQuad{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i),
                   static_cast<uint8_t>(i), 0};
}
// Colour of a true-colour pixel (x, r from the top) with its alpha.
RgbQuad TrueColour(uint32_t x, uint32_t r) {
    // For x up to 10 and r up to 2 no sample wraps: x * 25 + r is at most 252, and 200 - x * 9 is
    // at least 110.
    return RgbQuad{static_cast<uint8_t>(x * 20), static_cast<uint8_t>(r * 90),
                   static_cast<uint8_t>(200 - x * 9), static_cast<uint8_t>(x * 25 + r)};
}
// Pairs of equal pixels, so that run-length data has runs.
unsigned IndexAt(uint32_t x, uint32_t r, unsigned colours) {
    // x / 2 makes pixels 0 and 1, 2 and 3 alike; for x = 4, r = 1 and 16 colours, (2 * 3 + 5) % 16
    // = 11.
    return (x / 2 * 3 + r * 5) % colours;
}

// The EGA default colours 1 and 14, which a 16-colour file with an empty map gets.
const RgbQuad kEgaBlue{0xAA, 0, 0, 0};
const RgbQuad kEgaYellow{0x55, 0xFF, 0xFF, 0};

// PCX run-length: a byte with its top two bits set holds, in its low six bits, a count for the
// byte after it, so runs stop at 63 and a lone byte of 0xC0 or more needs a count of one; {5, 5,
// 5, 0xC7} becomes C3 05 C1 C7.
std::vector<uint8_t> EncodeRuns(const std::vector<uint8_t>& line) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < line.size();) {
        size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == line[i])
            ++run;
        if (run > 1 || line[i] >= 0xC0)
            out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
    return out;
}

std::vector<uint8_t> BuildPcx(const Layout& l) {
    // The bits of one plane's line rounded up to whole 16-bit words, in bytes, plus padding: at 4
    // bits, 44 bits round to 48, which is 6 bytes.
    const size_t bpl = (kW * l.bits + 15) / 16 * 2 + l.padding;
    std::vector<uint8_t> out(128, 0);
    // PCX header: 0x0A marker, version 5, encoding, bits per pixel; extents at 4 to 11, dpi at 12
    // to 15, 16-colour palette at 16 to 63, planes at 65, line bytes at 66, all 16-bit values
    // little-endian.
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = l.encoding;
    out[3] = l.bits;
    // xMin and yMin stay 0, so the extents give 11 by 3 pixels.
    out[8] = kW - 1;
    out[10] = kH - 1;
    out[12] = 44;  // 300 dpi across
    // Together with out[12] this makes 44 + 256 = 300.
    out[13] = 1;
    out[14] = 150;  // 150 dpi down
    for (int i = 0; i < 16 && l.map == Map::Colours; ++i) {
        const RgbQuad c = HeaderColour(i);
        out[16 + 3 * i] = c.red;
        out[17 + 3 * i] = c.green;
        out[18 + 3 * i] = c.blue;
    }
    out[65] = l.planes;
    // Only the low byte is written; every bpl here is under 256.
    out[66] = static_cast<uint8_t>(bpl);
    // 0 marks true colour; otherwise 2 to the power of bits times planes: 16 for 1 bit in 4
    // planes, 8 in 3, 256 for 8 bits in one.
    const unsigned colours = l.bits == 8 && l.planes >= 3 ? 0 : 1u << (l.bits * l.planes);
    for (uint32_t r = 0; r < kH; ++r) {
        // Plane after plane, bpl bytes each, with the padding left zero.
        std::vector<uint8_t> line(bpl * l.planes, 0);
        for (uint32_t x = 0; x < kW; ++x) {
            // One byte a sample, with plane p holding samples[p], so a fourth plane carries alpha.
            if (l.bits == 8 && l.planes >= 3) {
                const RgbQuad c = TrueColour(x, r);
                const uint8_t samples[4] = {c.red, c.green, c.blue, c.reserved};
                for (unsigned p = 0; p < l.planes; ++p)
                    line[p * bpl + x] = samples[p];
                continue;
            }
            const unsigned index = IndexAt(x, r, colours);
            // Bit p of the index goes to plane p, the leftmost pixel in the top bit: index 11 at x
            // = 9 sets 0x40 in byte 1 of planes 0, 1 and 3.
            if (l.planes > 1) {
                for (unsigned p = 0; p < l.planes; ++p)
                    if ((index >> p) & 1)
                        line[p * bpl + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                const unsigned perByte = 8 / l.bits;
                // The leftmost pixel takes the high bits: at 2 bits, x = 5 is second in byte 1,
                // with shift 4.
                const unsigned shift = 8 - l.bits * (x % perByte + 1);
                line[x / perByte] |= static_cast<uint8_t>(index << shift);
            }
        }
        // One run-length stream for the whole line: runs may cross from plane to plane.
        const std::vector<uint8_t> stored = l.encoding ? EncodeRuns(line) : line;
        out.insert(out.end(), stored.begin(), stored.end());
    }
    if (l.trailingPalette) {
        // 0x0C marks the 768-byte palette after the image data.
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            const RgbQuad c = TrailingColour(i);
            out.insert(out.end(), {c.red, c.green, c.blue});
        }
    }
    return out;
}

// The colour the reader must give pixel x of row r, counted from the top.
RgbQuad ExpectedColour(const Layout& l, uint32_t x, uint32_t r) {
    if (l.bits == 8 && l.planes >= 3) {
        RgbQuad c = TrueColour(x, r);
        // Three planes carry no alpha, so the pixel is opaque.
        if (l.planes == 3)
            c.reserved = 255;
        return c;
    }
    const unsigned colours = 1u << (l.bits * l.planes);
    const unsigned index = IndexAt(x, r, colours);
    RgbQuad c;
    // An 8-bit file without a trailing palette reads as grey, the index giving the level.
    if (colours == 256)
        c = l.trailingPalette ? TrailingColour(static_cast<int>(index))
                              : RgbQuad{uint8_t(index), uint8_t(index), uint8_t(index), 0};
    else if (l.map == Map::Colours)
        c = HeaderColour(static_cast<int>(index));
    else if (colours == 2)
        c = index ? RgbQuad{255, 255, 255, 0} : RgbQuad{0, 0, 0, 0};
    else
        c = index == 1 ? kEgaBlue : kEgaYellow;  // the test checks indexes 1 and 14 only
    // Indexed pixels are opaque.
    c.reserved = 255;
    return c;
}

}  // namespace

TEST(PcxCodec, ReadsEveryPlaneLayout) {
    const Layout layouts[] = {
        {"1 bit, header colours", 1, 1, 1, 0, Map::Colours, false, 1},
        {"1 bit, empty map: black and white", 1, 1, 1, 2, Map::Empty, false, 1},
        {"1 bit in 4 planes, padded lines", 1, 4, 1, 2, Map::Colours, false, 4},
        {"1 bit in 4 planes, empty map: EGA colours", 1, 4, 0, 0, Map::Empty, false, 4},
        {"1 bit in 3 planes, raw", 1, 3, 0, 0, Map::Colours, false, 4},
        {"1 bit in 2 planes", 1, 2, 1, 0, Map::Colours, false, 4},
        {"2 bits", 2, 1, 1, 0, Map::Colours, false, 4},
        {"4 bits, odd line length", 4, 1, 1, 1, Map::Colours, false, 4},
        {"8 bits, trailing palette", 8, 1, 1, 0, Map::Colours, true, 8},
        {"8 bits, no trailing palette: grey", 8, 1, 0, 0, Map::Colours, false, 8},
        {"8 bits in 3 planes, padded lines", 8, 3, 1, 2, Map::Colours, false, 24},
        {"8 bits in 4 planes: alpha", 8, 4, 1, 0, Map::Colours, false, 24},
    };
    for (const Layout& l : layouts) {
        const std::vector<uint8_t> bytes = BuildPcx(l);
        EXPECT_EQ(detectType(bytes.data(), bytes.size()), IMAGE_TYPE_PCX) << l.name;
        std::string error;
        const Image image = Decode(bytes, IMAGE_TYPE_PCX, &error);
        ASSERT_TRUE(image.isValid()) << l.name << ": " << error;
        EXPECT_EQ(image.bpp(), l.bpp) << l.name;
        // Only 8 bits in 4 planes carry an alpha plane.
        EXPECT_EQ(image.alphaIsValid(), l.planes == 4 && l.bits == 8) << l.name;
        EXPECT_EQ(image.xDpi(), 300) << l.name;
        EXPECT_EQ(image.yDpi(), 150) << l.name;
        // With an empty map a 16-colour file takes the EGA defaults, of which only two are
        // checked.
        const bool egaDefaults = l.map == Map::Empty && l.planes == 4;
        int wrong = 0;
        for (uint32_t r = 0; r < kH; ++r) {
            for (uint32_t x = 0; x < kW; ++x) {
                // 16 colours is the only count the egaDefaults layouts have, so there this is the
                // index the file holds.
                const unsigned index = IndexAt(x, r, 16);
                if (egaDefaults && index != 1 && index != 14)
                    continue;  // checked: 1 and 14
                // Image rows count from the bottom; only a layout's first wrong pixel is reported,
                // and the rest are counted.
                if (image.pixelColor(x, kH - 1 - r) != ExpectedColour(l, x, r) && wrong++ == 0)
                    ADD_FAILURE() << l.name << ": pixel " << x << " of row " << r
                                  << " from the top";
            }
        }
        EXPECT_EQ(wrong, 0) << l.name;
    }
}

TEST(PcxCodec, RefusesRunsPastTheEndAndBadHeaders) {
    // 8 bits in one plane, run-length: 12 bytes a line, 36 in all.
    const Layout plain = {"", 8, 1, 1, 0, Map::Colours, false, 8};
    // Three lines of 12 bytes as runs of 35 and 2 bytes: the last run overruns by one.
    std::vector<uint8_t> bytes = BuildPcx(plain);
    // Keeps only the 128-byte header.
    bytes.resize(128);
    // 0xE3 is a run of 35 sevens and 0xC2 a run of 2: 37 bytes where the lines hold 36.
    bytes.insert(bytes.end(), {0xE3, 0x07, 0xC2, 0x07});
    std::string error;
    EXPECT_FALSE(Decode(bytes, IMAGE_TYPE_PCX, &error).isValid());
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;

    struct Damage {
        size_t offset;
        uint8_t value;
        const char* needle;
    };
    // Bits 16, and 2 planes at 8 bits, are layouts the reader refuses; encoding 7 is neither 0 nor
    // 1; xMax 0 lies below xMin 5; 1 line byte is fewer than the 11 a line needs; a yMax high byte
    // of 0xFF makes 65283 rows, far more than the data holds.
    for (const Damage& d :
         {Damage{3, 16, "layout"}, Damage{65, 2, "layout"}, Damage{2, 7, "encoding"},
          Damage{8, 0, "extent"}, Damage{66, 1, "too few"}, Damage{11, 0xFF, "truncated"}}) {
        // Built afresh each time, so only one field is wrong.
        bytes = BuildPcx(plain);
        if (d.offset == 8)
            bytes[4] = 5;  // xMin beyond xMax
        bytes[d.offset] = d.value;
        EXPECT_FALSE(Decode(bytes, IMAGE_TYPE_PCX, &error).isValid()) << d.needle;
        EXPECT_NE(error.find(d.needle), std::string::npos) << error;
    }
}

TEST(PcxCodec, WritesDpiAndAFourPlaneSixteenColourFile) {
    Image image = MakeImage(4, 9, 4);
    image.setXDpi(120);
    image.setYDpi(240);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encode({&image}, IMAGE_TYPE_PCX, "pcx", bytes, error)) << error;
    // The encoder stores this image as 1 bit in 4 planes.
    EXPECT_EQ(bytes[3], 1);   // one bit
    EXPECT_EQ(bytes[65], 4);  // in four planes
    const Image back = Decode(bytes, IMAGE_TYPE_PCX);
    EXPECT_EQ(back.xDpi(), 120);
    EXPECT_EQ(back.yDpi(), 240);
    ExpectSamePixels(image, back, false);
}

TEST(PcxCodec, RefusesToWriteLinesLongerThanItsHeaderCounts) {
    // 65535 bytes a plane, padded to an even 65536, do not fit the 16-bit line length.
    Image wide;
    // An 8-bit width of 65535 gives 65535 bytes a plane, padded to 65536, past the 16-bit line
    // length.
    ASSERT_TRUE(wide.create(65535, 1, 8));
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(encode({&wide}, IMAGE_TYPE_PCX, "pcx", bytes, error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    Image narrower;
    ASSERT_TRUE(narrower.create(65534, 1, 8));
    EXPECT_TRUE(encode({&narrower}, IMAGE_TYPE_PCX, "pcx", bytes, error)) << error;
    // 65534 is already even and fits.
    EXPECT_EQ(Decode(bytes, IMAGE_TYPE_PCX).width(), 65534u);
}
