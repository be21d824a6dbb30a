// Icon codec: the written layout byte by byte, the AND mask, round trips read back by us,
// icotool and ImageMagick, icons ImageMagick writes, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

namespace {

// Reads a little-endian 16-bit value, the byte order of every ICO header field.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
// Little-endian 32-bit read; the top byte is widened to uint32_t first so that shifting a high bit
// into place does not overflow a signed int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Needs eight bytes to be present (the PNG signature's length) but compares only the first three,
// which is enough to tell a PNG entry from a bitmap header whose first byte is 40.
bool isPngAt(const std::vector<uint8_t>& b, size_t at) {
    return at + 8 <= b.size() && b[at] == 0x89 && b[at + 1] == 'P' && b[at + 2] == 'N';
}

// Encodes the pages as an in-memory icon; a failed encode is recorded as a test failure and
// whatever bytes were produced, possibly none, are still returned.
std::vector<uint8_t> EncodeIcon(const std::vector<const Image*>& pages) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encode(pages, IMAGE_TYPE_ICO, "ico", bytes, error)) << error;
    return bytes;
}

// Size of an entry's colour (XOR) rows. At 32 bits a row is already a multiple of four bytes;
// other depths pad each row to 32 bits, e.g. 20 px at 4 bits is 80 bits, (80+31)/32*4 = 12 bytes a
// row, 120 for 10 rows, and 255 px at 24 bits pads 765 bytes to 768.
size_t XorSize(const Image& img, int bitCount) {
    return bitCount == 32
               ? 4ull * img.width() * img.height()
               : (static_cast<size_t>(img.width()) * bitCount + 31) / 32 * 4 * img.height();
}

// Whether the AND mask bit of pixel (x, y) (rows from the bottom) is set, for the image
// stored as entry `index` of the file.
bool MaskBit(const std::vector<uint8_t>& file, int index, const Image& img, int bitCount,
             uint32_t x, uint32_t y) {
    // The entry's block offset is at byte 12 of its 16-byte directory record after the 6-byte
    // header; the mask follows the 40-byte bitmap header, the palette at four bytes a colour, and
    // the colour rows.
    const size_t block = U32(file, 6 + 16 * static_cast<size_t>(index) + 12);
    const size_t mask =
        block + 40 + 4 * static_cast<size_t>(img.numColors()) + XorSize(img, bitCount);
    // One bit a pixel padded to 32 bits, most significant bit first: at width 35 the stride is 8
    // bytes, and x = 9 is bit 6 of byte 1 of its row.
    const size_t stride = (img.width() + 31) / 32 * 4;
    return (file[mask + stride * y + x / 8] >> (7 - x % 8)) & 1;
}

// One bitmap or PNG entry: the bit count and colour-count byte the directory and header must show,
// and whether the block is stored as a PNG.
struct LayoutCase {
    const char* name;
    Image image;
    int bitCount;
    uint8_t colorCount;
    bool png;
};

}  // namespace

