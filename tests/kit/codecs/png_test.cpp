// PNG codec: files ImageMagick writes in every colour type, round trips through our
// encoder (read back by ImageMagick too), and bad input.
#include <gtest/gtest.h>
#include <zlib.h>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

namespace {

// Each case builds one PNG with ImageMagick. The expected colour type and bit depth are checked
// against the file's own IHDR bytes before the decoder runs, so a change in how ImageMagick picks
// its output fails as a fixture error rather than as a decoder error.
struct MagickPng {
    const char* name;
    std::string command;  // ImageMagick arguments before the output file
    int colorType;        // checked in the file, so that the fixture is what we mean
    int bitDepth;
    // Bits per pixel after decoding. It is not the file's depth: 2-bit palettes come back as 4,
    // and 2-, 4- and 16-bit grey come back as 8.
    int bpp;  // our decoded depth
    // Whether the decoder should build a separate alpha plane. Palette and grey tRNS transparency
    // use a transparent index or palette alpha instead, so those cases expect false.
    bool alphaPlane;
};

const std::string kPlasma = "-seed 3 -size 40x30 plasma:";
// Makes an alpha ramp: a gradient, rotated to run left to right, becomes the alpha of whatever
// image comes before it. The gradient is resized with ! so it fits the 40x30 plasma exactly.
const std::string kAlphaRamp =
    "\\( -size 40x30 gradient: -rotate 90 -resize 40x30! \\) -alpha off -compose copy_opacity "
    "-composite";
// A 9x5 grey image with one pixel at level 128, which is then made transparent, and a control
// pixel at 200. Colour type 0 and bit depth 8 are forced so the transparency has to go into a grey
// tRNS level.
const std::string kGreyTrans =
    "-size 9x5 xc:'gray(40)' -fill 'gray(128)' -draw 'point 1,1' -fill 'gray(200)' -draw 'point "
    "2,2' "
    "-transparent 'gray(128)' -define png:color-type=0 -define png:bit-depth=8";
// The RGB counterpart of kGreyTrans: one colour becomes a tRNS colour, and colour type 2 stops
// ImageMagick from turning it into a palette or an RGBA image.
const std::string kRgbTrans =
    "-size 9x5 xc:'rgb(40,50,60)' -fill 'rgb(128,10,20)' -draw 'point 1,1' -fill 'rgb(10,200,30)' "
    "-draw 'point 2,2' -transparent 'rgb(128,10,20)' -define png:color-type=2";
// A red image with three more single-pixel colours, five colours in all counting red and the
// transparent one added by some cases. Used where ImageMagick should pick a 4-bit palette.
const std::string kFew =
    "-size 9x5 xc:red -fill blue -draw 'point 1,1' -fill lime -draw 'point 2,2' -fill yellow -draw "
    "'point 3,3'";

}  // namespace

