// PNM and PAM: text and binary forms, comments, large maxvals, PAM tuple types, header
// errors, and the written form chosen by extension and image.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/image_types.h"
#include "raster_test_util.h"

using namespace kit;
using namespace rastertest;

namespace {

// The header text is followed by raw sample bytes, so binary PNM data can be written inline.
std::vector<uint8_t> Bytes(const std::string& header, std::initializer_list<uint8_t> data = {}) {
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), data);
    return out;
}

struct Sample {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t width;
    int bpp;
    bool alpha;
    // Listed top row first. The test maps entry i to x = i % width and y = height - 1 - i / width,
    // because the decoded rows count from the bottom.
    std::vector<RgbQuad> pixels;  // top row first; red, green, blue in RgbQuad order below
};

// Pixel colours written red, green, blue, alpha for readability.
RgbQuad C(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // RgbQuad stores blue, green, red, reserved in that order. Building it here lets the samples
    // be written in r, g, b order, with alpha defaulting to 255.
    return RgbQuad{b, g, r, a};
}
const RgbQuad kBlack = C(0, 0, 0);
const RgbQuad kWhite = C(255, 255, 255);

}  // namespace

TEST(PnmCodec, ReadsTextBinaryAndPamForms) {
    // In P1, 1 is black and 0 is white. The second row "010" has no spaces, because plain PBM
    // digits may run together.
    const Sample samples[] = {
        {"P1 with a comment, digits without spaces",
         Bytes("P1\n# two rows\n3 2\n1 0 1\n010\n"),
         3,
         1,
         false,
         {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}},
        {"P2 maxval 1000, comment inside the header",
         Bytes("P2 3 # width\n 1 1000\n0 500 1000\n"),
         3,
         8,
         false,
         {C(0, 0, 0), C(128, 128, 128), C(255, 255, 255)}},
        {"P3 maxval 15",
         Bytes("P3\n2 1\n15\n15 0 0  0 15 7\n"),
         2,
         24,
         false,
         {C(255, 0, 0), C(0, 255, 119)}},
        {"P4 ten pixels",
         Bytes("P4\n10 1\n", {0xA0, 0x40}),
         10,
         1,
         false,
         {kBlack, kWhite, kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack}},
        {"P5 16-bit",
         Bytes("P5\n3 1\n65535\n", {0, 0, 0x80, 0, 0xFF, 0xFF}),
         3,
         8,
         false,
         {C(0, 0, 0), C(128, 128, 128), C(255, 255, 255)}},
        {"P6 with a comment before the width",
         Bytes("P6\n#made by hand\n2 1\n255\n", {1, 2, 3, 250, 251, 252}),
         2,
         24,
         false,
         {C(1, 2, 3), C(250, 251, 252)}},
        {"P7 grey with alpha",
         Bytes("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n",
               {10, 20, 200, 255}),
         2,
         8,
         true,
         {C(10, 10, 10, 20), C(200, 200, 200, 255)}},
        {"P7 16-bit RGB with alpha",
         Bytes("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
               {0xFF, 0xFF, 0, 0, 0x80, 0, 0x40, 0}),
         1,
         24,
         true,
         {C(255, 0, 128, 64)}},
        {"P7 black and white",
         Bytes("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n",
               {0, 1}),
         2,
         8,
         false,
         {kBlack, kWhite}},
    };
    CTempDir dir;
    int n = 0;
    for (const Sample& s : samples) {
        // detectType must find PNM from the magic number alone, P7 included.
        EXPECT_EQ(detectType(s.bytes.data(), s.bytes.size()), IMAGE_TYPE_PNM) << s.name;
        std::string error;
        const Image image = Decode(s.bytes, IMAGE_TYPE_PNM, &error);
        ASSERT_TRUE(image.isValid()) << s.name << ": " << error;
        EXPECT_EQ(image.bpp(), s.bpp) << s.name;
        EXPECT_EQ(image.alphaIsValid(), s.alpha) << s.name;
        ASSERT_EQ(image.width(), s.width) << s.name;
        const uint32_t h = image.height();
        ASSERT_EQ(s.pixels.size(), size_t{s.width} * h) << s.name;
        for (size_t i = 0; i < s.pixels.size(); ++i) {
            const uint32_t x = static_cast<uint32_t>(i % s.width);
            const uint32_t y = h - 1 - static_cast<uint32_t>(i / s.width);
            EXPECT_EQ(image.pixelColor(x, y), s.pixels[i]) << s.name << ": pixel " << i;
        }
        // Samples with alpha are written as .pam, the others as .pnm, before ImageMagick reads
        // them for comparison.
        const std::string path = dir.file(std::to_string(n++) + (s.alpha ? ".pam" : ".pnm"));
        WriteBytes(path, s.bytes);
        ExpectMatchesImageMagick(image, path, 1);
    }
}

