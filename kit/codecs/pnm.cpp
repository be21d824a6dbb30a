// Portable any map: reads P1 to P6 (bitmap, grey map and pixel map, ASCII or binary,
// maxval up to 65535) and P7 (PAM: grey, grey with alpha, RGB, RGB with alpha); writes
// binary P4, P5 or P6, chosen by the target's extension and the image.
#include <algorithm>
#include <limits>
#include <vector>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/raster_util.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kName = "PNM";

bool isSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Reads the text parts of the files: numbers and words, with white space and
// comments (from # to the end of the line) between them.
class Text {
public:
    explicit Text(ByteReader& r) : r_(r) {}

    void skipSpace() {
        while (r_.remaining() > 0) {
            const uint8_t c = r_.data()[r_.pos()];
            if (c == '#') {
                while (r_.remaining() > 0 && r_.data()[r_.pos()] != '\n' &&
                       r_.data()[r_.pos()] != '\r')
                    r_.skip(1);
            } else if (isSpace(c)) {
                r_.skip(1);
            } else {
                return;
            }
        }
    }
    // A decimal number of up to 32 bits after optional space.
    bool number(uint32_t& value) {
        skipSpace();
        uint64_t v = 0;
        size_t digits = 0;
        while (r_.remaining() > 0 && isDigit(r_.data()[r_.pos()])) {
            v = v * 10 + (r_.u8() - '0');
            if (v > std::numeric_limits<uint32_t>::max())
                return false;
            ++digits;
        }
        value = static_cast<uint32_t>(v);
        return digits > 0;
    }
    // One digit, for P1 pixels, which need no space between them.
    bool bit(uint32_t& value) {
        skipSpace();
        if (r_.remaining() == 0 || (r_.data()[r_.pos()] != '0' && r_.data()[r_.pos()] != '1'))
            return false;
        value = r_.u8() - '0';
        return true;
    }
    // A word of non-space characters after optional space.
    std::string word() {
        skipSpace();
        std::string w;
        while (r_.remaining() > 0 && !isSpace(r_.data()[r_.pos()]))
            w.push_back(static_cast<char>(r_.u8()));
        return w;
    }
    // The single white-space byte that ends a binary file's header.
    bool endOfHeader() { return r_.remaining() > 0 && isSpace(r_.u8()); }

private:
    ByteReader& r_;
};

struct Header {
    int kind = 0;  // 1 to 7, the digit after P
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maxval = 1;
    uint32_t channels = 1;  // samples a pixel
    bool ascii() const { return kind <= 3; }
    size_t sampleBytes() const { return maxval > 255 ? 2 : 1; }
};

// Reads the PAM header lines up to ENDHDR.
std::string readPamHeader(Text& text, Header& h) {
    bool seen[4] = {false, false, false, false};
    for (;;) {
        const std::string key = text.word();
        if (key.empty())
            return "truncated header";
        if (key == "ENDHDR")
            break;
        if (key == "TUPLTYPE") {
            text.word();
            continue;
        }
        uint32_t* fields[] = {&h.width, &h.height, &h.channels, &h.maxval};
        const char* names[] = {"WIDTH", "HEIGHT", "DEPTH", "MAXVAL"};
        const auto it = std::find_if(std::begin(names), std::end(names),
                                     [&](const char* n) { return key == n; });
        if (it == std::end(names))
            return "unknown header line " + key.substr(0, 20);
        const size_t i = static_cast<size_t>(it - std::begin(names));
        if (!text.number(*fields[i]))
            return "bad value for " + key;
        seen[i] = true;
    }
    if (!(seen[0] && seen[1] && seen[2] && seen[3]))
        return "header lacks WIDTH, HEIGHT, DEPTH or MAXVAL";
    if (h.channels < 1 || h.channels > 4)
        return "unsupported DEPTH " + std::to_string(h.channels);
    return {};
}

std::string readHeader(ByteReader& r, Header& h) {
    if (r.size() < 3 || r.u8() != 'P')
        return "not a PNM file";
    h.kind = r.u8() - '0';
    if (h.kind < 1 || h.kind > 7)
        return "not a PNM file";
    Text text(r);
    if (h.kind == 7) {
        if (const std::string problem = readPamHeader(text, h); !problem.empty())
            return problem;
    } else {
        if (!text.number(h.width) || !text.number(h.height))
            return "truncated or bad header";
        if (h.kind != 1 && h.kind != 4 && !text.number(h.maxval))
            return "truncated or bad header";
        h.channels = (h.kind == 3 || h.kind == 6) ? 3 : 1;
    }
    if (h.maxval == 0 || h.maxval > 65535)
        return "invalid maximum value " + std::to_string(h.maxval);
    if (h.width == 0 || h.height == 0)
        return "image has no pixels (" + std::to_string(h.width) + "x" + std::to_string(h.height) +
               ")";
    if (!h.ascii() && !text.endOfHeader())
        return "truncated header";
    return {};
}

