// The BMP codec: Windows and OS/2 bitmaps of 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8,
// bit-field masks, top-down rows. 16 and 32-bit pixels become 24-bit; a 32-bit file whose
// fourth bytes are not all zero gets an alpha plane. Writing stores 1, 4, 8 and 24-bit
// images as they are and an image with alpha as 32-bit BGRA with an alpha mask.
#include "kit/codecs/bmp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/convert.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

// The values of the header's compression field. Value 6 carries a fourth, alpha, mask.
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// The file header is "BM", the file size, reserved bytes and the pixel offset. The DIB header
// starts right after it.
constexpr size_t kFileHeaderSize = 14;

// The header sizes this decoder reads. Size 12 is read with 16-bit fields, 64 is taken for OS/2
// and carries no masks, and 52 and up otherwise carry three or four masks.
bool knownHeaderSize(uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
           size == 124;
}

// One colour channel of a bit-field pixel, scaled to 8 bits: by table for channels of
// up to 16 bits, so that 16-bit pixels cost no division per sample.
struct Channel {
    // The channel's bits within the pixel.
    uint32_t mask = 0;
    // The position of the mask's lowest set bit.
    int shift = 0;
    // The largest value the channel can hold once shifted down; 0 means the channel is absent.
    uint32_t max = 0;
    // One 8-bit value per channel value. It is filled only for channels of up to 16 bits that are
    // not already 8 bits.
    std::vector<uint8_t> table;

    // Mask 0x7C00 gives shift 10 and max 31, so 32 table entries. A zero mask leaves max at 0, so
    // the loop below never runs on it.
    explicit Channel(uint32_t m) : mask(m) {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        max = m >> shift;
        // A max of 255 needs no scaling. Masks wider than 16 bits are scaled per sample, which
        // keeps the table at most 65536 entries.
        if (max != 255 && max <= 0xFFFF) {
            table.resize(size_t{max} + 1);
            for (uint32_t v = 0; v <= max; ++v)
                table[v] = scaled(v);
        }
    }
    uint8_t scaled(uint32_t v) const {
        // Rounds to the nearest step. With max 31 and v 16, (4080 + 15) / 31 = 132. The 64-bit
        // product cannot overflow for a 32-bit max.
        return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
    }
    uint8_t operator()(uint32_t pixel) const {
        // An absent channel reads 0, which for the alpha mask means no alpha.
        if (!max)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (max == 255)
            return static_cast<uint8_t>(v);
        return table.empty() ? scaled(v) : table[v];
    }
};

struct DibHeader {
    uint32_t headerSize = 0;
    // Held in 64 bits so that negating the most negative 32-bit height cannot overflow.
    int64_t width = 0;
    // A negative height means rows stored top-down.
    int64_t height = 0;
    int bpp = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
    int32_t xPpm = 0;
    int32_t yPpm = 0;
    // A mask left at 0 makes that channel read 0.
    uint32_t masks[4] = {};  // red, green, blue, alpha
    // Set only when masks were read, from the header or from the dwords after a 40-byte header.
    bool hasMasks = false;
};

// Prefixes the codec's name to an error text, as in "BMP: the palette is truncated".
std::string fail(const char* name, const std::string& text) {
    return std::string(name) + ": " + text;
}

