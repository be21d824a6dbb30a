// The quick PNG pixel reader: files built here with every row filter, split into several
// IDAT chunks or not, read to the very pixels; anything unusual left to libpng, which
// then decides as it always did.
#include "kit/codecs/png_quick_read.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"

using namespace kit;

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    Put32(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, static_cast<uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A hash of a few bits, for texture.
uint8_t TwoBits(uint32_t k) {
    uint32_t h = k * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    return static_cast<uint8_t>(h >> 30);
}

// A picture that packs well: bands of colour with a diagonal, alpha in steps; in the
// first rows filtered with Average and Paeth, a fine texture of values 0 to 3, whose
// ties try the predictors' rules.
uint8_t Sample(uint32_t x, uint32_t y, int c) {
    if (y < 40 && y / 4 % 5 >= 3)
        return TwoBits(x * 7 + y * 13 + static_cast<uint32_t>(c) * 5);
    const uint32_t v = (x / 3 + y / 8 + (x == y ? 7u : 0u)) * (c + 1) * 37;
    return static_cast<uint8_t>(c == 3 ? 255 - (y / 16 % 4) * 60 : v);
}

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The rows filtered with type y / 4 % 5 (runs of rows, which pack well), the filter the
// row's byte names.
std::vector<uint8_t> FilteredRows(uint32_t w, uint32_t h) {
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < h; ++y) {
        const int type = static_cast<int>(y / 4 % 5);
        out.push_back(static_cast<uint8_t>(type));
        for (uint32_t i = 0; i < 4 * w; ++i) {
            const uint32_t x = i / 4;
            const int c = static_cast<int>(i % 4);
            const int cur = Sample(x, y, c);
            const int left = x > 0 ? Sample(x - 1, y, c) : 0;
            const int up = y > 0 ? Sample(x, y - 1, c) : 0;
            const int corner = x > 0 && y > 0 ? Sample(x - 1, y - 1, c) : 0;
            const int predicted = type == 0   ? 0
                                  : type == 1 ? left
                                  : type == 2 ? up
                                  : type == 3 ? (left + up) / 2
                                              : Paeth(left, up, corner);
            out.push_back(static_cast<uint8_t>(cur - predicted));
        }
    }
    return out;
}

struct Layout {
    size_t idatBytes = 0;    // 0: one IDAT chunk
    bool textAfter = false;  // an ancillary chunk between the image data and IEND
};

// An 8-bit RGBA PNG of the sample picture; edit changes the compressed data first.
std::vector<uint8_t> SamplePng(uint32_t w, uint32_t h, Layout layout,
                               const std::function<void(std::vector<uint8_t>&)>& edit = {}) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, w);
    Put32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    const std::vector<uint8_t> rows = FilteredRows(w, h);
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9),
              Z_OK);
    packed.resize(size);
    if (edit)
        edit(packed);
    const size_t step = layout.idatBytes ? layout.idatBytes : packed.size();
    for (size_t at = 0; at < packed.size(); at += step)
        Chunk(png, "IDAT",
              std::vector<uint8_t>(
                  packed.begin() + static_cast<ptrdiff_t>(at),
                  packed.begin() + static_cast<ptrdiff_t>(std::min(packed.size(), at + step))));
    if (layout.textAfter)
        Chunk(png, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    Chunk(png, "IEND", {});
    return png;
}

constexpr size_t kFirstIdat = 8 + 25;  // the signature and IHDR

void ExpectSamplePicture(const Image& img, uint32_t w, uint32_t h) {
    ASSERT_TRUE(img.isValid());
    ASSERT_EQ(img.width(), w);
    ASSERT_EQ(img.height(), h);
    ASSERT_EQ(img.bpp(), 24);
    ASSERT_TRUE(img.alphaIsValid());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const RgbQuad p = img.pixelColor(x, h - 1 - y, true);
            ASSERT_EQ(p.red, Sample(x, y, 0)) << x << "," << y;
            ASSERT_EQ(p.green, Sample(x, y, 1)) << x << "," << y;
            ASSERT_EQ(p.blue, Sample(x, y, 2)) << x << "," << y;
            ASSERT_EQ(p.reserved, Sample(x, y, 3)) << x << "," << y;
        }
    // The padding after each row is zero, as in every image the kit makes.
    for (uint32_t y = 0; y < h; ++y)
        for (size_t i = 3 * size_t{w}; i < img.stride(); ++i)
            ASSERT_EQ(img.row(y)[i], 0);
}

}  // namespace

