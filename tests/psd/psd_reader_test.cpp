// The Photoshop merged-image reader: every colour mode at each depth, raw and RLE,
// PSD and PSB, transparency, and files that are bad in every way we can think of.
#include "tools/psd2png/psd_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/psd_writer.h"
#include "support/temp_dir.h"

namespace {

// Seven columns fill seven of the eight bits in a 1-bit row, so the last bit of each packed row is
// padding and never a pixel.
constexpr uint32_t kWidth = 7;  // odd, so rows are padded in the kit and bits spill
constexpr uint32_t kHeight = 5;

// A sample pattern that differs per channel, column and row, with both bytes of a
// 16-bit sample varying.
uint16_t Sample(int depth, size_t channel, uint32_t x, uint32_t y) {
    // The high byte of an 8- or 16-bit sample; for example x=1, y=0, channel 0 gives (37+11)%256 =
    // 48. At depth 1 the sample is only the parity of x+y+channel, so neighbouring pixels
    // alternate.
    const uint32_t high = (x * 37 + y * 91 + static_cast<uint32_t>(channel) * 53 + 11) % 256;
    if (depth == 1)
        return static_cast<uint16_t>((x + y + channel) % 2);
    if (depth == 8)
        return static_cast<uint16_t>(high);
    // At depth 16 a low byte is added, so both bytes differ: x=1, y=0, channel 0 gives 48<<8 | 13
    // = 12301.
    return static_cast<uint16_t>(high << 8 | ((x * 13 + y * 7 + channel * 29) % 256));
}

// Scales a 16-bit sample to 8 bits with rounding, and passes 1- and 8-bit samples through
// unchanged. For example 12301 gives (3136755+32767)/65535 = 48. The pixel checks compare exactly,
// so the reader must round the same way.
uint8_t To8(int depth, uint16_t sample) {
    return depth == 16 ? static_cast<uint8_t>((sample * 255u + 32767u) / 65535u)
                       : static_cast<uint8_t>(sample);
}

// Each of the channels gets kWidth*kHeight samples, row-major with the top row first. This is the
// layout ExpectedColor and the pixel checks index as y*width+x.
PsdFixture MakeFixture(int mode, int depth, int compression, int version, size_t channels) {
    PsdFixture f;
    f.mode = mode;
    f.depth = depth;
    f.compression = compression;
    f.version = version;
    f.width = kWidth;
    f.height = kHeight;
    f.samples.resize(channels);
    for (size_t c = 0; c < channels; ++c)
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                f.samples[c].push_back(Sample(depth, c, x, y));
    // Indexed files get 768 bytes of colour data, which ExpectedColor reads as red at 0..255,
    // green at 256..511 and blue at 512..767. The byte values are i*7+3 truncated to 8 bits.
    if (mode == psd::kModeIndexed)
        for (int i = 0; i < 768; ++i)
            f.colorData.push_back(static_cast<uint8_t>(i * 7 + 3));
    return f;
}

// Reads the whole buffer; on failure the tests expect a one-line message in error and an invalid
// image.
bool Read(const std::vector<uint8_t>& bytes, kit::Image& image, psd::Info& info,
          std::string& error) {
    return psd::readPsd(bytes.data(), bytes.size(), image, info, error);
}

// mode, depth, compression (0 raw, 1 RLE) and version (1 PSD, 2 PSB) are the header values written
// to the file. The last two fields are what the reader should produce.
struct ModeCase {
    const char* name;
    int mode;
    int depth;
    int compression;
    int version;
    size_t channels;
    bool transparency;
    // Grey at 16 bits still yields 8 bits per pixel; every colour mode but bitmap, grey and
    // indexed yields 24.
    int expectedBpp;
    bool expectAlpha;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const ModeCase& tc, std::ostream* os) {
    *os << tc.name;
}

class PsdModes : public ::testing::TestWithParam<ModeCase> {};

// The colour the file's samples give at (x, y from the top), computed from the samples.
kit::RgbQuad ExpectedColor(const PsdFixture& f, uint32_t x, uint32_t y) {
    // Channel c of the pixel at (x, y), scaled to 8 bits.
    auto s = [&](size_t c) { return To8(f.depth, f.samples[c][y * f.width + x]); };
    switch (f.mode) {
        case psd::kModeBitmap:
            // A set bitmap bit is black and a clear one white. RgbQuad fields run blue, green,
            // red, reserved, as the RGB case below shows.
            return f.samples[0][y * f.width + x] ? kit::RgbQuad{0, 0, 0, 0}
                                                 : kit::RgbQuad{255, 255, 255, 0};
        case psd::kModeGrayscale:
            return {s(0), s(0), s(0), 0};
        case psd::kModeIndexed: {
            // The 8-bit sample is the palette index. For index i the colour is red colorData[i],
            // green colorData[256+i] and blue colorData[512+i].
            const int i = s(0);
            return {f.colorData[512 + i], f.colorData[256 + i], f.colorData[i], 0};
        }
        case psd::kModeRgb:
            return {s(2), s(1), s(0), 0};
        default: {  // CMYK stores inverted ink: colour = (1 - ink) * (1 - black)
            // Multiplies each stored channel by the stored black and rounds. For example a stored
            // 200 with black 100 gives (20000+127)/255 = 78.
            auto mix = [&](size_t c) { return static_cast<uint8_t>((s(c) * s(3) + 127) / 255); };
            return {mix(2), mix(1), mix(0), 0};
        }
    }
}

TEST_P(PsdModes, DecodesEveryPixel) {
    const ModeCase& tc = GetParam();
    PsdFixture f = MakeFixture(tc.mode, tc.depth, tc.compression, tc.version, tc.channels);
    f.transparency = tc.transparency;
    // Every third pixel (i = y*kWidth+x, i%3 == 0) is fully clear and the rest fully opaque. The
    // white-removal step then has nothing to undo, so ExpectedColor still holds.
    if (tc.expectAlpha)  // a fully opaque or fully clear alpha keeps colours as stored
        for (uint32_t i = 0; i < kWidth * kHeight; ++i)
            f.samples[tc.channels - 1][i] = (i % 3 == 0) ? 0 : (tc.depth == 16 ? 65535 : 255);

    kit::Image image;
    psd::Info info;
    std::string error;
    ASSERT_TRUE(Read(WritePsd(f), image, info, error)) << error;
    EXPECT_EQ(info.mode, tc.mode);
    EXPECT_EQ(info.depth, tc.depth);
    EXPECT_EQ(info.compression, tc.compression);
    // Transparency follows the file's flag, not the channel count; RgbExtraChannelIsNotAlpha has
    // four channels and no alpha.
    EXPECT_EQ(info.hasTransparency, tc.expectAlpha);
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    EXPECT_EQ(image.bpp(), tc.expectedBpp);
    // This is an assertion, so alphaAt is never queried on an image that lacks alpha.
    ASSERT_EQ(image.alphaIsValid(), tc.expectAlpha);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            // For example, the top row y=0 is kit row 4.
            const uint32_t row = kHeight - 1 - y;  // the kit counts rows from the bottom
            const kit::RgbQuad want = ExpectedColor(f, x, y);
            const kit::RgbQuad got = image.pixelColor(x, row, false);
            ASSERT_EQ(got, want) << "pixel " << x << "," << y;
            if (tc.mode == psd::kModeIndexed) {
                // An indexed image keeps the raw sample as its pixel index, not only the colour it
                // maps to.
                ASSERT_EQ(image.pixelIndex(x, row), To8(8, f.samples[0][y * kWidth + x]));
            }
            if (tc.expectAlpha) {
                ASSERT_EQ(image.alphaAt(x, row),
                          To8(tc.depth, f.samples[tc.channels - 1][y * kWidth + x]));
            }
        }
}

