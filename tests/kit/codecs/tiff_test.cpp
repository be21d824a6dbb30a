// TIFF codec: files ImageMagick writes read as ImageMagick reads them, our files round-trip
// at every depth and read back identically in ImageMagick, and bad input fails cleanly.
#include "kit/codecs/tiff.h"

#include <gtest/gtest.h>

#include "kit/codec.h"
#include "kit/codecs/byte_io.h"
#include "kit/image_types.h"
#include "magick_pixels.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

// Decodes a file as a TIFF, failing the test when it does not decode.
Image DecodeTiffFile(const std::string& path, int page = 0) {
    // The image is returned even on failure, so a test goes on with an invalid image and reports
    // what follows too.
    Image image;
    EXPECT_TRUE(load(image, path, IMAGE_TYPE_TIF, page)) << path << ": " << image.lastError();
    return image;
}

// A test picture: indexes or colours vary with position, alpha too when asked.
Image MakePattern(uint32_t w, uint32_t h, int bpp, const std::vector<RgbQuad>& palette,
                  bool alpha) {
    // Builds a `w` by `h` image of depth `bpp`. Colour channels come from wrapping sums of x and
    // y, and indexes from (x*7 + y*13 + x*y) modulo the palette size, so at (2, 1) with 16 colours
    // the index is 29 % 16 = 13.
    Image image;
    EXPECT_TRUE(image.create(w, h, bpp));
    // Every depth but 24 is indexed and needs the palette before any index is set.
    if (bpp != 24)
        image.setPalette(palette);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            if (bpp == 24)
                image.setPixelColor(
                    x, y, RgbQuad{uint8_t(x * 37 + y), uint8_t(y * 53 ^ x), uint8_t(x * y * 7), 0});
            else
                image.setPixelIndex(
                    x, y, static_cast<uint8_t>((x * 7 + y * 13 + x * y) % image.numColors()));
        }
    }
    // Alpha is x*29 + y*53 wrapped to a byte, so it varies in both directions.
    if (alpha) {
        image.alphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                image.setAlphaAt(x, y, static_cast<uint8_t>(x * 29 + y * 53));
    }
    return image;
}

// Gives `n` entries whose channels wrap modulo 256, with fourth byte 0.
std::vector<RgbQuad> ColourPalette(int n) {
    std::vector<RgbQuad> p;
    for (int i = 0; i < n; ++i)
        p.push_back(RgbQuad{uint8_t(i * 89), uint8_t(255 - i * 3), uint8_t(i * 41 + 7), 0});
    return p;
}

// Counts every pixel whose `Shown` colour differs and reports the total once, instead of one
// failure per pixel; sizes must match first, as the loops index both images.
void ExpectSamePixels(const Image& a, const Image& b, const std::string& label) {
    ASSERT_EQ(a.width(), b.width()) << label;
    ASSERT_EQ(a.height(), b.height()) << label;
    size_t differences = 0;
    for (uint32_t y = 0; y < a.height(); ++y)
        for (uint32_t x = 0; x < a.width(); ++x)
            if (!(Shown(a, x, y) == Shown(b, x, y)))
                ++differences;
    EXPECT_EQ(differences, 0u) << label;
}

// What a hand-made TIFF says: 8-bit samples unless told, one strip per plane, written by
// hand so that its tags can say what a real writer would refuse to.
struct TiffLayout {
    uint32_t width = 1, height = 1;
    // Samples per pixel, extra samples included.
    uint16_t spp = 1;
    uint16_t photometric = 1;     // min-is-black
    uint16_t planar = 1;          // 1 contiguous, 2 separate planes
    std::vector<uint16_t> extra;  // ExtraSamples values, none when empty
    std::vector<uint8_t> pixels;  // the strips, one after the other
    uint32_t stripBytes = 0;      // each strip's byte count; 0: its share of the pixels
    // Written as a single BitsPerSample value, even when `spp` is more than one.
    uint16_t bits = 8;
    uint16_t sampleFormat = 0;  // SampleFormat value, no tag when 0
};

