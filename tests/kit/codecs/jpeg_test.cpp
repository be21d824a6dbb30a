// JPEG codec: files ImageMagick writes (RGB, grey, CMYK, progressive, density), damaged
// files read as ImageMagick reads them, the encoder's quality, option bits and density,
// palette input, and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

namespace {

// Offset of the first marker FF xx in the file, npos when none.
size_t FindMarker(const std::vector<uint8_t>& b, uint8_t marker) {
    // Starts at 2 to step over the start-of-image marker FF D8 and returns the first FF xx pair
    // found.
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == marker)
            return i;
    return std::string::npos;
}

// Mean absolute channel difference between the image and ImageMagick's reading of file.
double MeanMagickError(const std::string& file, const Image& img) {
    // Pixels come back as RGBA, four bytes each. A size mismatch returns 1e9 so every comparison
    // against the result fails.
    uint32_t w = 0, h = 0;
    const std::string rgba = MagickRgba(file, w, h);
    if (w != img.width() || h != img.height())
        return 1e9;
    double sum = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(rgba.data()) +
                            4 * (static_cast<size_t>(y) * w + x);
            const RgbQuad c = Visible(img, x, y);
            // Only red, green and blue are summed. Dividing by 3 × w × h gives the mean per
            // channel.
            sum += std::abs(c.red - p[0]) + std::abs(c.green - p[1]) + std::abs(c.blue - p[2]);
        }
    return sum / (3.0 * w * h);
}

// Smooth colour ramps, the kind of picture JPEG is made for.
Image SmoothPicture(uint32_t w, uint32_t h, bool alpha) {
    Image img;
    img.create(w, h, 24);
    if (alpha)
        img.alphaCreate(100);
    // For 64 × 48 the channels stay in range: at most 189, 188 and 220. Larger sizes wrap through
    // the uint8_t casts.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.setPixelColor(x, y,
                              RgbQuad{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 4),
                                      static_cast<uint8_t>((x + y) * 2), 0});
    return img;
}

std::vector<uint8_t> Encode(const Image& img) {
    std::vector<uint8_t> out;
    std::string error;
    // A one-image list under the JPG id. On failure the expectation records the error and whatever
    // out holds is returned.
    EXPECT_TRUE(encode({&img}, IMAGE_TYPE_JPG, "jpg", out, error)) << error;
    return out;
}

}  // namespace

TEST(JpegDecode, MatchesImageMagickForRgbGreyCmykAndProgressive) {
    struct Case {
        const char* name;
        std::string args;
        int components;
        int bpp;
        int tolerance;  // CMYK: the two readers round the ink product apart
    };
    const Case cases[] = {
        {"RGB 4:2:0", "rose:", 3, 24, 0},
        {"RGB 4:4:4", "rose: -sampling-factor 1x1", 3, 24, 0},
        {"grey", "rose: -colorspace gray", 1, 8, 0},
        {"CMYK", "rose: -colorspace CMYK", 4, 24, 1},
        {"progressive", "rose: -interlace JPEG", 3, 24, 0},
    };
    CTempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file per case: the fuzzers' seeds are made of the files the tests leave.
        const std::string file = dir.file("in" + std::to_string(n++) + ".jpg");
        Shell("convert " + c.args + " -quality 90 " + Quote(file));
        const std::vector<uint8_t> bytes = ReadBytes(file);
        // A file has either a baseline (C0) or a progressive (C2) frame header. npos is the
        // largest size_t, so min picks the one that is present.
        const size_t sof = std::min(FindMarker(bytes, 0xC0), FindMarker(bytes, 0xC2));
        ASSERT_NE(sof, std::string::npos);
        // Frame header: FF C0, length (2), precision (1), height (2), width (2), then the
        // component count at +9.
        ASSERT_EQ(bytes[sof + 9], c.components) << "fixture components";
        Image img;
        // Unlike the other tests this goes through load() on the file, not decode() on bytes.
        ASSERT_TRUE(load(img, file, IMAGE_TYPE_JPG)) << img.lastError();
        EXPECT_EQ(img.bpp(), c.bpp);
        EXPECT_FALSE(img.alphaIsValid());
        if (c.bpp == 8) {
            EXPECT_EQ(img.paletteColor(200), (RgbQuad{200, 200, 200, 0}));
        }
        ExpectMagickSees(file, img, c.tolerance);
    }

    // Density in dots per inch or per centimetre becomes dots per inch.
    struct Density {
        const char* units;
        int value;
        int dpi;
    };
    // 40 dots per centimetre is 101.6 per inch, rounded to 102.
    for (const Density& d :
         {Density{"PixelsPerInch", 150, 150}, Density{"PixelsPerCentimeter", 40, 102}}) {
        SCOPED_TRACE(d.units);
        const std::string file = dir.file("dense.jpg");
        Shell(std::string("convert rose: -units ") + d.units + " -density " +
              std::to_string(d.value) + " " + Quote(file));
        Image img;
        ASSERT_TRUE(load(img, file, IMAGE_TYPE_JPG)) << img.lastError();
        EXPECT_EQ(img.xDpi(), d.dpi);
        EXPECT_EQ(img.yDpi(), d.dpi);
    }
}