TEST(IcoLayout, HeaderDirectoryAndBlocksByteByByte) {
    // The 1- and 4-bit entries state 2 and 16 colours; 256 colours do not fit the byte, so 8-bit
    // entries state 0. The 256x256 and 300x20 images are stored as PNG, while 255x3 still fits the
    // one-byte width and stays a bitmap.
    std::vector<LayoutCase> cases = {
        {"48x48 32-bit", TrueColorPicture(48, 48, true), 32, 0, false},
        {"16x16 1-bit", PalettePicture(16, 16, 1), 1, 2, false},
        {"20x10 4-bit", PalettePicture(20, 10, 4), 4, 16, false},
        {"32x32 8-bit", PalettePicture(32, 32, 8), 8, 0, false},
        {"24x24 24-bit", TrueColorPicture(24, 24, false), 24, 0, false},
        {"255x3 24-bit", TrueColorPicture(255, 3, false), 24, 0, false},
        {"256x256 32-bit", TrueColorPicture(256, 256, true), 32, 0, true},
        {"300x20 8-bit", PalettePicture(300, 20, 8), 8, 0, true},
    };
    std::vector<const Image*> pages;
    for (LayoutCase& c : cases) {
        c.image.setXDpi(120);  // not the default, which a reader would give as well
        pages.push_back(&c.image);
    }
    const std::vector<uint8_t> file = EncodeIcon(pages);
    // A 6-byte header, then one 16-byte directory record for each image.
    ASSERT_GE(file.size(), 6 + 16 * cases.size());
    // Header fields in order: reserved (0), resource type (1 for icons), image count.
    EXPECT_EQ(U16(file, 0), 0u);
    EXPECT_EQ(U16(file, 2), 1u);
    EXPECT_EQ(U16(file, 4), cases.size());

    // Blocks are expected to lie back to back, in directory order, starting right after the
    // directory.
    size_t expectedOffset = 6 + 16 * cases.size();
    for (size_t i = 0; i < cases.size(); ++i) {
        const LayoutCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const size_t e = 6 + 16 * i;
        // PNG entries here are 256 or 300 pixels wide, which the one-byte fields cannot hold, so
        // they are written as 0.
        EXPECT_EQ(file[e], c.png ? 0 : c.image.width());
        EXPECT_EQ(file[e + 1], c.png ? 0 : c.image.height());
        EXPECT_EQ(file[e + 2], c.colorCount);
        EXPECT_EQ(file[e + 3], 0);
        EXPECT_EQ(U16(file, e + 4), 0u);  // planes
        EXPECT_EQ(U16(file, e + 6), static_cast<uint32_t>(c.bitCount));
        const uint32_t bytes = U32(file, e + 8);
        const uint32_t offset = U32(file, e + 12);
        EXPECT_EQ(offset, expectedOffset);
        ASSERT_LE(static_cast<size_t>(offset) + bytes, file.size());
        expectedOffset += bytes;
        if (c.png) {
            Image back;
            ASSERT_TRUE(decode(back, file.data() + offset, bytes, IMAGE_TYPE_PNG))
                << back.lastError();
            EXPECT_EQ(MaxDifference(back, c.image), 0);
            // Written without the PNG-entry option, a large entry keeps its resolution.
            EXPECT_EQ(back.xDpi(), 120);
            continue;
        }
        const size_t xorSize = XorSize(c.image, c.bitCount);
        const size_t maskSize = (c.image.width() + 31) / 32 * 4 * c.image.height();
        // Block size is header, palette, colour rows and mask: for the 48x48 32-bit case 40 + 0 +
        // 9216 + 8*48 = 9640, the figure checked at the end.
        EXPECT_EQ(bytes, 40 + 4 * c.image.numColors() + xorSize + maskSize);
        EXPECT_EQ(U32(file, offset), 40u);
        EXPECT_EQ(U32(file, offset + 4), c.image.width());
        // The stated height is doubled because it covers the colour rows and the AND mask
        // together.
        EXPECT_EQ(U32(file, offset + 8), 2 * c.image.height());
        EXPECT_EQ(U16(file, offset + 12), 1u);
        EXPECT_EQ(U16(file, offset + 14), static_cast<uint32_t>(c.bitCount));
        // Compression 0, then the image-size field equal to the colour rows alone.
        EXPECT_EQ(U32(file, offset + 16), 0u);
        EXPECT_EQ(U32(file, offset + 20), xorSize);
        // Resolution and colour-used/important fields are all zero, so the 120 DPI set above is
        // not written into a bitmap entry.
        for (size_t k = 24; k < 40; ++k)
            EXPECT_EQ(file[offset + k], 0) << k;
        // Palette and colour rows, bottom row first.
        const size_t pixels = offset + 40 + 4 * static_cast<size_t>(c.image.numColors());
        for (int p = 0; p < c.image.numColors(); ++p) {
            const RgbQuad q = c.image.paletteColor(p);
            EXPECT_EQ(file[pixels - 4 * (c.image.numColors() - p)], q.blue);
            EXPECT_EQ(file[pixels - 4 * (c.image.numColors() - p) + 2], q.red);
        }
        // Padded row length; file row y is compared with the image's row y, so both keep rows in
        // the same order.
        const size_t rowBytes = xorSize / c.image.height();
        for (uint32_t y = 0; y < c.image.height(); ++y) {
            const uint8_t* row = file.data() + pixels + rowBytes * y;
            for (uint32_t x = 0; x < c.image.width(); ++x) {
                if (c.bitCount == 32) {
                    // Only the first colour byte and the alpha byte are compared at 32 bits: the
                    // image row holds three bytes a pixel while the file row holds four.
                    ASSERT_EQ(row[4 * x], c.image.row(y)[3 * x]) << x << "," << y;
                    ASSERT_EQ(row[4 * x + 3], c.image.alphaAt(x, y)) << x << "," << y;
                } else if (c.bitCount == 24) {
                    ASSERT_EQ(row[3 * x + 2], c.image.row(y)[3 * x + 2]) << x << "," << y;
                } else {
                    // At 1 and 4 bits the byte compared also holds neighbouring pixels, so each
                    // packed byte is checked whole.
                    ASSERT_EQ(row[x * c.bitCount / 8], c.image.row(y)[x * c.bitCount / 8])
                        << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(expectedOffset, file.size());
    // The 48x48 32-bit entry's stated size, byte 8 of the first directory record, traced above as
    // 9640.
    EXPECT_EQ(U32(file, 6 + 8), 9640u);  // the 48x48 32-bit entry
}

TEST(IcoLayout, AndMaskMarksAlphaZeroPaletteAlphaZeroAndTheTransparentColour) {
    struct Case {
        const char* name;
        Image image;
        int bitCount;
    };
    // Each image marks transparency a different way: alpha plane, palette alpha, transparent
    // index, transparent colour, and a palette image with its own alpha plane.
    Image alpha = TrueColorPicture(35, 9, true);  // alpha (x*37+y*17)%256: some zeros
    Image paletteAlpha = PalettePicture(19, 7, 8);
    for (int i = 0; i < 256; ++i) {
        RgbQuad q = paletteAlpha.paletteColor(i);
        // Every third palette entry gets alpha 0, so pixels using those indices must be masked.
        q.reserved = i % 3 == 0 ? 0 : 200;
        paletteAlpha.setPaletteColor(i, q);
    }
    paletteAlpha.setPaletteHasAlpha(true);
    Image index = PalettePicture(19, 7, 4);
    index.setTransIndex(3);
    index.setPaletteColor(9, index.paletteColor(3));  // same colour, so masked as well
    Image colour = TrueColorPicture(19, 7, false);
    // Setting a transparent index on a true-colour image turns its transparent colour on; the
    // colour itself is taken from pixel (5, 2).
    colour.setTransIndex(0);
    colour.setTransColor(colour.pixelColor(5, 2, false));
    Image paletteWithPlane = PalettePicture(19, 7, 8);
    paletteWithPlane.alphaCreate();
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 19; ++x)
            paletteWithPlane.setAlphaAt(x, y, (x + y) % 4 == 0 ? 0 : 90);
    std::vector<Case> cases;
    cases.push_back({"alpha plane", alpha, 32});
    cases.push_back({"palette alpha", paletteAlpha, 8});
    cases.push_back({"transparent index", index, 4});
    cases.push_back({"transparent colour", colour, 24});
    cases.push_back({"palette and alpha plane", paletteWithPlane, 8});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image before = c.image;
        const std::vector<uint8_t> file = EncodeIcon({&c.image});
        ASSERT_FALSE(file.empty());
        // The first directory record's bit count: a palette image with an alpha plane still stays
        // 8-bit.
        EXPECT_EQ(U16(file, 6 + 6), static_cast<uint32_t>(c.bitCount));
        const Image& img = c.image;
        // With no transparent index the palette lookup is clamped to entry 0 only to keep the call
        // in range; the transIndex() check below then makes it unused.
        const RgbQuad trans =
            img.bpp() == 24 ? img.transColor() : img.paletteColor(std::max(img.transIndex(), 0));
        int set = 0;
        for (uint32_t y = 0; y < img.height(); ++y) {
            for (uint32_t x = 0; x < img.width(); ++x) {
                const RgbQuad p = img.pixelColor(x, y, false);
                // Expected mask bit: alpha 0, a palette entry with alpha 0, or an RGB equal to the
                // transparent colour, so index 9 with the same colour as index 3 is masked too.
                bool expected = img.alphaIsValid() && img.alphaAt(x, y) == 0;
                expected = expected || (img.paletteHasAlpha() &&
                                        img.paletteColor(img.pixelIndex(x, y)).reserved == 0);
                expected = expected || (img.transIndex() >= 0 && p.red == trans.red &&
                                        p.green == trans.green && p.blue == trans.blue);
                set += expected;
                ASSERT_EQ(MaskBit(file, 0, img, c.bitCount, x, y), expected) << x << "," << y;
            }
        }
        // At least one pixel must be masked and at least one left open, so an all-zero or all-one
        // mask fails.
        EXPECT_GT(set, 0);
        EXPECT_LT(set, static_cast<int>(img.width() * img.height()));
        // The transparent entry is zeroed in the file only.
        if (img.bpp() != 24 && img.transIndex() >= 0) {
            // Valid because the file holds one image: 6-byte header, one 16-byte record, 40-byte
            // bitmap header, then four bytes a palette entry.
            const size_t entry = 6 + 16 + 40 + 4 * static_cast<size_t>(img.transIndex());
            EXPECT_EQ(U32(file, entry), 0u);
            // The following entry is written unchanged, which shows only the transparent entry is
            // zeroed.
            const RgbQuad next = img.paletteColor(img.transIndex() + 1);  // written as it is
            EXPECT_EQ(file[entry + 4], next.blue);
            EXPECT_EQ(file[entry + 5], next.green);
            EXPECT_EQ(file[entry + 6], next.red);
        }
        // Encoding must not alter the palette held in memory.
        EXPECT_EQ(img.palette(), before.palette());
    }
}

TEST(IcoRoundTrip, IconsWeWriteReadBackHereInIcotoolAndImageMagick) {
    Image trans = PalettePicture(16, 16, 8);
    trans.setTransIndex(7);
    Image indexAlpha = PalettePicture(24, 24, 4);
    indexAlpha.alphaCreate();
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 24; ++x)
            indexAlpha.setAlphaAt(x, y, x < y ? 0 : 255);
    std::vector<Image> images = {PalettePicture(32, 32, 1),
                                 PalettePicture(16, 16, 4),
                                 trans,
                                 indexAlpha,
                                 TrueColorPicture(32, 32, false),
                                 TrueColorPicture(48, 48, true),
                                 TrueColorPicture(256, 256, true)};
    std::vector<const Image*> pages;
    for (const Image& i : images)
        pages.push_back(&i);
    CTempDir dir;
    const std::string file = dir.file("multi.ico");
    std::string error;
    // Written through the file API, so each page is then read back from disk by index.
    ASSERT_TRUE(saveMultiPage(pages, file, IMAGE_TYPE_ICO, error)) << error;

    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        Image back;
        ASSERT_TRUE(load(back, file, IMAGE_TYPE_ICO, static_cast<int>(i))) << back.lastError();
        // Every page reports the total page count, and depth and pixels must match the page
        // written.
        EXPECT_EQ(back.numFrames(), static_cast<int>(images.size()));
        EXPECT_EQ(back.bpp(), images[i].bpp());
        EXPECT_EQ(MaxDifference(back, images[i]), 0);
        ExpectMagickSees(file + "[" + std::to_string(i) + "]", images[i]);
    }

    // icotool extracts every image as a PNG file with the same pixels.
    std::filesystem::create_directory(dir.file("x"));
    Shell("icotool -x -o " + Quote(dir.file("x")) + " " + Quote(file));
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("icotool image " + std::to_string(i));
        std::string found;
        // icotool numbers its extracted files from 1, so page i is the file named with prefix
        // multi_<i+1>_; if several matched, the last one listed would be used.
        const std::string prefix = "multi_" + std::to_string(i + 1) + "_";
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("x")))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found = entry.path().string();
        ASSERT_FALSE(found.empty());
        ExpectMagickSees(found, images[i]);
    }
}

