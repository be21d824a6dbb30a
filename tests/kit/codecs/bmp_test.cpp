// BMP codec: the variants ImageMagick writes, run-length, top-down and 32-bit files made
// here (checked against ImageMagick's reading too), round trips and bad input.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

namespace {

// Reads a little-endian 32-bit value, the byte order of every BMP header field. The top byte is
// widened to uint32_t before the shift by 24, so a byte of 0x80 or more is not shifted into the
// sign bit of an int. For example, bytes 0x36, 0, 0, 0 give 54.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Overwrites four existing bytes in little-endian order and never grows the vector, so bytes at
// through at + 3 must already exist.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file with a 40-byte header, the given palette and pixel bytes.
std::vector<uint8_t> BmpFile(int32_t w, int32_t h, uint16_t bpp, uint32_t compression,
                             const std::vector<RgbQuad>& palette,
                             const std::vector<uint8_t>& pixels) {
    // The 14-byte file header and the 40-byte info header come to 54 bytes, followed by 4 bytes
    // per palette entry. For example, kFour gives 54 + 16 = 70 bytes.
    std::vector<uint8_t> b(54 + 4 * palette.size());
    b[0] = 'B';
    b[1] = 'M';
    // The file size is taken before the pixels are appended at the end, so pixels.size() is added
    // to the headers and palette.
    Put32(b, 2, static_cast<uint32_t>(b.size() + pixels.size()));
    // The pixels start right after the palette, so the pixel data offset is the current size: 70
    // for kFour, or 54 with no palette.
    Put32(b, 10, static_cast<uint32_t>(b.size()));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(w));
    Put32(b, 22, static_cast<uint32_t>(h));
    // Planes sit at offset 26, bit count at 28 and compression at 30 (0 none, 1 RLE8, 2 RLE4, 3
    // bit fields). The image size goes at 34 and the colours-used count at 46.
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bpp);
    Put32(b, 30, compression);
    Put32(b, 34, static_cast<uint32_t>(pixels.size()));
    Put32(b, 46, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        // Palette entries are stored blue, green, red, with the fourth byte left 0.
        b[54 + 4 * i] = palette[i].blue;
        b[55 + 4 * i] = palette[i].green;
        b[56 + 4 * i] = palette[i].red;
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

const std::vector<RgbQuad> kFour = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};

// headerSize, fileBpp and compression are what ImageMagick's file must hold at offsets 14, 28 (24
// for 12-byte headers) and 30. bpp and alpha are what the decoded Image must report, so 16-bit
// files are expected as 24-bit.
struct Variant {
    const char* name;
    std::string args;    // ImageMagick arguments
    std::string prefix;  // output format prefix ("bmp3:"), or none
    uint32_t headerSize;
    int fileBpp;
    uint32_t compression;
    int bpp;
    bool alpha;
    // ImageMagick widens 5 and 6-bit channels with other rounding, and 4-bit ones by a
    // shift (15 -> 240) where we scale to the full range (15 -> 255).
    int tolerance = 0;
};

// A fixed seed makes the same 40x30 plasma on every run. A rotated gradient becomes its alpha, so
// the alpha variants have varying opacity to compare.
const std::string kAlphaPlasma =
    "-seed 3 -size 40x30 plasma: \\( -size 40x30 gradient: -rotate 90 -resize 40x30! \\) -alpha "
    "off "
    "-compose copy_opacity -composite";

}  // namespace