TEST(PnmCodec, RefusesBadHeadersAndPixels) {
    struct Bad {
        std::vector<uint8_t> bytes;
        const char* needle;
    };
    const Bad cases[] = {
        {Bytes("P5\n2 1\n0\n", {1, 2}), "maximum value"},
        {Bytes("P5\n2 1\n70000\n", {1, 2, 3, 4}), "maximum value"},
        {Bytes("P1\n2 1\n0 2\n"), "bad pixel data"},
        {Bytes("P3\n1 1\n255\n1 2\n"), "bad pixel data"},
        {Bytes("P6\n4294967296 1\n255\n", {1, 2, 3}), "bad header"},
        {Bytes("P6\n60000 60000\n255\n", {1, 2, 3}), "truncated pixel data"},
        {Bytes("P5\n70000 1\n255\n", std::initializer_list<uint8_t>{}), "truncated"},
        {Bytes("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n", {1, 2, 3, 4, 5}), "DEPTH"},
        {Bytes("P7\nWIDTH 1\nHEIGHT 1\nENDHDR\n", {1}), "lacks"},
        {Bytes("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n"), "truncated header"},
        {Bytes("P6\n0 5\n255\n"), "no pixels"},
    };
    for (const Bad& b : cases) {
        std::string error;
        EXPECT_FALSE(Decode(b.bytes, IMAGE_TYPE_PNM, &error).isValid()) << b.needle;
        EXPECT_NE(error.find(b.needle), std::string::npos) << error;
    }
    // Wider than the kit allows, with all its data present.
    std::vector<uint8_t> wide = Bytes("P5\n70000 1\n255\n");
    // Exactly 70000 bytes, one full row at 8 bits, so truncation cannot be the reason for the
    // failure.
    wide.resize(wide.size() + 70000, 7);
    std::string error;
    EXPECT_FALSE(Decode(wide, IMAGE_TYPE_PNM, &error).isValid());
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST(PnmCodec, WritesTheFormTheExtensionAndImageCallFor) {
    struct Case {
        const char* extension;
        int bpp;
        Palette palette;
        const char* magic;
    };
    // The extension decides the form. pnm (and an empty extension) keeps black-and-white as P4,
    // grey as P5 and colour as P6. pgm always writes P5, even from colour. ppm always writes P6,
    // even from grey or black-and-white.
    const Case cases[] = {
        {"pnm", 1, Palette::BlackWhite, "P4"}, {"pnm", 1, Palette::Colour, "P6"},
        {"pnm", 4, Palette::Grey, "P5"},       {"pnm", 8, Palette::Grey, "P5"},
        {"pnm", 8, Palette::Colour, "P6"},     {"pnm", 24, Palette::Colour, "P6"},
        {"", 1, Palette::BlackWhite, "P4"},    {"pgm", 24, Palette::Colour, "P5"},
        {"pgm", 8, Palette::Colour, "P5"},     {"pgm", 1, Palette::BlackWhite, "P5"},
        {"ppm", 8, Palette::Grey, "P6"},       {"ppm", 1, Palette::BlackWhite, "P6"},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.extension) + " from " + std::to_string(c.bpp) + " bits";
        const Image image = MakeImage(c.bpp, 10, 3, c.palette);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(encode({&image}, IMAGE_TYPE_PNM, c.extension, bytes, error))
            << what << ": " << error;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), c.magic) << what;
        const Image back = Decode(bytes, IMAGE_TYPE_PNM, &error);
        ASSERT_TRUE(back.isValid()) << what << ": " << error;
        // All forms except colour written as grey must keep the pixels exactly.
        if (std::string(c.magic) != "P5" || c.palette != Palette::Colour) {
            ExpectSamePixels(image, back, false, 0, what);
            continue;
        }
        // Colour written as grey: the luminance of each pixel, 0.299 R + 0.587 G + 0.114 B.
        for (uint32_t y = 0; y < image.height(); ++y) {
            for (uint32_t x = 0; x < image.width(); ++x) {
                const RgbQuad c0 = image.pixelColor(x, y, false);
                // Pure red 255 gives round(0.299 × 255) = round(76.245) = 76.
                const long grey = std::lround(0.299 * c0.red + 0.587 * c0.green + 0.114 * c0.blue);
                EXPECT_EQ(back.pixelColor(x, y, false).red, grey)
                    << what << " at " << x << "," << y;
            }
        }
    }
}