TEST(IcoDecode, MatchesImageMagickOnIconsItWrites) {
    CTempDir dir;
    const std::string file = dir.file("im.ico");
    // A 64x64 plasma with a gradient as its alpha, resized into four icon sizes (16, 32, 48, 256).
    Shell(
        "convert -seed 5 -size 64x64 plasma: \\( -size 64x64 gradient: \\) -alpha off -compose "
        "copy_opacity "
        "-composite -define icon:auto-resize=16,32,48,256 " +
        Quote(file));
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        Image img;
        // Read with an unknown type, so the format must be found from the bytes.
        ASSERT_TRUE(load(img, file, IMAGE_TYPE_UNKNOWN, page)) << img.lastError();
        EXPECT_EQ(img.type(), IMAGE_TYPE_ICO);
        EXPECT_EQ(img.numFrames(), 4);
        // These icons carry alpha, which is read as 24-bit colour plus a valid alpha plane.
        EXPECT_EQ(img.bpp(), 24);
        EXPECT_TRUE(img.alphaIsValid());
        // The 256-pixel image is a 16-bit PNG: the two readers may round 16 to 8 bits apart.
        ExpectMagickSees(file + "[" + std::to_string(page) + "]", img, page == 3 ? 1 : 0);
    }
}

TEST(IcoDecode, PaletteIconsWithMasksThatIcotoolWrites) {
    struct Source {
        std::string args;
        int bpp;     // the depth icotool picks for the colours
        bool alpha;  // transparent pixels, carried by the AND mask
    };
    const Source sources[] = {
        {"-size 16x16 xc:red -fill blue -draw 'rectangle 2,2 8,8' -fill none -draw 'color 0,0 "
         "point' "
         "-draw 'color 15,15 point'",
         4, true},
        {"-size 32x32 xc:red -fill lime -draw 'circle 16,16 16,4' -fill '#123456' -draw 'point "
         "3,3'",
         4, false},
        {"-seed 2 -size 48x48 plasma:", 24, false},
        {"-size 24x24 xc:white -fill black -draw 'line 0,0 23,23' -type bilevel", 1, false},
    };
    CTempDir dir;
    std::string pngs;
    for (size_t i = 0; i < std::size(sources); ++i) {
        const std::string png = dir.file("s" + std::to_string(i) + ".png");
        // Each source is saved at 8 bits a channel and icotool packs them all into one icon below.
        Shell("convert " + sources[i].args + " -depth 8 " + Quote(png));
        pngs += " " + Quote(png);
    }
    const std::string file = dir.file("icotool.ico");
    Shell("icotool -c -o " + Quote(file) + pngs);
    for (size_t i = 0; i < std::size(sources); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        Image img;
        ASSERT_TRUE(load(img, file, IMAGE_TYPE_ICO, static_cast<int>(i))) << img.lastError();
        EXPECT_EQ(img.bpp(), sources[i].bpp);
        EXPECT_EQ(img.alphaIsValid(), sources[i].alpha);
        // Each page is compared with the PNG it was made from.
        ExpectMagickSees(dir.file("s" + std::to_string(i) + ".png"), img);
    }
}