bool pnmSniff(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' &&
           (isSpace(data[2]) || data[2] == '#');
}

// Bytes of pixel data the header promises at least: every sample takes one byte or
// more (P4: one bit), which bounds the allocation before it is made.
uint64_t minimumPixelBytes(const Header& h) {
    const uint64_t samples = uint64_t{h.width} * h.height * h.channels;
    return h.kind == 4 ? (uint64_t{h.width} + 7) / 8 * h.height
           : h.ascii() ? samples
                       : samples * h.sampleBytes();
}

// Stores one row of samples: sample(i) gives sample i of the row already scaled to
// 8 bits. The image's rows are blue, green, red; the file's red, green, blue.
template <typename Sample>
void storeRow(const Header& h, Sample sample, uint8_t* row, uint8_t* alpha) {
    const uint32_t w = h.width;
    switch (h.channels) {
        case 1:
            for (uint32_t x = 0; x < w; ++x)
                row[x] = sample(x);
            break;
        case 2:
            for (uint32_t x = 0; x < w; ++x) {
                row[x] = sample(2 * size_t{x});
                alpha[x] = sample(2 * size_t{x} + 1);
            }
            break;
        default:
            for (uint32_t x = 0; x < w; ++x) {
                const size_t i = size_t{x} * h.channels;
                row[3 * size_t{x}] = sample(i + 2);
                row[3 * size_t{x} + 1] = sample(i + 1);
                row[3 * size_t{x} + 2] = sample(i);
                if (h.channels == 4)
                    alpha[x] = sample(i + 3);
            }
            break;
    }
}

// Red, green, blue pixels to blue, green, red: the rows of a P6 file at maxval 255.
void swapRedBlue(const uint8_t* __restrict src, uint8_t* __restrict dst, uint32_t width) {
    for (size_t i = 0; i < size_t{width} * 3; i += 3) {
        dst[i] = src[i + 2];
        dst[i + 1] = src[i + 1];
        dst[i + 2] = src[i];
    }
}

// P4: 1 is black in the file, white is our index 1.
bool readBitmapRows(ByteReader& r, const Header& h, Image& out, std::string& error) {
    const size_t rowBytes = (size_t{h.width} + 7) / 8;
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* row = rowFromTop(out, y);
        const uint8_t* src = r.take(rowBytes);
        if (!src)
            return fail(error, kName, "truncated pixel data");
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>(~src[i]);
    }
    return true;
}

// P5, P6 and P7: rows taken whole, samples scaled by table (copied as they are at maxval 255).
bool readBinaryRows(ByteReader& r, const Header& h, Image& out, std::string& error) {
    const bool wide = h.sampleBytes() == 2;
    const bool verbatim = !wide && h.maxval == 255;
    const ScaleTable scale(h.maxval, wide);
    const uint8_t* table = scale.data();
    const size_t rowBytes = size_t{h.width} * h.channels * h.sampleBytes();
    const size_t used = size_t{h.width} * (h.channels >= 3 ? 3 : 1);
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* row = rowFromTop(out, y);
        std::fill(row + used, row + out.stride(), uint8_t{0});
        uint8_t* alpha = out.alphaIsValid() ? alphaRowFromTop(out, y) : nullptr;
        const uint8_t* src = r.take(rowBytes);
        if (!src)
            return fail(error, kName, "truncated pixel data");
        const auto plain = [src](size_t i) { return src[i]; };
        const auto scaled = [src, table](size_t i) { return table[src[i]]; };
        const auto wideScaled = [src, table](size_t i) {
            return table[(src[2 * i] << 8) | src[2 * i + 1]];
        };
        if (verbatim && h.channels == 1)
            std::copy(src, src + h.width, row);
        else if (verbatim && h.channels == 3)
            swapRedBlue(src, row, h.width);
        else if (verbatim)
            storeRow(h, plain, row, alpha);
        else if (!wide)
            storeRow(h, scaled, row, alpha);
        else
            storeRow(h, wideScaled, row, alpha);
    }
    return true;
}

// P1, P2 and P3: samples parsed one by one.
bool readTextRows(ByteReader& r, const Header& h, Image& out, std::string& error) {
    const ScaleTable scale(h.maxval, h.maxval > 255);
    Text text(r);
    std::vector<uint32_t> samples(size_t{h.width} * h.channels);
    for (uint32_t y = 0; y < h.height; ++y) {
        for (uint32_t& s : samples)
            if (!(h.kind == 1 ? text.bit(s) : text.number(s)))
                return fail(error, kName,
                            "truncated or bad pixel data at row " + std::to_string(y));
        uint8_t* row = rowFromTop(out, y);
        if (h.kind == 1) {
            for (uint32_t x = 0; x < h.width; ++x)
                if (samples[x] == 0)
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        } else {
            storeRow(
                h, [&](size_t i) { return scale(samples[i]); }, row, nullptr);
        }
    }
    return true;
}

