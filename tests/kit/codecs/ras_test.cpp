// Sun raster: colour maps, byte orders, 32-bit pixels, 16-bit row padding and the 0x80
// escape of byte-encoded files, from files the test builds; header and run errors.
#include <gtest/gtest.h>

#include "kit/image_types.h"
#include "raster_test_util.h"

using namespace kit;
using namespace rastertest;

namespace {

// With three pixels a row, 1 bit gives 3 bits stored as 2 bytes, 8 bits give 3 bytes stored as 4,
// and 24 bits give 9 bytes stored as 10, as in the data below. At 32 bits a row is already 12
// bytes and gets nothing added.
constexpr uint32_t kW = 3;  // rows of every depth need padding to 16 bits
constexpr uint32_t kH = 2;

// Takes red, green and blue in reading order and stores them in RgbQuad's blue-first order; alpha
// defaults to 255, fully opaque.
RgbQuad C(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return RgbQuad{b, g, r, a};
}

// One hand-made file and what the decoder must report for it; imageMagickAgrees false skips the
// comparison with ImageMagick's reading of the same bytes.
struct RasFile {
    const char* name;
    uint32_t depth;
    uint32_t type;
    uint32_t mapType;
    std::vector<uint8_t> map;
    std::vector<uint8_t> data;      // as stored, rows padded
    std::vector<RgbQuad> expected;  // top row first
    int bpp;
    bool alpha;
    bool imageMagickAgrees = true;
};

// Writes the 32-byte header as eight big-endian words, magic number first, then the map and the
// data. Both length words come from the vectors, so they can only disagree with the payload where
// the bad-input test patches bytes afterwards. For example, kW = 3 goes out as 0, 0, 0, 3.
std::vector<uint8_t> Build(const RasFile& f) {
    std::vector<uint8_t> out;
    for (uint32_t v : {0x59A66A95u, kW, kH, f.depth, static_cast<uint32_t>(f.data.size()), f.type,
                       f.mapType, static_cast<uint32_t>(f.map.size())})
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<uint8_t>(v >> s));
    out.insert(out.end(), f.map.begin(), f.map.end());
    out.insert(out.end(), f.data.begin(), f.data.end());
    return out;
}

const RgbQuad kWhite = C(255, 255, 255);
const RgbQuad kBlack = C(0, 0, 0);

}  // namespace

// In 32-bit pixels one byte precedes the three colour bytes. With type 1 and that byte 0 the test
// expects an opaque 24-bit image; with type 3 it expects that byte as alpha, so 128, 4, 5, 6
// becomes C(4, 5, 6, 128).
TEST(SunRasterCodec, ReadsMapsByteOrdersDepthsAndEscapes) {
    // Planar map of three colours: reds, then greens, then blues.
    const std::vector<uint8_t> map3 = {255, 0, 10, 0, 255, 20, 0, 0, 30};
    // Entry i of the planar map is map3[i], map3[3 + i], map3[6 + i]; for index 2 that is 10, 20,
    // 30.
    const RgbQuad m0 = C(255, 0, 0), m1 = C(0, 255, 0), m2 = C(10, 20, 30);
    // Byte-encoded trace: 0x80 0 gives index 0x80, past the three-entry map, which the test
    // expects as black. 0x80 3 2 gives count plus one, four 2s. The stream 0x80, 1, 2, 2, 2, 2, 1,
    // 0 fills row one with 0x80, 1, 2 plus padding, then row two with 2, 2, 1 plus padding.
    const RasFile files[] = {
        {"1 bit, no map: 1 is black",
         1,
         1,
         0,
         {},
         {0xA0, 0, 0x40, 0},
         {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite},
         1,
         false},
        {"1 bit with a map",
         1,
         1,
         1,
         {9, 200, 8, 100, 7, 50},
         {0xA0, 0, 0x40, 0},
         {C(200, 100, 50), C(9, 8, 7), C(200, 100, 50), C(9, 8, 7), C(200, 100, 50), C(9, 8, 7)},
         1,
         false,
         false},  // ImageMagick inverts the bits before looking them up in the map
        {"8 bits with a map",
         8,
         1,
         1,
         map3,
         {0, 1, 2, 0, 2, 2, 1, 0},
         {m0, m1, m2, m2, m2, m1},
         8,
         false},
        {"8 bits, no map: grey",
         8,
         1,
         0,
         {},
         {0, 128, 255, 0, 7, 8, 9, 0},
         {C(0, 0, 0), C(128, 128, 128), C(255, 255, 255), C(7, 7, 7), C(8, 8, 8), C(9, 9, 9)},
         8,
         false},
        {"8 bits, raw map skipped",
         8,
         1,
         2,
         {1, 2, 3, 4},
         {0, 128, 255, 0, 7, 8, 9, 0},
         {C(0, 0, 0), C(128, 128, 128), C(255, 255, 255), C(7, 7, 7), C(8, 8, 8), C(9, 9, 9)},
         8,
         false,
         false},
        // Runs: 0x80 0 is one 0x80 byte; a run of four 2s crosses into the second row.
        {"byte-encoded 8 bits, escapes and a run across rows",
         8,
         2,
         1,
         map3,
         {0x80, 0x00, 1, 0x80, 0x03, 0x02, 1, 0},
         {C(0, 0, 0), m1, m2, m2, m2, m1},
         8,
         false,
         false},
        {"24 bits, blue-green-red",
         24,
         1,
         0,
         {},
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0},
         {C(1, 2, 3), C(4, 5, 6), C(7, 8, 9), C(1, 1, 1), C(2, 2, 2), C(3, 3, 3)},
         24,
         false},
        {"24 bits, red-green-blue",
         24,
         3,
         0,
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0},
         {C(1, 2, 3), C(4, 5, 6), C(7, 8, 9), C(1, 1, 1), C(2, 2, 2), C(3, 3, 3)},
         24,
         false},
        {"32 bits, zero padding: opaque",
         32,
         1,
         0,
         {},
         {0, 3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3},
         {C(1, 2, 3), C(4, 5, 6), C(7, 8, 9), C(1, 1, 1), C(2, 2, 2), C(3, 3, 3)},
         24,
         false,
         false},
        {"32 bits with alpha, red-green-blue",
         32,
         3,
         0,
         {},
         {255, 1, 2, 3, 128, 4, 5, 6, 0, 7, 8, 9, 255, 1, 1, 1, 255, 2, 2, 2, 10, 3, 3, 3},
         {C(1, 2, 3), C(4, 5, 6, 128), C(7, 8, 9, 0), C(1, 1, 1), C(2, 2, 2), C(3, 3, 3, 10)},
         24,
         true},
    };
    CTempDir dir;
    int n = 0;
    for (const RasFile& f : files) {
        const std::vector<uint8_t> bytes = Build(f);
        EXPECT_EQ(detectType(bytes.data(), bytes.size()), IMAGE_TYPE_RAS) << f.name;
        std::string error;
        const Image image = Decode(bytes, IMAGE_TYPE_RAS, &error);
        ASSERT_TRUE(image.isValid()) << f.name << ": " << error;
        EXPECT_EQ(image.bpp(), f.bpp) << f.name;
        EXPECT_EQ(image.alphaIsValid(), f.alpha) << f.name;
        // Expected pixels run top row first while pixelColor counts rows from the bottom; with kW
        // = 3 and kH = 2, i = 4 maps to x = 1, y = 0.
        for (size_t i = 0; i < f.expected.size(); ++i)
            EXPECT_EQ(image.pixelColor(i % kW, kH - 1 - static_cast<uint32_t>(i / kW)),
                      f.expected[i])
                << f.name << ": pixel " << i;
        if (!f.imageMagickAgrees)
            continue;
        const std::string path = dir.file(std::to_string(n++) + ".ras");
        WriteBytes(path, bytes);
        ExpectMatchesImageMagick(image, path);
    }
}

