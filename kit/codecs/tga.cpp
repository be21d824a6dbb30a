// Truevision TGA: reads colour-mapped, true-colour and grey images (grey with an alpha
// byte too), raw or run-length encoded, from any origin; writes uncompressed files with
// the bottom-left origin.
#include <cstring>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/raster_util.h"
#include "kit/convert.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kName = "TGA";
constexpr size_t kHeaderSize = 18;
// The TGA 2.0 footer: extension and developer area offsets, then this signature with its NUL.
constexpr char kSignature[] = "TRUEVISION-XFILE.";
constexpr size_t kFooterSize = 8 + sizeof kSignature;

struct Header {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;

    int kind() const { return imageType & 7; }  // 1 colour-mapped, 2 true colour, 3 grey
    bool rle() const { return imageType >= 9; }
    int alphaBits() const { return descriptor & 0x0F; }
    bool rightToLeft() const { return (descriptor & 0x10) != 0; }
    bool topDown() const { return (descriptor & 0x20) != 0; }
    size_t pixelBytes() const { return (pixelBits + 7u) / 8u; }
    size_t mapBytes() const {
        return mapType == 1 ? size_t{mapLength} * ((mapEntryBits + 7u) / 8u) : 0;
    }
    size_t dataOffset() const { return kHeaderSize + idLength + mapBytes(); }
};

Header readHeader(ByteReader& r) {
    Header h;
    h.idLength = r.u8();
    h.mapType = r.u8();
    h.imageType = r.u8();
    h.mapFirst = r.u16le();
    h.mapLength = r.u16le();
    h.mapEntryBits = r.u8();
    r.skip(4);  // x and y origin of the screen position
    h.width = r.u16le();
    h.height = r.u16le();
    h.pixelBits = r.u8();
    h.descriptor = r.u8();
    return h;
}