TEST(PnmCodec, ScalesEverySampleValueRoundedToNearest) {
    // Every sample value of the width (values above maxval included), as grey, as the
    // three channels of P6 and as the grey and alpha of a P7, against value * 255 / maxval
    // rounded, and 255 above maxval.
    const auto expected = [](uint32_t v, uint32_t maxval) -> uint8_t {
        // Values at or above maxval clamp to 255. Otherwise adding maxval / 2 before dividing
        // rounds to nearest: 50 of 100 gives (12 750 + 50) / 100 = 128.
        return v >= maxval ? 255 : static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
    };
    // The list includes 1, the two sides of the one-byte limit (255 and 256) and 65534, so that
    // value 65535 lies above maxval while still fitting two bytes.
    for (const uint32_t maxval : {1u, 15u, 100u, 255u, 256u, 1000u, 4095u, 65534u, 65535u}) {
        SCOPED_TRACE(maxval);
        // Every value the sample width can hold is written, 256 or 65536 of them, in rows of 256.
        // That gives one row or 256 rows.
        const uint32_t values = maxval > 255 ? 65536 : 256;
        const size_t bytesPerSample = maxval > 255 ? 2 : 1;
        // Two-byte samples are written big-endian.
        const auto sample = [&](std::vector<uint8_t>& out, uint32_t v) {
            if (bytesPerSample == 2)
                out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        };
        const std::string m = std::to_string(maxval);
        std::vector<uint8_t> grey =
            Bytes("P5\n256 " + std::to_string(values / 256) + "\n" + m + "\n");
        std::vector<uint8_t> rgb =
            Bytes("P6\n256 " + std::to_string(values / 256) + "\n" + m + "\n");
        std::vector<uint8_t> pam =
            Bytes("P7\nWIDTH 256\nHEIGHT " + std::to_string(values / 256) + "\nDEPTH 2\nMAXVAL " +
                  m + "\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n");
        for (uint32_t v = 0; v < values; ++v) {
            sample(grey, v);
            sample(rgb, v);  // red v, green and blue the values just below and above
            // Green and blue wrap around, so value 0 gets green values - 1 and blue 1. A swapped
            // or shifted channel then shows up.
            sample(rgb, (v + values - 1) % values);
            sample(rgb, (v + 1) % values);
            sample(pam, v);
            // The PAM alpha runs backwards from the grey, so grey and alpha never hold the same
            // value at once.
            sample(pam, values - 1 - v);
        }
        const Image g = Decode(grey, IMAGE_TYPE_PNM);
        const Image c = Decode(rgb, IMAGE_TYPE_PNM);
        const Image a = Decode(pam, IMAGE_TYPE_PNM);
        ASSERT_TRUE(g.isValid() && c.isValid() && a.isValid());
        int wrong = 0;
        // Stops after five failures, so a systematic error does not print thousands of lines.
        for (uint32_t v = 0; v < values && wrong < 5; ++v) {
            const uint32_t x = v % 256, y = g.height() - 1 - v / 256;
            const RgbQuad pc = c.pixelColor(x, y);
            // For 8-bit grey, the pixel index is the grey level, so pixelIndex is compared
            // directly with the scaled value.
            const bool ok = g.pixelIndex(x, y) == expected(v, maxval) &&
                            pc.red == expected(v, maxval) &&
                            pc.green == expected((v + values - 1) % values, maxval) &&
                            pc.blue == expected((v + 1) % values, maxval) &&
                            a.pixelIndex(x, y) == expected(v, maxval) &&
                            a.alphaAt(x, y) == expected(values - 1 - v, maxval);
            if (!ok)
                ++wrong;
            EXPECT_TRUE(ok) << "value " << v;
        }
    }
}
