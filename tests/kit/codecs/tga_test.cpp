// TGA reading of every image type, pixel size, colour map entry size and origin, from
// files the test builds; damaged headers and runs; a sniffer that leaves others alone.
#include <gtest/gtest.h>

#include "kit/codecs/codec_table.h"
#include "kit/image_types.h"
#include "raster_test_util.h"

using namespace kit;
using namespace rastertest;

namespace {

// Six colours whose channels survive 5-bit storage exactly (0, 132 and 255), with alpha
// 0 or 255 so that a 1-bit attribute holds it too; and the greys for grey files, with
// the alpha bytes of 16-bit grey files.
const RgbQuad kColours[6] = {{0, 0, 255, 255}, {255, 132, 0, 0},   {0, 255, 132, 255},
                             {0, 0, 0, 255},   {255, 255, 255, 0}, {0, 132, 132, 255}};
const uint8_t kGreys[6] = {0, 132, 255, 40, 200, 90};
const uint8_t kGreyAlphas[6] = {255, 0, 128, 40, 255, 7};
constexpr uint32_t kW = 5;
constexpr uint32_t kH = 3;

// Colour number of pixel x of row r counted from the top: pairs of equal pixels, so that
// run-length files hold both run and raw packets, and no two rows or columns alike.
int ColourAt(uint32_t x, uint32_t r) {
    return static_cast<int>((x / 2 + 2 * r + r * r) % 6);
}

struct Variant {
    const char* name;
    uint8_t imageType;
    uint8_t pixelBits;
    uint8_t mapBits;  // 0: no colour map
    uint8_t mapFirst;
    uint8_t idLength;
    uint8_t descriptor;
    bool footer = false;
    // ImageMagick shows zero fourth bytes as transparent even when the header declares no
    // alpha, misplaces the pixels of a true-colour file that carries a colour map, and
    // reads 16-bit grey as 5-5-5 colour.
    bool imageMagickAgrees = true;
};

// Colour-mapped files (type 1 and 9) get their alpha from the colour map entry size, all others
// from the pixel size. Alpha counts only when the descriptor's low four bits declare attribute
// bits and that size is 16 or 32, so 15- and 24-bit data never carry alpha.
bool CarriesAlpha(const Variant& v) {
    const int bits = (v.imageType & 7) == 1 ? v.mapBits : v.pixelBits;
    return (v.descriptor & 0x0F) > 0 && (bits == 16 || bits == 32);
}

// Writes one colour as the file stores it: 15- and 16-bit data as a little-endian 5-5-5 word,
// anything else as blue, green, red, plus a fourth byte at 32 bits that is zero unless alpha is
// declared.
void PutColour(std::vector<uint8_t>& out, RgbQuad c, int bits, bool alpha) {
    if (bits == 15 || bits == 16) {
        // Each channel keeps its top five bits, and the top bit holds alpha (set when alpha is 128
        // or more) only in declared-alpha 16-bit data; for example {blue 0, green 132, red 255}
        // gives 0 | 16<<5 | 31<<10 = 0x7E00.
        const unsigned v = (c.blue >> 3) | ((c.green >> 3) << 5) | ((c.red >> 3) << 10) |
                           ((bits == 16 && alpha && c.reserved >= 128) ? 0x8000u : 0u);
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
        return;
    }
    out.insert(out.end(), {c.blue, c.green, c.red});
    if (bits == 32)
        out.push_back(alpha ? c.reserved : 0);
}

// Run-length packets over whole pixels: runs of equal pixels, raw packets between.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw, size_t bytes) {
    std::vector<uint8_t> out;
    const size_t count = raw.size() / bytes;
    auto same = [&](size_t a, size_t b) {
        return std::equal(raw.begin() + static_cast<long>(a * bytes),
                          raw.begin() + static_cast<long>((a + 1) * bytes),
                          raw.begin() + static_cast<long>(b * bytes));
    };
    for (size_t i = 0; i < count;) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run))
            ++run;
        if (run > 1) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), raw.begin() + static_cast<long>(i * bytes),
                       raw.begin() + static_cast<long>((i + 1) * bytes));
            i += run;
            continue;
        }
        size_t n = 1;
        // A raw packet grows until two equal pixels follow, leaving them to start a run; the row 0
        // 0 1 1 2 becomes 0x81 0, 0x81 1, 0x00 2.
        while (i + n < count && n < 128 && !(i + n + 1 < count && same(i + n, i + n + 1)))
            ++n;
        out.push_back(static_cast<uint8_t>(n - 1));
        out.insert(out.end(), raw.begin() + static_cast<long>(i * bytes),
                   raw.begin() + static_cast<long>((i + n) * bytes));
        i += n;
    }
    return out;
}