// Writes a little-endian, uncompressed, single-directory TIFF with rows-per-strip set to the
// height, so there is one strip, or one per plane with separate planes. Tags go in ascending
// order, with ExtraSamples (338) and SampleFormat (339) appended after PlanarConfiguration (284).
std::vector<uint8_t> HandMadeTiff(const TiffLayout& s) {
    std::vector<uint8_t> out;
    codecs::ByteWriter w(out);
    const uint32_t strips = s.planar == 2 ? s.spp : 1;
    // With `stripBytes` set, every strip declares that many bytes whatever the pixels hold, which
    // is how the short-strip cases lie.
    const uint32_t share =
        s.stripBytes ? s.stripBytes : static_cast<uint32_t>(s.pixels.size() / strips);
    struct Tag {
        uint16_t id, type;
        std::vector<uint32_t> values;
    };
    // Type 3 is SHORT and 4 is LONG; StripOffsets (273) starts empty because its values depend on
    // where the arrays end.
    std::vector<Tag> tags = {{256, 4, {s.width}},
                             {257, 4, {s.height}},
                             {258, 3, {s.bits}},
                             {259, 3, {1}},
                             {262, 3, {s.photometric}},
                             {273, 4, {}},
                             {277, 3, {s.spp}},
                             {278, 4, {s.height}},
                             {279, 4, std::vector<uint32_t>(strips, share)},
                             {284, 3, {s.planar}}};
    if (!s.extra.empty())
        tags.push_back({338, 3, {s.extra.begin(), s.extra.end()}});
    if (s.sampleFormat)
        tags.push_back({339, 3, {s.sampleFormat}});
    // Layout: header, directory, arrays too long for an entry, pixels.
    const uint32_t dirBytes = 2 + static_cast<uint32_t>(tags.size()) * 12 + 4;
    // Arrays start right after the 8-byte header and the directory.
    uint32_t arrays = 8 + dirBytes;
    auto arrayBytes = [](const Tag& t) {
        return static_cast<uint32_t>(t.values.size()) * (t.type == 3 ? 2 : 4);
    };
    uint32_t pixelStart = arrays;
    // StripOffsets is entry 5 of the list above; its placeholders give it its real size, so three
    // plane offsets (12 bytes) are counted among the arrays before their values are known.
    tags[5].values.assign(strips, 0);
    for (const Tag& t : tags)
        if (arrayBytes(t) > 4)
            pixelStart += arrayBytes(t);
    // Strips are packed back to back in equal shares of `pixels`, whatever `stripBytes` declares.
    for (uint32_t i = 0; i < strips; ++i)
        tags[5].values[i] = pixelStart + i * static_cast<uint32_t>(s.pixels.size() / strips);
    // "II" marks little-endian, 42 the TIFF magic, and 8 the offset of the directory that follows.
    w.bytes("II*\0", 4);
    w.u32le(8);
    w.u16le(static_cast<uint16_t>(tags.size()));
    std::vector<uint8_t> arrayData;
    codecs::ByteWriter aw(arrayData);
    for (const Tag& t : tags) {
        w.u16le(t.id);
        w.u16le(t.type);
        w.u32le(static_cast<uint32_t>(t.values.size()));
        std::vector<uint8_t> bytes;
        codecs::ByteWriter vw(bytes);
        for (const uint32_t v : t.values)
            t.type == 3 ? vw.u16le(static_cast<uint16_t>(v)) : vw.u32le(v);
        // Values of up to four bytes sit in the entry itself, zero-padded; longer ones get an
        // offset into the array area, taken in the same tag order as the `pixelStart` sum.
        if (bytes.size() <= 4) {
            bytes.resize(4);
            w.bytes(bytes.data(), 4);
        } else {
            w.u32le(arrays + static_cast<uint32_t>(arrayData.size()));
            aw.bytes(bytes.data(), bytes.size());
        }
    }
    // A zero next-directory offset ends the file at one page.
    w.u32le(0);
    w.bytes(arrayData.data(), arrayData.size());
    w.bytes(s.pixels.data(), s.pixels.size());
    return out;
}