bool isColourSize(int bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Why the header cannot be decoded; empty when its fields are consistent.
std::string headerProblem(const Header& h) {
    const int t = h.imageType;
    if (t != 1 && t != 2 && t != 3 && t != 9 && t != 10 && t != 11)
        return "unsupported image type " + std::to_string(t);
    if (h.mapType > 1)
        return "invalid colour map type " + std::to_string(h.mapType);
    if (h.mapType == 1 && !isColourSize(h.mapEntryBits))
        return "unsupported colour map entry size " + std::to_string(h.mapEntryBits);
    if (h.kind() == 1 && (h.mapType != 1 || h.mapLength == 0))
        return "colour-mapped image without a colour map";
    if (h.kind() == 1 && h.pixelBits != 8)
        return "unsupported colour index size " + std::to_string(h.pixelBits) + " bits";
    if (h.kind() == 2 && !isColourSize(h.pixelBits))
        return "unsupported true-colour depth " + std::to_string(h.pixelBits);
    if (h.kind() == 3 && h.pixelBits != 8 && h.pixelBits != 16)
        return "unsupported grey depth " + std::to_string(h.pixelBits);
    if (h.descriptor & 0xC0)
        return "interleaved rows are not supported";
    if (h.width == 0 || h.height == 0)
        return "image has no pixels (" + std::to_string(h.width) + "x" + std::to_string(h.height) +
               ")";
    return {};
}

// The fewest data bytes that can hold the pixels: raw, or in runs of 128.
uint64_t minimumDataBytes(const Header& h) {
    const uint64_t pixels = uint64_t{h.width} * h.height;
    if (!h.rle())
        return pixels * h.pixelBytes();
    return (pixels + 127) / 128 * (1 + h.pixelBytes());
}

// A colour map entry or true-colour pixel; the fourth byte is its alpha (255 when the
// entry carries none). 16-bit values carry alpha in their top bit only with useAlpha.
RgbQuad colourOf(const uint8_t* p, int bits, bool useAlpha) {
    if (bits == 15 || bits == 16) {
        const unsigned v = p[0] | (p[1] << 8);
        auto expand = [](unsigned five) { return static_cast<uint8_t>((five << 3) | (five >> 2)); };
        const uint8_t a = (bits == 16 && useAlpha) ? ((v & 0x8000) ? 255 : 0) : 255;
        return RgbQuad{expand(v & 0x1F), expand((v >> 5) & 0x1F), expand((v >> 10) & 0x1F), a};
    }
    return RgbQuad{p[0], p[1], p[2], bits == 32 ? p[3] : uint8_t{255}};
}

// Yields one pixel's bytes at a time from raw or run-length encoded data.
class PixelStream {
public:
    PixelStream(ByteReader& reader, size_t pixelBytes, bool rle)
        : r_(reader), bytes_(pixelBytes), rle_(rle) {}

    // The next pixel, or nullptr when the data ends.
    const uint8_t* next() {
        if (!rle_)
            return r_.take(bytes_);
        if (left_ == 0) {
            if (r_.remaining() == 0)
                return nullptr;
            const uint8_t packet = r_.u8();
            left_ = (packet & 0x7Fu) + 1;
            run_ = (packet & 0x80) != 0;
            if (run_ && !(runPixel_ = r_.take(bytes_)))
                return nullptr;
        }
        --left_;
        return run_ ? runPixel_ : r_.take(bytes_);
    }
    // Pixels of the current packet not yet taken.
    unsigned pending() const { return left_; }

private:
    ByteReader& r_;
    size_t bytes_;
    bool rle_;
    unsigned left_ = 0;
    bool run_ = false;
    const uint8_t* runPixel_ = nullptr;
};

bool tgaSniff(const uint8_t* data, size_t size) {
    if (size < kHeaderSize)
        return false;
    ByteReader r(data, size);
    const Header h = readHeader(r);
    if (!headerProblem(h).empty())
        return false;
    if (h.mapType == 0 && (h.mapFirst != 0 || h.mapLength != 0))
        return false;
    if (h.alphaBits() > 8)
        return false;
    if (h.dataOffset() > size)
        return false;
    if (size >= h.dataOffset() + kFooterSize &&
        std::memcmp(data + size - sizeof kSignature, kSignature, sizeof kSignature) == 0)
        return true;
    return size - h.dataOffset() >= minimumDataBytes(h);
}

bool readColourMap(ByteReader& r, const Header& h, Image& out) {
    std::vector<RgbQuad> palette(256, RgbQuad{});
    const size_t entryBytes = (h.mapEntryBits + 7u) / 8u;
    const bool useAlpha = h.alphaBits() > 0;
    bool anyAlpha = false;
    for (size_t i = 0; i < h.mapLength; ++i) {
        const uint8_t* p = r.take(entryBytes);
        if (!p)
            return false;
        const size_t index = h.mapFirst + i;
        if (index >= palette.size())
            continue;
        RgbQuad c = colourOf(p, h.mapEntryBits, useAlpha);
        if (!useAlpha)
            c.reserved = 255;
        anyAlpha = anyAlpha || c.reserved != 255;
        palette[index] = c;
    }
    if (!anyAlpha)
        for (RgbQuad& c : palette)
            c.reserved = 0;
    out.setPalette(palette);
    out.setPaletteHasAlpha(anyAlpha);
    return true;
}

bool tgaDecode(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (!checkSinglePage(page, kName, error))
        return false;
    if (size < kHeaderSize)
        return fail(error, kName, "file too short for a header");
    ByteReader r(data, size);
    const Header h = readHeader(r);
    if (const std::string problem = headerProblem(h); !problem.empty())
        return fail(error, kName, problem);
    if (!r.skip(h.idLength))
        return fail(error, kName, "truncated image ID");
    const size_t mapStart = r.pos();
    if (!r.skip(h.mapBytes()))
        return fail(error, kName, "truncated colour map");
    if (r.remaining() < minimumDataBytes(h))
        return fail(error, kName,
                    "truncated pixel data (" + std::to_string(r.remaining()) + " bytes for a " +
                        std::to_string(h.width) + "x" + std::to_string(h.height) + " image)");

    const int kind = h.kind();
    if (!createImage(out, h.width, h.height, kind == 2 ? 24 : 8, kName, error))
        return false;
    if (kind == 1) {
        ByteReader mapReader(data, size);
        mapReader.seek(mapStart);
        readColourMap(mapReader, h, out);
    }
    // Grey pixels of 16 bits are a grey byte and an alpha byte.
    const bool greyAlpha = kind == 3 && h.pixelBits == 16;
    const bool withAlpha =
        greyAlpha || (kind == 2 && (h.pixelBits == 32 || (h.pixelBits == 16 && h.alphaBits() > 0)));
    if (withAlpha && !out.alphaCreate())
        return fail(error, kName, out.lastError());

    PixelStream pixels(r, h.pixelBytes(), h.rle());
    bool anyAlpha = false;
    for (uint32_t i = 0; i < h.height; ++i) {
        const uint32_t y = h.topDown() ? h.height - 1 - i : i;
        uint8_t* row = out.mutableRow(y);
        uint8_t* alpha = withAlpha ? out.mutableAlphaRow(y) : nullptr;
        for (uint32_t j = 0; j < h.width; ++j) {
            const uint32_t x = h.rightToLeft() ? h.width - 1 - j : j;
            const uint8_t* p = pixels.next();
            if (!p)
                return fail(error, kName, "truncated pixel data");
            if (kind != 2) {
                row[x] = p[0];
                if (greyAlpha) {
                    alpha[x] = p[1];
                    anyAlpha = anyAlpha || p[1] != 0;
                }
                continue;
            }
            const RgbQuad c = colourOf(p, h.pixelBits, withAlpha);
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
            if (alpha) {
                alpha[x] = c.reserved;
                anyAlpha = anyAlpha || c.reserved != 0;
            }
        }
    }
    if (pixels.pending() > 0)
        return fail(error, kName, "run-length packet runs past the end of the image");
    // A 32-bit colour or 16-bit grey file that declares no alpha bits and holds only zeros
    // in its alpha byte uses that byte as padding: keep the picture opaque.
    if (withAlpha && (h.pixelBits == 32 || greyAlpha) && h.alphaBits() == 0 && !anyAlpha)
        out.alphaDelete();
    out.setNumFrames(1);
    return true;
}

// Writes 8-bit colour-mapped (any palette image without an alpha plane), 24-bit, or
// 32-bit with alpha (any image with an alpha plane), uncompressed, bottom row first.
bool tgaEncode(const std::vector<const Image*>& pages, const std::string&,
               std::vector<uint8_t>& out, std::string& error) {
    const Image& source = *pages[0];
    const bool trueColour = source.bpp() == 24 || source.alphaIsValid();
    const Image image = trueColour ? toTrueColor(source) : source;
    if (!image.isValid())
        return fail(error, kName, image.lastError());
    const bool alpha = trueColour && image.alphaIsValid();
    const bool mapAlpha = !trueColour && image.paletteHasAlpha();
    const uint32_t w = image.width();
    const uint32_t h = image.height();

    ByteWriter wr(out);
    wr.u8(0);                   // no image ID
    wr.u8(trueColour ? 0 : 1);  // colour map present
    wr.u8(trueColour ? 2 : 1);  // uncompressed true colour or colour-mapped
    wr.u16le(0);                // first map entry
    wr.u16le(static_cast<uint16_t>(image.numColors()));
    wr.u8(trueColour ? 0 : (mapAlpha ? 32 : 24));
    wr.u16le(0);
    wr.u16le(0);
    wr.u16le(static_cast<uint16_t>(w));
    wr.u16le(static_cast<uint16_t>(h));
    wr.u8(trueColour ? (alpha ? 32 : 24) : 8);
    wr.u8((alpha || mapAlpha) ? 8 : 0);  // alpha bits; origin bottom-left
    for (const RgbQuad& c : image.palette()) {
        wr.u8(c.blue);
        wr.u8(c.green);
        wr.u8(c.red);
        if (mapAlpha)
            wr.u8(c.reserved);
    }
    out.reserve(out.size() + uint64_t{w} * h * (alpha ? 4 : 3) + kFooterSize);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = image.row(y);
        const uint8_t* a = alpha ? image.alphaRow(y) : nullptr;
        for (uint32_t x = 0; x < w; ++x) {
            if (!trueColour) {
                wr.u8(image.pixelIndex(x, y));
                continue;
            }
            wr.bytes(row + 3 * x, 3);
            if (a)
                wr.u8(a[x]);
        }
    }
    wr.u32le(0);  // no extension area
    wr.u32le(0);  // no developer area
    wr.bytes(kSignature, sizeof kSignature);
    return true;
}