TEST(PngQuickRead, ReadsEveryFilterToTheVeryPixels) {
    struct Case {
        uint32_t w, h;
        Layout layout;
    };
    // Narrow pictures, so that a row ends inside a pixel group, and long enough that the
    // data packs as well as the reader asks.
    const Case cases[] = {
        {1, 1200, {}},
        {2, 250, {.idatBytes = 7}},
        {5, 200, {.textAfter = true}},
        {64, 40, {.idatBytes = 100, .textAfter = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::vector<uint8_t> png = SamplePng(c.w, c.h, c.layout);
        Image quick;
        ASSERT_TRUE(codecs::readRgbaQuickly(png.data(), png.size(), kFirstIdat, c.w, c.h, quick));
        ExpectSamplePicture(quick, c.w, c.h);
        Image decoded;
        ASSERT_TRUE(decode(decoded, png.data(), png.size(), IMAGE_TYPE_PNG)) << decoded.lastError();
        ExpectSamplePicture(decoded, c.w, c.h);
    }
}

// Whatever the quick reader does not take, libpng reads as before: these fail or succeed
// as libpng decides, with its messages.
TEST(PngQuickRead, LeavesAnythingUnusualToLibpng) {
    const uint32_t w = 64, h = 40;
    const std::vector<uint8_t> good = SamplePng(w, h, {.idatBytes = 100});
    const size_t iend = good.size() - 12;
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        const char* error;  // nullptr: libpng reads it
    };
    std::vector<Case> cases;
    std::vector<uint8_t> crc = good;
    crc[kFirstIdat + 20] ^= 0x40;
    cases.push_back({"damage in an IDAT chunk", crc, "IDAT"});
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(iend));
    cases.push_back({"no IEND", cut, "truncated"});
    std::vector<uint8_t> critical(good.begin(), good.begin() + static_cast<ptrdiff_t>(iend));
    Chunk(critical, "QUUX", {1, 2, 3});
    Chunk(critical, "IEND", {});
    cases.push_back({"a critical chunk after the data", critical, "QUUX"});
    std::vector<uint8_t> badText(good.begin(), good.begin() + static_cast<ptrdiff_t>(iend));
    Chunk(badText, "tEXt", {'a', 0, 'b'});
    badText[badText.size() - 1] ^= 1;
    Chunk(badText, "IEND", {});
    cases.push_back({"an ancillary chunk's CRC", badText, nullptr});
    cases.push_back({"a small zlib window",
                     SamplePng(w, h, {},
                               [](std::vector<uint8_t>& z) {
                                   z[0] = 0x68;  // 16 KiB: FCHECK stays right for level 9's flags
                                   z[1] = 0xDE;
                               }),
                     nullptr});
    {
        // The fifth row's filter byte, 1, becomes 5.
        std::vector<uint8_t> rows = FilteredRows(w, h);
        rows[4 * (4 * w + 1)] = 5;
        uLongf size = compressBound(static_cast<uLong>(rows.size()));
        std::vector<uint8_t> packed(size);
        ASSERT_EQ(compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9),
                  Z_OK);
        packed.resize(size);
        std::vector<uint8_t> png(good.begin(), good.begin() + static_cast<ptrdiff_t>(kFirstIdat));
        Chunk(png, "IDAT", packed);
        Chunk(png, "IEND", {});
        cases.push_back({"a filter type PNG lacks", png, "filter"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image quick;
        EXPECT_FALSE(codecs::readRgbaQuickly(c.png.data(), c.png.size(), kFirstIdat, w, h, quick));
        EXPECT_FALSE(quick.isValid());
        Image img;
        const bool read = decode(img, c.png.data(), c.png.size(), IMAGE_TYPE_PNG);
        if (c.error) {
            EXPECT_FALSE(read);
            EXPECT_NE(img.lastError().find(c.error), std::string::npos) << img.lastError();
        } else {
            ASSERT_TRUE(read) << img.lastError();
            ExpectSamplePicture(img, w, h);
        }
    }
}
