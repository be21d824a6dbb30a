// ZSoft PCX: reads 1, 2, 4 and 8 bits in one plane, 1 bit in 2 to 4 planes, and 8 bits
// in 3 or 4 planes (RGB, RGBA), raw or run-length encoded; writes 1-bit, 4-bit (four
// planes), 8-bit with the trailing palette and 24-bit (three planes), run-length encoded.
#include <algorithm>
#include <array>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/raster_util.h"
#include "kit/codecs/work_limits.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kName = "PCX";
constexpr size_t kHeaderSize = 128;
// 769 = 1 marker byte + 256 × 3 colour bytes.
constexpr size_t kTrailingPaletteSize = 769;  // 0x0C then 256 red-green-blue triples
constexpr uint8_t kPaletteMarker = 0x0C;

// The sixteen colours of the EGA default palette, for 16-colour files whose header
// palette is empty.
constexpr std::array<uint32_t, 16> kEgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The fields of the fixed 128-byte header; colourMap points into the input bytes, so it is valid
// only while they are.
struct Header {
    uint8_t manufacturer = 0;
    uint8_t version = 0;
    uint8_t encoding = 0;
    uint8_t bitsPerPixel = 0;
    uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t hDpi = 0, vDpi = 0;
    const uint8_t* colourMap = nullptr;  // 16 red-green-blue triples
    uint8_t planes = 0;
    uint16_t bytesPerLine = 0;

    // Bounds are inclusive: xMin 0, xMax 639 gives 640; done in 32 bits so 0..65535 yields 65536
    // without wrapping, and headerProblem rejects xMax < xMin before the size is used.
    uint32_t width() const { return uint32_t{xMax} - xMin + 1; }
    uint32_t height() const { return uint32_t{yMax} - yMin + 1; }
    // 64-bit, so lineBytes() × height() cannot overflow when the two are multiplied for the fill
    // check.
    uint64_t lineBytes() const { return uint64_t{planes} * bytesPerLine; }
};

Header readHeader(ByteReader& r) {
    Header h;
    h.manufacturer = r.u8();
    h.version = r.u8();
    h.encoding = r.u8();
    h.bitsPerPixel = r.u8();
    h.xMin = r.u16le();
    h.yMin = r.u16le();
    h.xMax = r.u16le();
    h.yMax = r.u16le();
    h.hDpi = r.u16le();
    h.vDpi = r.u16le();
    // 48 bytes are 16 red-green-blue triples; the byte after them is skipped.
    h.colourMap = r.take(48);
    r.skip(1);
    h.planes = r.u8();
    h.bytesPerLine = r.u16le();
    // Fields end at byte 68; the rest of the 128 bytes is padding, so the reader is left at the
    // pixel data.
    r.skip(kHeaderSize - r.pos());
    return h;
}

// The image depth for the plane layout; 0 when the layout is not supported.
int depthFor(const Header& h) {
    const int b = h.bitsPerPixel;
    const int p = h.planes;
    if (p == 1 && b == 1)
        return 1;
    if ((b == 1 && p >= 2 && p <= 4) || (p == 1 && (b == 2 || b == 4)))
        return 4;
    if (p == 1 && b == 8)
        return 8;
    if (b == 8 && (p == 3 || p == 4))
        return 24;
    return 0;
}

// Why the header cannot be decoded; empty when it is consistent.
std::string headerProblem(const Header& h) {
    if (h.manufacturer != 0x0A)
        return "not a PCX file";
    // Versions 0, 2, 3, 4 and 5 pass.
    if (h.version > 5 || h.version == 1)
        return "unknown version " + std::to_string(h.version);
    if (h.encoding > 1)
        return "unknown encoding " + std::to_string(h.encoding);
    if (depthFor(h) == 0)
        return "unsupported layout of " + std::to_string(h.bitsPerPixel) + " bits in " +
               std::to_string(h.planes) + " planes";
    if (h.xMax < h.xMin || h.yMax < h.yMin)
        return "invalid image extent";
    // Checks a single plane: a width of 640 at 1 bit needs at least 80 bytes per line.
    if (uint64_t{h.bytesPerLine} * 8 < uint64_t{h.width()} * h.bitsPerPixel)
        return "bytes per line (" + std::to_string(h.bytesPerLine) + ") too few for a width of " +
               std::to_string(h.width());
    return {};
}