// The fields are name, mode, depth, compression, version, channels, transparency flag, expected
// bits per pixel and expected alpha. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    AllModes, PsdModes,
    ::testing::Values(ModeCase{"BitmapRaw", 0, 1, 0, 1, 1, false, 1, false},
                      ModeCase{"BitmapRle", 0, 1, 1, 1, 1, false, 1, false},
                      ModeCase{"Grey8Raw", 1, 8, 0, 1, 1, false, 8, false},
                      ModeCase{"Grey16Rle", 1, 16, 1, 1, 1, false, 8, false},
                      ModeCase{"Grey8AlphaRle", 1, 8, 1, 1, 2, true, 24, true},
                      ModeCase{"Indexed8Rle", 2, 8, 1, 1, 1, false, 8, false},
                      ModeCase{"Indexed8Raw", 2, 8, 0, 1, 1, false, 8, false},
                      ModeCase{"Rgb8Raw", 3, 8, 0, 1, 3, false, 24, false},
                      ModeCase{"Rgb8Rle", 3, 8, 1, 1, 3, false, 24, false},
                      ModeCase{"Rgb16Raw", 3, 16, 0, 1, 3, false, 24, false},
                      ModeCase{"Rgb16Rle", 3, 16, 1, 1, 3, false, 24, false},
                      ModeCase{"Rgb8AlphaRaw", 3, 8, 0, 1, 4, true, 24, true},
                      ModeCase{"Rgb16AlphaRle", 3, 16, 1, 1, 4, true, 24, true},
                      ModeCase{"RgbExtraChannelIsNotAlpha", 3, 8, 1, 1, 4, false, 24, false},
                      ModeCase{"Cmyk8Rle", 4, 8, 1, 1, 4, false, 24, false},
                      ModeCase{"Cmyk16Raw", 4, 16, 0, 1, 4, false, 24, false},
                      ModeCase{"Cmyk8AlphaRle", 4, 8, 1, 1, 5, true, 24, true},
                      ModeCase{"PsbRgb8Rle", 3, 8, 1, 2, 3, false, 24, false},
                      ModeCase{"PsbRgb16AlphaRaw", 3, 16, 0, 2, 4, true, 24, true}),
    [](const ::testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });

