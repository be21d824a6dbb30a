// The Windows icon and cursor codecs: every image of an icon or cursor file is one page;
// bitmap (DIB) and PNG entries are read, and both are written single or multi-image in
// the classic layout: 6-byte header, 16-byte directory entries, then per image either a
// PNG file (images over 255 pixels a side, and on request every 32-bit image) or a
// 40-byte BITMAPINFOHEADER with doubled height, palette, colour rows bottom-up and the
// one-bit AND mask. A cursor file differs in its resource type (2) and keeps each image's
// hot spot in the directory entry, where an icon has its planes and bit count.
#include "kit/codecs/ico.h"

#include <algorithm>
#include <cstring>

#include "kit/cancel.h"
#include "kit/codec.h"
#include "kit/codecs/bmp.h"
#include "kit/codecs/byte_io.h"
#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/png.h"
#include "kit/image_types.h"
#include "kit/ops/op_threads.h"

namespace kit::codecs {

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kEntrySize = 16;
constexpr uint32_t kLargestBitmapSide = 255;
constexpr uint16_t kIconResource = 1;
constexpr uint16_t kCursorResource = 2;

struct Entry {
    uint16_t planes = 0;  // a cursor's hot spot x
    uint16_t bits = 0;    // a cursor's hot spot y
    uint32_t bytes = 0;
    uint32_t offset = 0;
};

bool sniffIconFile(const uint8_t* data, size_t size, uint16_t resource) {
    ByteReader r(data, size);
    if (r.u16le() != 0 || r.u16le() != resource)
        return false;
    const uint16_t count = r.u16le();
    if (r.failed() || count == 0 || kHeaderSize + kEntrySize * count > size)
        return false;
    r.skip(8);
    const uint32_t bytes = r.u32le();
    const uint32_t offset = r.u32le();
    if (offset < kHeaderSize + kEntrySize * count || offset >= size || bytes < 8 ||
        bytes > size - offset)
        return false;
    if (isPng(data + offset, bytes))
        return true;
    ByteReader block(data + offset, bytes);
    const uint32_t headerSize = block.u32le();
    return headerSize == 40 || headerSize == 12 || headerSize == 108 || headerSize == 124;
}

bool sniffIco(const uint8_t* data, size_t size) {
    return sniffIconFile(data, size, kIconResource);
}

bool sniffCur(const uint8_t* data, size_t size) {
    return sniffIconFile(data, size, kCursorResource);
}

// Reads an icon or a cursor file (either codec takes both); name starts the error texts.
bool decodeIconFile(const uint8_t* data, size_t size, int page, const std::string& name, Image& out,
                    std::string& error) {
    if (size == 0) {
        error = name + ": the file is empty";
        return false;
    }
    ByteReader r(data, size);
    const uint16_t reserved = r.u16le();
    const uint16_t type = r.u16le();
    const uint16_t count = r.u16le();
    if (r.failed()) {
        error = name + ": the file is too short for an icon header";
        return false;
    }
    if (reserved != 0 || (type != kIconResource && type != kCursorResource)) {
        error = name + ": not an icon file (bad header)";
        return false;
    }
    if (count == 0) {
        error = name + ": the icon file holds no images";
        return false;
    }
    if (kHeaderSize + kEntrySize * count > size) {
        error = name + ": the directory of " + std::to_string(count) + " images is truncated";
        return false;
    }
    std::vector<Entry> entries(count);
    for (uint16_t i = 0; i < count; ++i) {
        r.skip(4);
        entries[i].planes = r.u16le();
        entries[i].bits = r.u16le();
        entries[i].bytes = r.u32le();
        entries[i].offset = r.u32le();
        // The size the directory states is not trusted: many files state too few bytes
        // (or too many), and other readers take the bitmap from the bytes the file holds.
        if (entries[i].offset >= size) {
            error = name + ": image " + std::to_string(i + 1) + " of " + std::to_string(count) +
                    " points outside the file";
            return false;
        }
    }
    if (page >= count) {
        error = name + ": page " + std::to_string(page) + " does not exist (the file has " +
                std::to_string(count) + (count == 1 ? " page)" : " pages)");
        return false;
    }
    const Entry& e = entries[static_cast<size_t>(page)];
    // The image is read from what the file holds from its offset on: its own header says
    // how much it needs, and only a bitmap that really ends with the file is refused.
    if (!decodeIconImage(data + e.offset, size - e.offset, name, page + 1, out, error))
        return false;
    out.setNumFrames(count);
    if (type == kCursorResource)
        out.setHotSpot(HotSpot{e.planes, e.bits});
    return true;
}

bool decodeIco(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    return decodeIconFile(data, size, page, "ICO", out, error);
}

bool decodeCur(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    return decodeIconFile(data, size, page, "CUR", out, error);
}

// The transparent colour the AND mask compares pixels with, when the image has one.
bool transparentColour(const Image& img, RgbQuad& colour) {
    const int index = img.transIndex();
    if (index < 0)
        return false;
    if (img.bpp() == 24) {
        colour = img.transColor();
        return true;
    }
    if (index >= img.numColors())
        return false;
    colour = img.paletteColor(index);
    return true;
}

// The icon bitmap of one image: header, palette, colour rows and AND mask.
void writeBitmap(const Image& img, int bitCount, std::vector<uint8_t>& out) {
    const uint32_t w = img.width(), h = img.height();
    const size_t xorSize = bitCount == 32 ? 4ull * w * h : img.stride() * h;
    const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
    ByteWriter bw(out);
    bw.u32le(40);
    bw.u32le(w);
    bw.u32le(2 * h);
    bw.u16le(1);
    bw.u16le(static_cast<uint16_t>(bitCount));
    bw.u32le(0);
    bw.u32le(static_cast<uint32_t>(xorSize));
    bw.zeros(16);
    for (int i = 0; i < img.numColors(); ++i) {
        const RgbQuad c = i == img.transIndex() ? RgbQuad{} : img.paletteColor(i);
        bw.u8(c.blue);
        bw.u8(c.green);
        bw.u8(c.red);
        bw.u8(c.reserved);
    }
    if (bitCount == 32) {
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* p = img.row(y);
            const uint8_t* a = img.alphaRow(y);
            for (uint32_t x = 0; x < w; ++x) {
                bw.u8(p[3 * x]);
                bw.u8(p[3 * x + 1]);
                bw.u8(p[3 * x + 2]);
                bw.u8(a[x]);
            }
        }
    } else {
        bw.bytes(img.bits(), xorSize);
    }