TEST(IcoDecode, TrustsTheBitmapHeaderOverTheDirectoryAndNamesThePageCount) {
    Image img = PalettePicture(16, 16, 4);
    std::vector<uint8_t> file = EncodeIcon({&img, &img});
    // Only the first directory record is altered; the bitmap header still says 4 bits with a
    // 16-colour palette.
    file[6 + 2] = 0;   // colour count
    file[6 + 6] = 32;  // bit count
    Image back;
    ASSERT_TRUE(decode(back, file.data(), file.size(), IMAGE_TYPE_ICO, 0)) << back.lastError();
    EXPECT_EQ(back.bpp(), 4);
    EXPECT_FALSE(back.alphaIsValid());
    EXPECT_EQ(MaxDifference(back, img), 0);
    // Page 2 of a two-page file is out of range, and the error must name the count.
    EXPECT_FALSE(decode(back, file.data(), file.size(), IMAGE_TYPE_ICO, 2));
    EXPECT_NE(back.lastError().find("2 pages"), std::string::npos) << back.lastError();
}

TEST(IcoDecode, BadInputFailsWithAnError) {
    Image img = TrueColorPicture(16, 16, false);
    const std::vector<uint8_t> good = EncodeIcon({&img, &img});
    // Copies the good file and writes value little-endian over `bytes` bytes at `at`.
    auto patched = [&](size_t at, uint32_t value, int bytes) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < bytes; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    // Block offset of the second image, from the second directory record.
    const size_t second = U32(good, 6 + 16 + 12);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* needle;
    };
    // With two entries the first block starts at 6 + 32 = 38, so 38 is its header size and 42 its
    // width; 0xFFFFFFF0 in the width is the failing negative-width case, and a 20-byte file ends
    // inside the 38-byte header and directory.
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"short header", {0, 0, 1}, "too short"},
        {"not an icon", patched(2, 7, 2), "not an icon"},
        {"no images", patched(4, 0, 2), "no images"},
        {"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 20), "truncated"},
        {"offset outside", patched(6 + 16 + 12, 1u << 30, 4), "outside the file"},
        {"offset at the end", patched(6 + 12, static_cast<uint32_t>(good.size()), 4),
         "outside the file"},
        {"cut in the first image", std::vector<uint8_t>(good.begin(), good.begin() + 6 + 32 + 100),
         "outside the file"},
        {"absurd width", patched(6 + 16 + 16 + 4, 1u << 30, 4), "too large"},
        {"bad header size", patched(6 + 16 + 16, 77, 4), "header size"},
        {"negative width", patched(6 + 16 + 16 + 4, 0xFFFFFFF0u, 4), "bad bitmap size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image out;
        EXPECT_FALSE(decode(out, c.data.data(), c.data.size(), IMAGE_TYPE_ICO, 0));
        EXPECT_FALSE(out.isValid());
        EXPECT_NE(out.lastError().find(c.needle), std::string::npos) << out.lastError();
    }
    // The last image cut in its colour rows or its mask: it really ends early.
    for (size_t cut : {size_t{60}, size_t{40 + 16 * 48}, size_t{40 + 16 * 48 + 10}}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> data(good.begin(), good.begin() + second + cut);
        Image out;
        EXPECT_FALSE(decode(out, data.data(), data.size(), IMAGE_TYPE_ICO, 1));
        EXPECT_NE(out.lastError().find("truncated"), std::string::npos) << out.lastError();
    }
}