TEST(PsdReader, WideRleRowsDecodeLikeRawOnes) {
    // Rows of 300 pixels: runs and literal stretches longer than one PackBits packet.
    PsdFixture raw;
    raw.width = 300;
    raw.height = 3;
    raw.samples.resize(3);
    for (size_t c = 0; c < 3; ++c)
        for (uint32_t i = 0; i < raw.width * raw.height; ++i) {
            const uint32_t x = i % raw.width;
            // Channels 0 and 2 are flat (200) in columns 0–149 and channel 1 in columns 150–299.
            // Each row therefore has a 150-byte run and a 150-byte noisy stretch in every channel,
            // both longer than one packet can hold.
            const bool flat = (x / 150 + c) % 2 == 0;
            raw.samples[c].push_back(static_cast<uint16_t>(flat ? 200 : (i * 7919 + c * 31) % 256));
        }
    PsdFixture rle = raw;
    rle.compression = 1;
    kit::Image a, b;
    psd::Info info;
    std::string error;
    ASSERT_TRUE(Read(WritePsd(raw), a, info, error)) << error;
    ASSERT_TRUE(Read(WritePsd(rle), b, info, error)) << error;
    for (uint32_t y = 0; y < raw.height; ++y)
        ASSERT_EQ(std::memcmp(a.row(y), b.row(y), raw.width * 3), 0) << "row " << y;
    // Ties the comparison to the samples, so two equally wrong decodes cannot pass. The top-left
    // blue comes from channel 2 at x=0, which is flat, so it is 200.
    EXPECT_EQ(a.pixelColor(0, raw.height - 1, false).blue, raw.samples[2][0]);
}

TEST(PsdReader, TakesTheWhiteOutOfPartlyTransparentColours) {
    // Colours of the merged image are stored blended onto white; the reader gives back
    // the colours before blending, within rounding.
    const uint8_t original[3] = {40, 200, 0};
    const uint16_t alpha = 128;
    PsdFixture f;
    f.width = 1;
    f.height = 1;
    f.transparency = true;
    for (const uint8_t c : original)
        f.samples.push_back({static_cast<uint16_t>((c * alpha + 255 * (255 - alpha) + 127) / 255)});
    f.samples.push_back({alpha});
    kit::Image image;
    psd::Info info;
    std::string error;
    ASSERT_TRUE(Read(WritePsd(f), image, info, error)) << error;
    // With true, the reserved field carries the pixel's alpha, which the last check relies on.
    const kit::RgbQuad got = image.pixelColor(0, 0, true);
    EXPECT_NEAR(got.red, original[0], 1);
    EXPECT_NEAR(got.green, original[1], 1);
    EXPECT_NEAR(got.blue, original[2], 1);
    EXPECT_EQ(got.reserved, alpha);
}

TEST(PsdReader, IndexedImageKeepsItsTransparentIndex) {
    PsdFixture f = MakeFixture(psd::kModeIndexed, 8, 1, 1, 1);
    // The index must come through unchanged even though it is not one of the first few palette
    // entries.
    f.transIndex = 37;
    kit::Image image;
    psd::Info info;
    std::string error;
    ASSERT_TRUE(Read(WritePsd(f), image, info, error)) << error;
    EXPECT_EQ(image.transIndex(), 37);
}