// A little-endian TIFF holding one strip of 8-bit grey pixels.
std::vector<uint8_t> HandMadeGreyTiff(uint32_t width, uint32_t height,
                                      const std::vector<uint8_t>& pixels) {
    TiffLayout layout;
    layout.width = width;
    layout.height = height;
    layout.pixels = pixels;
    // Declares a full strip of `width` * `height` bytes even when `pixels` holds fewer, so the
    // failure cases can claim rows the file lacks.
    layout.stripBytes = static_cast<uint32_t>(uint64_t{width} * height);
    return HandMadeTiff(layout);
}

}  // namespace

TEST(TiffRead, FilesImageMagickWritesReadAsImageMagickReadsThem) {
    CTempDir dir;
    struct Case {
        const char* label;
        const char* options;  // for convert rose: OPTIONS file.tif
        int bpp;
        bool alpha;
        int tolerance;
    };
    // Each case is ImageMagick's rose written with the given options, the depth and alpha this
    // reader must give, and how far each channel may stray from ImageMagick's reading; 2-bit data
    // decodes to 4 bits per pixel, and 12-, 16- and 32-bit grey to 8.
    const Case cases[] = {
        {"uncompressed", "-compress none", 24, false, 0},
        {"lzw", "-compress lzw", 24, false, 0},
        {"deflate", "-compress zip", 24, false, 0},
        {"packbits", "-compress rle", 24, false, 0},
        {"jpeg", "-compress jpeg", 24, false, 1},
        {"16-bit samples", "-depth 16", 24, false, 0},
        {"tiles", "-define tiff:tile-geometry=16x16 -compress lzw", 24, false, 0},
        {"planes", "-interlace plane -compress lzw", 24, false, 0},
        {"cmyk", "-colorspace CMYK", 24, false, 1},
        {"tiled jpeg", "-define tiff:tile-geometry=32x32 -compress jpeg", 24, false, 1},
        {"planes with alpha",
         "-interlace plane -alpha set -channel A -fx 'i/w' +channel -compress zip", 24, true, 0},
        {"16-bit big-endian with alpha",
         "-depth 16 -alpha set -channel A -fx 'j/h' +channel -define tiff:endian=msb", 24, true, 1},
        // Two conversions to sRGB: a little apart where the rose's reds leave the gamut.
        {"CIE L*a*b*", "-colorspace Lab", 24, false, 3},
        {"unassociated alpha", "-alpha set -channel A -fx 'i/w' +channel", 24, true, 0},
        {"associated alpha",
         "-alpha set -channel A -fx '0.2+j/h' +channel -define tiff:alpha=associated", 24, true, 1},
        {"8-bit palette", "-type palette", 8, false, 0},
        {"4-bit palette", "-colors 16 -type palette", 4, false, 0},
        {"2-bit palette", "-colors 4 -type palette", 4, false, 0},
        {"grey 8", "-type grayscale", 8, false, 0},
        {"grey 16", "-type grayscale -depth 16", 8, false, 0},
        {"grey 4", "-type grayscale -depth 4", 4, false, 0},
        {"grey 12", "-type grayscale -depth 12", 8, false, 0},
        {"grey 12, a fine ramp", "-fx 'i/w' -type grayscale -depth 12 -compress lzw", 8, false, 1},
        {"RGB 12", "-depth 12", 24, false, 0},
        {"32-bit integers", "-depth 32", 24, false, 0},
        {"grey 32-bit integers, a fine ramp", "-fx 'i/w' -type grayscale -depth 32", 8, false, 1},
        {"floating point", "-define quantum:format=floating-point -depth 32 -compress zip", 24,
         false, 0},
        {"grey floating point, a fine ramp",
         "-fx 'i/w' -type grayscale -define quantum:format=floating-point -depth 32 -compress zip",
         8, false, 1},
        {"half floating point with alpha",
         "-alpha set -channel A -fx 'j/h' +channel -define quantum:format=floating-point -depth 16 "
         "-compress zip",
         24, true, 1},
        // ImageMagick misreads big-endian floating point behind the floating-point predictor.
        {"floating point, big-endian",
         "-define quantum:format=floating-point -depth 32 -define tiff:endian=msb -compress zip "
         "-define tiff:predictor=1",
         24, false, 0},
        {"double floating point", "-define quantum:format=floating-point -depth 64 -compress zip",
         24, false, 0},
        {"grey 2", "-type grayscale -depth 2", 4, false, 0},
        {"grey min-is-white", "-type grayscale -define tiff:photometric=min-is-white", 8, false, 0},
        {"grey with alpha", "-type GrayscaleAlpha -alpha set -channel A -fx 'i/w' +channel", 8,
         true, 0},
        {"bilevel group 4", "-type bilevel -compress group4", 1, false, 0},
        {"bilevel group 3", "-type bilevel -compress fax", 1, false, 0},
        {"bilevel min-is-black", "-type bilevel -depth 1 -define tiff:photometric=min-is-black", 1,
         false, 0},
        {"a row a strip", "-define tiff:rows-per-strip=1 -compress lzw", 24, false, 0},
        {"one strip of 16-bit planes with alpha",
         "-interlace plane -depth 16 -alpha set -channel A -fx 'i/w' +channel "
         "-define tiff:rows-per-strip=1000 -compress zip",
         24, true, 1},
        {"tiles past the edge", "-define tiff:tile-geometry=64x48 -compress zip", 24, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file per case: the fuzzers' seeds are made of the files the tests leave.
        const std::string path = dir.file("case" + std::to_string(n++) + ".tif");
        // `RunCommand` returns the command's exit status, 0 on success.
        ASSERT_EQ(RunCommand(std::string("convert rose: ") + c.options + " " + Quoted(path)), 0)
            << c.label;
        const Image image = DecodeTiffFile(path);
        EXPECT_EQ(image.bpp(), c.bpp) << c.label;
        EXPECT_EQ(image.alphaIsValid(), c.alpha) << c.label;
        EXPECT_EQ(image.numFrames(), 1) << c.label;
        MagickPixels theirs;
        ASSERT_TRUE(ReadWithMagick(Quoted(path), theirs)) << c.label;
        ExpectSameAsMagick(image, theirs, c.tolerance, c.label);
    }
}

TEST(TiffRead, OrientationTurnsThePicture) {
    CTempDir dir;
    // These are the eight values of the TIFF Orientation tag.
    for (const char* orientation : {"TopLeft", "TopRight", "BottomRight", "BottomLeft", "LeftTop",
                                    "RightTop", "RightBottom", "LeftBottom"}) {
        const std::string path = dir.file("turned.tif");
        // A 9x5 picture, not square, so the eight orientations give eight different results; the
        // same file is overwritten each time.
        ASSERT_EQ(RunCommand("convert rose: -resize 9x5! -type palette -orient " +
                             std::string(orientation) + " " + Quoted(path)),
                  0);
        const Image image = DecodeTiffFile(path);
        MagickPixels theirs;
        // With `-auto-orient`, ImageMagick's pixels come upright, so an exact match means the
        // reader applies the orientation.
        ASSERT_TRUE(ReadWithMagick(Quoted(path), theirs, "-auto-orient")) << orientation;
        ExpectSameAsMagick(image, theirs, 0, orientation);
    }
}

TEST(TiffRead, EveryDirectoryIsAPage) {
    CTempDir dir;
    const std::string path = dir.file("multi.tif");
    // Three directories: the 70x46 rose, a 20x13 palette copy, and a grey copy turned 90 degrees
    // to 46x70, hence the widths below.
    ASSERT_EQ(
        RunCommand(
            "convert rose: \\( rose: -resize 20x13 -type palette \\) \\( rose: -rotate 90 -type "
            "grayscale \\) -compress lzw " +
            Quoted(path)),
        0);
    const uint32_t widths[] = {70, 20, 46};
    for (int page = 0; page < 3; ++page) {
        const Image image = DecodeTiffFile(path, page);
        EXPECT_EQ(image.numFrames(), 3);
        EXPECT_EQ(image.frame(), page);
        EXPECT_EQ(image.width(), widths[page]);
        MagickPixels theirs;
        // ImageMagick takes the page index in brackets after the file name.
        ASSERT_TRUE(ReadWithMagick(Quoted(path + "[" + std::to_string(page) + "]"), theirs));
        ExpectSameAsMagick(image, theirs, 0, "page " + std::to_string(page));
    }
    Image beyond;
    // Page 3 asks for a fourth directory of a three-page file, and the error must name the page
    // count.
    EXPECT_FALSE(load(beyond, path, IMAGE_TYPE_TIF, 3));
    EXPECT_NE(beyond.lastError().find("3 pages"), std::string::npos) << beyond.lastError();
}

TEST(TiffWrite, RoundTripsEveryDepthAndImageMagickReadsTheSamePixels) {
    CTempDir dir;
    const RgbQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
    struct Case {
        const char* label;
        int bpp;
        std::vector<RgbQuad> palette;
        bool alpha;
        int decodedBpp;
    };
    const Case cases[] = {
        {"1-bit black and white", 1, {black, white}, false, 1},
        {"1-bit white and black", 1, {white, black}, false, 1},
        {"1-bit two colours", 1, ColourPalette(2), false, 1},
        {"4-bit palette", 4, ColourPalette(16), false, 4},
        {"8-bit palette", 8, ColourPalette(256), false, 8},
        {"24-bit", 24, {}, false, 24},
        {"24-bit with alpha", 24, {}, true, 24},
        {"8-bit with alpha, written as RGBA", 8, ColourPalette(256), true, 24},
    };
    for (const Case& c : cases) {
        // Option 0 gives LZW, the label assumes and the identify check confirms; the deflate
        // option gives Zip.
        for (const uint32_t option : {0u, codecs::kTiffOptionDeflate}) {
            const std::string label = std::string(c.label) + (option ? " deflate" : " lzw");
            Image image = MakePattern(13, 7, c.bpp, c.palette, c.alpha);
            // X and Y resolutions differ, so that swapping them on the way through fails.
            image.setXDpi(150);
            image.setYDpi(300);
            image.setCodecOption(option, IMAGE_TYPE_TIF);
            const std::string path = dir.file("out.tif");
            ASSERT_TRUE(save(image, path, IMAGE_TYPE_TIF)) << label << ": " << image.lastError();
            // Writing with a depth change must work on a copy and leave the caller's image as it
            // was.
            EXPECT_EQ(image.bpp(), c.bpp) << label << ": the caller's image changed";

            const Image back = DecodeTiffFile(path);
            EXPECT_EQ(back.bpp(), c.decodedBpp) << label;
            EXPECT_EQ(back.alphaIsValid(), c.alpha) << label;
            // Indexes and palette must match exactly only where the depth is kept and the image is
            // indexed; other cases are compared by shown colour alone.
            if (c.decodedBpp == c.bpp && c.bpp != 24) {
                EXPECT_EQ(back.palette(), image.palette()) << label;
                for (uint32_t y = 0; y < 7; ++y)
                    for (uint32_t x = 0; x < 13; ++x)
                        ASSERT_EQ(back.pixelIndex(x, y), image.pixelIndex(x, y))
                            << label << " at " << x << "," << y;
            }
            ExpectSamePixels(back, image, label);
            EXPECT_EQ(back.xDpi(), 150) << label;
            EXPECT_EQ(back.yDpi(), 300) << label;

            std::string compression;
            // `%C` makes identify print the compression scheme's name.
            RunCommand("identify -format '%C' " + Quoted(path), &compression);
            EXPECT_EQ(compression, option ? "Zip" : "LZW") << label;
            MagickPixels theirs;
            ASSERT_TRUE(ReadWithMagick(Quoted(path), theirs)) << label;
            ExpectSameAsMagick(image, theirs, 0, label + " read by ImageMagick");
        }
    }
}

TEST(TiffWrite, SeveralPagesBecomeDirectories) {
    CTempDir dir;
    const Image pages[] = {MakePattern(9, 9, 1, ColourPalette(2), false),
                           MakePattern(20, 10, 8, ColourPalette(256), false),
                           MakePattern(5, 6, 24, {}, true)};
    std::vector<uint8_t> bytes;
    std::string error;
    // `encode` takes a list of pages and writes them into one buffer.
    ASSERT_TRUE(encode({&pages[0], &pages[1], &pages[2]}, IMAGE_TYPE_TIF, "tif", bytes, error))
        << error;
    const std::string path = dir.file("pages.tif");
    WriteBytes(path, bytes);
    for (int page = 0; page < 3; ++page) {
        const Image back = DecodeTiffFile(path, page);
        EXPECT_EQ(back.numFrames(), 3);
        EXPECT_EQ(back.bpp(), pages[page].bpp());
        ExpectSamePixels(back, pages[page], "page " + std::to_string(page));
    }
    std::string listing;
    ASSERT_EQ(RunCommand("identify -format '%wx%h\\n' " + Quoted(path), &listing), 0);
    // identify prints one line per directory, so the listing also checks the page order.
    EXPECT_EQ(listing, "9x9\n20x10\n5x6\n");
}

TEST(TiffRead, BadInputFailsWithAnError) {
    // The hand-made file itself is sound: a 4x3 grey picture reads back exactly.
    std::vector<uint8_t> grey(12);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i * 20);
    const std::vector<uint8_t> sound = HandMadeGreyTiff(4, 3, grey);
    Image image;
    ASSERT_TRUE(decode(image, sound.data(), sound.size(), IMAGE_TYPE_TIF)) << image.lastError();
    EXPECT_EQ(image.bpp(), 8);
    // Row 2 is the top row of a three-row image, so (1, 2) is file byte 1 (20) and (3, 0), the
    // bottom row's last pixel, is byte 11 (220).
    EXPECT_EQ(image.pixelIndex(1, 2), 20);  // top row, second pixel
    EXPECT_EQ(image.pixelIndex(3, 0), 220);

    // A real compressed file to cut short.
    CTempDir dir;
    const std::string path = dir.file("rose.tif");
    ASSERT_EQ(RunCommand("convert rose: -compress lzw " + Quoted(path)), 0);
    const std::vector<uint8_t> rose = ReadBytes(path);
    ASSERT_GT(rose.size(), 1000u);
    // 'I' means little-endian, which the `u32le` read below relies on.
    ASSERT_EQ(rose[0], 'I');
    codecs::ByteReader header(rose.data(), rose.size());
    header.skip(4);
    const long directory = header.u32le();  // libtiff writes the directory after the pixels
    // A cut 30 bytes past the directory start lands inside its entries.
    ASSERT_LT(directory + 30, static_cast<long>(rose.size()));

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* needle;
    };
    // The directory offset 0x7FFFFFFF points far past this 16-byte file.
    const std::vector<uint8_t> garbage = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F,
                                          1,   2,   3,  4, 5,    6,    7,    8};
    // Each needle is a word the error must contain; 70000 exceeds a limit on one side, and 60000
    // by 60000 the pixel count, before any pixel is read.
    const Case cases[] = {
        {"empty", {}, "TIFF"},
        {"header only", {'I', 'I', 42, 0}, "TIFF"},
        {"directory beyond the end", garbage, "TIFF"},
        {"one side too long", HandMadeGreyTiff(70000, 1, {}), "too large"},
        {"too many pixels", HandMadeGreyTiff(60000, 60000, {}), "too large"},
        {"no pixels", HandMadeGreyTiff(0, 3, {}), "TIFF"},
        {"strip shorter than its rows", HandMadeGreyTiff(4, 3, {1, 2, 3, 4, 5}), "TIFF"},
        {"cut after the header", {rose.begin(), rose.begin() + 8}, "TIFF"},
        {"cut in the pixels",
         {rose.begin(), rose.begin() + static_cast<long>(rose.size() / 2)},
         "TIFF"},
        {"cut in the directory", {rose.begin(), rose.begin() + directory + 30}, "TIFF"},
    };
    for (const Case& c : cases) {
        Image bad;
        EXPECT_FALSE(decode(bad, c.bytes.data(), c.bytes.size(), IMAGE_TYPE_TIF)) << c.label;
        EXPECT_FALSE(bad.isValid()) << c.label;
        EXPECT_NE(bad.lastError().find(c.needle), std::string::npos)
            << c.label << ": " << bad.lastError();
        // Errors must stay on a single line.
        EXPECT_EQ(bad.lastError().find('\n'), std::string::npos) << c.label;
    }
}

