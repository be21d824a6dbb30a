// The image container: creation, pixel access at every depth, alpha, palette
// lookup and copy-on-write storage.
#include "kit/image.h"

#include <gtest/gtest.h>

#include <algorithm>

using kit::Image;
using kit::RgbQuad;

// Paletted depths get 2^bpp entries and 24 bits none, and rows are padded to a multiple of four
// bytes. For example, 9 pixels at 1 bit take 2 bytes, padded to 4. At 4 bits they take 36 bits,
// which is 5 bytes, padded to 8. At 24 bits, 5 pixels take 15 bytes, padded to 16, while 4 pixels
// take exactly 12.
TEST(ImageCreate, DepthGivesPaletteSizeAndPaddedRows) {
    struct Case {
        int bpp;
        uint32_t width;
        int colors;
        size_t stride;
    };
    for (const Case& c : {Case{1, 9, 2, 4}, Case{4, 9, 16, 8}, Case{8, 5, 256, 8},
                          Case{24, 5, 0, 16}, Case{24, 4, 0, 12}}) {
        Image image;
        ASSERT_TRUE(image.create(c.width, 3, c.bpp)) << c.bpp;
        EXPECT_EQ(image.numColors(), c.colors) << c.bpp;
        EXPECT_EQ(image.stride(), c.stride) << c.bpp << " " << c.width;
        // A fresh image has no alpha plane and no transparent index.
        EXPECT_FALSE(image.alphaIsValid());
        EXPECT_EQ(image.transIndex(), -1);
    }
}

// Each refusal must leave a piece of its reason in the error text: depths 2 and 32, a zero width
// or height, and an oversized width or area.
TEST(ImageCreate, RefusesBadRequestsWithAnErrorText) {
    struct Case {
        uint32_t width, height;
        int bpp;
        const char* needle;
    };
    for (const Case& c : {Case{4, 4, 2, "depth"}, Case{4, 4, 32, "depth"},
                          Case{0, 4, 24, "no pixels"}, Case{4, 0, 8, "no pixels"},
                          Case{70000, 1, 8, "65535"}, Case{20000, 20000, 1, "134217728"}}) {
        Image image;
        EXPECT_FALSE(image.create(c.width, c.height, c.bpp));
        // A failed create leaves the image invalid rather than half made.
        EXPECT_FALSE(image.isValid());
        EXPECT_NE(image.lastError().find(c.needle), std::string::npos) << image.lastError();
    }
}

// A width of 19 makes rows end mid-byte at 1 and 4 bits. After one pixel is overwritten with the
// largest index, every other pixel is rechecked, so a write that spilled into neighbours sharing
// its byte would show up.
TEST(ImagePixels, IndexWritesTouchOnlyTheirPixel) {
    for (int bpp : {1, 4, 8}) {
        Image image;
        ASSERT_TRUE(image.create(19, 5, bpp));
        // The largest index is 1, 15 or 255.
        const int maxIndex = (1 << bpp) - 1;
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 19; ++x)
                image.setPixelIndex(x, y, static_cast<uint8_t>((x * 7 + y) % (maxIndex + 1)));
        image.setPixelIndex(10, 2, static_cast<uint8_t>(maxIndex));
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 19; ++x) {
                const int expected =
                    (x == 10 && y == 2) ? maxIndex : static_cast<int>((x * 7 + y) % (maxIndex + 1));
                ASSERT_EQ(image.pixelIndex(x, y), expected) << bpp << " at " << x << "," << y;
            }
    }
}

// Rows are stored bottom-up, and within a byte the leftmost pixel takes the highest bit.
TEST(ImagePixels, RowZeroIsTheBottomRowAndBitsAreMostSignificantFirst) {
    Image image;
    ASSERT_TRUE(image.create(8, 2, 1));
    image.setPixelIndex(0, 0, 1);
    image.setPixelIndex(7, 1, 1);
    // Pixel (0,0) is bit 7 of byte 0, giving 0x80.
    EXPECT_EQ(image.bits()[0], 0x80);               // bottom row, leftmost pixel
    // Pixel (7,1) is bit 0 of the first byte of the next stored row, which starts one stride in.
    EXPECT_EQ(image.bits()[image.stride()], 0x01);  // second stored row, rightmost
    Image rgb;
    ASSERT_TRUE(rgb.create(2, 2, 24));
    // RgbQuad's fields run blue, green, red, reserved, and 24-bit pixels are stored in that order.
    // Pixel 1 of the bottom row is therefore bytes 3 to 5, reading 1, 2, 3.
    rgb.setPixelColor(1, 0, RgbQuad{1, 2, 3, 0});
    const uint8_t* bottom = rgb.row(0);
    EXPECT_EQ((std::array<uint8_t, 3>{bottom[3], bottom[4], bottom[5]}),
              (std::array<uint8_t, 3>{1, 2, 3}));
}