TEST(JpegDecode, DamagedFilesDecodeAsImageMagickReadsThemWithTheWarningKept) {
    CTempDir dir;
    const std::string baselineFile = dir.file("rose.jpg"), progressiveFile = dir.file("rosep.jpg");
    Shell("convert rose: -quality 90 " + Quote(baselineFile));
    Shell("convert rose: -quality 90 -interlace JPEG " + Quote(progressiveFile));
    const std::vector<uint8_t> baseline = ReadBytes(baselineFile);
    const std::vector<uint8_t> progressive = ReadBytes(progressiveFile);
    const size_t sos = FindMarker(baseline, 0xDA);
    ASSERT_NE(sos, std::string::npos);

    auto cut = [](const std::vector<uint8_t>& b, size_t n) {
        return std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(n));
    };
    std::vector<uint8_t> extraneous = baseline;
    // Three non-marker bytes just before the scan header. The decoder reports them and skips them,
    // so the pixels match the sound file.
    extraneous.insert(extraneous.begin() + static_cast<long>(sos), {0x01, 0x02, 0x03});
    // A restart marker where the file has none, halfway through the data.
    std::vector<uint8_t> strayMarker = baseline;
    // FF D3 is restart marker 3, written over the byte at half the file and the one after it.
    strayMarker[baseline.size() / 2] = 0xFF;
    strayMarker[baseline.size() / 2 + 1] = 0xD3;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* warning;
        bool sameAsSound;  // the pixels equal the sound file's
    };
    const Case cases[] = {
        {"cut in the entropy data", cut(baseline, baseline.size() * 2 / 3), "Premature end", false},
        {"progressive, cut in a later scan", cut(progressive, progressive.size() * 2 / 3),
         "Premature end", false},
        {"extraneous bytes before the scan", extraneous, "extraneous bytes", true},
        {"a stray marker in the data", strayMarker, "premature end of data segment", false},
    };
    Image sound;
    // The reference every damaged case is compared with.
    ASSERT_TRUE(decode(sound, baseline.data(), baseline.size(), IMAGE_TYPE_JPG));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("damaged.jpg");
        // Written out so ImageMagick reads exactly the bytes that are decoded.
        WriteBytes(file, c.data);
        Image img;
        // The damaged files decode successfully. The warning stays in lastError().
        ASSERT_TRUE(decode(img, c.data.data(), c.data.size(), IMAGE_TYPE_JPG)) << img.lastError();
        EXPECT_NE(img.lastError().find(c.warning), std::string::npos) << img.lastError();
        EXPECT_EQ(img.lastError().find('\n'), std::string::npos);
        EXPECT_EQ(MaxDifference(img, sound) == 0, c.sameAsSound);
        ExpectMagickSees(file, img, 0);
    }

    // The progressive file's few bytes claiming 9600x9600 full-chroma pixels: refused, not
    // decoded as grey, for its size, and when padded to a size that could code them, for
    // the 550 MB of coefficients its scans would need.
    std::vector<uint8_t> bomb = progressive;
    // Height at +5, +6 and width at +7, +8 of the progressive frame header. +11 is the first
    // component's sampling byte.
    const size_t sof = FindMarker(bomb, 0xC2);
    ASSERT_NE(sof, std::string::npos);
    ASSERT_EQ(bomb[sof + 11], 0x11) << "fixture: full-chroma luma sampling";
    bomb[sof + 5] = bomb[sof + 7] = 0x25;  // 0x2580 = 9600
    bomb[sof + 6] = bomb[sof + 8] = 0x80;
    Image refused;
    // The unpadded file is refused for having too few bytes for its size. Padded by 80000 bytes it
    // is refused for memory instead: 9600 × 9600 × 3 = 276,480,000 coefficients, about 550 MB at
    // two bytes each. The second message must mention MB.
    EXPECT_FALSE(decode(refused, bomb.data(), bomb.size(), IMAGE_TYPE_JPG));
    EXPECT_NE(refused.lastError().find("can hold"), std::string::npos) << refused.lastError();
    bomb.resize(bomb.size() + 80000);
    EXPECT_FALSE(decode(refused, bomb.data(), bomb.size(), IMAGE_TYPE_JPG));
    EXPECT_NE(refused.lastError().find("MB"), std::string::npos) << refused.lastError();
}