TEST(TiffRead, ExtraSamplesAreSkippedInEitherPlanarLayout) {
    // Sample s of pixel (x, y), from the top left.
    auto sample = [](uint32_t x, uint32_t y, uint32_t s) {
        // Adding s*50 keeps the planes apart, so a sample read from the wrong plane shows.
        return static_cast<uint8_t>(x * 31 + y * 17 + s * 50);
    };
    struct Case {
        const char* label;
        uint16_t photometric, spp;
        std::vector<uint16_t> extra;
        bool alpha;
    };
    // ExtraSamples value 0 is an unspecified sample, which must be dropped, and 2 is unassociated
    // alpha, which must become the alpha channel.
    const Case cases[] = {
        {"grey and two unspecified samples", 1, 3, {0, 0}, false},
        {"grey, alpha and an unspecified sample", 1, 3, {2, 0}, true},
        {"RGB, alpha and two unspecified samples", 2, 6, {2, 0, 0}, true},
        {"RGB and one unspecified sample", 2, 4, {0}, false},
    };
    const uint32_t w = 5, h = 3;
    CTempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        for (const uint16_t planar : {1, 2}) {
            const std::string label =
                std::string(c.label) + (planar == 2 ? ", separate planes" : ", contiguous");
            // Strip byte count 0 lets each strip declare its share of the pixels.
            TiffLayout layout{w, h, c.spp, c.photometric, planar, c.extra, {}, 0};
            for (uint32_t i = 0; i < uint32_t{w} * h * c.spp; ++i) {
                // Contiguous files interleave samples pixel by pixel; separate planes store each
                // sample for all pixels in turn. With three samples, contiguous byte 4 is plane 1
                // of pixel 1, and separate byte 16 is plane 1 of pixel 1 too.
                const uint32_t plane = planar == 2 ? i / (w * h) : i % c.spp;
                const uint32_t pixel = planar == 2 ? i % (w * h) : i / c.spp;
                layout.pixels.push_back(sample(pixel % w, pixel / w, plane));
            }
            const std::string path = dir.file("extra" + std::to_string(n++) + ".tif");
            WriteBytes(path, HandMadeTiff(layout));
            const Image image = DecodeTiffFile(path);
            const bool grey = c.photometric == 1;
            EXPECT_EQ(image.bpp(), grey ? 8 : 24) << label;
            EXPECT_EQ(image.alphaIsValid(), c.alpha) << label;
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) {
                    const RgbQuad p = Shown(image, x, y);
                    EXPECT_EQ(p.red, sample(x, y, 0)) << label << " " << x << "," << y;
                    EXPECT_EQ(p.green, sample(x, y, grey ? 0 : 1)) << label;
                    EXPECT_EQ(p.blue, sample(x, y, grey ? 0 : 2)) << label;
                    // Alpha follows the colour samples (sample 1 for grey, 3 for RGB), and an
                    // image without alpha shows 255.
                    EXPECT_EQ(p.reserved, c.alpha ? sample(x, y, grey ? 1 : 3) : 255) << label;
                }
            }
        }
    }
}