TEST(IcoDecode, TheDirectorysStatedSizeGivesWayToTheBytesTheFileHolds) {
    // Directories that state too few bytes (as some cursors do), none, or more than the
    // file holds: each image is read whole from the file, as other readers read it.
    Image img = TrueColorPicture(16, 16, false);
    const std::vector<uint8_t> good = EncodeIcon({&img, &img});
    // The size stated in bytes 8 to 11 of each record is set too small, to zero, and past the
    // file's end; every page must still decode whole.
    for (uint32_t stated : {8u, 0u, 60u, static_cast<uint32_t>(good.size())}) {
        SCOPED_TRACE(stated);
        for (int page : {0, 1}) {
            std::vector<uint8_t> data = good;
            for (int i = 0; i < 4; ++i)
                data[6 + 16 * static_cast<size_t>(page) + 8 + static_cast<size_t>(i)] =
                    static_cast<uint8_t>(stated >> (8 * i));
            Image back;
            ASSERT_TRUE(decode(back, data.data(), data.size(), IMAGE_TYPE_ICO, page))
                << back.lastError();
            EXPECT_EQ(MaxDifference(back, img), 0);
        }
    }
}

TEST(IcoRoundTrip, PngEntriesAtEverySizeReadBackHereInIcotoolAndImageMagick) {
    // With the option every 32-bit image is a PNG entry; 24-bit and palette images stay
    // bitmaps. The option rides on each image, the PNG smallest mode on one of them.
    std::vector<Image> images = {TrueColorPicture(16, 16, true), TrueColorPicture(32, 32, true),
                                 TrueColorPicture(48, 48, false), PalettePicture(24, 24, 8),
                                 TrueColorPicture(256, 256, true)};
    // Only the 32-bit images (16, 32 and 256 with alpha) become PNG entries; the 48x48 without
    // alpha and the palette image stay bitmaps.
    const bool png[] = {true, true, false, false, true};
    std::vector<const Image*> pages;
    for (Image& i : images) {
        i.setCodecOption(ICO_OPT_PNG_ENTRIES, IMAGE_TYPE_ICO);
        pages.push_back(&i);
    }
    // Set on one image only, so the other PNG entries use the default PNG settings.
    images[1].setCodecOption(PNG_OPT_SMALLEST, IMAGE_TYPE_PNG);
    CTempDir dir;
    const std::string file = dir.file("pngs.ico");
    std::string error;
    ASSERT_TRUE(saveMultiPage(pages, file, IMAGE_TYPE_ICO, error)) << error;
    const std::vector<uint8_t> bytes = ReadBytes(file);
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        const size_t entry = 6 + 16 * i;
        // The width byte wraps, so 256 is stored as 0.
        EXPECT_EQ(bytes[entry], images[i].width() % 256);
        // A 24-bit image with alpha is stated as 32-bit; others state their own depth.
        EXPECT_EQ(U16(bytes, entry + 6), images[i].bpp() == 24 && images[i].alphaIsValid()
                                             ? 32u
                                             : static_cast<uint32_t>(images[i].bpp()));
        EXPECT_EQ(isPngAt(bytes, U32(bytes, entry + 12)), png[i]);
        if (png[i]) {
            // PNG entries leave out the resolution chunk, which an entry has no use for.
            const auto begin = bytes.begin() + U32(bytes, entry + 12);
            const std::string chunk = "pHYs";
            // std::search returns the end of the range when "pHYs" occurs nowhere inside the
            // entry's stated bytes.
            EXPECT_EQ(std::search(begin, begin + U32(bytes, entry + 8), chunk.begin(), chunk.end()),
                      begin + U32(bytes, entry + 8));
        }
        Image back;
        ASSERT_TRUE(load(back, file, IMAGE_TYPE_ICO, static_cast<int>(i))) << back.lastError();
        EXPECT_EQ(MaxDifference(back, images[i]), 0);
        ExpectMagickSees(file + "[" + std::to_string(i) + "]", images[i]);
    }
    std::filesystem::create_directory(dir.file("x"));
    Shell("icotool -x -o " + Quote(dir.file("x")) + " " + Quote(file));
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("icotool image " + std::to_string(i));
        std::string found;
        // Found the same way as above: icotool's 1-based number after the file's stem.
        const std::string prefix = "pngs_" + std::to_string(i + 1) + "_";
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("x")))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found = entry.path().string();
        ASSERT_FALSE(found.empty());
        ExpectMagickSees(found, images[i]);
    }
}
