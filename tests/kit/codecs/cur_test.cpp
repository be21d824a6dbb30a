// Cursor codec: hot spots in the directory, pages read back by us, icotool and
// ImageMagick, cursors icotool writes, and the icon writer left as it was.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

namespace {

// Reads a little-endian 16-bit value, the byte order of cursor and icon headers. For example,
// bytes 0x02 0x00 at `at` give 2.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// `name` labels the failure trace, and `spot` is the hot spot the test expects back from the file
// for `image`.
struct CursorCase {
    const char* name;
    Image image;
    HotSpot spot;
};

// Four pages of different sizes and depths, with hot spots that include the right edge (47 of 48)
// and the bottom edge (15 of 16). Each hot spot is also set on its image, because the encoder
// takes it from there.
std::vector<CursorCase> Cases() {
    std::vector<CursorCase> cases = {
        {"48x48 32-bit", TrueColorPicture(48, 48, true), {47, 0}},
        {"32x32 8-bit", PalettePicture(32, 32, 8), {3, 5}},
        {"16x16 1-bit", PalettePicture(16, 16, 1), {0, 15}},
        {"256x256 32-bit (PNG entry)", TrueColorPicture(256, 256, true), {200, 100}},
    };
    for (CursorCase& c : cases)
        c.image.setHotSpot(c.spot);
    return cases;
}

}  // namespace

// Every page goes into one file, so each directory entry must keep its own hot spot.
TEST(CurCodec, HotSpotsGoIntoTheDirectoryAndComeBackWithEveryPage) {
    const std::vector<CursorCase> cases = Cases();
    std::vector<const Image*> pages;
    for (const CursorCase& c : cases)
        pages.push_back(&c.image);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(encode(pages, IMAGE_TYPE_CUR, "cur", file, error)) << error;
    // The 6-byte header holds the resource type at offset 2.
    EXPECT_EQ(U16(file, 2), 2u);  // resource type: cursor
    EXPECT_EQ(detectType(file.data(), file.size()), IMAGE_TYPE_CUR);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Directory entries follow the 6-byte header, 16 bytes each, and hold the hot spot x at
        // offset 4 and y at offset 6. For page 1 that is offset 26 for x and 28 for y.
        EXPECT_EQ(U16(file, 6 + 16 * i + 4), cases[i].spot.x);
        EXPECT_EQ(U16(file, 6 + 16 * i + 6), cases[i].spot.y);
        Image back;
        // By content too: a cursor named as anything is still read as one.
        ASSERT_TRUE(decode(back, file.data(), file.size(), IMAGE_TYPE_UNKNOWN, static_cast<int>(i)))
            << back.lastError();
        EXPECT_EQ(back.type(), IMAGE_TYPE_CUR);
        // Reading any one page still reports the page count of the whole file.
        EXPECT_EQ(back.numFrames(), static_cast<int>(cases.size()));
        EXPECT_EQ(back.hotSpot(), std::optional<HotSpot>(cases[i].spot));
        EXPECT_EQ(back.bpp(), cases[i].image.bpp());
        // A difference of 0 means each page comes back pixel for pixel, at its own depth.
        EXPECT_EQ(MaxDifference(back, cases[i].image), 0);
    }
}

TEST(CurCodec, IcotoolAndImageMagickReadWhatWeWrite) {
    const std::vector<CursorCase> cases = Cases();
    std::vector<const Image*> pages;
    for (const CursorCase& c : cases)
        pages.push_back(&c.image);
    CTempDir dir;
    const std::string file = dir.file("arrow.cur");
    std::string error;
    ASSERT_TRUE(saveMultiPage(pages, file, IMAGE_TYPE_CUR, error)) << error;

    std::string listing;
    ASSERT_EQ(RunCommand("icotool -l " + Quote(file), &listing), 0) << listing;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Image& img = cases[i].image;
        // Pages with valid alpha are expected at 32 bits in icotool's listing, and the others at
        // their own depth.
        const int bitDepth = img.alphaIsValid() ? 32 : img.bpp();
        // icotool numbers pages from 1. The trailing newline makes the whole line, hot spot
        // included, match.
        const std::string line = "--cursor --index=" + std::to_string(i + 1) +
                                 " --width=" + std::to_string(img.width()) +
                                 " --height=" + std::to_string(img.height()) +
                                 " --bit-depth=" + std::to_string(bitDepth) +
                                 " --palette-size=" + std::to_string(img.numColors()) +
                                 " --hotspot-x=" + std::to_string(cases[i].spot.x) +
                                 " --hotspot-y=" + std::to_string(cases[i].spot.y) + "\n";
        EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // ImageMagick's `[i]` selects page i, counted from 0.
        ExpectMagickSees(file + "[" + std::to_string(i) + "]", cases[i].image);
    }
}

TEST(CurCodec, ReadsTheHotSpotsOfCursorsIcotoolWrites) {
    CTempDir dir;
    const std::string png = dir.file("p.png");
    // A fixed seed makes the plasma picture the same on every run.
    Shell("convert -seed 3 -size 32x32 plasma: -depth 8 " + Quote(png));
    const std::string file = dir.file("icotool.cur");
    Shell("icotool -c --cursor --hotspot-x=9 --hotspot-y=21 -o " + Quote(file) + " " + Quote(png));
    Image img;
    ASSERT_TRUE(load(img, file, IMAGE_TYPE_CUR, 0)) << img.lastError();
    EXPECT_EQ(img.hotSpot(), std::optional<HotSpot>(HotSpot{9, 21}));
    // The decoded cursor must match the PNG icotool was given.
    ExpectMagickSees(png, img);
}

TEST(CurCodec, IconsCarryNoHotSpotAndTheIconWriterIgnoresOne) {
    Image img = PalettePicture(16, 16, 4);
    img.setHotSpot(HotSpot{4, 4});
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(encode({&img}, IMAGE_TYPE_ICO, "ico", file, error)) << error;
    // Type 1 marks an icon. In an icon entry, offsets 4 and 6 hold planes and bit count, so the
    // hot spot 4,4 must not appear there.
    EXPECT_EQ(U16(file, 2), 1u);
    EXPECT_EQ(U16(file, 6 + 4), 0u);  // planes
    EXPECT_EQ(U16(file, 6 + 6), 4u);  // bit count
    Image back;
    ASSERT_TRUE(decode(back, file.data(), file.size(), IMAGE_TYPE_ICO, 0)) << back.lastError();
    EXPECT_FALSE(back.hotSpot().has_value());
    EXPECT_EQ(back.type(), IMAGE_TYPE_ICO);
}

TEST(CurCodec, BadInputNamesTheCursorFormat) {
    // A header that claims to be a cursor but has nothing after it.
    const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0};
    Image img;
    EXPECT_FALSE(decode(img, header.data(), header.size(), IMAGE_TYPE_CUR, 0));
    // `rfind` at position 0 checks that the error starts with the prefix.
    EXPECT_EQ(img.lastError().rfind("CUR: ", 0), 0u) << img.lastError();
}