bool pnmDecode(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (!checkSinglePage(page, kName, error))
        return false;
    ByteReader r(data, size);
    Header h;
    if (const std::string problem = readHeader(r, h); !problem.empty())
        return fail(error, kName, problem);
    if (r.remaining() < minimumPixelBytes(h))
        return fail(error, kName,
                    "truncated pixel data (" + std::to_string(r.remaining()) + " bytes for a " +
                        std::to_string(h.width) + "x" + std::to_string(h.height) + " image)");

    const bool bitmap = h.kind == 1 || h.kind == 4;
    const int bpp = bitmap ? 1 : (h.channels >= 3 ? 24 : 8);
    // Binary grey and colour rows are written whole, padding included.
    const bool binary = !bitmap && !h.ascii();
    if (binary && !createImageForOverwrite(out, h.width, h.height, bpp, kName, error))
        return false;
    if (!binary && !createImage(out, h.width, h.height, bpp, kName, error))
        return false;
    if (bitmap)
        out.setPalette({RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}});
    if ((h.channels == 2 || h.channels == 4) && !out.alphaCreate())
        return fail(error, kName, out.lastError());

    const bool ok = h.kind == 4 ? readBitmapRows(r, h, out, error)
                    : binary    ? readBinaryRows(r, h, out, error)
                                : readTextRows(r, h, out, error);
    if (!ok)
        return false;
    out.setNumFrames(1);
    return true;
}

// The header alone tells everything listed, once the pixel data is known to be long enough.
Probed pnmProbe(const uint8_t* data, size_t size, size_t fileSize, int, PageInfo& out) {
    ByteReader r(data, size);
    Header h;
    const bool parsed = readHeader(r, h).empty();
    if (r.remaining() == 0 && size < fileSize)
        return Probed::NeedWholeFile;  // the header may go on past the bytes read
    if (!parsed || fileSize - r.pos() < minimumPixelBytes(h) || !withinLimits(h.width, h.height))
        return Probed::Unknown;
    out.width = h.width;
    out.height = h.height;
    out.bpp = h.kind == 1 || h.kind == 4 ? 1 : (h.channels >= 3 ? 24 : 8);
    out.alpha = h.channels == 2 || h.channels == 4;
    out.numFrames = 1;
    return Probed::Done;
}

// Which form to write: 4 (bitmap), 5 (grey) or 6 (colour).
int chooseKind(const Image& image, const std::string& extension) {
    if (extension == "pgm")
        return 5;
    if (extension == "ppm")
        return 6;
    const auto isBlackAndWhite = [&] {
        const RgbQuad black{0, 0, 0, 0};
        const RgbQuad white{255, 255, 255, 0};
        RgbQuad a = image.paletteColor(0);
        RgbQuad b = image.paletteColor(1);
        a.reserved = b.reserved = 0;
        return (a == black && b == white) || (a == white && b == black);
    };
    if (image.bpp() == 1 && isBlackAndWhite())
        return 4;
    if (paletteIsGrey(image))
        return 5;
    return 6;
}

// "pgm" gives P5 (luminance of every pixel), "ppm" P6; any other extension P4 for a
// black-and-white 1-bit image, P5 for an image whose palette is all grey, else P6.
bool pnmEncode(const std::vector<const Image*>& pages, const std::string& extension,
               std::vector<uint8_t>& out, std::string&) {
    const Image& image = *pages[0];
    const int kind = chooseKind(image, extension);
    const uint32_t w = image.width();
    const uint32_t h = image.height();
    const std::string header = "P" + std::to_string(kind) + "\n" + std::to_string(w) + " " +
                               std::to_string(h) + "\n" + (kind == 4 ? "" : "255\n");
    ByteWriter wr(out);
    wr.bytes(header.data(), header.size());
    const size_t rowBytes = kind == 4 ? (size_t{w} + 7) / 8 : size_t{w} * (kind == 5 ? 1 : 3);
    out.reserve(out.size() + rowBytes * h);
    std::vector<uint8_t> line(rowBytes);
    for (uint32_t r = 0; r < h; ++r) {
        const uint32_t y = h - 1 - r;
        std::fill(line.begin(), line.end(), uint8_t{0});
        for (uint32_t x = 0; x < w; ++x) {
            const RgbQuad c = image.pixelColor(x, y, false);
            if (kind == 4) {
                if (luminance(c) < 128)
                    line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else if (kind == 5) {
                line[x] = luminance(c);
            } else {
                line[3 * x] = c.red;
                line[3 * x + 1] = c.green;
                line[3 * x + 2] = c.blue;
            }
        }
        wr.bytes(line.data(), line.size());
    }
    return true;
}

}  // namespace

Codec pnmCodec() {
    return {IMAGE_TYPE_PNM, kName, pnmSniff, pnmDecode, pnmEncode, false, pnmProbe};
}

}  // namespace kit::codecs