TEST(BmpDecode, MatchesImageMagickOnEveryVariantItWrites) {
    const Variant cases[] = {
        {"24-bit", "rose:", "", 124, 24, 0, 24, false},
        {"24-bit bmp3", "rose:", "bmp3:", 40, 24, 0, 24, false},
        {"24-bit OS/2 bmp2", "rose:", "bmp2:", 12, 24, 0, 24, false},
        {"1-bit", "rose: -colors 2 -type palette", "", 124, 1, 0, 1, false},
        {"4-bit", "rose: -colors 16 -type palette", "", 124, 4, 0, 4, false},
        {"4-bit OS/2", "rose: -colors 16 -type palette", "bmp2:", 12, 4, 0, 4, false},
        {"8-bit RLE", "rose: -colors 200 -type palette -compress RLE", "", 124, 8, 1, 8, false},
        {"8-bit bmp3", "rose: -colors 200 -type palette -compress none", "bmp3:", 40, 8, 0, 8,
         false},
        {"16-bit 565", "rose: -define bmp:subtype=RGB565", "", 124, 16, 3, 24, false, 1},
        {"16-bit 555", "rose: -define bmp:subtype=RGB555", "", 124, 16, 3, 24, false, 1},
        {"16-bit 4444", kAlphaPlasma + " -define bmp:subtype=ARGB4444", "", 124, 16, 3, 24, true,
         16},
        {"32-bit alpha", kAlphaPlasma, "", 124, 32, 3, 24, true},
    };
    // Each variant overwrites the same in.bmp inside this directory.
    CTempDir dir;
    for (const Variant& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("in.bmp");
        // The prefix goes directly before the quoted path, for example bmp3:'…/in.bmp', so
        // ImageMagick picks the header version from it.
        Shell("convert " + c.args + " " + c.prefix + Quote(file));
        const std::vector<uint8_t> bytes = ReadBytes(file);
        ASSERT_GT(bytes.size(), 30u);
        ASSERT_EQ(U32(bytes, 14), c.headerSize) << "fixture header";
        // The 12-byte OS/2 header stores width and height in 16 bits each, which moves the bit
        // count from offset 28 to offset 24.
        const int fileBpp = c.headerSize == 12 ? bytes[24] : bytes[28];
        ASSERT_EQ(fileBpp, c.fileBpp) << "fixture depth";
        // A 12-byte header has no compression field, so only the longer headers are checked.
        if (c.headerSize != 12) {
            ASSERT_EQ(U32(bytes, 30), c.compression) << "fixture compression";
        }
        Image img;
        ASSERT_TRUE(load(img, file, IMAGE_TYPE_BMP)) << img.lastError();
        EXPECT_EQ(img.bpp(), c.bpp);
        EXPECT_EQ(img.alphaIsValid(), c.alpha);
        ExpectMagickSees(file, img, c.tolerance);
    }
}

TEST(BmpDecode, RunLengthTopDownAndThirtyTwoBitFilesMadeHere) {
    CTempDir dir;
    // RLE8: a run, an absolute run (padded), end of line, a delta, end of bitmap.
    const std::vector<uint8_t> rle8 =
        BmpFile(8, 4, 8, 1, kFour,
                {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 2, 2, 0, 2, 3, 1, 2, 3, 0, 0, 8, 1, 0, 1});
    // RLE4: runs alternate two nibbles; absolute runs hold two pixels a byte.
    const std::vector<uint8_t> rle4 =
        BmpFile(9, 3, 4, 2, kFour,
                {5, 0x12, 0, 0, 0, 5, 0x31, 0x23, 0x10, 0, 0, 0, 0, 2, 2, 0, 3, 0x33, 0, 1});
    // rle4 traced: row 0 gets a run of five alternating nibbles, 1,2,1,2,1. Row 1 gets an absolute
    // run of five, 3,1,2,3,1, in three bytes plus a pad byte. Row 2 has a delta of (2,0) and then
    // three 3s at x 2 to 4.
    struct Made {
        const char* name;
        std::vector<uint8_t> data;
        int bpp;
    };
    // Each hand-made file goes through load from disk, must keep its palette depth, and must look
    // as ImageMagick reads it.
    for (const Made& m : {Made{"rle8", rle8, 8}, Made{"rle4", rle4, 4}}) {
        SCOPED_TRACE(m.name);
        const std::string file = dir.file(std::string(m.name) + ".bmp");
        WriteBytes(file, m.data);
        Image img;
        ASSERT_TRUE(load(img, file, IMAGE_TYPE_BMP)) << img.lastError();
        EXPECT_EQ(img.bpp(), m.bpp);
        ExpectMagickSees(file, img);
    }
    Image img;
    ASSERT_TRUE(decode(img, rle8.data(), rle8.size(), IMAGE_TYPE_BMP));
    // Image row 0 is the first stored row, the bottom one. rle8 traced: row 0 is 1,1,1 and then
    // the absolute run 2,3,1 at x 3 to 5. Row 1 is 2,2, then delta (3,1) moves to x 5 of row 2,
    // which gets 3,3. End of line, then row 3 is eight 1s.
    EXPECT_EQ(img.pixelIndex(4, 0), 3);  // the absolute run's second pixel
    EXPECT_EQ(img.pixelIndex(6, 2), 3);  // after the delta
    EXPECT_EQ(img.pixelIndex(4, 2), 0);  // skipped by the delta
    EXPECT_EQ(img.pixelIndex(7, 3), 1);

    // Top-down rows: the same picture as the bottom-up file.
    const std::string bottomUp = dir.file("bu.bmp");
    Shell("convert rose: bmp3:" + Quote(bottomUp));
    std::vector<uint8_t> bytes = ReadBytes(bottomUp);
    // bmp3 writes a 40-byte header with a positive height, so its rows are stored bottom-up.
    const uint32_t off = U32(bytes, 10), w = U32(bytes, 18), h = U32(bytes, 22);
    // Rows are padded to a multiple of 4 bytes; for w = 70, 210 bytes round up to 212.
    const size_t stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> flipped = bytes;
    // Row y goes to row h - 1 - y, which reverses the order of rows in place of the pixel data.
    for (uint32_t y = 0; y < h; ++y)
        std::copy_n(bytes.begin() + off + stride * y, stride,
                    flipped.begin() + off + stride * (h - 1 - y));
    // A negative height marks top-down rows, so the flipped file must show the same picture that
    // ImageMagick reads from the original.
    Put32(flipped, 22, static_cast<uint32_t>(-static_cast<int32_t>(h)));
    Image topDown;
    ASSERT_TRUE(decode(topDown, flipped.data(), flipped.size(), IMAGE_TYPE_BMP))
        << topDown.lastError();
    ExpectMagickSees(bottomUp, topDown);

    // 32-bit BI_RGB: fourth bytes all zero mean no alpha; any non-zero makes an alpha plane.
    std::vector<uint8_t> px(4 * 3 * 2);
    // Six pixels of 4 bytes each. Every fourth byte is 0 and the others are i * 9, at most 207, so
    // nothing wraps.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = i % 4 == 3 ? 0 : static_cast<uint8_t>(i * 9);
    Image noAlpha;
    std::vector<uint8_t> file = BmpFile(3, 2, 32, 0, {}, px);
    ASSERT_TRUE(decode(noAlpha, file.data(), file.size(), IMAGE_TYPE_BMP)) << noAlpha.lastError();
    EXPECT_FALSE(noAlpha.alphaIsValid());
    // Rows are 12 bytes, already a multiple of 4. Pixel (1,1) therefore starts at 12 + 4 = 16, and
    // bytes 16, 17, 18 are blue, green, red: 144, 153, 162.
    EXPECT_EQ(noAlpha.pixelColor(1, 1, false), (RgbQuad{px[16], px[17], px[18], 0}));
    // Byte 7 is the fourth byte of pixel x = 1 in the first stored row, so only alphaAt(1, 0)
    // becomes non-zero.
    px[7] = 99;
    file = BmpFile(3, 2, 32, 0, {}, px);
    Image withAlpha;
    ASSERT_TRUE(decode(withAlpha, file.data(), file.size(), IMAGE_TYPE_BMP))
        << withAlpha.lastError();
    ASSERT_TRUE(withAlpha.alphaIsValid());
    EXPECT_EQ(withAlpha.alphaAt(1, 0), 99);
    EXPECT_EQ(withAlpha.alphaAt(0, 0), 0);
}

