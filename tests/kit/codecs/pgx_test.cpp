// PGX: byte order, sign and depth of the samples, header spellings, and header errors.
#include <gtest/gtest.h>

#include "kit/image_types.h"
#include "raster_test_util.h"

using namespace kit;
using namespace rastertest;

namespace {

// Header text followed by raw sample bytes.
std::vector<uint8_t> Bytes(const std::string& header, std::initializer_list<uint8_t> data) {
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), data);
    return out;
}

}  // namespace

TEST(PgxCodec, ScalesSamplesOfEveryDepthSignAndByteOrderToGrey) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> greys;  // top row first
    };
    // Samples scale to 0..255 with rounding, signed ones after an offset: 12-bit 2048 of 4095
    // gives 127.5, read as 128; 16-bit signed 0x8000 is -32768, giving 0; 10-bit 0x155 = 341 of
    // 1023 gives 85; the 4-bit sample 200 clamps to 255.
    const Case cases[] = {
        {"12-bit unsigned big-endian",
         Bytes("PG ML + 12 3 1\n", {0, 0, 0x0F, 0xFF, 0x08, 0}),
         {0, 255, 128}},
        {"16-bit signed little-endian",
         Bytes("PG LM - 16 3 1\n", {0, 0x80, 0xFF, 0x7F, 0, 0}),
         {0, 255, 128}},
        {"8-bit signed, sign next to the depth",
         Bytes("PG ML -8 3 1\n", {0x80, 0x7F, 0}),
         {0, 255, 128}},
        {"1-bit without a sign", Bytes("PG ML 1 2 1\n", {0, 1}), {0, 255}},
        {"10-bit little-endian, two rows, CR LF",
         Bytes("PG LM +10 2 2\r\n", {0xFF, 3, 0, 0, 0, 2, 0x55, 1}),
         {255, 0, 128, 85}},
        {"unsigned samples above the depth's range",
         Bytes("PG ML + 4 2 1\n", {15, 200}),
         {255, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detectType(c.bytes.data(), c.bytes.size()), IMAGE_TYPE_PGX) << c.name;
        std::string error;
        const Image image = Decode(c.bytes, IMAGE_TYPE_PGX, &error);
        ASSERT_TRUE(image.isValid()) << c.name << ": " << error;
        ASSERT_EQ(image.bpp(), 8) << c.name;
        const uint32_t w = image.width();
        // size_t{w} keeps the product from overflowing 32 bits.
        ASSERT_EQ(size_t{w} * image.height(), c.greys.size()) << c.name;
        for (size_t i = 0; i < c.greys.size(); ++i) {
            // i / w is the row from the top, and image rows count from the bottom.
            const RgbQuad p = image.pixelColor(static_cast<uint32_t>(i % w),
                                               image.height() - 1 - static_cast<uint32_t>(i / w));
            EXPECT_EQ(p, (RgbQuad{c.greys[i], c.greys[i], c.greys[i], 255}))
                << c.name << ": sample " << i;
        }
    }
}

TEST(PgxCodec, RefusesBadHeaders) {
    struct Bad {
        std::vector<uint8_t> bytes;
        const char* needle;
    };
    // Unknown byte-order letters, a depth above 16 or of zero, zero width, text after the height,
    // 3 of the 32 bytes a 4x4 16-bit image needs, and an overlong width that is reported as a
    // truncated header.
    const Bad cases[] = {
        {Bytes("PG XY + 8 1 1\n", {0}), "not a PGX"},
        {Bytes("PG ML + 17 1 1\n", {0, 0, 0}), "depth 17"},
        {Bytes("PG ML + 0 1 1\n", {0}), "depth 0"},
        {Bytes("PG ML + 8 0 1\n", {0}), "no pixels"},
        {Bytes("PG ML + 8 2 2 junk\n", {0, 0, 0, 0}), "does not end"},
        {Bytes("PG ML + 16 4 4\n", {0, 0, 0}), "truncated pixel data"},
        {Bytes("PG ML + 8 99999999999 1\n", {0}), "truncated header"},
    };
    for (const Bad& b : cases) {
        std::string error;
        EXPECT_FALSE(Decode(b.bytes, IMAGE_TYPE_PGX, &error).isValid()) << b.needle;
        EXPECT_NE(error.find(b.needle), std::string::npos) << error;
    }
}