TEST(PngDecode, MatchesImageMagickForEveryColourType) {
    const MagickPng cases[] = {
        {"palette 2-bit", "-size 9x5 xc:red -fill blue -draw 'point 1,1'", 3, 2, 4, false},
        {"palette 4-bit", kFew, 3, 4, 4, false},
        {"palette 4-bit tRNS", kFew + " -fill none -draw 'color 0,4 point'", 3, 4, 4, false},
        {"palette 8-bit", "rose: -colors 200", 3, 8, 8, false},
        {"grey 1-bit", "-size 9x5 xc:black -fill white -draw 'point 1,1' -type bilevel", 0, 1, 1,
         false},
        {"grey 2-bit",
         kPlasma + " -colorspace gray -define png:bit-depth=2 -define png:color-type=0", 0, 2, 8,
         false},
        {"grey 4-bit",
         kPlasma + " -colorspace gray -define png:bit-depth=4 -define png:color-type=0", 0, 4, 8,
         false},
        {"grey 8-bit", kPlasma + " -colorspace gray -depth 8 -define png:color-type=0", 0, 8, 8,
         false},
        {"grey 8-bit tRNS", kGreyTrans, 0, 8, 8, false},
        {"grey 16-bit", kPlasma + " -colorspace gray -depth 16", 0, 16, 8, false},
        {"grey+alpha 8-bit",
         kPlasma + " -colorspace gray " + kAlphaRamp + " -depth 8 -define png:color-type=4", 4, 8,
         8, true},
        {"grey+alpha 16-bit", kPlasma + " -colorspace gray " + kAlphaRamp + " -depth 16", 4, 16, 8,
         true},
        {"RGB 8-bit", kPlasma + " -depth 8", 2, 8, 24, false},
        {"RGB 16-bit", kPlasma + " -depth 16", 2, 16, 24, false},
        {"RGB tRNS", kRgbTrans, 2, 8, 24, true},
        {"RGB interlaced", kPlasma + " -depth 8 -interlace PNG", 2, 8, 24, false},
        {"RGBA 8-bit", kPlasma + " " + kAlphaRamp + " -depth 8", 6, 8, 24, true},
        {"RGBA 16-bit", kPlasma + " " + kAlphaRamp + " -depth 16", 6, 16, 24, true},
        {"RGBA interlaced", kPlasma + " " + kAlphaRamp + " -depth 8 -interlace PNG", 6, 8, 24,
         true},
    };
    // All fixture files go into one temporary directory, named in0.png, in1.png and so on by the
    // counter n.
    CTempDir dir;
    int n = 0;
    for (const MagickPng& c : cases) {
        SCOPED_TRACE(c.name);
        // A file per case: the fuzzers' seeds are made of the files the tests leave.
        const std::string file = dir.file("in" + std::to_string(n++) + ".png");
        Shell("convert " + c.command + " " + Quote(file));
        const std::vector<uint8_t> bytes = ReadBytes(file);
        // The signature is 8 bytes, then the IHDR length (4), type (4), width (4) and height (4).
        // That puts the bit depth at offset 24 and the colour type at 25, so the file must run
        // well past them.
        ASSERT_GT(bytes.size(), 29u);
        ASSERT_EQ(bytes[25], c.colorType) << "fixture colour type";
        ASSERT_EQ(bytes[24], c.bitDepth) << "fixture bit depth";
        Image img;
        ASSERT_TRUE(load(img, file, IMAGE_TYPE_PNG)) << img.lastError();
        EXPECT_EQ(img.bpp(), c.bpp);
        EXPECT_EQ(img.alphaIsValid(), c.alphaPlane);
        EXPECT_EQ(img.numFrames(), 1);
        // Every 8-bit decode of plain grey (types 0 at depths 2, 4, 8 and 16) must carry a grey
        // ramp palette. Entry i is {i, i, i} with reserved 0, for example entry 77 is {77, 77, 77,
        // 0}.
        if (c.bpp == 8 && c.colorType == 0) {
            EXPECT_EQ(img.paletteColor(255), (RgbQuad{255, 255, 255, 0}));
            EXPECT_EQ(img.paletteColor(77), (RgbQuad{77, 77, 77, 0}));
        }
        // A 16-bit fixture loses precision when decoded to 8 bits per sample, so it passes 1 as
        // the last argument instead of 0.
        ExpectMagickSees(file, img, c.bitDepth == 16 ? 1 : 0);
    }
}

TEST(PngDecode, TransparencyFormsAndResolution) {
    CTempDir dir;
    // One fully transparent palette entry: a transparent index.
    const std::string single = dir.file("single.png");
    Shell("convert " + kFew + " -fill none -draw 'color 0,4 point' " + Quote(single));
    Image img;
    ASSERT_TRUE(load(img, single, IMAGE_TYPE_PNG)) << img.lastError();
    ASSERT_GE(img.transIndex(), 0);
    // A single fully transparent entry must become a transparent index, not palette alpha.
    EXPECT_FALSE(img.paletteHasAlpha());
    EXPECT_EQ(img.pixelIndex(0, 0), img.transIndex());  // the pixel made transparent

    // A grey tRNS level names that level as the transparent index.
    const std::string grey = dir.file("grey.png");
    Shell("convert " + kGreyTrans + " " + Quote(grey));
    ASSERT_TRUE(load(img, grey, IMAGE_TYPE_PNG)) << img.lastError();
    // The index equals the grey level because 8-bit grey decodes to a grey ramp palette. The pixel
    // at (1,1) counted from the top is (1, 5 - 1 - 1) = (1, 3) counted from the bottom.
    EXPECT_EQ(img.transIndex(), 128);
    EXPECT_EQ(img.pixelIndex(1, 3), 128);

    // Resolution in pixels per metre becomes dots per inch.
    const std::string dense = dir.file("dense.png");
    // PNG stores resolution per metre, so 150 dpi goes through a metre-based value and must round
    // back to exactly 150 in both axes.
    Shell("convert -size 4x4 xc:red -units PixelsPerInch -density 150 " + Quote(dense));
    ASSERT_TRUE(load(img, dense, IMAGE_TYPE_PNG)) << img.lastError();
    EXPECT_EQ(img.xDpi(), 150);
    EXPECT_EQ(img.yDpi(), 150);
}