// Run-length decoding into the image's 8 or 4-bit rows. Rows outside the image and
// pixels past the right edge are dropped.
bool decodeRle(ByteReader& r, bool four, bool topDown, Image& out) {
    // x and y follow the stored row order, so y counts from the first stored row.
    const uint32_t w = out.width(), h = out.height();
    uint32_t x = 0, y = 0;
    // Pixels outside the image are dropped but still advance x, so a run past the right edge never
    // wraps into the next row.
    auto put = [&](uint8_t index) {
        if (x < w && y < h)
            out.setPixelIndex(x, topDown ? h - 1 - y : y, index);
        ++x;
    };
    // Decoding ends when every row is reached, even with no end-of-bitmap marker. Input that runs
    // out first fails.
    while (y < h) {
        const uint8_t count = r.u8();
        const uint8_t value = r.u8();
        if (r.failed())
            return false;
        if (count > 0) {
            // In RLE4 the run alternates the high and the low nibble of value, high first.
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return true;
            case 2: {  // delta
                const uint8_t dx = r.u8();
                const uint8_t dy = r.u8();
                if (r.failed())
                    return false;
                // Deltas may move past the right edge or the last row. Pixels there are dropped,
                // and the loop ends once y reaches h.
                x += dx;
                y += dy;
                break;
            }
            default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
                // With RLE4 and value 5, the run takes 3 bytes and is padded to 4. With RLE8 and
                // value 3, it takes 3 bytes padded to 4.
                const size_t bytes = four ? (value + 1u) / 2 : value;
                const uint8_t* p = r.take(bytes + (bytes & 1));
                if (!p)
                    return false;
                for (int i = 0; i < value; ++i)
                    put(four ? ((i & 1) ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
                break;
            }
        }
    }
    return true;
}

// Reads the DIB header from r's start. On success r stands after the header, or after the masks
// that follow a 40-byte header.
bool readHeader(ByteReader& r, const char* name, DibHeader& h, std::string& error) {
    h.headerSize = r.u32le();
    if (r.failed()) {
        error = fail(name, "the bitmap header is truncated");
        return false;
    }
    if (!knownHeaderSize(h.headerSize)) {
        error = fail(name, "unsupported bitmap header size " + std::to_string(h.headerSize));
        return false;
    }
    // The 12-byte header has an unsigned 16-bit width and a signed 16-bit height. The planes field
    // is skipped.
    if (h.headerSize == 12) {
        h.width = r.u16le();
        h.height = static_cast<int16_t>(r.u16le());
        r.u16le();
        h.bpp = r.u16le();
    } else {
        h.width = r.i32le();
        h.height = r.i32le();
        r.u16le();
        h.bpp = r.u16le();
        h.compression = r.u32le();
        r.u32le();  // image size
        h.xPpm = r.i32le();
        h.yPpm = r.i32le();
        h.colorsUsed = r.u32le();
        r.u32le();  // important colours
        // A 64-byte header takes only uncompressed and RLE data; any other compression value is
        // refused.
        if (h.headerSize == 64 && h.compression != kRgb && h.compression != kRle8 &&
            h.compression != kRle4) {
            error = fail(name, "unsupported OS/2 compression " + std::to_string(h.compression));
            return false;
        }
        // Headers of 52 bytes hold three masks, those of 56 and larger hold four. 64 is excluded
        // because its fields there are not masks.
        if (h.headerSize >= 52 && h.headerSize != 64) {
            for (int i = 0; i < (h.headerSize >= 56 ? 4 : 3); ++i)
                h.masks[i] = r.u32le();
            h.hasMasks = true;
        }
        // The seek is relative to the DIB start. It passes over the header's remaining fields,
        // such as the colour space and gamma in 108 and 124-byte headers.
        if (!r.seek(h.headerSize)) {
            error = fail(name, "the bitmap header is truncated");
            return false;
        }
        // A 40-byte header with bit fields keeps its masks in the dwords right after it: three, or
        // four with alpha bit fields.
        if (h.headerSize == 40 &&
            (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
            for (int i = 0; i < (h.compression == kAlphaBitFields ? 4 : 3); ++i)
                h.masks[i] = r.u32le();
            h.hasMasks = true;
        }
    }
    // Short reads only set r's failed state, so one check here covers every read above.
    if (r.failed()) {
        error = fail(name, "the bitmap header is truncated");
        return false;
    }
    return true;
}

// The bitmap's extent and kind, from its header, checked against what the decoder takes.
struct DibShape {
    // Pixels per row.
    uint32_t width = 0;
    // Rows of pixels; for an icon, half the header's height.
    uint32_t rows = 0;
    bool topDown = false;
    bool rle = false;
    bool masked = false;
};

// Fills s from h, refusing sizes that are not positive, sizes past the limits, and depth and
// compression pairs the decoder lacks.
bool checkShape(const DibHeader& h, bool icon, const char* name, DibShape& s, std::string& error) {
    s.topDown = h.height < 0;
    int64_t height = s.topDown ? -h.height : h.height;
    // An icon's header height counts its pixel rows and its mask rows, so a 32x64 header gives 32
    // rows. A header height of 1 halves to 0 and is refused below.
    if (icon)
        height /= 2;
    if (h.width <= 0 || height <= 0) {
        error =
            fail(name, "bad bitmap size " + std::to_string(h.width) + "x" + std::to_string(height));
        return false;
    }
    if (h.width > kMaxDimension || height > kMaxDimension ||
        static_cast<uint64_t>(h.width) * static_cast<uint64_t>(height) > kMaxPixelCount) {
        error = fail(name, "image too large: " + std::to_string(h.width) + "x" +
                               std::to_string(height) + " exceeds the limit of " +
                               std::to_string(kMaxDimension) + " pixels a side and " +
                               std::to_string(kMaxPixelCount) + " pixels in all");
        return false;
    }
    s.width = static_cast<uint32_t>(h.width);
    s.rows = static_cast<uint32_t>(height);
    s.rle = h.compression == kRle8 || h.compression == kRle4;
    s.masked = h.compression == kBitFields || h.compression == kAlphaBitFields;
    // Uncompressed data takes every listed depth, RLE8 only 8 bits, RLE4 only 4 bits, and bit
    // fields only 16 or 32 bits.
    const bool depthOk =
        (h.compression == kRgb &&
         (h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 16 || h.bpp == 24 || h.bpp == 32)) ||
        (h.compression == kRle8 && h.bpp == 8) || (h.compression == kRle4 && h.bpp == 4) ||
        (s.masked && (h.bpp == 16 || h.bpp == 32));
    if (!depthOk) {
        error = fail(name, "unsupported bitmap: " + std::to_string(h.bpp) +
                               " bits with compression " + std::to_string(h.compression));
        return false;
    }
    if (s.rle && icon) {
        error = fail(name, "compressed icon bitmaps are not supported");
        return false;
    }
    return true;
}

// Palette entries stored after the header.
uint32_t paletteEntries(const DibHeader& h) {
    // Only 1, 4 and 8-bit pixels have a palette; colorsUsed is ignored above that.
    if (h.bpp > 8)
        return 0;
    const uint32_t full = 1u << h.bpp;
    // 0 means the full table. An 8-bit header stating 300 colours reads 256 entries, and decodeDib
    // skips the rest.
    return h.colorsUsed == 0 ? full : std::min(h.colorsUsed, full);
}

// Bytes of one stored row of uncompressed pixels.
uint64_t sourceStride(const DibHeader& h, uint32_t width) {
    // Rows are padded to 4 bytes. Width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    return (static_cast<uint64_t>(width) * static_cast<uint64_t>(h.bpp) + 31) / 32 * 4;
}

// Fills 24-bit rows (and alpha) from 16 or 32-bit pixels through the channel masks.
void decodeMasked(const uint8_t* src, size_t srcStride, const DibHeader& h, bool topDown,
                  Image& out, uint8_t* alphaScratch, bool& anyAlpha) {
    // Without bit-field compression the masks are fixed: 5-5-5 for 16 bits, and for 32 bits one
    // byte per channel with alpha in the top byte.
    uint32_t m[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if (!fields) {
        if (h.bpp == 16) {
            m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F, m[3] = 0;
        } else {
            m[0] = 0x00FF0000, m[1] = 0x0000FF00, m[2] = 0x000000FF, m[3] = 0xFF000000;
        }
    }
    const Channel red(m[0]), green(m[1]), blue(m[2]), alpha(m[3]);
    const uint32_t w = out.width(), hgt = out.height();
    for (uint32_t y = 0; y < hgt; ++y) {
        // Output row y takes stored row y, so only top-down files are flipped.
        const uint8_t* s = src + srcStride * (topDown ? hgt - 1 - y : y);
        uint8_t* d = out.mutableRow(y);
        // The scratch holds width bytes per row. anyAlpha turns true at the first nonzero alpha,
        // and all-zero alpha leaves it false.
        uint8_t* a = alphaScratch + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t px = h.bpp == 16 ? static_cast<uint32_t>(s[2 * x] | (s[2 * x + 1] << 8))
                                            : static_cast<uint32_t>(s[4 * x]) |
                                                  (static_cast<uint32_t>(s[4 * x + 1]) << 8) |
                                                  (static_cast<uint32_t>(s[4 * x + 2]) << 16) |
                                                  (static_cast<uint32_t>(s[4 * x + 3]) << 24);
            // Output pixels are stored blue, green, red.
            d[3 * x] = blue(px);
            d[3 * x + 1] = green(px);
            d[3 * x + 2] = red(px);
            a[x] = alpha(px);
            anyAlpha = anyAlpha || a[x] != 0;
        }
    }
}

// Needs "BM" and, at offset 14, a little-endian header size this decoder knows.
bool sniffBmp(const uint8_t* data, size_t size) {
    if (size < 18 || data[0] != 'B' || data[1] != 'M')
        return false;
    return knownHeaderSize(static_cast<uint32_t>(data[14] | (data[15] << 8) | (data[16] << 16)) |
                           (static_cast<uint32_t>(data[17]) << 24));
}

// BMP files hold one page, so any page but 0 is refused.
bool decodeBmp(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (page != 0) {
        error = "BMP: page " + std::to_string(page) + " does not exist (the file has 1 page)";
        return false;
    }
    if (size == 0) {
        error = "BMP: the file is empty";
        return false;
    }
    // The file must hold at least the file header and the smallest, 12-byte, DIB header.
    if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') {
        error = "BMP: not a BMP file (no BM signature)";
        return false;
    }
    ByteReader r(data, size);
    // Passes over "BM", the stated file size and the reserved bytes. The stated size is not used.
    r.skip(10);
    const uint32_t offBits = r.u32le();
    // The pixel offset must lie past the smallest headers and inside the file.
    if (offBits < kFileHeaderSize + 12 || offBits >= size) {
        error = "BMP: bad pixel data offset " + std::to_string(offBits) + " in a file of " +
                std::to_string(size) + " bytes";
        return false;
    }
    // decodeDib takes the pixel offset relative to the DIB header, so 14 is taken off.
    return decodeDib(data + kFileHeaderSize, size - kFileHeaderSize, offBits - kFileHeaderSize,
                     false, "BMP", out, error);
}

// Writes a BITMAPINFOHEADER (or, with alpha masks, a 108-byte V4 header).
void writeInfoHeader(ByteWriter& w, const Image& img, int bpp, bool withAlpha, uint32_t imageSize,
                     int colors) {
    // The writer emits 108 bytes with alpha and 40 without; the alpha case adds masks and a colour
    // space.
    w.u32le(withAlpha ? 108 : 40);
    w.u32le(img.width());
    // The height is written positive, so rows are stored bottom-up.
    w.u32le(img.height());
    w.u16le(1);
    w.u16le(static_cast<uint16_t>(bpp));
    // With alpha, the four masks written below state where each byte of the pixel goes.
    w.u32le(withAlpha ? kBitFields : kRgb);
    w.u32le(imageSize);
    // Dots per inch to pixels per metre: 96 / 0.0254 = 3779.5, rounded to 3780. The clamp keeps
    // negative values out.
    w.u32le(static_cast<uint32_t>(std::lround(std::clamp(img.xDpi(), 0, 1000000) / 0.0254)));
    w.u32le(static_cast<uint32_t>(std::lround(std::clamp(img.yDpi(), 0, 1000000) / 0.0254)));
    // The number of palette entries written below.
    w.u32le(static_cast<uint32_t>(colors));
    w.u32le(0);
    if (withAlpha) {
        w.u32le(0x00FF0000);
        w.u32le(0x0000FF00);
        w.u32le(0x000000FF);
        w.u32le(0xFF000000);
        w.u32le(0x73524742);  // colour space "sRGB"
        w.zeros(36 + 12);     // end points and gamma, unused with sRGB
    }
}

// Only the first page is written, and the extension is not used.
bool encodeBmp(const std::vector<const Image*>& pages, const std::string&,
               std::vector<uint8_t>& out, std::string& error) {
    const Image& source = *pages.front();
    // The image needs alpha when it has an alpha plane, or when it is a palette image whose
    // palette has alpha. Either way it is converted to true colour.
    const bool withAlpha =
        source.alphaIsValid() || (source.bpp() != 24 && source.paletteHasAlpha());
    const Image img = withAlpha ? toTrueColor(source) : source;
    // A failed conversion shows as an invalid image or one without alpha; its lastError is
    // reported, or "out of memory" when that is empty.
    if (!img.isValid() || (withAlpha && !img.alphaIsValid())) {
        error =
            "BMP: " + (img.lastError().empty() ? std::string("out of memory") : img.lastError());
        return false;
    }
    const int bpp = withAlpha ? 32 : img.bpp();
    // 32-bit rows of 4 bytes a pixel need no padding. Other rows are written with the image's own
    // stride as the file's row length.
    const uint64_t rowBytes = withAlpha ? 4ull * img.width() : img.stride();
    const uint64_t imageSize = rowBytes * img.height();
    const int colors = img.numColors();
    // For 8 bits with 256 colours the offset is 14 + 40 + 1024 = 1078.
    const uint64_t offBits =
        kFileHeaderSize + (withAlpha ? 108 : 40) + 4ull * static_cast<uint64_t>(colors);
    // A BMP file's size and offsets are 32-bit.
    if (offBits + imageSize > 0xFFFFFFFFull) {
        error = "BMP: the image is too large for a BMP file";
        return false;
    }
    out.clear();
    out.reserve(offBits + imageSize);
    ByteWriter w(out);
    w.u8('B');
    w.u8('M');
    w.u32le(static_cast<uint32_t>(offBits + imageSize));
    w.u32le(0);
    w.u32le(static_cast<uint32_t>(offBits));
    writeInfoHeader(w, img, bpp, withAlpha, static_cast<uint32_t>(imageSize), colors);
    // Palette entries are written blue, green, red and a zero byte, four bytes each, as a 40-byte
    // header expects.
    for (int i = 0; i < colors; ++i) {
        const RgbQuad c = img.paletteColor(i);
        w.u8(c.blue);
        w.u8(c.green);
        w.u8(c.red);
        w.u8(0);
    }
    // The rows go out in the image's order, which the positive height marks as bottom-up.
    if (!withAlpha) {
        w.bytes(img.bits(), img.stride() * img.height());
        return true;
    }
    // Each pixel is written as blue, green, red and alpha, the order the written masks state.
    for (uint32_t y = 0; y < img.height(); ++y) {
        const uint8_t* p = img.row(y);
        const uint8_t* a = img.alphaRow(y);
        for (uint32_t x = 0; x < img.width(); ++x) {
            w.u8(p[3 * x]);
            w.u8(p[3 * x + 1]);
            w.u8(p[3 * x + 2]);
            w.u8(a[x]);
        }
    }
    return true;
}

}  // namespace