TEST(TiffRead, ThirtyTwoBitIntegerGreyScalesAsSixteenBitGreyDoes) {
    // Extremes, the middle and values whose low bits must not matter, from the top left.
    const std::vector<uint32_t> values = {0,          1,          0x7FFFFFFF, 0x80000000,
                                          0xFFFFFFFF, 0x0100FFFF, 0x10000000, 0xC0000001};
    // Each value is stored as four little-endian bytes after XOR with `flip`; flipping the top bit
    // maps signed order onto unsigned order, for instance the signed least value 0x80000000 onto
    // unsigned 0.
    auto file = [&](uint16_t photometric, uint16_t format, uint32_t flip) {
        // One sample of 32 bits, and a SampleFormat tag only when `format` is not 0.
        TiffLayout layout{4, 2, 1, photometric, 1, {}, {}, 0, 32, format};
        for (const uint32_t v : values)
            for (int b = 0; b < 4; ++b)
                layout.pixels.push_back(static_cast<uint8_t>((v ^ flip) >> (8 * b)));
        return HandMadeTiff(layout);
    };
    CTempDir dir;
    struct Case {
        const char* label;
        uint16_t photometric, format;
    };
    for (const Case& c : {Case{"unsigned, min-is-black", 1, 1},
                          Case{"unsigned, min-is-white", 0, 1}, Case{"no sample format tag", 1, 0},
                          Case{"signed", 1, 2}, Case{"signed, min-is-white", 0, 2}}) {
        const bool isSigned = c.format == 2;
        // The file under test always stores the values unchanged.
        const std::vector<uint8_t> bytes = file(c.photometric, c.format, 0);
        Image image;
        ASSERT_TRUE(decode(image, bytes.data(), bytes.size(), IMAGE_TYPE_TIF))
            << c.label << ": " << image.lastError();
        EXPECT_EQ(image.bpp(), 8) << c.label;
        // ImageMagick reads unsigned min-is-black samples to 16 bits; we take those down to 8
        // as we do 16-bit files (a rounding apart), min-is-white ones inverted. A signed file
        // shows what the unsigned file of the same values moved up by 2^31 shows (the lowest
        // value black), as ImageMagick reads signed 16-bit files; it reads 32-bit ones as if
        // unsigned.
        const std::string path = dir.file("grey32_" + std::to_string(c.photometric) + "_" +
                                          std::to_string(c.format) + ".tif");
        // The reference is always an unsigned min-is-black file, its values moved up by 2^31 for
        // the signed cases, since ImageMagick reads 32-bit signed files as if unsigned.
        WriteBytes(path, file(1, 1, isSigned ? 0x80000000u : 0));
        std::string grey;
        // ImageMagick writes its reading as raw 16-bit big-endian grey samples to standard output.
        ASSERT_EQ(RunCommand("convert " + Quoted(path) + " -depth 16 -endian MSB gray:-", &grey), 0)
            << c.label;
        ASSERT_EQ(grey.size(), values.size() * 2) << c.label;
        for (uint32_t i = 0; i < values.size(); ++i) {
            const unsigned v16 =
                static_cast<uint8_t>(grey[2 * i]) << 8 | static_cast<uint8_t>(grey[2 * i + 1]);
            // Dividing by 257 maps 16-bit 65535 to 255, and min-is-white files are compared
            // inverted.
            const int want = c.photometric == 1 ? int(v16 / 257) : 255 - int(v16 / 257);
            // Value i lies in file row i / 4, and image rows count from the bottom, so the top
            // file row is y = 1.
            EXPECT_NEAR(image.pixelColor(i % 4, 1 - i / 4).red, want, 1)
                << c.label << " value " << i;
        }
        if (isSigned) {  // the lowest value is black, the highest white
            const int black = c.photometric == 1 ? 0 : 255;
            // 0x80000000 is value 3, top row, the least signed value; 0x7FFFFFFF at (2, 1) is the
            // greatest.
            EXPECT_EQ(image.pixelColor(3, 1).red, black) << c.label;  // 0x80000000
            EXPECT_EQ(image.pixelColor(2, 1).red, 255 - black) << c.label;
        }
    }
}