bool pcxSniff(const uint8_t* data, size_t size) {
    // Asks for at least one byte past the header, since a file of only a header holds no pixels.
    if (size < kHeaderSize + 1)
        return false;
    ByteReader r(data, size);
    return headerProblem(readHeader(r)).empty();
}

// One PCX run: a byte with both top bits set counts the byte after it (0..63 times);
// any other byte stands for itself.
bool nextPcxRun(ByteReader& r, uint8_t& value, unsigned& count) {
    if (r.remaining() == 0)
        return false;
    const uint8_t b = r.u8();
    if ((b & 0xC0) != 0xC0) {
        count = 1;
        value = b;
        return true;
    }
    count = b & 0x3Fu;
    if (r.remaining() == 0)
        return false;
    value = r.u8();
    return true;
}

void setHeaderPalette(const Header& h, int depth, Image& out) {
    std::vector<RgbQuad> palette;
    bool empty = true;
    for (int i = 0; i < 16; ++i) {
        const uint8_t* t = h.colourMap + 3 * i;
        // The file stores red, green, blue; RgbQuad takes them reversed. empty stays true only
        // when all 16 triples are zero.
        palette.push_back(RgbQuad{t[2], t[1], t[0], 0});
        empty = empty && t[0] == 0 && t[1] == 0 && t[2] == 0;
    }
    if (depth == 1) {
        // Two equal entries (usually an empty map) mean plain black and white.
        if (palette[0] == palette[1])
            palette = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
    } else if (empty) {
        // Only for 2- and 4-bit results whose whole map is zero, the EGA colours replace it, each
        // 0xRRGGBB split into blue, green and red bytes.
        for (size_t i = 0; i < palette.size(); ++i) {
            const uint32_t v = kEgaPalette[i];  // 0xRRGGBB
            palette[i] = RgbQuad{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                 static_cast<uint8_t>(v >> 16), 0};
        }
    }
    out.setPalette(palette);
}

// Converts one decoded scan line (all planes) into an image row.
void storeLine(const Header& h, const uint8_t* line, uint8_t* row, uint8_t* alpha, uint32_t w) {
    const size_t bpl = h.bytesPerLine;
    // One-plane 1-, 4- and 8-bit lines already have the image's packing, so ceil(w × bits / 8)
    // bytes are copied: 10 pixels at 4 bits copy 5. A 2-bit plane falls through to the loop below.
    if (h.planes == 1 && (h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8)) {
        std::copy(line, line + (size_t{w} * h.bitsPerPixel + 7) / 8, row);
        return;
    }
    if (h.bitsPerPixel == 8) {  // red, green, blue (and alpha) planes
        for (uint32_t x = 0; x < w; ++x) {
            // Plane 0 is red, 1 green, 2 blue; the image row stores blue, green, red, so red goes
            // to byte 3x + 2.
            row[3 * x] = line[2 * bpl + x];
            row[3 * x + 1] = line[bpl + x];
            row[3 * x + 2] = line[x];
            if (alpha)
                alpha[x] = line[3 * bpl + x];
        }
        return;
    }
    for (uint32_t x = 0; x < w; ++x) {  // into 4-bit indexes
        unsigned index = 0;
        if (h.bitsPerPixel == 2) {
            // Four pixels per byte, high bits first: x = 5 reads byte 1 shifted right by 4.
            index = (line[x / 4] >> (6 - 2 * (x % 4))) & 3u;
        } else {
            for (unsigned p = 0; p < h.planes; ++p)
                index |= ((line[p * bpl + x / 8] >> (7 - x % 8)) & 1u) << p;
        }
        uint8_t& b = row[x / 2];
        // An even x sets the high nibble and clears the low; the following odd x ORs in the low
        // one, which relies on x rising.
        b = static_cast<uint8_t>((x & 1) ? (b | index) : (index << 4));
    }
}

