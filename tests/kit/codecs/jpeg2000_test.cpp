// JPEG 2000 reading: files written by ImageMagick and opj_compress, compared with
// ImageMagick's reading of the same files; subsampled and high-precision components;
// damaged and oversized files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "magick_rgba.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

// Reads the file and decodes the given page under the given type id. A failed decode is recorded
// as a non-fatal expectation carrying the decoder's error, and the image is still returned, so
// callers check isValid() before using it.
Image DecodeFile(const std::string& path, int type, int page = 0) {
    Image image;
    const std::vector<uint8_t> bytes = magick::ReadBytes(path);
    EXPECT_TRUE(decode(image, bytes.data(), bytes.size(), type, page))
        << path << ": " << image.lastError();
    return image;
}

// The offset of a marker or box name in the bytes, npos when absent.
size_t Find(const std::vector<uint8_t>& bytes, const std::string& what) {
    // std::search gives the first occurrence, so the offset is that of the first byte of the first
    // match.
    const auto it = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

}  // namespace

// Each case builds its file with a shell command and decodes it under its type id. It then checks
// depth, alpha and frame count, and compares against ImageMagick's reading of the same file with
// at most one level of difference per channel.
TEST(Jpeg2000, FilesFromImageMagickAndOpenJpegMatchImageMagicksReading) {
    CTempDir dir;
    // -fx 'i/w' sets alpha to the column over the width: transparent at the left edge, nearly
    // opaque at the right. Both rgba cases read this file.
    magick::Run("convert rose: -alpha set -channel A -fx 'i/w' +channel " + dir.file("rgba.png"));
    struct Case {
        const char* file;
        std::string make;
        int type;
        int bpp;
        bool alpha;
    };
    // bpp counts colour bits only: the two alpha cases still expect 24 with alpha kept apart, and
    // the 16-bit file is expected at 24, so deep samples come out as 8 bits per channel.
    const Case cases[] = {
        {"rgb.jp2", "convert rose: " + dir.file("rgb.jp2"), IMAGE_TYPE_JP2, 24, false},
        {"grey.jp2", "convert rose: -colorspace gray " + dir.file("grey.jp2"), IMAGE_TYPE_JP2, 8,
         false},
        {"rgba.jp2", "convert " + dir.file("rgba.png") + " " + dir.file("rgba.jp2"), IMAGE_TYPE_JP2,
         24, true},
        {"deep.jp2", "convert rose: -depth 16 " + dir.file("deep.jp2"), IMAGE_TYPE_JP2, 24, false},
        // A raw code stream under the .j2k extension, which maps to the JP2 id.
        {"stream.j2k", "convert rose: J2K:" + dir.file("stream.j2k"), IMAGE_TYPE_JP2, 24, false},
        {"opj.jpc",
         "convert rose: " + dir.file("rose.ppm") + " && opj_compress -i " + dir.file("rose.ppm") +
             " -o " + dir.file("opj.j2k") + " >/dev/null && mv " + dir.file("opj.j2k") + " " +
             dir.file("opj.jpc"),
         IMAGE_TYPE_JPC, 24, false},
        {"opj.jp2",
         "opj_compress -i " + dir.file("rgba.png") + " -o " + dir.file("opj.jp2") + " >/dev/null",
         IMAGE_TYPE_JP2, 24, true},
        // A jp2 file named as a code stream: the container is read from the content.
        {"boxed.j2c", "convert rose: JP2:" + dir.file("boxed.j2c"), IMAGE_TYPE_JPC, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        magick::Run(c.make);
        // The type id is the case's, not the content's: boxed.j2c is decoded as JPC although it
        // holds a jp2 container.
        const Image image = DecodeFile(dir.file(c.file), c.type);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.bpp(), c.bpp);
        EXPECT_EQ(image.alphaIsValid(), c.alpha);
        EXPECT_EQ(image.numFrames(), 1);
        // Grey images come out with a grey palette. Every 51st entry (0, 51, … 255) is checked to
        // hold i, i, i with the fourth byte 0.
        if (c.bpp == 8) {
            for (int i = 0; i < 256; i += 51)
                EXPECT_EQ(image.paletteColor(i), (RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0}));
        }
        // The last argument tells MaxDifference whether to compare alpha as well, so only the
        // alpha cases have it checked.
        EXPECT_LE(magick::MaxDifference(image, magick::Read(dir, dir.file(c.file)), c.alpha), 1);
    }
}