namespace {

// One image to save and read back, with what the reader must report afterwards. The encoder may
// change the form: an alpha plane can come back as palette alpha, and a palette image with free
// alpha can come back as 24-bit.
struct RoundTrip {
    const char* name;
    Image image;
    int bpp;            // depth read back
    bool alphaPlane;    // read back with an alpha plane
    bool paletteAlpha;  // read back with palette alpha
};

std::vector<RoundTrip> RoundTripCases() {
    std::vector<RoundTrip> cases;
    cases.push_back({"1-bit", PalettePicture(13, 7, 1), 1, false, false});
    cases.push_back({"4-bit", PalettePicture(13, 7, 4), 4, false, false});
    cases.push_back({"8-bit", PalettePicture(33, 9, 8), 8, false, false});
    cases.push_back({"24-bit", TrueColorPicture(21, 11, false), 24, false, false});
    cases.push_back({"24-bit alpha", TrueColorPicture(21, 11, true), 24, true, false});

    Image trans = PalettePicture(13, 7, 4);
    trans.setTransIndex(5);
    cases.push_back({"4-bit transparent index", trans, 4, false, false});

    Image paletteAlpha = PalettePicture(16, 16, 8);
    for (int i = 0; i < 256; ++i) {
        RgbQuad c = paletteAlpha.paletteColor(i);
        // Each entry gets its own alpha, from 255 for entry 0 down to 0 for entry 255, so no
        // single transparent index can stand for them.
        c.reserved = static_cast<uint8_t>(255 - i);
        paletteAlpha.setPaletteColor(i, c);
    }
    paletteAlpha.setPaletteHasAlpha(true);
    cases.push_back({"8-bit palette alpha", paletteAlpha, 8, false, true});

    // An alpha plane that follows the indices fits palette+tRNS; one that does not
    // is written as RGBA.
    Image perIndex = PalettePicture(12, 6, 4);
    perIndex.alphaCreate();
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 12; ++x)
            perIndex.setAlphaAt(x, y, static_cast<uint8_t>(perIndex.pixelIndex(x, y) * 16));
    cases.push_back({"4-bit alpha per index", perIndex, 4, false, true});
    Image mixed = PalettePicture(12, 6, 8);
    mixed.alphaCreate();
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 12; ++x)
            mixed.setAlphaAt(x, y, static_cast<uint8_t>(x * 20));
    cases.push_back({"8-bit free alpha", mixed, 24, true, false});

    Image rgbTrans = TrueColorPicture(9, 9, false);
    rgbTrans.setTransIndex(0);
    // Names the colour of pixel (4,4) as transparent in a true-colour image. It is expected back
    // as an alpha plane, not as a transparent colour.
    rgbTrans.setTransColor(rgbTrans.pixelColor(4, 4, false));
    cases.push_back({"24-bit transparent colour", rgbTrans, 24, true, false});
    return cases;
}

}  // namespace