    RgbQuad trans;
    const bool hasTrans = transparentColour(img, trans);
    const bool paletteAlpha = img.bpp() != 24 && img.paletteHasAlpha();
    const size_t maskStart = out.size();
    bw.zeros(maskStride * h);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* m = out.data() + maskStart + maskStride * y;
        const uint8_t* a = img.alphaRow(y);
        for (uint32_t x = 0; x < w; ++x) {
            bool clear = a && a[x] == 0;
            if (!clear && (paletteAlpha || hasTrans)) {
                const RgbQuad c = img.bpp() == 24 ? img.pixelColor(x, y, false)
                                                  : img.paletteColor(img.pixelIndex(x, y));
                clear = (paletteAlpha && c.reserved == 0) ||
                        (hasTrans && c.red == trans.red && c.green == trans.green &&
                         c.blue == trans.blue);
            }
            if (clear)
                m[x >> 3] = static_cast<uint8_t>(m[x >> 3] | (0x80 >> (x & 7)));
        }
    }
}

// The picture a PNG entry is written from: with PNG entries asked for, or in the smallest
// mode, without its resolution, which an icon entry has no use for (its pHYs chunk would
// cost 21 bytes an entry). Icons written without either keep the chunk in their large
// entries, as they always had it.
Image pngEntry(const Image& page) {
    Image entry = page;  // shares the pixels
    if ((page.codecOption(IMAGE_TYPE_PNG) & PNG_OPT_SMALLEST) != 0 ||
        (page.codecOption(IMAGE_TYPE_ICO) & ICO_OPT_PNG_ENTRIES) != 0) {
        entry.setXDpi(0);
        entry.setYDpi(0);
    }
    return entry;
}

