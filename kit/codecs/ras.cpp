// Sun raster: reads 1, 8, 24 and 32-bit images, raw or byte-encoded (run-length with
// the 0x80 escape), with an optional planar RGB colour map, in BGR or RGB order; rows
// are padded to 16 bits. All numbers big-endian.
#include <algorithm>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/raster_util.h"
#include "kit/codecs/work_limits.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kName = "Sun raster";
constexpr uint32_t kMagic = 0x59A66A95;
constexpr size_t kHeaderSize = 32;
// Raster types 0 (old) and 1 (standard) are raw BGR; 2 is byte-encoded; 3 is raw RGB.
constexpr uint32_t kTypeByteEncoded = 2, kTypeRgb = 3;
// Colour map types: 0 none, 1 planar RGB, 2 raw (skipped).
constexpr uint32_t kMapRgb = 1, kMapRaw = 2;
constexpr uint8_t kEscape = 0x80;

struct Header {
    uint32_t magic = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t type = 0;
    uint32_t mapType = 0;
    uint32_t mapLength = 0;
    uint64_t lineBytes() const { return (uint64_t{width} * depth + 15) / 16 * 2; }
};

Header readHeader(ByteReader& r) {
    Header h;
    h.magic = r.u32be();
    h.width = r.u32be();
    h.height = r.u32be();
    h.depth = r.u32be();
    r.u32be();  // length of the pixel data; 0 in old files, and not needed
    h.type = r.u32be();
    h.mapType = r.u32be();
    h.mapLength = r.u32be();
    return h;
}

std::string headerProblem(const Header& h) {
    if (h.magic != kMagic)
        return "not a Sun raster file";
    if (h.type > kTypeRgb)
        return "unsupported raster type " + std::to_string(h.type);
    if (h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32)
        return "unsupported depth " + std::to_string(h.depth);
    if (h.mapType > kMapRaw)
        return "unsupported colour map type " + std::to_string(h.mapType);
    if (h.mapType == kMapRgb && h.mapLength % 3 != 0)
        return "colour map length " + std::to_string(h.mapLength) + " is not a multiple of 3";
    if (h.width == 0 || h.height == 0)
        return "image has no pixels (" + std::to_string(h.width) + "x" + std::to_string(h.height) +
               ")";
    return {};
}

bool rasSniff(const uint8_t* data, size_t size) {
    if (size < kHeaderSize)
        return false;
    ByteReader r(data, size);
    return readHeader(r).magic == kMagic;
}

// One Sun raster run: 0x80 0 is one 0x80 byte, 0x80 n v is n + 1 bytes of v, any other
// byte stands for itself.
bool nextRasRun(ByteReader& r, uint8_t& value, unsigned& count) {
    if (r.remaining() == 0)
        return false;
    value = r.u8();
    count = 1;
    if (value == kEscape) {
        const uint8_t n = r.u8();
        if (n != 0) {
            count = n + 1u;
            value = r.u8();
        }
    }
    return !r.failed();
}

void setPalette(const Header& h, const uint8_t* map, Image& out) {
    if (map && h.mapType == kMapRgb && h.mapLength >= 6) {
        const size_t n = h.mapLength / 3;
        std::vector<RgbQuad> palette;
        for (size_t i = 0; i < std::min<size_t>(n, 256); ++i)
            palette.push_back(RgbQuad{map[2 * n + i], map[n + i], map[i], 0});
        out.setPalette(palette);
    } else if (h.depth == 1) {
        out.setPalette({RgbQuad{255, 255, 255, 0}, RgbQuad{0, 0, 0, 0}});  // 1 is black
    }  // 8 bits without a map: the grey ramp create() made
}

bool rasDecode(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (!checkSinglePage(page, kName, error))
        return false;
    if (size < kHeaderSize)
        return fail(error, kName, "file too short for a header");
    ByteReader r(data, size);
    const Header h = readHeader(r);
    if (const std::string problem = headerProblem(h); !problem.empty())
        return fail(error, kName, problem);
    const uint8_t* map = r.take(h.mapLength);
    if (!map)
        return fail(error, kName, "truncated colour map");

    const bool encoded = h.type == kTypeByteEncoded;
    // Three encoded bytes yield at most 256.
    constexpr uint64_t kRatioRasRuns = 86;
    if (!checkFill(h.lineBytes() * h.height, r.remaining(), encoded ? kRatioRasRuns : kRatioRaw,
                   kName, "truncated pixel data", error))
        return false;
    const int bpp = h.depth == 32 ? 24 : static_cast<int>(h.depth);
    if (!createImage(out, h.width, h.height, bpp, kName, error))
        return false;
    if (bpp <= 8)
        setPalette(h, map, out);
    const bool withAlpha = h.depth == 32;
    if (withAlpha && !out.alphaCreate())
        return fail(error, kName, out.lastError());

    const bool rgbOrder = h.type == kTypeRgb;
    const size_t pixelBytes = h.depth / 8;
    const size_t colourAt = h.depth == 32 ? 1 : 0;  // 32-bit pixels lead with alpha or padding
    bool anyAlpha = false;
    RunLengthStream stream(r, encoded, nextRasRun);
    std::vector<uint8_t> line(static_cast<size_t>(h.lineBytes()));
    for (uint32_t y = 0; y < h.height; ++y) {
        if (!stream.fill(line.data(), line.size()))
            return fail(error, kName, "truncated pixel data at row " + std::to_string(y));
        uint8_t* row = rowFromTop(out, y);
        if (bpp <= 8) {
            std::copy(line.begin(),
                      line.begin() + static_cast<long>((size_t{h.width} * bpp + 7) / 8), row);
            continue;
        }
        uint8_t* alpha = withAlpha ? alphaRowFromTop(out, y) : nullptr;
        for (uint32_t x = 0; x < h.width; ++x) {
            const uint8_t* p = line.data() + x * pixelBytes;
            const uint8_t* c = p + colourAt;
            row[3 * x] = rgbOrder ? c[2] : c[0];
            row[3 * x + 1] = c[1];
            row[3 * x + 2] = rgbOrder ? c[0] : c[2];
            if (alpha) {
                alpha[x] = p[0];
                anyAlpha = anyAlpha || p[0] != 0;
            }
        }
    }
    if (stream.pending() > 0)
        return fail(error, kName, "run-length run goes past the end of the image");
    // Zeros everywhere in the leading byte are padding, not a transparent picture.
    if (withAlpha && !anyAlpha)
        out.alphaDelete();
    out.setNumFrames(1);
    return true;
}

// The header tells everything listed but whether 32-bit pixels carry alpha.
Probed rasProbe(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (page != 0 || size < kHeaderSize)
        return Probed::Unknown;
    ByteReader r(data, size);
    const Header h = readHeader(r);
    if (!headerProblem(h).empty() || h.depth == 32 || !withinLimits(h.width, h.height) ||
        fileSize - kHeaderSize < h.mapLength)
        return Probed::Unknown;
    const uint64_t available = fileSize - kHeaderSize - h.mapLength;
    const uint64_t total = h.lineBytes() * h.height;
    if (h.type == kTypeByteEncoded ? available * 256 / 3 < total : available < total)
        return Probed::Unknown;
    out.width = h.width;
    out.height = h.height;
    out.bpp = static_cast<int>(h.depth);
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec rasCodec() {
    return {IMAGE_TYPE_RAS, kName, rasSniff, rasDecode, nullptr, false, rasProbe};
}

}  // namespace kit::codecs