std::vector<uint8_t> BuildTga(const Variant& v) {
    const int kind = v.imageType & 7;
    const bool alpha = (v.descriptor & 0x0F) > 0;
    // The 18-byte header: ID length; map present; type; first map index and map length, six
    // entries, each little-endian; entry size; four zero origin bytes; width and height
    // little-endian with only their low bytes set; depth; descriptor. The damage cases below rely
    // on these offsets.
    std::vector<uint8_t> out = {v.idLength,  uint8_t(v.mapBits ? 1 : 0),
                                v.imageType, v.mapFirst,
                                0,           uint8_t(v.mapBits ? 6 : 0),
                                0,           v.mapBits,
                                0,           0,
                                0,           0,
                                uint8_t(kW), 0,
                                uint8_t(kH), 0,
                                v.pixelBits, v.descriptor};
    // ID bytes are 'a', 'b' and so on, which the reader must skip before the map.
    for (int i = 0; i < v.idLength; ++i)
        out.push_back(static_cast<uint8_t>('a' + i));
    // The map always holds the six colours, so with `mapFirst` 2 it holds entries 2 to 7 and pixel
    // indexes are moved up to match. A true-colour file with a map still gets one and must ignore
    // it.
    if (v.mapBits)
        for (const RgbQuad& c : kColours)
            PutColour(out, c, v.mapBits, alpha);
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < kH; ++i) {
        // Rows are stored bottom first unless descriptor bit 0x20 says top first; `r` is always
        // the row counted from the top, so the expected image needs no change per origin.
        const uint32_t r = (v.descriptor & 0x20) ? i : kH - 1 - i;
        for (uint32_t j = 0; j < kW; ++j) {
            // Descriptor bit 0x10 stores each row right to left.
            const uint32_t x = (v.descriptor & 0x10) ? kW - 1 - j : j;
            const int n = ColourAt(x, r);
            if (kind == 1)
                pixels.push_back(static_cast<uint8_t>(n + v.mapFirst));
            else if (kind == 3 && v.pixelBits == 16)
                pixels.insert(pixels.end(), {kGreys[n], alpha ? kGreyAlphas[n] : uint8_t{0}});
            else if (kind == 3)
                pixels.push_back(kGreys[n]);
            else
                PutColour(pixels, kColours[n], v.pixelBits, alpha);
        }
    }
    // Types 9, 10 and 11 are the run-length forms of types 1, 2 and 3; 15-bit pixels round up to
    // two bytes per pixel.
    if (v.imageType >= 9)
        pixels = Compress(pixels, (v.pixelBits + 7u) / 8u);
    out.insert(out.end(), pixels.begin(), pixels.end());
    if (v.footer) {
        // Eight zero bytes put the extension and developer area offsets at zero, and `sizeof`
        // includes the terminating NUL, giving the 26-byte TGA 2.0 footer.
        out.insert(out.end(), 8, uint8_t{0});
        const char signature[] = "TRUEVISION-XFILE.";
        out.insert(out.end(), signature, signature + sizeof signature);
    }
    return out;
}