TEST(PngRoundTrip, EveryDepthReadsBackHereAndInImageMagick) {
    CTempDir dir;
    for (RoundTrip& c : RoundTripCases()) {
        SCOPED_TRACE(c.name);
        // The x and y resolutions differ so that a swap of the axes in the pHYs chunk would fail
        // the checks below.
        c.image.setXDpi(300);
        c.image.setYDpi(200);
        const std::string file = dir.file("out.png");
        // A copy taken before saving shows that save leaves the caller's image unchanged. Checking
        // only the file would miss that.
        const Image before = c.image;
        ASSERT_TRUE(save(c.image, file, IMAGE_TYPE_PNG)) << c.image.lastError();
        EXPECT_EQ(MaxDifference(c.image, before), 0) << "the caller's image changed";
        Image back;
        ASSERT_TRUE(load(back, file, IMAGE_TYPE_PNG)) << back.lastError();
        EXPECT_EQ(back.bpp(), c.bpp);
        EXPECT_EQ(back.alphaIsValid(), c.alphaPlane);
        EXPECT_EQ(back.paletteHasAlpha(), c.paletteAlpha);
        // Whatever form the writer chose, the pixels read back must equal the source with zero
        // difference.
        EXPECT_EQ(MaxDifference(back, c.image), 0);
        EXPECT_EQ(back.xDpi(), 300);
        EXPECT_EQ(back.yDpi(), 200);
        // Every case overwrites the same out.png, so ImageMagick is asked to read it before the
        // next case replaces it.
        ExpectMagickSees(file, c.image);
    }
}

namespace {

// A desktop-icon-like picture drawn by ImageMagick: a rounded square with a radial
// gradient on transparency (many colours, smooth areas, clear corners, soft edges).
Image IconLikePicture(const CTempDir& dir, int size) {
    // For size 96 the box runs from 12,12 to 84,84 with corner radius 14. The blurred
    // white-on-black mask becomes the alpha, giving soft partial alpha at the edges and clear
    // corners.
    const std::string file = dir.file("icon-like.png");
    const std::string s = std::to_string(size) + "x" + std::to_string(size);
    const std::string box = std::to_string(size / 8) + "," + std::to_string(size / 8) + "," +
                            std::to_string(size * 7 / 8) + "," + std::to_string(size * 7 / 8);
    Shell("convert -size " + s + " radial-gradient:'#6ab8ff'-'#0b3d91' \\( -size " + s +
          " xc:black -fill white -draw 'roundrectangle " + box +
          ",14,14' -blur 0x1 \\) -alpha off -compose copy_opacity -composite " + Quote(file));
    Image image;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(load(image, file, IMAGE_TYPE_PNG)) << image.lastError();
    return image;
}

// A flat drawing on transparency, as a vector icon is drawn: its rows deflate smallest
// unfiltered.
Image FlatDrawing(const CTempDir& dir, int size) {
    const std::string file = dir.file("flat.png");
    const std::string s = std::to_string(size);
    // For size 256 the rectangle runs from 8,8 to 247,247. The circle has its centre at 128,128
    // and passes through 128,64, a radius of 64. Colour type 6 forces an RGBA fixture.
    Shell("convert -size " + s + "x" + s + " xc:none -fill '#2a6fdb' -draw 'roundrectangle 8,8 " +
          std::to_string(size - 9) + "," + std::to_string(size - 9) +
          ",24,24' -fill white -draw 'circle " + std::to_string(size / 2) + "," +
          std::to_string(size / 2) + " " + std::to_string(size / 2) + "," +
          std::to_string(size / 4) + "' -define png:color-type=6 " + Quote(file));
    Image image;
    EXPECT_TRUE(load(image, file, IMAGE_TYPE_PNG)) << image.lastError();
    return image;
}

// Noise with a smooth trend, as a photograph has: few repeats, so the writer takes its
// run-length path (in bands of 2 MiB of rows, joined into one stream).
Image PhotographicPicture(uint32_t w, uint32_t h) {
    Image img;
    img.create(w, h, 24);
    img.alphaCreate();
    uint32_t seed = 12345;
    // A fixed linear congruential generator seeded with 12345 makes the picture the same on every
    // run. Bits 16 to 21 give noise from 0 to 63.
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x3F);
    };
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* p = img.mutableRow(y);
        for (uint32_t x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c)
                p[3 * x + c] = static_cast<uint8_t>((x + y) / 8 + c * 60 + next());
            // Alpha stays between 192 and 255, so it is never constant and never fully clear.
            img.setAlphaAt(x, y, static_cast<uint8_t>(255 - next()));
        }
    }
    return img;
}

}  // namespace