// Components given as raw planes to opj_compress: different sampling steps and
// precisions all come out on the full grid (each sample covering its step), scaled to
// 8 bits.
TEST(Jpeg2000, SubsampledAndHighPrecisionComponentsAreScaledToTheFullGrid) {
    CTempDir dir;
    struct Case {
        const char* name;
        int precision;
        uint32_t steps[3];
    };
    const Case cases[] = {
        {"420", 8, {1, 2, 2}},
        {"12bit", 12, {1, 1, 1}},
        {"4bit", 4, {2, 1, 2}},
    };
    constexpr uint32_t kW = 8;
    constexpr uint32_t kH = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The largest sample at this precision: 255 for 8 bits, 4095 for 12, 15 for 4.
        const uint32_t top = (1u << c.precision) - 1;
        std::vector<uint8_t> raw;
        std::vector<std::vector<uint32_t>> planes(3);
        // opj_compress's raw layout: width, height, component count, bit depth, u for unsigned.
        // After the @ come the per-component steps, colon separated. For "420" this is
        // "8,6,3,8,u@1x1:2x2:2x2".
        std::string layout = std::to_string(kW) + "," + std::to_string(kH) + ",3," +
                             std::to_string(c.precision) + ",u@";
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t s = c.steps[k];
            // Samples per plane are ceil(kW/s) × ceil(kH/s): for s = 2 that is 4 × 3 = 12, for s =
            // 1 it is 48.
            const uint32_t count = ((kW + s - 1) / s) * ((kH + s - 1) / s);
            for (uint32_t i = 0; i < count; ++i) {
                // A deterministic spread of values, kept below top + 1 so every sample fits the
                // precision.
                const uint32_t v = (k * 977 + i * 613) % (top + 1);
                planes[k].push_back(v);
                raw.push_back(static_cast<uint8_t>(v));
                // Samples above 8 bits take two bytes, low byte first, as the .rawl extension
                // tells opj_compress. 4- and 8-bit samples take one.
                if (c.precision > 8)
                    raw.push_back(static_cast<uint8_t>(v >> 8));
            }
            layout += std::string(k ? ":" : "") + std::to_string(s) + "x" + std::to_string(s);
        }
        const std::string rawPath = dir.file(std::string(c.name) + ".rawl");
        magick::WriteBytes(rawPath, raw);
        const std::string out = dir.file(std::string(c.name) + ".j2k");
        // -n 1 asks for a single resolution level.
        magick::Run("opj_compress -i " + rawPath + " -o " + out + " -F " + layout +
                    " -n 1 >/dev/null");
        const Image image = DecodeFile(out, IMAGE_TYPE_JPC);
        ASSERT_TRUE(image.isValid());
        ASSERT_EQ(image.width(), kW);
        ASSERT_EQ(image.height(), kH);
        // The sample covering pixel (x, j) sits at row j/s and column x/s of a plane ceil(kW/s)
        // wide. It is scaled to 8 bits and rounded: a 4-bit 7 gives lround(7 × 255 / 15) = 119,
        // and 15 gives 255.
        const auto expected = [&](uint32_t k, uint32_t x, uint32_t j) {
            const uint32_t s = c.steps[k];
            const uint32_t v = planes[k][(j / s) * ((kW + s - 1) / s) + x / s];
            return static_cast<int>(std::lround(v * 255.0 / top));
        };
        for (uint32_t j = 0; j < kH; ++j) {
            for (uint32_t x = 0; x < kW; ++x) {
                // pixelColor counts y from the bottom, so row j of the raw planes, counted from
                // the top, is read at kH - 1 - j.
                const RgbQuad p = image.pixelColor(x, kH - 1 - j);
                ASSERT_EQ(p.red, expected(0, x, j)) << x << "," << j;
                ASSERT_EQ(p.green, expected(1, x, j)) << x << "," << j;
                ASSERT_EQ(p.blue, expected(2, x, j)) << x << "," << j;
            }
        }
    }
}

TEST(Jpeg2000, SyccIsConvertedToRgbLikeImageMagickDoes) {
    CTempDir dir;
    // Y, Cb, Cr planes with a gradient, then the jp2's colour box marked sYCC (18).
    constexpr uint32_t kW = 16;
    constexpr uint32_t kH = 4;
    std::vector<uint8_t> raw;
    for (int k = 0; k < 3; ++k)
        for (uint32_t i = 0; i < kW * kH; ++i)
            raw.push_back(
                static_cast<uint8_t>(k == 0 ? 40 + 12 * (i % kW) : (k == 1 ? 90 + i : 170 - i)));
    magick::WriteBytes(dir.file("ycc.rawl"), raw);
    magick::Run("opj_compress -i " + dir.file("ycc.rawl") + " -o " + dir.file("ycc.jp2") +
                " -F 16,4,3,8,u -mct 0 -n 1 >/dev/null");
    std::vector<uint8_t> bytes = magick::ReadBytes(dir.file("ycc.jp2"));
    // In the colour box the method byte follows the 4-byte name. Precedence and approximation
    // follow it, then the 4-byte enumerated colour space at +7 to +10, so +10 is that field's low
    // byte.
    const size_t colr = Find(bytes, "colr");
    ASSERT_NE(colr, std::string::npos);
    ASSERT_EQ(bytes[colr + 4], 1);  // enumerated colour space
    bytes[colr + 10] = 18;
    magick::WriteBytes(dir.file("ycc.jp2"), bytes);

    const Image image = DecodeFile(dir.file("ycc.jp2"), IMAGE_TYPE_JP2);
    ASSERT_TRUE(image.isValid());
    // The top-left pixel, whose raw Y, Cb, Cr are 40, 90, 170.
    const RgbQuad first = image.pixelColor(0, kH - 1);
    // The raw values are not what is shown: they were converted.
    EXPECT_NE((std::array<int, 3>{first.red, first.green, first.blue}),
              (std::array<int, 3>{40, 90, 170}));
    // Two levels of tolerance, one more than the plain files get.
    EXPECT_LE(magick::MaxDifference(image, magick::Read(dir, dir.file("ycc.jp2")), false), 2);
}