// The reserved byte is read as opacity only when asked: without an alpha plane it then reads 255,
// and when not asked it reads 0. With a plane, setPixelColor writes alpha only when its flag is
// true.
TEST(ImagePixels, ColourReadCarriesOpacityOnlyWhenAsked) {
    Image rgb;
    ASSERT_TRUE(rgb.create(2, 2, 24));
    rgb.setPixelColor(0, 0, RgbQuad{10, 20, 30, 99});
    EXPECT_EQ(rgb.pixelColor(0, 0, true), (RgbQuad{10, 20, 30, 255}));  // no alpha plane: opaque
    EXPECT_EQ(rgb.pixelColor(0, 0, false), (RgbQuad{10, 20, 30, 0}));
    ASSERT_TRUE(rgb.alphaCreate(255));
    rgb.setPixelColor(0, 0, RgbQuad{10, 20, 30, 99}, true);
    EXPECT_EQ(rgb.pixelColor(0, 0, true).reserved, 99);
    rgb.setPixelColor(0, 0, RgbQuad{11, 20, 30, 7}, false);
    EXPECT_EQ(rgb.pixelColor(0, 0, true), (RgbQuad{11, 20, 30, 99}));  // alpha left alone

    // A paletted image ignores the entries' reserved bytes until the palette is marked as having
    // alpha.
    Image indexed;
    ASSERT_TRUE(indexed.create(2, 2, 8));
    indexed.setPaletteColor(5, RgbQuad{1, 2, 3, 40});
    indexed.setPixelIndex(1, 1, 5);
    EXPECT_EQ(indexed.pixelColor(1, 1, true).reserved, 255);
    indexed.setPaletteHasAlpha(true);
    EXPECT_EQ(indexed.pixelColor(1, 1, true), (RgbQuad{1, 2, 3, 40}));
    EXPECT_EQ(indexed.pixelColor(1, 1, false), (RgbQuad{1, 2, 3, 0}));
}

// Reads outside the image return the transparent colour and writes there change nothing. An image
// never created reads as white with reserved 0.
TEST(ImagePixels, OutsideTheImageReadsTheTransparentColourAndWritesNothing) {
    Image image;
    ASSERT_TRUE(image.create(3, 3, 24));
    image.setTransColor(RgbQuad{7, 8, 9, 0});
    EXPECT_EQ(image.pixelColor(3, 0), (RgbQuad{7, 8, 9, 0}));
    EXPECT_EQ(image.pixelColor(0, 100), (RgbQuad{7, 8, 9, 0}));
    image.setPixelColor(3, 0, RgbQuad{1, 1, 1, 0});
    image.setAlphaAt(5, 5, 0);
    EXPECT_EQ(image.pixelIndex(99, 99), 0);
    Image empty;
    EXPECT_EQ(empty.pixelColor(0, 0), (RgbQuad{255, 255, 255, 0}));
}

// Ties go to the lowest index. Entry 3 duplicates entry 1, so (11,9,10) gets 1. (25,25,25) is
// equally far from entries 4 and 2 and gets 2, and (15,15,15) is equally far from entries 1 and 4
// and gets 1.
TEST(ImagePalette, NearestIndexTakesTheFirstOfEqualEntries) {
    Image image;
    ASSERT_TRUE(image.create(1, 1, 4));
    image.setPalette(
        {{0, 0, 0, 0}, {10, 10, 10, 0}, {30, 30, 30, 0}, {10, 10, 10, 0}, {20, 20, 20, 0}});
    struct Case {
        RgbQuad color;
        int index;
    };
    for (const Case& c :
         {Case{{11, 9, 10, 0}, 1}, Case{{25, 25, 25, 0}, 2}, Case{{15, 15, 15, 0}, 1},
          Case{{0, 0, 1, 0}, 0}, Case{{20, 20, 21, 0}, 4}}) {
        EXPECT_EQ(image.nearestIndex(c.color), c.index);
    }
    // Entries past the given ones are black; a black request still finds entry 0.
    EXPECT_EQ(image.paletteColor(15), (RgbQuad{0, 0, 0, 0}));
    // Writing a colour into a paletted image stores its nearest entry, here entry 2 at (30,30,30).
    image.setPixelColor(0, 0, RgbQuad{29, 31, 30, 0});
    EXPECT_EQ(image.pixelIndex(0, 0), 2);

    Image rgb;
    ASSERT_TRUE(rgb.create(1, 1, 24));
    // A 24-bit image has no palette, and nearestIndex then returns 0.
    EXPECT_EQ(rgb.nearestIndex(RgbQuad{200, 100, 50, 0}), 0);
}