TEST(PngWrite, EveryModeDecodesToTheSamePixelsAndTheSmallestIsNoLarger) {
    CTempDir dir;
    std::vector<RoundTrip> cases = RoundTripCases();
    // Beyond 64 KiB of rows the adaptive choice per row, beyond 4 MiB one sampled filter.
    cases.push_back({"middle 32-bit", TrueColorPicture(400, 300, true), 24, true, false});
    cases.push_back({"large 24-bit", TrueColorPicture(1200, 1200, false), 24, false, false});
    cases.push_back({"icon-like", IconLikePicture(dir, 96), 24, true, false});
    cases.push_back({"flat drawing", FlatDrawing(dir, 256), 24, true, false});
    cases.push_back({"photographic", PhotographicPicture(300, 200), 24, true, false});
    // At 4 bytes per pixel, 300 × 200 fits in one 2 MiB band. 1100 × 1000, about 4.4 MB, needs
    // more than one band.
    cases.push_back({"photographic in bands", PhotographicPicture(1100, 1000), 24, true, false});
    for (RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> small, smallest;
        std::string error;
        ASSERT_TRUE(encode({&c.image}, IMAGE_TYPE_PNG, "png", small, error)) << error;
        Image zopfli = c.image;
        zopfli.setCodecOption(PNG_OPT_SMALLEST, IMAGE_TYPE_PNG);
        // Only pictures under 20 000 pixels get a smallest-mode stream: the 96x96 icon does, the
        // 256x256 drawing and both photographic pictures do not. For those, smallest stays empty
        // and is skipped below.
        if (c.image.width() * c.image.height() < 20000) {  // Zopfli takes seconds on the large
            ASSERT_TRUE(encode({&zopfli}, IMAGE_TYPE_PNG, "png", smallest, error)) << error;
        }
        for (const std::vector<uint8_t>* bytes : {&small, &smallest}) {
            if (bytes->empty())
                continue;
            Image back;
            ASSERT_TRUE(decode(back, bytes->data(), bytes->size(), IMAGE_TYPE_PNG))
                << back.lastError();
            EXPECT_EQ(back.bpp(), c.bpp);
            // Both modes are lossless, so each must decode to the source pixels exactly, at the
            // depth the round-trip case expects.
            EXPECT_EQ(MaxDifference(back, c.image), 0);
        }
        if (!smallest.empty()) {
            EXPECT_LE(smallest.size(), small.size());
        }
    }
}