// The picture every variant must decode to, held as 24-bit colour with an alpha channel: grey
// files become equal channels, and alpha is opaque wherever the file carries none.
Image Expected(const Variant& v) {
    Image image;
    image.create(kW, kH, 24);
    image.alphaCreate();
    for (uint32_t r = 0; r < kH; ++r) {
        for (uint32_t x = 0; x < kW; ++x) {
            const int n = ColourAt(x, r);
            RgbQuad c = (v.imageType & 7) == 3
                            ? RgbQuad{kGreys[n], kGreys[n], kGreys[n], kGreyAlphas[n]}
                            : kColours[n];
            if (!CarriesAlpha(v))
                c.reserved = 255;
            // Image rows count from the bottom, so top row `r` lands at `kH - 1 - r`.
            image.setPixelColor(x, kH - 1 - r, c, true);
        }
    }
    return image;
}

}  // namespace

TEST(TgaCodec, ReadsEveryTypeDepthAndOrigin) {
    // Fields run name, type, pixel bits, map bits, first map index, ID length, descriptor, footer,
    // ImageMagick agreement; descriptor 0x38, for example, is top-first (0x20), right-to-left
    // (0x10) and eight alpha bits.
    const Variant variants[] = {
        {"true colour 24, bottom-left", 2, 24, 0, 0, 0, 0x00},
        {"true colour 24, top-left, image ID", 2, 24, 0, 0, 7, 0x20},
        {"true colour 32, top-right, alpha", 2, 32, 0, 0, 0, 0x38, true},
        {"true colour 32 without alpha bits", 2, 32, 0, 0, 0, 0x00, false, false},
        {"true colour 16, bottom-right, alpha bit", 2, 16, 0, 0, 0, 0x11},
        {"true colour 16 without alpha bits", 2, 16, 0, 0, 0, 0x00},
        {"true colour 15", 2, 15, 0, 0, 0, 0x20},
        {"true colour 24 with an unused colour map", 2, 24, 24, 0, 0, 0x00, false, false},
        {"run-length true colour 24, top-left", 10, 24, 0, 0, 0, 0x20},
        {"run-length true colour 32, alpha", 10, 32, 0, 0, 0, 0x08, true},
        {"run-length true colour 16, alpha bit, right-to-left", 10, 16, 0, 0, 0, 0x11},
        {"colour-mapped, 24-bit map from entry 2", 1, 8, 24, 2, 0, 0x00},
        {"colour-mapped, 16-bit map, top-left", 1, 8, 16, 0, 0, 0x20},
        {"colour-mapped, 32-bit map with alpha", 1, 8, 32, 0, 0, 0x08},
        {"run-length colour-mapped, 15-bit map, image ID, top-right", 9, 8, 15, 0, 3, 0x30},
        {"grey", 3, 8, 0, 0, 0, 0x00, true},
        {"run-length grey, top-left", 11, 8, 0, 0, 0, 0x20},
        {"grey with alpha", 3, 16, 0, 0, 0, 0x08, false, false},
        {"grey with alpha, top-left", 3, 16, 0, 0, 0, 0x28, false, false},
        {"run-length grey with alpha", 11, 16, 0, 0, 0, 0x08, false, false},
        {"run-length grey with alpha, top-left", 11, 16, 0, 0, 0, 0x28, false, false},
        {"grey 16 without alpha bits, zero alpha bytes", 3, 16, 0, 0, 0, 0x20, false, false},
    };
    CTempDir dir;
    int n = 0;
    for (const Variant& v : variants) {
        const std::vector<uint8_t> bytes = BuildTga(v);
        EXPECT_EQ(detectType(bytes.data(), bytes.size()), IMAGE_TYPE_TGA) << v.name;
        std::string error;
        const Image image = Decode(bytes, IMAGE_TYPE_TGA, &error);
        ASSERT_TRUE(image.isValid()) << v.name << ": " << error;
        // True-colour files decode to 24 bits per pixel, and colour-mapped and grey files to 8.
        EXPECT_EQ(image.bpp(), (v.imageType & 7) == 2 ? 24 : 8) << v.name;
        // Alpha may come back as an alpha channel or inside the palette; either must appear
        // exactly when the file carries it.
        EXPECT_EQ(image.alphaIsValid() || image.paletteHasAlpha(), CarriesAlpha(v)) << v.name;
        ExpectSamePixels(Expected(v), image, true, 0, v.name);
        // ImageMagick agrees, but rounds 5-bit channels its own way.
        if (!v.imageMagickAgrees)
            continue;
        // Only variants checked against ImageMagick take a file name, so the numbers have no gaps.
        const std::string path = dir.file(std::to_string(n++) + ".tga");
        WriteBytes(path, bytes);
        ExpectMatchesImageMagick(image, path, v.pixelBits <= 16 || v.mapBits <= 16 ? 1 : 0);
    }
}