TEST(JpegEncode, QualityOptionBitsAndDensity) {
    Image img = SmoothPicture(64, 48, true);
    img.setXDpi(72);
    img.setYDpi(72);
    img.setJpegQuality(95);
    const std::vector<uint8_t> plain = Encode(img);
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(FindMarker(plain, 0xC0), std::string::npos);  // baseline
    EXPECT_EQ(FindMarker(plain, 0xC2), std::string::npos);

    // JFIF density: units 1 (per inch), 72 by 72.
    const size_t app0 = FindMarker(plain, 0xE0);
    ASSERT_NE(app0, std::string::npos);
    EXPECT_EQ(std::string(plain.begin() + app0 + 4, plain.begin() + app0 + 8), "JFIF");
    EXPECT_EQ(plain[app0 + 11], 1);
    EXPECT_EQ((plain[app0 + 12] << 8) | plain[app0 + 13], 72);
    EXPECT_EQ((plain[app0 + 14] << 8) | plain[app0 + 15], 72);

    Image decodedPlain;
    ASSERT_TRUE(decode(decodedPlain, plain.data(), plain.size(), IMAGE_TYPE_JPG));
    EXPECT_EQ(decodedPlain.xDpi(), 72);

    // Bit 8: optimized Huffman tables, smaller and decoding to the very same pixels.
    img.setCodecOption(8, IMAGE_TYPE_JPG);
    const std::vector<uint8_t> optimized = Encode(img);
    EXPECT_LT(optimized.size(), plain.size());
    Image decodedOptimized;
    ASSERT_TRUE(decode(decodedOptimized, optimized.data(), optimized.size(), IMAGE_TYPE_JPG));
    EXPECT_EQ(MaxDifference(decodedOptimized, decodedPlain), 0);

    // Bit 16 (alone or with 8): progressive.
    for (uint32_t options : {16u, 24u}) {
        img.setCodecOption(options, IMAGE_TYPE_JPG);
        const std::vector<uint8_t> progressive = Encode(img);
        EXPECT_NE(FindMarker(progressive, 0xC2), std::string::npos) << options;
        EXPECT_EQ(FindMarker(progressive, 0xC0), std::string::npos) << options;
    }

    // Quality: lower is smaller and further from the source, as ImageMagick sees it.
    CTempDir dir;
    img.setCodecOption(0, IMAGE_TYPE_JPG);
    double previousError = -1;
    size_t previousSize = 0;
    for (int quality : {95, 50, 10}) {
        SCOPED_TRACE(quality);
        img.setJpegQuality(quality);
        const std::string file = dir.file("q.jpg");
        ASSERT_TRUE(save(img, file, IMAGE_TYPE_JPG)) << img.lastError();
        // JPEG stores no alpha, yet encoding leaves the source image's alpha in place.
        EXPECT_TRUE(img.alphaIsValid());  // the caller's image keeps its alpha
        // MeanMagickError compares against the colour of the source picture, not a decoded copy,
        // so error grows as quality drops.
        const double error = MeanMagickError(file, img);
        const size_t size = ReadBytes(file).size();
        if (quality == 95) {
            EXPECT_LT(error, 2.0);
        }
        if (previousError >= 0) {
            EXPECT_GT(error, previousError);
            EXPECT_LT(size, previousSize);
        }
        previousError = error;
        previousSize = size;
    }
}

TEST(JpegEncode, LargeOutputGrowsTheBufferAndStaysWhole) {
    // Quality 100 on busy pixels; the end-marker checks below show the output's tail is kept.
    Image img = TrueColorPicture(600, 400, false);  // busy pixels: well over 64 KiB of output
    img.setJpegQuality(100);
    const std::vector<uint8_t> bytes = Encode(img);
    ASSERT_GT(bytes.size(), 2u * 65536);  // two growths at least
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);  // end marker
    Image back;
    ASSERT_TRUE(decode(back, bytes.data(), bytes.size(), IMAGE_TYPE_JPG)) << back.lastError();
    EXPECT_EQ(back.width(), 600u);
    EXPECT_EQ(back.height(), 400u);
}