// Decoding page 1 of a one-page file fails with an error naming the page count. Neither id can be
// encoded. detectType finds JP2 from the bytes alone.
TEST(Jpeg2000, PagesBeyondTheFirstAndWritingAreRefused) {
    CTempDir dir;
    magick::Run("convert -size 4x3 xc:navy " + dir.file("a.jp2"));
    const std::vector<uint8_t> bytes = magick::ReadBytes(dir.file("a.jp2"));
    Image image;
    EXPECT_FALSE(decode(image, bytes.data(), bytes.size(), IMAGE_TYPE_JP2, 1));
    EXPECT_NE(image.lastError().find("1 page"), std::string::npos) << image.lastError();
    EXPECT_FALSE(canEncode(IMAGE_TYPE_JP2));
    EXPECT_FALSE(canEncode(IMAGE_TYPE_JPC));
    EXPECT_EQ(detectType(bytes.data(), bytes.size()), IMAGE_TYPE_JP2);
}

TEST(Jpeg2000, DamagedOrOversizedFilesFailWithAnError) {
    CTempDir dir;
    // The same picture once in a jp2 container and once as a bare code stream.
    magick::Run("convert rose: " + dir.file("a.jp2") +
                " && convert rose: J2K:" + dir.file("a.j2k"));
    const std::vector<uint8_t> jp2 = magick::ReadBytes(dir.file("a.jp2"));
    const std::vector<uint8_t> j2k = magick::ReadBytes(dir.file("a.j2k"));

    // The code stream's size marker (SIZ) with a huge extent.
    std::vector<uint8_t> huge = j2k;
    // A bare code stream opens with SOC (2 bytes), then the SIZ marker, Lsiz and Rsiz (2 each), so
    // Xsiz starts at 8. XOsiz and YOsiz at 16 and 20 are left alone. Each patched field becomes
    // 0x7FFFFFFF.
    for (size_t i : {size_t{8}, size_t{12}, size_t{24}, size_t{28}}) {  // Xsiz, Ysiz, XTsiz, YTsiz
        huge[i] = 0x7F;
        huge[i + 1] = huge[i + 2] = huge[i + 3] = 0xFF;
    }
    std::vector<uint8_t> garbage = jp2;
    // The first 40 bytes, holding the signature, stay intact; everything after becomes a byte
    // pattern that cannot be valid data.
    for (size_t i = 40; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 7);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* needle;
    };
    // An empty needle is found in any message, so those cases only demand some error. The
    // oversized one must mention a limit.
    const std::vector<Case> cases = {
        {"empty", {}, ""},
        {"jp2 signature only", {jp2.begin(), jp2.begin() + 12}, ""},
        {"jp2 cut in the header", {jp2.begin(), jp2.begin() + 60}, ""},
        {"jp2 cut in the data", {jp2.begin(), jp2.begin() + static_cast<long>(jp2.size() / 2)}, ""},
        {"code stream cut in the data",
         {j2k.begin(), j2k.begin() + static_cast<long>(j2k.size() / 3)},
         ""},
        {"garbage after the header", garbage, ""},
        {"huge extent", huge, "limit"},
    };
    for (const Case& c : cases) {
        // Every case fails under both ids, since the container is read from the content.
        for (int type : {IMAGE_TYPE_JP2, IMAGE_TYPE_JPC}) {
            Image image;
            EXPECT_FALSE(decode(image, c.bytes.data(), c.bytes.size(), type)) << c.name;
            EXPECT_FALSE(image.isValid()) << c.name;
            EXPECT_FALSE(image.lastError().empty()) << c.name;
            // Errors are single lines.
            EXPECT_EQ(image.lastError().find('\n'), std::string::npos) << c.name;
            EXPECT_NE(image.lastError().find(c.needle), std::string::npos)
                << c.name << ": " << image.lastError();
        }
    }
}