TEST(BmpRoundTrip, EveryDepthReadsBackHereAndInImageMagick) {
    // A 4-bit palette whose entry i carries opacity i * 16 (0 to 240). The case table expects it
    // to read back as 24-bit with an alpha plane.
    Image paletteAlpha = PalettePicture(11, 5, 4);
    for (int i = 0; i < 16; ++i) {
        RgbQuad q = paletteAlpha.paletteColor(i);
        q.reserved = static_cast<uint8_t>(i * 16);
        paletteAlpha.setPaletteColor(i, q);
    }
    paletteAlpha.setPaletteHasAlpha(true);
    struct Case {
        const char* name;
        Image image;
        int bpp;
        bool alpha;
    };
    std::vector<Case> cases = {
        {"1-bit", PalettePicture(37, 5, 1), 1, false},
        {"4-bit", PalettePicture(13, 7, 4), 4, false},
        {"8-bit", PalettePicture(33, 9, 8), 8, false},
        {"24-bit", TrueColorPicture(21, 11, false), 24, false},
        {"32-bit", TrueColorPicture(21, 11, true), 24, true},
        {"palette alpha", paletteAlpha, 24, true},
    };
    CTempDir dir;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Different x and y values catch the two resolutions being swapped.
        c.image.setXDpi(150);
        c.image.setYDpi(75);
        const Image before = c.image;
        const std::string file = dir.file("out.bmp");
        ASSERT_TRUE(save(c.image, file, IMAGE_TYPE_BMP)) << c.image.lastError();
        EXPECT_EQ(c.image.bpp(), before.bpp());
        EXPECT_EQ(MaxDifference(c.image, before), 0);
        Image back;
        ASSERT_TRUE(load(back, file, IMAGE_TYPE_UNKNOWN)) << back.lastError();
        EXPECT_EQ(back.type(), IMAGE_TYPE_BMP);
        EXPECT_EQ(back.bpp(), c.bpp);
        EXPECT_EQ(back.alphaIsValid(), c.alpha);
        EXPECT_EQ(MaxDifference(back, c.image), 0);
        EXPECT_EQ(back.xDpi(), 150);
        EXPECT_EQ(back.yDpi(), 75);
        ExpectMagickSees(file, c.image);
    }
}