// A header byte n from 0 to 127 copies the next n+1 bytes; 0x81–0xFF repeats the next byte 1-n
// times (0xFE gives three). 0x80 is skipped. The packets here give 3+3+4+4+10 = 24 bytes.
TEST(PsdReader, UnpacksPackBits) {
    // The classic PackBits example: runs, literals and a no-op (0x80) byte.
    const std::vector<uint8_t> packed = {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A, 0x80, 0xFD,
                                         0xAA, 0x03, 0x80, 0x00, 0x2A, 0x22, 0xF7, 0xAA};
    const std::vector<uint8_t> want = {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA,
                                       0xAA, 0xAA, 0x80, 0x00, 0x2A, 0x22, 0xAA, 0xAA,
                                       0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    std::vector<uint8_t> got(want.size());
    ASSERT_TRUE(psd::unpackBits(packed.data(), packed.size(), got.data(), got.size()));
    EXPECT_EQ(got, want);

    struct Bad {
        std::vector<uint8_t> packed;
        size_t outSize;
    };
    // In order: no input at all; a 3-byte literal with one byte present; a run with no value byte;
    // a 4-byte run into 3 bytes of output; a 5-byte literal into 3; and only no-ops, which leave
    // the output unfilled.
    for (const Bad& bad : {Bad{{}, 1}, Bad{{0x02, 0x01}, 3}, Bad{{0xFE}, 3}, Bad{{0xFD, 0x01}, 3},
                           Bad{{0x04, 1, 2, 3, 4, 5}, 3}, Bad{{0x80, 0x80}, 1}}) {
        std::vector<uint8_t> out(bad.outSize);
        EXPECT_FALSE(psd::unpackBits(bad.packed.data(), bad.packed.size(), out.data(), out.size()))
            << "packed size " << bad.packed.size();
    }
}

// Every prefix shorter than the whole file, including the empty one, must fail with a non-empty
// one-line error and leave the image invalid. This is checked for both raw and RLE.
TEST(PsdReader, EveryTruncationFailsCleanly) {
    for (const int compression : {0, 1}) {
        PsdFixture f = MakeFixture(psd::kModeRgb, 16, compression, 1, 4);
        f.transparency = true;
        f.transIndex = 1;
        const std::vector<uint8_t> bytes = WritePsd(f);
        for (size_t size = 0; size < bytes.size(); ++size) {
            // A copy of exactly `size` bytes, so that reading past it is caught by ASan.
            const std::vector<uint8_t> prefix(bytes.begin(),
                                              bytes.begin() + static_cast<long>(size));
            kit::Image image;
            psd::Info info;
            std::string error;
            ASSERT_FALSE(psd::readPsd(prefix.data(), prefix.size(), image, info, error))
                << "compression " << compression << ", " << size << " of " << bytes.size()
                << " bytes";
            ASSERT_FALSE(error.empty());
            ASSERT_EQ(error.find('\n'), std::string::npos);
            ASSERT_FALSE(image.isValid());
        }
    }
}

// Patches a big-endian value into a written file.
void Put(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Each case starts from a valid file and damages it. The error must contain errorPart, so the test
// checks which check fired and not just that reading failed.
TEST(PsdReader, RefusesBadAndUnsupportedFiles) {
    struct Case {
        const char* what;
        int mode, depth, compression, version;
        size_t channels;
        size_t patchAt;  // 0: no patch
        uint32_t patchValue;
        int patchSize;
        const char* errorPart;
    };
    // Header offsets: version 4, channels 12, height 14, width 18, depth 22, mode 24.
    const Case cases[] = {
        {"signature", 3, 8, 0, 1, 3, 0, 0x38425053 + 1, 4, "not a Photoshop file"},
        {"version", 3, 8, 0, 1, 3, 4, 3, 2, "version 3"},
        {"no channels", 3, 8, 0, 1, 3, 12, 0, 2, "channel count 0"},
        {"too many channels", 3, 8, 0, 1, 3, 12, 57, 2, "channel count 57"},
        {"zero width", 3, 8, 0, 1, 3, 18, 0, 4, "bad image size"},
        {"width beyond PSD", 3, 8, 0, 1, 3, 18, 30001, 4, "bad image size"},
        {"Lab", 3, 8, 0, 1, 3, 24, 9, 2, "unsupported colour mode Lab"},
        {"multichannel", 3, 8, 0, 1, 3, 24, 7, 2, "unsupported colour mode multichannel"},
        {"32 bits", 3, 8, 0, 1, 3, 22, 32, 2, "unsupported depth of 32"},
        {"16-bit indexed", 2, 8, 0, 1, 1, 22, 16, 2, "unsupported depth of 16"},
        {"8-bit bitmap", 0, 1, 0, 1, 1, 22, 8, 2, "unsupported depth of 8"},
        {"RGB with two channels", 3, 8, 0, 1, 2, 0, 0, 0, "needs 3 channels"},
        {"indexed without palette", 2, 8, 0, 1, 1, 26, 0, 4, "palette"},
        {"ZIP", 3, 8, 0, 1, 3, 0, 2, 2, "unsupported compression ZIP"},
        {"RLE row overrun", 3, 8, 1, 1, 3, 0, 0, 0, "bad RLE data"},
    };
    for (const Case& tc : cases) {
        PsdFixture f = MakeFixture(tc.mode, tc.depth, tc.compression, tc.version, tc.channels);
        std::vector<uint8_t> bytes = WritePsd(f);
        // The signature sits at offset 0, which patchAt uses to mean no patch, so it is written
        // here. Adding one to the value spoils it.
        if (std::string(tc.what) == "signature")
            Put(bytes, 0, tc.patchValue, 4);
        if (tc.patchAt)
            Put(bytes, tc.patchAt, tc.patchValue, tc.patchSize);
        if (std::string(tc.what) == "ZIP")
            Put(bytes, 26 + 4 + 4 + 4, tc.patchValue, 2);
        if (std::string(tc.what) == "RLE row overrun") {
            // The first row's data: a run of 100 bytes in a 7-byte row.
            const size_t data = 26 + 12 + 2 + 2 * 3 * kHeight;
            // 157 is -99 as a signed byte, a run header for 1-(-99) = 100 bytes.
            bytes[data] = static_cast<uint8_t>(257 - 100);
        }
        kit::Image image;
        psd::Info info;
        std::string error;
        EXPECT_FALSE(Read(bytes, image, info, error)) << tc.what;
        EXPECT_NE(error.find(tc.errorPart), std::string::npos) << tc.what << ": " << error;
        EXPECT_FALSE(image.isValid()) << tc.what;
    }
}

TEST(PsdReader, CorruptedFilesDecodeConsistentlyOrFailCleanly) {
    // Seeded corruptions of valid files of several kinds: one to four bytes changed
    // anywhere, header and section lengths included. Every result is either a
    // consistent image or a one-line error (ASan watches the reads).
    std::mt19937 random(20261216);
    std::vector<std::vector<uint8_t>> originals;
    for (const int compression : {0, 1}) {
        PsdFixture rgb = MakeFixture(psd::kModeRgb, 16, compression, 1, 4);
        rgb.transparency = true;
        originals.push_back(WritePsd(rgb));
        originals.push_back(WritePsd(MakeFixture(psd::kModeIndexed, 8, compression, 2, 1)));
        originals.push_back(WritePsd(MakeFixture(psd::kModeCmyk, 8, compression, 1, 4)));
        originals.push_back(WritePsd(MakeFixture(psd::kModeBitmap, 1, compression, 1, 1)));
    }
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        // The rounds cycle through the eight originals: four kinds, raw and RLE.
        std::vector<uint8_t> bytes = originals[static_cast<size_t>(round) % originals.size()];
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Half of the changes hit the first 60 bytes, where the header and lengths are.
            const size_t limit = (random() % 2) ? std::min<size_t>(60, bytes.size()) : bytes.size();
            bytes[random() % limit] = static_cast<uint8_t>(random());
        }
        kit::Image image;
        psd::Info info;
        std::string error;
        if (Read(bytes, image, info, error)) {
            ++decoded;
            ASSERT_TRUE(image.isValid()) << "round " << round;
            // On success the image must have the size the reader reported in info.
            ASSERT_EQ(image.width(), info.width) << "round " << round;
            ASSERT_EQ(image.height(), info.height) << "round " << round;
        } else {
            ASSERT_FALSE(error.empty()) << "round " << round;
            ASSERT_EQ(error.find('\n'), std::string::npos) << "round " << round;
            ASSERT_FALSE(image.isValid()) << "round " << round;
        }
    }
    // Both outcomes occur, so both branches above were really checked.
    EXPECT_GT(decoded, 0);
    EXPECT_LT(decoded, 4000);
}