// The smallest mode deflates parts of the rows side by side and joins their bits: the
// joined stream reads back (here and in ImageMagick) for two and three parts (one part is
// every smaller picture).
TEST(PngWrite, SmallestJoinsItsPartsIntoOneStream) {
    // These pictures are past the 20 000-pixel limit of the test above, so the smallest mode is
    // exercised on them only here.
    CTempDir dir;
    const struct {
        const char* name;
        Image image;
    } cases[] = {
        {"two parts", FlatDrawing(dir, 256)},
        {"three parts", FlatDrawing(dir, 320)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image smallest = c.image;
        smallest.setCodecOption(PNG_OPT_SMALLEST, IMAGE_TYPE_PNG);
        const std::string file = dir.file("smallest.png");
        ASSERT_TRUE(save(smallest, file, IMAGE_TYPE_PNG)) << smallest.lastError();
        // ImageMagick reads the file before our own decoder does, so a stream that only our
        // inflater accepts still fails.
        ExpectMagickSees(file, c.image);
        const std::vector<uint8_t> bytes = ReadBytes(file);
        Image back;
        ASSERT_TRUE(decode(back, bytes.data(), bytes.size(), IMAGE_TYPE_PNG)) << back.lastError();
        EXPECT_EQ(MaxDifference(back, c.image), 0);
    }
}

TEST(PngWrite, NoLargerThanImageMagicksMaximumCompressionAndReadByIt) {
    CTempDir dir;
    Image icon = IconLikePicture(dir, 256);
    const std::string ours = dir.file("ours.png");
    ASSERT_TRUE(save(icon, ours, IMAGE_TYPE_PNG)) << icon.lastError();
    ExpectMagickSees(ours, icon);
    const std::string theirs = dir.file("theirs.png");
    // ImageMagick re-encodes our own file at its highest compression level. -strip drops the
    // ancillary chunks and colour type 6 keeps RGBA, so the size comparison is of pixel data.
    Shell("convert " + Quote(ours) +
          " -strip -define png:compression-level=9 -define png:compression-filter=5 "
          "-define png:color-type=6 " +
          Quote(theirs));
    EXPECT_LE(ReadBytes(ours).size(), ReadBytes(theirs).size());
    // Zopfli's stream is read by ImageMagick too (a smaller picture: Zopfli is slow).
    Image small = IconLikePicture(dir, 64);
    const std::string plain = dir.file("plain.png");
    ASSERT_TRUE(save(small, plain, IMAGE_TYPE_PNG)) << small.lastError();
    small.setCodecOption(PNG_OPT_SMALLEST, IMAGE_TYPE_PNG);
    const std::string smallest = dir.file("smallest.png");
    ASSERT_TRUE(save(small, smallest, IMAGE_TYPE_PNG)) << small.lastError();
    ExpectMagickSees(smallest, small);
    // Strictly smaller: the smallest mode must gain something over the default on this picture,
    // not just tie with it.
    EXPECT_LT(ReadBytes(smallest).size(), ReadBytes(plain).size());
}

namespace {

// Appends one chunk with its CRC.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    // The length is written big-endian and covers the body only.
    const auto n = static_cast<uint32_t>(body.size());
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    std::vector<uint8_t> crcPart(type, type + 4);
    crcPart.insert(crcPart.end(), body.begin(), body.end());
    out.insert(out.end(), crcPart.begin(), crcPart.end());
    // As PNG requires, the CRC covers the chunk type and body but not the length. It is computed
    // with zlib's crc32 starting from 0.
    const uLong crc = crc32(0, crcPart.data(), static_cast<uInt>(crcPart.size()));
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

std::vector<uint8_t> HeaderOnlyPng(uint32_t w, uint32_t h) {
    // The standard eight-byte PNG signature.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i)
            ihdr.push_back(static_cast<uint8_t>(v >> (8 * i)));
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace method all 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    // The same short IDAT follows every header whatever the width and height, so large sizes
    // declare far more pixels than the data holds.
    Chunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    Chunk(png, "IEND", {});
    return png;
}

}  // namespace

TEST(PngDecode, BadInputFailsWithAnError) {
    Image good = TrueColorPicture(40, 30, true);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encode({&good}, IMAGE_TYPE_PNG, "png", bytes, error)) << error;

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* needle;
    };
    // The signature-only and 20-byte cuts end before or inside IHDR, which ends at byte 33.
    // Dropping the last 6 bytes cuts into the 12-byte IEND chunk.
    std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"garbage", std::vector<uint8_t>(100, 0x5A), "not a PNG"},
        {"signature only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), "truncated"},
        {"cut in the header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), "truncated"},
        {"cut in the pixels", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2),
         "truncated"},
        {"cut before the end", std::vector<uint8_t>(bytes.begin(), bytes.end() - 6), "truncated"},
        {"absurd width", HeaderOnlyPng(100000, 10), "PNG"},
        {"over the pixel limit", HeaderOnlyPng(60000, 60000), "limit"},
        {"pixel data missing", HeaderOnlyPng(10, 10), "PNG"},
        {"more rows than the data can inflate to", HeaderOnlyPng(20000, 5000), "can hold"},
    };
    std::vector<uint8_t> badCrc = bytes;
    // The signature (8 bytes) and the IHDR chunk (25 bytes) end at offset 33, so byte 40 lies in
    // the next chunk's header. Its stored CRC no longer matches.
    badCrc[40] ^= 0xFF;
    cases.push_back({"damaged data", badCrc, "PNG"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        EXPECT_FALSE(decode(img, c.data.data(), c.data.size(), IMAGE_TYPE_PNG));
        EXPECT_FALSE(img.isValid());
        EXPECT_NE(img.lastError().find(c.needle), std::string::npos) << img.lastError();
        // Errors must stay on one line.
        EXPECT_EQ(img.lastError().find('\n'), std::string::npos);
    }
    Image img;
    // The last argument asks for the second page of a single-page file.
    EXPECT_FALSE(decode(img, bytes.data(), bytes.size(), IMAGE_TYPE_PNG, 1));
    EXPECT_NE(img.lastError().find("1 page"), std::string::npos) << img.lastError();
}