// The packed value holds red in its lowest byte and blue in its third, so 0x00112233 gives red
// 0x33 and blue 0x11. The reserved byte is dropped on the way back.
TEST(ImageColor, ValueAndPaletteEntryConvert) {
    EXPECT_EQ(kit::RgbToRgbQuad(0x00112233), (RgbQuad{0x11, 0x22, 0x33, 0}));
    EXPECT_EQ(kit::RgbQuadToRgb(RgbQuad{0x11, 0x22, 0x33, 0x44}), 0x00112233u);
    EXPECT_EQ(kit::MakeColor(255, 0, 0), 0x000000FFu);
    EXPECT_EQ(kit::RgbQuadToRgb(kit::RgbToRgbQuad(16777215)), 16777215u);
}

// The pixel write and the alpha write each end the sharing, and neither touches the original's
// pixels or alpha.
TEST(ImageCopy, CopiesSharePixelsUntilOneSideWrites) {
    Image original;
    ASSERT_TRUE(original.create(4, 4, 24));
    ASSERT_TRUE(original.alphaCreate(200));
    original.setPixelColor(1, 1, RgbQuad{9, 9, 9, 0});

    Image copy = original;
    EXPECT_TRUE(copy.sharesPixelsWith(original));
    copy.setPixelColor(1, 1, RgbQuad{1, 2, 3, 0});
    copy.setAlphaAt(2, 2, 5);
    EXPECT_FALSE(copy.sharesPixelsWith(original));
    EXPECT_EQ(original.pixelColor(1, 1, false), (RgbQuad{9, 9, 9, 0}));
    EXPECT_EQ(original.alphaAt(2, 2), 200);
    EXPECT_EQ(copy.alphaAt(2, 2), 5);

    // Writing to the original after a copy leaves the copy as it was, too.
    Image second = original;
    // Writing through the original also makes it copy first, so second keeps its zero. Deleting
    // the original's alpha leaves second's plane in place.
    original.mutableRow(0)[0] = 77;
    EXPECT_EQ(second.row(0)[0], 0);
    original.alphaDelete();
    EXPECT_TRUE(second.alphaIsValid());
}

// The palette is copied, not shared, and frame, frame count, transparent index and codec options
// travel with the copy.
TEST(ImageCopy, SettingsAndPaletteAreCopiedWhole) {
    Image original;
    ASSERT_TRUE(original.create(2, 2, 8));
    original.setFrame(3);
    original.setNumFrames(5);
    original.setTransIndex(4);
    // Value first, then the slot it is read back from.
    original.setCodecOption(24, 3);
    Image copy = original;
    copy.setPaletteColor(0, RgbQuad{1, 1, 1, 0});
    copy.setFrame(1);
    EXPECT_EQ(original.paletteColor(0), (RgbQuad{0, 0, 0, 0}));
    EXPECT_EQ(original.frame(), 3);
    EXPECT_EQ(copy.numFrames(), 5);
    EXPECT_EQ(copy.transIndex(), 4);
    EXPECT_EQ(copy.codecOption(3), 24u);
}

TEST(ImageCreate, LargeBuffersAreZeroedAndCopiedWhole) {
    // Buffers of several megabytes come from the huge-page path of the allocator: a new
    // image is still all zeros, its alpha plane all the fill value, and the copy made on
    // the first write holds every byte.
    Image big;
    // 3001 pixels of 3 bytes make 9003 bytes, padded to a stride of 9004, so byte 9002 of row 1499
    // is the last pixel byte of the last row.
    ASSERT_TRUE(big.create(3001, 1500, 24));
    ASSERT_TRUE(big.alphaCreate(7));
    const uint8_t* bits = big.bits();
    const size_t size = big.stride() * big.height();
    EXPECT_EQ(std::count(bits, bits + size, uint8_t{0}), static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(big.alphaAt(3000, 1499), 7);
    big.mutableRow(1499)[9002] = 42;

    Image copy = big;
    // The first write to the copy forces a full copy, and the byte set in the last row before
    // copying must come across.
    copy.mutableRow(0)[0] = 1;
    EXPECT_EQ(copy.row(1499)[9002], 42);
    EXPECT_EQ(big.row(0)[0], 0);
    EXPECT_EQ(copy.alphaAt(0, 0), 7);

    // Made for overwriting, it has the same extent and rows.
    Image unset;
    // Only extent and stride are compared, and the buffer is filled before it is read, so nothing
    // depends on its first contents.
    ASSERT_TRUE(unset.createForOverwrite(3001, 1500, 24));
    EXPECT_EQ(unset.stride(), big.stride());
    std::fill(unset.mutableBits(), unset.mutableBits() + size, uint8_t{5});
    EXPECT_EQ(unset.row(1499)[9003], 5);
}