TEST(PsdReader, RefusesSizesBeyondTheKitsLimitBeforeAllocating) {
    // A PSB that claims 70000 x 70000 pixels with tiny RLE rows: the data is all there
    // as far as the row table goes, but the image is beyond the kit's limits.
    PsdFixture f;
    f.version = 2;
    f.mode = psd::kModeGrayscale;
    f.width = 70000;
    f.height = 70000;
    f.compression = 1;
    std::vector<uint8_t> bytes;
    {
        // A valid 1x1 PSB is written first; its header is then patched and its row table and data
        // replaced.
        PsdFixture small = f;
        small.width = 1;
        small.height = 1;
        small.samples = {{0}};
        bytes = WritePsd(small);
    }
    // PSB headers hold height at 14 and width at 18 as 4-byte values.
    Put(bytes, 14, f.height, 4);
    Put(bytes, 18, f.width, 4);
    // Replace the one-row table and data by 70000 rows of two bytes each (a 70000-byte run).
    bytes.resize(26 + 4 + 4 + 8 + 2);
    for (uint32_t y = 0; y < f.height; ++y)
        bytes.insert(bytes.end(), {0, 0, 0, 2});
    for (uint32_t y = 0; y < f.height; ++y)
        bytes.insert(bytes.end(), {0x81, 0x00});
    kit::Image image;
    psd::Info info;
    std::string error;
    EXPECT_FALSE(Read(bytes, image, info, error));
    // The error must be about the size, so the size is refused before any row is unpacked or any
    // image memory is requested.
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST(PsdReader, AgreesWithImageMagickOnFilesItWrites) {
    // Files from an independent writer, compared pixel by pixel with its own reading
    // of the merged image (16-bit samples may round apart). Its indexed files are left
    // out: it writes palettes shorter than 256 entries, which it cannot read back itself.
    struct Case {
        const char* name;
        const char* arguments;
        int mode;
        int depth;
    };
    const Case cases[] = {
        {"rgb8rle", "gradient:red-blue -depth 8 -compress RLE", psd::kModeRgb, 8},
        {"rgb16", "gradient:red-blue -depth 16", psd::kModeRgb, 16},
        {"grey8", "gradient:white-black -colorspace Gray -depth 8", psd::kModeGrayscale, 8},
        {"grey16rle", "gradient:white-black -colorspace Gray -depth 16 -compress RLE",
         psd::kModeGrayscale, 16},
        {"cmyk8rle", "gradient:orange-teal -colorspace CMYK -depth 8 -compress RLE", psd::kModeCmyk,
         8},
        {"bitmap", "pattern:checkerboard -monochrome -type Bilevel -depth 1", psd::kModeBitmap, 1},
    };
    CTempDir dir;
    for (const Case& tc : cases) {
        const std::string path = dir.file(std::string(tc.name) + ".psd");
        // Writes a 13x9 file with the case's arguments; a non-zero exit fails the case.
        ASSERT_EQ(RunCommand(std::string("convert -size 13x9 ") + tc.arguments + " '" + path + "'"),
                  0)
            << tc.name;
        std::string rgb;
        // Takes the file's first image as raw 8-bit RGB on standard output, three bytes per pixel
        // with the top row first.
        ASSERT_EQ(RunCommand("convert '" + path + "[0]' -depth 8 rgb:-", &rgb), 0) << tc.name;
        ASSERT_EQ(rgb.size(), 13u * 9u * 3u) << tc.name;

        std::string bytes;
        // The file's bytes are read through cat so the reader sees exactly what the writer
        // produced.
        ASSERT_EQ(RunCommand("cat '" + path + "'", &bytes), 0);
        kit::Image image;
        psd::Info info;
        std::string error;
        ASSERT_TRUE(psd::readPsd(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 image, info, error))
            << tc.name << ": " << error;
        EXPECT_EQ(info.mode, tc.mode) << tc.name;
        EXPECT_EQ(info.depth, tc.depth) << tc.name;
        for (uint32_t y = 0; y < 9; ++y)
            for (uint32_t x = 0; x < 13; ++x) {
                // Kit rows count from the bottom, so file row y is kit row 8-y.
                const kit::RgbQuad got = image.pixelColor(x, 8 - y, false);
                const auto* want = reinterpret_cast<const uint8_t*>(&rgb[(y * 13 + x) * 3]);
                ASSERT_NEAR(got.red, want[0], 1) << tc.name << " at " << x << "," << y;
                ASSERT_NEAR(got.green, want[1], 1) << tc.name << " at " << x << "," << y;
                ASSERT_NEAR(got.blue, want[2], 1) << tc.name << " at " << x << "," << y;
            }
    }
}

}  // namespace