bool pcxDecode(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (!checkSinglePage(page, kName, error))
        return false;
    if (size < kHeaderSize)
        return fail(error, kName, "file too short for a header");
    ByteReader header(data, size);
    const Header h = readHeader(header);
    if (const std::string problem = headerProblem(h); !problem.empty())
        return fail(error, kName, problem);
    const int depth = depthFor(h);

    // An 8-bit picture keeps its palette after the pixel data.
    size_t dataEnd = size;
    const uint8_t* trailingPalette = nullptr;
    // The palette is taken only for 8-bit images, when the file is long enough and the marker sits
    // exactly 769 bytes from the end; the pixel data then stops before it.
    if (depth == 8 && size >= kHeaderSize + kTrailingPaletteSize &&
        data[size - kTrailingPaletteSize] == kPaletteMarker) {
        dataEnd = size - kTrailingPaletteSize;
        trailingPalette = data + dataEnd + 1;
    }
    // A two-byte run yields at most 63 bytes.
    constexpr uint64_t kRatioPcxRuns = 32;
    // dataEnd − kHeaderSize cannot underflow: size ≥ 128 was checked, and dataEnd shrinks only
    // when size ≥ 128 + 769.
    if (!checkFill(h.lineBytes() * h.height(), dataEnd - kHeaderSize,
                   h.encoding == 1 ? kRatioPcxRuns : kRatioRaw, kName, "truncated pixel data",
                   error))
        return false;

    if (!createImage(out, h.width(), h.height(), depth, kName, error))
        return false;
    // 1- and 4-bit images take the header palette; an 8-bit file without a trailing palette is
    // left with no palette set here.
    if (depth == 1 || depth == 4)
        setHeaderPalette(h, depth, out);
    if (trailingPalette) {
        std::vector<RgbQuad> palette(256);
        for (size_t i = 0; i < 256; ++i) {
            const uint8_t* t = trailingPalette + 3 * i;
            palette[i] = RgbQuad{t[2], t[1], t[0], 0};
        }
        out.setPalette(palette);
    }
    // The fourth 8-bit plane becomes the alpha plane.
    const bool withAlpha = depth == 24 && h.planes == 4;
    if (withAlpha && !out.alphaCreate())
        return fail(error, kName, out.lastError());
    // Resolution is kept only when both values are nonzero.
    if (h.hDpi > 0 && h.vDpi > 0) {
        out.setXDpi(h.hDpi);
        out.setYDpi(h.vDpi);
    }

    // The reader is bounded at dataEnd, so runs can never consume the trailing palette as pixels.
    ByteReader r(data, dataEnd);
    r.seek(kHeaderSize);
    // Encoding 1 has runs split by nextPcxRun; encoding 0 is passed as raw bytes.
    RunLengthStream stream(r, h.encoding == 1, nextPcxRun);
    // Each decoded line holds all planes, including the padding past the width.
    std::vector<uint8_t> line(static_cast<size_t>(h.lineBytes()));
    for (uint32_t y = 0; y < h.height(); ++y) {
        if (!stream.fill(line.data(), line.size()))
            return fail(error, kName, "truncated pixel data at row " + std::to_string(y));
        // PCX stores the top line first, hence rowFromTop.
        storeLine(h, line.data(), rowFromTop(out, y), withAlpha ? alphaRowFromTop(out, y) : nullptr,
                  h.width());
    }
    // Runs may cross from one line into the next, but a run still unfinished after the last row is
    // an error.
    if (stream.pending() > 0)
        return fail(error, kName, "run-length run goes past the end of the image");
    out.setNumFrames(1);
    return true;
}

// Run-length encodes one plane's line: runs of up to 63, single bytes below 0xC0 as is.
void encodeLine(const uint8_t* line, size_t count, ByteWriter& wr) {
    for (size_t i = 0; i < count;) {
        const uint8_t v = line[i];
        size_t run = 1;
        while (i + run < count && run < 63 && line[i + run] == v)
            ++run;
        if (run > 1 || v >= 0xC0)
            wr.u8(static_cast<uint8_t>(0xC0 | run));
        wr.u8(v);
        i += run;
    }
}