// The header and colour map tell everything listed, unless the alpha bytes of a file
// that declares no alpha bits may be padding (only the pixels tell).
Probed tgaProbe(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (page != 0 || size < kHeaderSize)
        return Probed::Unknown;
    ByteReader r(data, size);
    const Header h = readHeader(r);
    if (!headerProblem(h).empty() || !withinLimits(h.width, h.height) ||
        fileSize < h.dataOffset() || fileSize - h.dataOffset() < minimumDataBytes(h))
        return Probed::Unknown;
    if (size < h.dataOffset())
        return Probed::NeedWholeFile;
    const int kind = h.kind();
    const bool greyAlpha = kind == 3 && h.pixelBits == 16;
    const bool withAlpha =
        greyAlpha || (kind == 2 && (h.pixelBits == 32 || (h.pixelBits == 16 && h.alphaBits() > 0)));
    if (withAlpha && (h.pixelBits == 32 || greyAlpha) && h.alphaBits() == 0)
        return Probed::Unknown;
    bool mapAlpha = false;
    if (kind == 1) {
        Image palette;
        palette.create(1, 1, 8);
        r.seek(kHeaderSize + h.idLength);
        readColourMap(r, h, palette);
        mapAlpha = palette.paletteHasAlpha();
    }
    out.width = h.width;
    out.height = h.height;
    out.bpp = kind == 2 ? 24 : 8;
    out.alpha = withAlpha || mapAlpha;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec tgaCodec() {
    return {IMAGE_TYPE_TGA, kName, tgaSniff, tgaDecode, tgaEncode, false, tgaProbe};
}

}  // namespace kit::codecs