// Decodes a header, palette and pixels starting at data. pixelOffset is relative to data, and 0
// means the pixels follow the palette. With icon set, the height is halved and an AND mask after
// the pixels may supply alpha.
bool decodeDib(const uint8_t* data, size_t size, size_t pixelOffset, bool icon, const char* name,
               Image& out, std::string& error) {
    ByteReader r(data, size);
    DibHeader h;
    if (!readHeader(r, name, h, error))
        return false;

    DibShape shape;
    if (!checkShape(h, icon, name, shape, error))
        return false;
    const bool topDown = shape.topDown;
    const bool rle = shape.rle;
    const uint32_t width = shape.width;
    const uint32_t rows = shape.rows;

    // Palette.
    std::vector<RgbQuad> palette;
    if (h.bpp <= 8) {
        const uint32_t full = 1u << h.bpp;
        const uint32_t count = paletteEntries(h);
        // The 12-byte header stores 3-byte palette entries, the others 4 bytes. The fourth byte is
        // not kept.
        const size_t entrySize = h.headerSize == 12 ? 3 : 4;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = r.take(entrySize);
            if (!e) {
                error = fail(name, "the palette is truncated");
                return false;
            }
            palette.push_back(RgbQuad{e[0], e[1], e[2], 0});
        }
        // Entries beyond 2^bpp are skipped, as far as the data reaches.
        if (h.colorsUsed > full)
            r.skip(std::min<size_t>((h.colorsUsed - full) * entrySize, r.remaining()));
    }
    // The offset counts from the DIB header, so a stated offset overrides where the palette ended.
    if (pixelOffset != 0 && !r.seek(pixelOffset)) {
        error = fail(name, "the pixel data offset lies outside the file");
        return false;
    }

    // Uncompressed rows must all be there; checked before the image is allocated.
    const uint64_t srcStride = sourceStride(h, width);
    // Checked before the image is created, so a short file cannot cause a large allocation. RLE
    // data has no fixed length and is checked while it is decoded.
    if (!rle && srcStride * rows > r.remaining()) {
        error = fail(name, "the pixel data is truncated");
        return false;
    }

    // 16 and 32-bit pixels are widened to 24 bits.
    const int outBpp = h.bpp <= 8 ? h.bpp : 24;
    // Rows copied as they are fill every byte of the image (the strides are the same).
    const bool copied = !rle && (h.bpp <= 8 || h.bpp == 24);
    // RLE and masked output use create, since RLE's deltas and early end can leave pixels
    // unwritten.
    if (!(copied ? out.createForOverwrite(width, rows, outBpp) : out.create(width, rows, outBpp))) {
        error = fail(name, out.lastError());
        return false;
    }
    if (h.bpp <= 8)
        out.setPalette(palette);

    bool hasAlpha = false;
    if (rle) {
        if (!decodeRle(r, h.compression == kRle4, topDown, out)) {
            out.destroy();
            error = fail(name, "the compressed pixel data is truncated");
            return false;
        }
    } else {
        const uint8_t* src = r.take(srcStride * rows);
        if (!src) {
            out.destroy();
            error = fail(name, "the pixel data is truncated");
            return false;
        }
        // Bottom-up rows match the image's order and are copied in one block.
        if (copied && !topDown) {
            std::memcpy(out.mutableBits(), src, out.stride() * rows);
        } else if (copied) {
            // Top-down rows are copied in reverse, the last stored row becoming image row 0.
            uint8_t* bits = out.mutableBits();
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(bits + out.stride() * y, src + srcStride * (rows - 1 - y),
                            out.stride());
        } else {
            std::vector<uint8_t> alpha(static_cast<size_t>(width) * rows);
            DibHeader eff = h;
            // When no masks were read, bit fields are decoded with the fixed default masks.
            if (!h.hasMasks && shape.masked)
                eff.compression = kRgb;
            decodeMasked(src, srcStride, eff, topDown, out, alpha.data(), hasAlpha);
            // An alpha plane is made only when some alpha byte is nonzero. A 32-bit file whose
            // fourth bytes are all zero stays opaque 24-bit.
            if (hasAlpha) {
                if (!out.alphaCreate()) {
                    error = fail(name, out.lastError());
                    out.destroy();
                    return false;
                }
                for (uint32_t y = 0; y < rows; ++y)
                    std::memcpy(out.mutableAlphaRow(y),
                                alpha.data() + static_cast<size_t>(y) * width, width);
            }
        }
    }

    // Only icons whose pixels gave no alpha read the AND mask: 1 bit per pixel, rows padded to 4
    // bytes, so width 16 gives 4 bytes a row.
    if (icon && !hasAlpha) {
        const uint64_t maskStride = (static_cast<uint64_t>(width) + 31) / 32 * 4;
        const uint8_t* mask = r.take(maskStride * rows);
        if (!mask) {
            out.destroy();
            error = fail(name, "the transparency mask is truncated");
            return false;
        }
        bool any = false;
        for (uint64_t i = 0; i < maskStride * rows && !any; ++i)
            any = mask[i] != 0;
        // An all-zero mask makes no alpha plane. Otherwise a set bit becomes opacity 0 and a clear
        // bit 255, with the most significant bit first.
        if (any) {
            if (!out.alphaCreate()) {
                error = fail(name, out.lastError());
                out.destroy();
                return false;
            }
            for (uint32_t y = 0; y < rows; ++y) {
                const uint8_t* m = mask + maskStride * (topDown ? rows - 1 - y : y);
                uint8_t* a = out.mutableAlphaRow(y);
                for (uint32_t x = 0; x < width; ++x)
                    a[x] = (m[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
            }
        }
    }

    // 3780 pixels per metre times 0.0254 is 96.012, so 96 dpi. Both values must be positive, else
    // the dpi is left as the image had it.
    if (h.xPpm > 0 && h.yPpm > 0) {
        out.setXDpi(static_cast<int>(std::lround(h.xPpm * 0.0254)));
        out.setYDpi(static_cast<int>(std::lround(h.yPpm * 0.0254)));
    }
    out.setNumFrames(1);
    return true;
}

namespace {

// Whether the pixels may carry alpha: 32-bit pixels with an alpha byte or mask, 16-bit
// ones with an alpha mask; the pixels alone then tell whether any does.
bool alphaPossible(const DibHeader& h, bool masked) {
    // 32-bit pixels without their own masks use the default mask, whose top byte is alpha. With
    // their own masks they carry alpha only when the alpha mask is nonzero, and 16-bit pixels only
    // then.
    const bool ownMasks = masked && h.hasMasks;
    if (h.bpp == 32)
        return !ownMasks || h.masks[3] != 0;
    return h.bpp == 16 && ownMasks && h.masks[3] != 0;
}

// The headers tell everything once the palette and the uncompressed rows are known to
// be in the file.
Probed bmpProbe(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    // Reports the page without decoding pixels. Files that may carry alpha give Unknown, since
    // only their pixels tell.
    if (page != 0 || size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M')
        return Probed::Unknown;
    ByteReader fr(data, size);
    fr.skip(10);
    const uint32_t offBits = fr.u32le();
    ByteReader r(data + kFileHeaderSize, size - kFileHeaderSize);
    DibHeader h;
    std::string error;
    if (!readHeader(r, "BMP", h, error))
        return size < fileSize ? Probed::NeedWholeFile : Probed::Unknown;
    DibShape shape;
    // The offset is checked against the whole file's size, not the bytes given.
    if (offBits < kFileHeaderSize + 12 || offBits >= fileSize ||
        !checkShape(h, false, "BMP", shape, error) || alphaPossible(h, shape.masked))
        return Probed::Unknown;
    // The palette and the uncompressed rows are checked against the whole file, as decodeDib
    // checks them, so Done is given only where neither is truncated.
    const uint64_t dibSize = fileSize - kFileHeaderSize;
    const uint64_t paletteEnd =
        r.pos() + uint64_t{paletteEntries(h)} * (h.headerSize == 12 ? 3 : 4);
    const uint64_t pixelStart = offBits - kFileHeaderSize;
    if (paletteEnd > dibSize ||
        (!shape.rle && sourceStride(h, shape.width) * shape.rows > dibSize - pixelStart))
        return Probed::Unknown;
    out.width = shape.width;
    out.height = shape.rows;
    // The same depth decoding gives: palette depths kept, 16 and 32 bits as 24.
    out.bpp = h.bpp <= 8 ? h.bpp : 24;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec bmpCodec() {
    // Registers BMP's sniff, decode, encode and probe functions.
    return {IMAGE_TYPE_BMP, "BMP", sniffBmp, decodeBmp, encodeBmp, false, bmpProbe};
}

}  // namespace kit::codecs