// Writes an icon file, or a cursor file with each image's hot spot (0, 0 when it has none).
bool encodeIconFile(const std::vector<const Image*>& pages, uint16_t resource,
                    std::vector<uint8_t>& out, std::string& error) {
    const bool cursor = resource == kCursorResource;
    const std::string name = cursor ? "CUR" : "ICO";
    if (pages.size() > 0xFFFF) {
        error = cursor ? "CUR: too many images for one cursor file"
                       : "ICO: too many images for one icon file";
        return false;
    }
    const size_t n = pages.size();
    std::vector<std::vector<uint8_t>> blocks(n);
    std::vector<int> bitCounts(n);
    std::vector<bool> pngs(n);
    uint64_t work = 0;
    for (size_t i = 0; i < n; ++i) {
        const Image& img = *pages[i];
        bitCounts[i] = img.alphaIsValid() && img.bpp() == 24 ? 32 : img.bpp();
        const bool large = img.width() > kLargestBitmapSide || img.height() > kLargestBitmapSide;
        // On request every 32-bit image is a PNG entry (the only PNG form Windows reads).
        pngs[i] = large || (bitCounts[i] == 32 &&
                            (img.codecOption(IMAGE_TYPE_ICO) & ICO_OPT_PNG_ENTRIES) != 0);
        work += pngs[i] ? 256ull * img.width() * img.height() : 0;
    }
    // The blocks are made side by side, one at a time per thread, the costliest first (PNG
    // entries take most of an icon's time, the largest the most), so that the last one
    // started is a cheap one.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    const auto cost = [&](size_t i) {
        return (pngs[i] ? 256ull : 1ull) * pages[i]->width() * pages[i]->height();
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return cost(a) > cost(b); });
    std::vector<std::string> errors(n);
    const bool ran =
        parallelForEach(static_cast<int64_t>(n), static_cast<int64_t>(work), [&](int64_t item) {
            const size_t i = order[static_cast<size_t>(item)];
            if (cancelRequested())
                errors[i] = kCancelledError;  // a stopped job: the entries not begun
            else if (pngs[i])
                encodePng(pngEntry(*pages[i]), blocks[i], errors[i]);
            else
                writeBitmap(*pages[i], bitCounts[i], blocks[i]);
        });
    if (!ran) {
        error = name + ": out of memory";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!errors[i].empty()) {
            error = name + ": image " + std::to_string(i + 1) + ": " + errors[i];
            return false;
        }
    }
    out.clear();
    ByteWriter w(out);
    w.u16le(0);
    w.u16le(resource);
    w.u16le(static_cast<uint16_t>(n));
    uint64_t offset = kHeaderSize + kEntrySize * n;
    for (size_t i = 0; i < n; ++i) {
        const Image& img = *pages[i];
        const bool large = img.width() > kLargestBitmapSide || img.height() > kLargestBitmapSide;
        w.u8(large ? 0 : static_cast<uint8_t>(img.width()));
        w.u8(large ? 0 : static_cast<uint8_t>(img.height()));
        w.u8(static_cast<uint8_t>(img.numColors() % 256));
        w.u8(0);
        const HotSpot spot = img.hotSpot().value_or(HotSpot{});
        w.u16le(cursor ? spot.x : 0);
        w.u16le(cursor ? spot.y : static_cast<uint16_t>(bitCounts[i]));
        w.u32le(static_cast<uint32_t>(blocks[i].size()));
        w.u32le(static_cast<uint32_t>(offset));
        offset += blocks[i].size();
        if (offset > 0xFFFFFFFFull) {
            error = cursor ? "CUR: the images are too large for one cursor file"
                           : "ICO: the images are too large for one icon file";
            out.clear();
            return false;
        }
    }
    for (const auto& block : blocks)
        w.bytes(block.data(), block.size());
    return true;
}

bool encodeIco(const std::vector<const Image*>& pages, const std::string&,
               std::vector<uint8_t>& out, std::string& error) {
    return encodeIconFile(pages, kIconResource, out, error);
}

bool encodeCur(const std::vector<const Image*>& pages, const std::string&,
               std::vector<uint8_t>& out, std::string& error) {
    return encodeIconFile(pages, kCursorResource, out, error);
}

}  // namespace

bool decodeIconImage(const uint8_t* block, size_t held, const std::string& name, int number,
                     Image& out, std::string& error) {
    bool ok;
    if (isPng(block, held)) {
        ok = decodePng(block, held, out, error);
        if (!ok)
            error = name + ": image " + std::to_string(number) + ": " + error;
    } else {
        ok = decodeDib(block, held, 0, true, name.c_str(), out, error);
    }
    if (!ok)
        out.destroy();
    return ok;
}

bool decodeIconFileImage(const uint8_t* data, size_t size, int index, const std::string& name,
                         Image& out, std::string& error) {
    return decodeIconFile(data, size, index, name, out, error);
}

int largestIconImage(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    const uint16_t reserved = r.u16le();
    const uint16_t type = r.u16le();
    const uint16_t count = r.u16le();
    if (r.failed() || reserved != 0 || (type != kIconResource && type != kCursorResource) ||
        count == 0 || kHeaderSize + kEntrySize * count > size)
        return -1;
    int best = 0;
    uint32_t bestPixels = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t width = r.u8(), height = r.u8();
        r.skip(kEntrySize - 2);
        const uint32_t pixels = (width == 0 ? 256 : width) * (height == 0 ? 256 : height);
        if (pixels > bestPixels) {
            best = i;
            bestPixels = pixels;
        }
    }
    return best;
}

Codec icoCodec() {
    return {IMAGE_TYPE_ICO, "ICO", sniffIco, decodeIco, encodeIco, true};
}

Codec curCodec() {
    return {IMAGE_TYPE_CUR, "CUR", sniffCur, decodeCur, encodeCur, true};
}

}  // namespace kit::codecs