bool pcxEncode(const std::vector<const Image*>& pages, const std::string&,
               std::vector<uint8_t>& out, std::string& error) {
    // Only the first page is written.
    const Image& image = *pages[0];
    const int depth = image.bpp();
    const uint32_t w = image.width();
    const uint32_t h = image.height();
    // Depth 4 becomes four 1-bit planes, 24 three 8-bit planes, and 1 and 8 a single plane of
    // their own depth.
    const uint8_t bitsPerPlane = depth == 4 ? 1 : static_cast<uint8_t>(depth == 24 ? 8 : depth);
    const uint8_t planes = depth == 4 ? 4 : (depth == 24 ? 3 : 1);
    // Rounded up to an even count: 10 pixels at 1 bit are 10 bits, (10 + 15) / 16 = 1, so 2 bytes.
    const size_t bytesPerLine = ((size_t{w} * bitsPerPlane + 15) / 16) * 2;  // even
    if (bytesPerLine > 0xFFFF)
        return fail(error, kName, "a line of " + std::to_string(w) + " pixels is too long for PCX");

    ByteWriter wr(out);
    wr.u8(0x0A);
    wr.u8(5);  // version 3.0 and later
    wr.u8(1);  // run-length encoded
    wr.u8(bitsPerPlane);
    wr.u16le(0);
    wr.u16le(0);
    wr.u16le(static_cast<uint16_t>(w - 1));
    wr.u16le(static_cast<uint16_t>(h - 1));
    wr.u16le(static_cast<uint16_t>(std::clamp(image.xDpi(), 0, 65535)));
    wr.u16le(static_cast<uint16_t>(std::clamp(image.yDpi(), 0, 65535)));
    // The header map holds the first 16 palette colours of images up to 4 bits; other depths and
    // missing entries are written as zeros.
    for (int i = 0; i < 16; ++i) {
        const RgbQuad c = depth <= 4 ? image.paletteColor(i) : RgbQuad{};
        wr.u8(i < image.numColors() ? c.red : 0);
        wr.u8(i < image.numColors() ? c.green : 0);
        wr.u8(i < image.numColors() ? c.blue : 0);
    }
    wr.u8(0);
    wr.u8(planes);
    wr.u16le(static_cast<uint16_t>(bytesPerLine));
    wr.u16le(paletteIsGrey(image) ? 2 : 1);  // grey or colour palette
    // Pads the header with zeros to 128 bytes.
    wr.zeros(kHeaderSize - wr.size());

    std::vector<uint8_t> plane(bytesPerLine);
    for (uint32_t y = 0; y < h; ++y) {
        // Image rows run bottom-up and PCX lines top-down, so file line y is image row h − 1 − y.
        const uint8_t* row = image.row(h - 1 - y);
        for (unsigned p = 0; p < planes; ++p) {
            // Clearing each plane keeps padding past the width at zero and lets the 4-bit case
            // only OR bits in.
            std::fill(plane.begin(), plane.end(), uint8_t{0});
            if (depth == 24) {
                for (uint32_t x = 0; x < w; ++x)
                    plane[x] = row[3 * x + 2 - p];
            } else if (depth == 4) {
                for (uint32_t x = 0; x < w; ++x) {
                    // An even x holds its index in the high nibble.
                    const unsigned index = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
                    if ((index >> p) & 1u)
                        plane[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            } else {
                std::copy(row, row + (size_t{w} * depth + 7) / 8, plane.begin());
            }
            encodeLine(plane.data(), plane.size(), wr);
        }
    }
    if (depth == 8) {
        wr.u8(kPaletteMarker);
        for (const RgbQuad& c : image.palette()) {
            wr.u8(c.red);
            wr.u8(c.green);
            wr.u8(c.blue);
        }
    }
    return true;
}

// The header tells everything listed. Whether the pixel data is long enough depends on
// a palette at the end of the file, which the first bytes may not reach.
Probed pcxProbe(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    // A single page only, and the whole 128-byte header must be in data.
    if (page != 0 || size < kHeaderSize)
        return Probed::Unknown;
    ByteReader header(data, size);
    const Header h = readHeader(header);
    if (!headerProblem(h).empty() || !withinLimits(h.width(), h.height()))
        return Probed::Unknown;
    const int depth = depthFor(h);
    const uint64_t total = h.lineBytes() * h.height();
    const auto holds = [&](uint64_t available) {
        // Raw data needs one byte per pixel byte; encoded data may expand at most 63 / 2, so 1000
        // available bytes can cover 31500.
        return h.encoding == 0 ? available >= total : available * 63 / 2 >= total;
    };
    if (!holds(fileSize - kHeaderSize))
        return Probed::Unknown;
    const bool maybePalette = depth == 8 && fileSize >= kHeaderSize + kTrailingPaletteSize;
    // When the data minus a possible palette cannot hold the pixels, whether that palette is there
    // decides; only the whole file can tell, so a prefix asks for it.
    if (maybePalette && !holds(fileSize - kHeaderSize - kTrailingPaletteSize))
        return size < fileSize ? Probed::NeedWholeFile : Probed::Unknown;
    out.width = h.width();
    out.height = h.height();
    out.bpp = depth;
    out.alpha = depth == 24 && h.planes == 4;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec pcxCodec() {
    return {IMAGE_TYPE_PCX, kName, pcxSniff, pcxDecode, pcxEncode, false, pcxProbe};
}

}  // namespace kit::codecs