TEST(TgaCodec, RefusesInconsistentHeadersAndOverlongRuns) {
    // The untouched file is plain bottom-left 24-bit true colour; each damage changes one header
    // byte of it.
    const Variant plain = {"", 2, 24, 0, 0, 0, 0x00};
    struct Damage {
        const char* name;
        size_t offset;
        uint8_t value;
        const char* needle;
    };
    // Offset 2 is the type (type 1 with the map byte still zero), 16 the depth, 17 the descriptor
    // (0x40 sets an interleave bit), 12 the width's low byte, and 15 the height's high byte, which
    // turns 3 rows into 0xFF03 and leaves the pixels far short.
    const Damage damages[] = {
        {"image type 4", 2, 4, "image type"},
        {"colour-mapped type without a map", 2, 1, "without a colour map"},
        {"12-bit pixels", 16, 12, "depth"},
        {"interleaved rows", 17, 0x40, "interleaved"},
        {"zero width", 12, 0, "no pixels"},
        {"huge height", 15, 0xFF, "truncated"},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = BuildTga(plain);
        bytes[d.offset] = d.value;
        std::string error;
        EXPECT_FALSE(Decode(bytes, IMAGE_TYPE_TGA, &error).isValid()) << d.name;
        EXPECT_NE(error.find(d.needle), std::string::npos) << d.name << ": " << error;
    }
    // A 2x1 run-length image whose one packet repeats its pixel four times.
    const std::vector<uint8_t> overlong = {0, 0, 10, 0, 0, 0,  0, 0,    0, 0, 0,
                                           0, 2, 0,  1, 0, 24, 0, 0x83, 1, 2, 3};
    std::string error;
    EXPECT_FALSE(Decode(overlong, IMAGE_TYPE_TGA, &error).isValid());
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
}

TEST(WeakSniffers, TgaAndWbmpClaimNoOtherFormatsFiles) {
    CTempDir dir;
    const codecs::Codec* tga = codecs::findCodec(IMAGE_TYPE_TGA);
    const codecs::Codec* wbmp = codecs::findCodec(IMAGE_TYPE_WBMP);
    ASSERT_TRUE(tga && wbmp);
    for (const char* file : {"x.png", "x.gif", "x.bmp", "x.jpg", "x.tif", "x.pcx", "x.ppm", "x.pgm",
                             "x.ras", "x.pgx", "x.wbmp", "x.tga", "x.ico"}) {
        const std::string path = dir.file(file);
        // ImageMagick writes its built-in rose picture in the format its extension names, so each
        // sniffer meets a real file of every format.
        ASSERT_TRUE(Convert("rose: -resize 32x32! -type grayscale '" + path + "'")) << file;
        const std::vector<uint8_t> bytes = ReadBytes(path);
        const std::string name = file;
        // The TGA sniffer must accept only the TGA file, and the WBMP sniffer only the WBMP file.
        EXPECT_EQ(tga->sniff(bytes.data(), bytes.size()), name == "x.tga") << file;
        EXPECT_EQ(wbmp->sniff(bytes.data(), bytes.size()), name == "x.wbmp") << file;
    }
}