TEST(JpegEncode, PaletteImagesAreWrittenThroughTheirColours) {
    Image colour = PalettePicture(40, 24, 8);
    // Entry i holds i, 255 - i, i / 2. Pixel indices x × 4 + y reach at most 39 × 4 + 23 = 179.
    for (int i = 0; i < 256; ++i)
        colour.setPaletteColor(i, RgbQuad{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                          static_cast<uint8_t>(i / 2), 0});
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            colour.setPixelIndex(x, y, static_cast<uint8_t>(x * 4 + y));
    // A 4-bit image with a grey palette is written as one component and read back as 8 bpp.
    Image grey = PalettePicture(40, 24, 4);
    grey.setGreyPalette();
    struct Case {
        const char* name;
        Image* image;
        int components;
        int bpp;
    };
    CTempDir dir;
    for (const Case& c :
         {Case{"colour palette", &colour, 3, 24}, Case{"grey palette", &grey, 1, 8}}) {
        SCOPED_TRACE(c.name);
        c.image->setJpegQuality(100);
        c.image->setCodecOption(8, IMAGE_TYPE_JPG);
        const std::vector<uint8_t> bytes = Encode(*c.image);
        const size_t sof = FindMarker(bytes, 0xC0);
        ASSERT_NE(sof, std::string::npos);
        EXPECT_EQ(bytes[sof + 9], c.components);
        const std::string file = dir.file("p.jpg");
        WriteBytes(file, bytes);
        Image back;
        ASSERT_TRUE(load(back, file, IMAGE_TYPE_JPG)) << back.lastError();
        EXPECT_EQ(back.bpp(), c.bpp);
        // The error is measured against the palette image's colours. The grey case allows 1.0, the
        // colour case 6.0.
        EXPECT_LT(MeanMagickError(file, *c.image), c.components == 1 ? 1.0 : 6.0);
    }
}

TEST(JpegDecode, BadInputFailsWithAnError) {
    Image img = TrueColorPicture(64, 48, false);
    const std::vector<uint8_t> good = Encode(img);
    const size_t sof = FindMarker(good, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    auto cut = [&](size_t n) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n));
    };
    std::vector<uint8_t> huge = good;
    // 0x4E20 = 20000, written into height and width.
    huge[sof + 5] = huge[sof + 7] = 0x4E;  // 20000 x 20000
    huge[sof + 6] = huge[sof + 8] = 0x20;
    // Start of image, a lone FF, then 0x42 filler up to 200 bytes.
    std::vector<uint8_t> garbage = {0xFF, 0xD8, 0xFF};
    garbage.resize(200, 0x42);
    // Cut a few bytes into the entropy data: not one row of blocks is whole.
    const size_t sos = FindMarker(good, 0xDA);
    ASSERT_NE(sos, std::string::npos);
    // The scan header's length field counts itself and the header, so entropy data begins at sos +
    // 2 + that length. Cutting 8 bytes past it leaves no whole row.
    const size_t scanStart = sos + 2 + ((good[sos + 2] << 8) | good[sos + 3]);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* needle;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"not a JPEG", std::vector<uint8_t>(50, 1), "not a JPEG"},
        {"garbage after the start", garbage, "JPEG: "},
        {"cut in the headers", cut(sof + 4), "JPEG: "},
        {"cut before the first row is whole", cut(scanStart + 8), "no row of pixels"},
        {"over the pixel limit", huge, "limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image out;
        EXPECT_FALSE(decode(out, c.data.data(), c.data.size(), IMAGE_TYPE_JPG));
        EXPECT_FALSE(out.isValid());
        EXPECT_NE(out.lastError().find(c.needle), std::string::npos) << out.lastError();
        EXPECT_EQ(out.lastError().find('\n'), std::string::npos);
    }
    // Only the end marker missing: every row is there, so the picture decodes, the same.
    const std::vector<uint8_t> noEnd = cut(good.size() - 2);
    Image whole, noEndImage;
    ASSERT_TRUE(decode(whole, good.data(), good.size(), IMAGE_TYPE_JPG));
    // A sound file leaves lastError() empty.
    EXPECT_TRUE(whole.lastError().empty()) << whole.lastError();
    ASSERT_TRUE(decode(noEndImage, noEnd.data(), noEnd.size(), IMAGE_TYPE_JPG))
        << noEndImage.lastError();
    EXPECT_EQ(MaxDifference(noEndImage, whole), 0);

    Image out;
    // A page past the first is refused, with the page count in the error.
    EXPECT_FALSE(decode(out, good.data(), good.size(), IMAGE_TYPE_JPG, 1));
    EXPECT_NE(out.lastError().find("1 page"), std::string::npos);
}
