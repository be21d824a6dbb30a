// WBMP: multi-byte sizes, the luminance threshold of the writer, and header errors.
#include <gtest/gtest.h>

#include "kit/image_types.h"
#include "raster_test_util.h"

using namespace kit;
using namespace rastertest;

TEST(WbmpCodec, WritesMultiByteSizesThatImageMagickReads) {
    CTempDir dir;
    // The width 200 and height 130 are both above 127, so each needs two bytes in the header.
    const Image image = MakeImage(1, 200, 130, Palette::BlackWhite);
    // save takes a non-const image and reports through its lastError, so it gets a copy and the
    // untouched original stays for the pixel comparison.
    Image toSave = image;
    const std::string path = dir.file("wide.wbmp");
    ASSERT_TRUE(save(toSave, path, IMAGE_TYPE_WBMP)) << toSave.lastError();
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // 200 = 1 * 128 + 72 and 130 = 1 * 128 + 2, seven bits a byte with continuation bits.
    ASSERT_GE(bytes.size(), 6u);
    // Each size byte holds seven bits, and the top bit marks that another byte follows: 0x81 0x48
    // is 1 * 128 + 0x48 (72) = 200, and 0x81 0x02 is 130.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<uint8_t>{0, 0, 0x81, 0x48, 0x81, 0x02}));
    // Rows are padded to whole bytes: 200 pixels at one bit each is 25 bytes a row, times 130 rows
    // after the 6 header bytes.
    EXPECT_EQ(bytes.size(), 6u + 25 * 130);
    const Image back = Decode(bytes, IMAGE_TYPE_WBMP);
    ExpectSamePixels(image, back, false);
    // The decoded picture must also match what ImageMagick reads from the same file.
    ExpectMatchesImageMagick(back, path);
}

TEST(WbmpCodec, WritesDeeperImagesThresholdedAtTheMidpointAndLeavesThemAlone) {
    // Luminance 0.299 R + 0.587 G + 0.114 B against 128.
    const RgbQuad colours[] = {
        {127, 127, 127, 0},  // grey 127: black
        {128, 128, 128, 0},  // grey 128: white
        {0, 0, 255, 0},      // red, 76: black
        {0, 255, 0, 0},      // green, 150: white
        {255, 0, 0, 0},      // blue, 29: black
        {0, 255, 255, 0},    // yellow, 226: white
    };
    // White exactly where the luminance is 128 or more; grey 128 shows that a tie goes to white.
    const bool white[] = {false, true, false, true, false, true};
    // One true-colour depth and two palette depths; six colours fit even a 4-bit palette.
    for (const int bpp : {24, 8, 4}) {
        Image image;
        ASSERT_TRUE(image.create(6, 1, bpp));
        if (bpp != 24)
            image.setPalette(std::vector<RgbQuad>(std::begin(colours), std::end(colours)));
        for (uint32_t x = 0; x < 6; ++x)
            image.setPixelColor(x, 0, colours[x]);
        const Image before = image;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(encode({&image}, IMAGE_TYPE_WBMP, "wbmp", bytes, error)) << error;
        // The writer thresholds without changing the caller's image: it still shares pixels with
        // the copy and keeps its depth.
        EXPECT_TRUE(image.sharesPixelsWith(before));
        EXPECT_EQ(image.bpp(), bpp);
        const Image back = Decode(bytes, IMAGE_TYPE_WBMP, &error);
        ASSERT_TRUE(back.isValid()) << error;
        for (uint32_t x = 0; x < 6; ++x) {
            // Decoded pixels come back fully opaque.
            const RgbQuad expected = white[x] ? RgbQuad{255, 255, 255, 255} : RgbQuad{0, 0, 0, 255};
            EXPECT_EQ(back.pixelColor(x, 0), expected) << bpp << " bits, pixel " << x;
        }
    }
}

TEST(WbmpCodec, RefusesOtherTypesExtensionsAndShortData) {
    struct Bad {
        std::vector<uint8_t> bytes;
        const char* needle;
    };
    // The first byte is the type, which must be 0, and the second is the fixed header, whose 0x80
    // bit announces extensions. {0, 0, 0x81} ends inside a continued width. 16 x 2 needs 2 bytes a
    // row, 4 in all, but only 3 are given. A width of 0 holds no pixels. In the last case both
    // sizes are 15 * 2^28 + 127 * 2^21 + 127 * 2^14 + 127 * 2^7 + 127 = 2^32 - 1, with a single
    // byte of data.
    const Bad cases[] = {
        {{1, 0, 8, 1, 0xFF}, "unsupported type 1"},
        {{0, 0x80, 8, 1, 0xFF}, "extension headers"},
        {{0, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 1, 0}, "truncated header"},
        {{0, 0, 0x81}, "truncated header"},
        {{0, 0, 16, 2, 0xFF, 0xFF, 0xFF}, "truncated pixel data"},
        {{0, 0, 0, 5}, "no pixels"},
        {{0, 0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0},
         "truncated pixel data"},
    };
    for (const Bad& b : cases) {
        std::string error;
        EXPECT_FALSE(Decode(b.bytes, IMAGE_TYPE_WBMP, &error).isValid()) << b.needle;
        // Each failure must carry its own reason in the error text, not just an invalid image.
        EXPECT_NE(error.find(b.needle), std::string::npos) << error;
    }
    // All the data of a picture wider than the kit allows: refused by name.
    std::vector<uint8_t> wide = {0, 0, 0x84, 0xA2, 0x60, 1};  // 70000 x 1
    // Enough 0xFF bytes follow to hold the pixel rows, so the refusal comes from the size and not
    // from missing data.
    wide.resize(wide.size() + 8750, 0xFF);
    std::string error;
    EXPECT_FALSE(Decode(wide, IMAGE_TYPE_WBMP, &error).isValid());
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}
