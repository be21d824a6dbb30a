// WBMP (wireless bitmap, type 0): one bit a pixel, 1 white and 0 black, rows top first
// and padded to whole bytes. Any image can be written: pixels whose luminance is at
// least 128 (the midpoint) become white, the others black.
#include <algorithm>
#include <limits>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/raster_util.h"
#include "kit/codecs/work_limits.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kName = "WBMP";
constexpr uint8_t kWhiteFrom = 128;

// A multi-byte integer: 7 bits a byte, most significant first, the top bit set on every
// byte but the last. Fails when it is cut off or does not fit 32 bits.
bool readMultiByte(ByteReader& r, uint32_t& value) {
    uint64_t v = 0;
    for (int i = 0; i < 5; ++i) {
        if (r.remaining() == 0)
            return false;
        const uint8_t b = r.u8();
        v = (v << 7) | (b & 0x7Fu);
        if ((b & 0x80) == 0) {
            if (v > std::numeric_limits<uint32_t>::max())
                return false;
            value = static_cast<uint32_t>(v);
            return true;
        }
    }
    return false;
}

void writeMultiByte(ByteWriter& wr, uint32_t value) {
    int groups = 1;
    while (groups < 5 && (value >> (7 * groups)) != 0)
        ++groups;
    for (int g = groups - 1; g >= 0; --g) {
        const auto bits = static_cast<uint8_t>((value >> (7 * g)) & 0x7F);
        wr.u8(g > 0 ? static_cast<uint8_t>(bits | 0x80) : bits);
    }
}

// Reads type, fixed header, width and height; the text says why they are unusable.
std::string readHeader(ByteReader& r, uint32_t& width, uint32_t& height) {
    uint32_t type = 0;
    if (!readMultiByte(r, type))
        return "truncated header";
    if (type != 0)
        return "unsupported type " + std::to_string(type);
    const uint8_t fixed = r.u8();
    if (r.failed())
        return "truncated header";
    if (fixed & 0x80)
        return "extension headers are not supported";
    if (!readMultiByte(r, width) || !readMultiByte(r, height))
        return "truncated header";
    if (width == 0 || height == 0)
        return "image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return {};
}

uint64_t dataBytes(uint32_t width, uint32_t height) {
    return (uint64_t{width} + 7) / 8 * height;
}

// There is no signature: the header must parse, and the pixel data fill the rest exactly.
bool wbmpSniff(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    uint32_t width = 0;
    uint32_t height = 0;
    if (size < 4 || data[1] != 0 || !readHeader(r, width, height).empty())
        return false;
    return r.remaining() == dataBytes(width, height);
}

bool wbmpDecode(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (!checkSinglePage(page, kName, error))
        return false;
    ByteReader r(data, size);
    uint32_t width = 0;
    uint32_t height = 0;
    if (const std::string problem = readHeader(r, width, height); !problem.empty())
        return fail(error, kName, problem);
    if (!checkFill(dataBytes(width, height), r.remaining(), kRatioRaw, kName,
                   "truncated pixel data", error))
        return false;
    if (!createImage(out, width, height, 1, kName, error))
        return false;
    out.setPalette({RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}});
    const size_t rowBytes = (size_t{width} + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = r.take(rowBytes);
        std::copy(src, src + rowBytes, rowFromTop(out, y));
    }
    out.setNumFrames(1);
    return true;
}

bool wbmpEncode(const std::vector<const Image*>& pages, const std::string&,
                std::vector<uint8_t>& out, std::string&) {
    const Image& image = *pages[0];
    const uint32_t w = image.width();
    const uint32_t h = image.height();
    // Whiteness of each palette entry, so that palette images need no per-pixel colour.
    std::vector<bool> whiteEntry;
    for (const RgbQuad& c : image.palette())
        whiteEntry.push_back(luminance(c) >= kWhiteFrom);

    ByteWriter wr(out);
    wr.u8(0);  // type 0
    wr.u8(0);  // fixed header: no extensions
    writeMultiByte(wr, w);
    writeMultiByte(wr, h);
    std::vector<uint8_t> line((size_t{w} + 7) / 8);
    for (uint32_t r = 0; r < h; ++r) {
        const uint32_t y = h - 1 - r;
        const uint8_t* row = image.row(y);
        std::fill(line.begin(), line.end(), uint8_t{0});
        for (uint32_t x = 0; x < w; ++x) {
            const bool white = image.bpp() == 24 ? luminance(row[3 * x + 2], row[3 * x + 1],
                                                             row[3 * x]) >= kWhiteFrom
                                                 : whiteEntry[image.pixelIndex(x, y)];
            if (white)
                line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        wr.bytes(line.data(), line.size());
    }
    return true;
}

Probed wbmpProbe(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    ByteReader r(data, size);
    uint32_t width = 0;
    uint32_t height = 0;
    if (page != 0 || !readHeader(r, width, height).empty() || !withinLimits(width, height) ||
        fileSize - r.pos() < dataBytes(width, height))
        return Probed::Unknown;
    out.width = width;
    out.height = height;
    out.bpp = 1;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec wbmpCodec() {
    return {IMAGE_TYPE_WBMP, kName, wbmpSniff, wbmpDecode, wbmpEncode, false, wbmpProbe};
}

}  // namespace kit::codecs