TEST(SunRasterCodec, RefusesBadHeadersAndOverlongRuns) {
    struct Bad {
        RasFile file;
        const char* needle;
    };
    // Each case has one fault. A 4-byte map cannot split into three planes, and 3 bytes cannot
    // fill two 10-byte rows. In the first case, six literals plus 0x80 3 9 (four 9s) make 10 bytes
    // where two 8-bit rows need 8.
    const Bad cases[] = {
        {{"", 8, 2, 0, {}, {1, 2, 3, 4, 5, 6, 0x80, 3, 9}, {}, 8, false}, "past the end"},
        {{"", 4, 1, 0, {}, {0, 0, 0, 0}, {}, 4, false}, "depth 4"},
        {{"", 8, 4, 0, {}, {0, 0, 0, 0, 0, 0, 0, 0}, {}, 8, false}, "raster type 4"},
        {{"", 8, 1, 1, {1, 2, 3, 4}, {0, 0, 0, 0, 0, 0, 0, 0}, {}, 8, false}, "multiple of 3"},
        {{"", 8, 1, 3, {}, {0, 0, 0, 0, 0, 0, 0, 0}, {}, 8, false}, "colour map type 3"},
        {{"", 24, 1, 0, {}, {1, 2, 3}, {}, 24, false}, "truncated pixel data"},
    };
    for (const Bad& b : cases) {
        std::string error;
        EXPECT_FALSE(Decode(Build(b.file), IMAGE_TYPE_RAS, &error).isValid()) << b.needle;
        EXPECT_NE(error.find(b.needle), std::string::npos) << error;
    }
    // A colour map longer than the file, and a header claiming 4 billion pixels a side.
    RasFile shortMap = {"", 8, 1, 1, {1, 2, 3}, {}, {}, 8, false};
    std::vector<uint8_t> bytes = Build(shortMap);
    // Byte 31 is the low byte of the map-length word. 201 is a multiple of 3, so the only fault
    // left is that just 3 map bytes follow.
    bytes[31] = 201;
    std::string error;
    EXPECT_FALSE(Decode(bytes, IMAGE_TYPE_RAS, &error).isValid());
    EXPECT_NE(error.find("truncated colour map"), std::string::npos) << error;
    bytes = Build({"", 8, 2, 0, {}, {0x80, 0xFF, 1}, {}, 8, false});
    // Bytes 4 to 11 hold width and height, both now 0xFFFFFFFF, while 0x80 0xFF 1 decodes to only
    // 256 bytes. Decode overwrites error, so the check sees this file's message.
    for (int i = 4; i < 12; ++i)
        bytes[static_cast<size_t>(i)] = 0xFF;
    EXPECT_FALSE(Decode(bytes, IMAGE_TYPE_RAS, &error).isValid());
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}