TEST(BmpDecode, BadInputFailsWithAnError) {
    // A valid 20x10 8-bit BMP encoded in memory. Each bad case below is this file truncated or
    // with one header field overwritten.
    Image img = PalettePicture(20, 10, 8);
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(encode({&img}, IMAGE_TYPE_BMP, "bmp", good, error)) << error;
    // Returns a copy of good with one 32-bit field replaced, leaving good itself untouched for the
    // other cases.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        Put32(b, at, v);
        return b;
    };
    auto cut = [&](size_t n) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n));
    };
    std::vector<uint8_t> badDepth = good;
    // 7 is not a bit depth BMP defines.
    badDepth[28] = 7;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* needle;
    };
    // needle is a piece of text the error message must contain.
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"garbage", std::vector<uint8_t>(64, 'x'), "not a BMP"},
        {"cut in the file header", cut(10), "not a BMP"},
        {"cut in the info header", cut(30), "pixel data offset"},
        {"cut in the palette", cut(54 + 100), "pixel data offset"},
        {"pixel offset inside the headers", patched(10, 20), "pixel data offset"},
        {"cut in the pixels", cut(good.size() - 30), "truncated"},
        {"pixel offset outside", patched(10, 1u << 31), "pixel data offset"},
        {"absurd width", patched(18, 1u << 30), "too large"},
        {"over the pixel limit",
         [&] {
             // Each side of 60000 is accepted alone, but 60000 × 60000 = 3.6 billion pixels must
             // hit the pixel limit.
             auto b = patched(18, 60000);
             Put32(b, 22, 60000);
             return b;
         }(),
         "limit"},
        {"zero height", patched(22, 0), "bad bitmap size"},
        {"unknown header size", patched(14, 33), "header size"},
        {"unsupported depth", badDepth, "unsupported"},
        {"JPEG inside", patched(30, 4), "unsupported"},
        {"RLE without its end", BmpFile(8, 4, 8, 1, kFour, {3, 1, 0, 0, 2, 2}), "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image out;
        EXPECT_FALSE(decode(out, c.data.data(), c.data.size(), IMAGE_TYPE_BMP));
        EXPECT_FALSE(out.isValid());
        EXPECT_NE(out.lastError().find(c.needle), std::string::npos) << out.lastError();
    }
    Image out;
    // The same valid file fails when the extra argument is 1, and the error must mention "1 page".
    EXPECT_FALSE(decode(out, good.data(), good.size(), IMAGE_TYPE_BMP, 1));
    EXPECT_NE(out.lastError().find("1 page"), std::string::npos);
}

TEST(BmpDecode, BitFieldChannelsScaleEveryValueRoundedToNearest) {
    // Every 16-bit pixel value through 5-6-5 masks: each channel v of a maximum m is
    // v * 255 / m rounded.
    std::vector<uint8_t> pixels;
    // Each value is stored low byte first, giving 512-byte rows that need no padding.
    for (uint32_t v = 0; v < 65536; ++v) {
        pixels.push_back(static_cast<uint8_t>(v));
        pixels.push_back(static_cast<uint8_t>(v >> 8));
    }
    // The three empty palette entries reserve the 12 bytes after the 40-byte header, where
    // bit-field masks go. The palette count is then zeroed because these bytes are masks, not
    // colours.
    std::vector<uint8_t> file = BmpFile(256, 256, 16, 3, {{}, {}, {}}, pixels);
    Put32(file, 46, 0);  // the three "palette" entries are the masks
    Put32(file, 54, 0xF800);
    Put32(file, 58, 0x07E0);
    Put32(file, 62, 0x001F);
    Image image;
    ASSERT_TRUE(decode(image, file.data(), file.size(), IMAGE_TYPE_BMP)) << image.lastError();
    ASSERT_EQ(image.bpp(), 24);
    // Adding max / 2 rounds to nearest. For example, v = 16 and max = 31 give (4080 + 15) / 31 =
    // 132, where the exact value is 131.6.
    const auto scaled = [](uint32_t v, uint32_t max) {
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    };
    int wrong = 0;
    // The wrong < 5 bound stops a broken decoder after a few failure messages instead of 65536.
    for (uint32_t v = 0; v < 65536 && wrong < 5; ++v) {
        // Rows are stored bottom-up and Image row 0 is the first one stored, so value v sits at x
        // = v % 256, y = v / 256.
        const RgbQuad c = image.pixelColor(v % 256, v / 256, false);
        // The low 5 bits are blue, the middle 6 green and the top 5 red, matching the masks and
        // RgbQuad's blue-first order.
        const RgbQuad want{scaled(v & 31, 31), scaled((v >> 5) & 63, 63), scaled(v >> 11, 31), 0};
        if (!(c == want))
            ++wrong;
        EXPECT_EQ(c, want) << "pixel value " << v;
    }
}
