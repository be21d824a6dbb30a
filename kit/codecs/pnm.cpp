// Portable any map: reads P1 to P6 (bitmap, grey map and pixel map, ASCII or binary,
// maxval up to 65535) and P7 (PAM: grey, grey with alpha, RGB, RGB with alpha); writes
// binary P4, P5 or P6, chosen by the target's extension and the image.
#include <algorithm>
#include <limits>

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

// Reads one text sample of 0..maxval (P1: a single digit).
bool readSample(Text& text, const Header& h, uint32_t& value) {
    return h.kind == 1 ? text.bit(value) : text.number(value);
}

bool pnmDecode(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (!checkSinglePage(page, kName, error))
        return false;
    ByteReader r(data, size);
    Header h;
    if (const std::string problem = readHeader(r, h); !problem.empty())
        return fail(error, kName, problem);

    // Every sample takes at least one byte (P4: one bit), which bounds the allocation.
    const uint64_t samples = uint64_t{h.width} * h.height * h.channels;
    const uint64_t needed = h.kind == 4 ? (uint64_t{h.width} + 7) / 8 * h.height
                            : h.ascii() ? samples
                                        : samples * h.sampleBytes();
    if (r.remaining() < needed)
        return fail(error, kName,
                    "truncated pixel data (" + std::to_string(r.remaining()) + " bytes for a " +
                        std::to_string(h.width) + "x" + std::to_string(h.height) + " image)");

    const bool bitmap = h.kind == 1 || h.kind == 4;
    const bool colour = h.channels >= 3;
    if (!createImage(out, h.width, h.height, bitmap ? 1 : (colour ? 24 : 8), kName, error))
        return false;
    if (bitmap)
        out.setPalette({RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}});
    const bool withAlpha = h.channels == 2 || h.channels == 4;
    if (withAlpha && !out.alphaCreate())
        return fail(error, kName, out.lastError());

    Text text(r);
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* row = rowFromTop(out, y);
        if (h.kind == 4) {  // 1 is black in the file, white is our index 1
            const size_t rowBytes = (size_t{h.width} + 7) / 8;
            const uint8_t* src = r.take(rowBytes);
            if (!src)
                return fail(error, kName, "truncated pixel data");
            for (size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<uint8_t>(~src[i]);
            continue;
        }
        uint8_t* alpha = withAlpha ? alphaRowFromTop(out, y) : nullptr;
        // Binary rows are taken whole; text samples are parsed one by one.
        const size_t rowSamples = size_t{h.width} * h.channels;
        const uint8_t* binary = h.ascii() ? nullptr : r.take(rowSamples * h.sampleBytes());
        if (!h.ascii() && !binary)
            return fail(error, kName, "truncated pixel data");
        for (uint32_t x = 0; x < h.width; ++x) {
            uint32_t s[4] = {0, 0, 0, 0};
            for (uint32_t c = 0; c < h.channels; ++c) {
                const size_t i = size_t{x} * h.channels + c;
                if (binary)
                    s[c] =
                        h.sampleBytes() == 1 ? binary[i] : (binary[2 * i] << 8) | binary[2 * i + 1];
                else if (!readSample(text, h, s[c]))
                    return fail(error, kName,
                                "truncated or bad pixel data at row " + std::to_string(y));
            }
            if (bitmap) {
                if (s[0] == 0)
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else if (colour) {
                row[3 * x] = scaleTo8(s[2], h.maxval);
                row[3 * x + 1] = scaleTo8(s[1], h.maxval);
                row[3 * x + 2] = scaleTo8(s[0], h.maxval);
            } else {
                row[x] = scaleTo8(s[0], h.maxval);
            }
            if (alpha)
                alpha[x] = scaleTo8(s[h.channels - 1], h.maxval);
        }
    }
    out.setNumFrames(1);
    return true;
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
    return {IMAGE_TYPE_PNM, kName, pnmSniff, pnmDecode, pnmEncode, false};
}

}  // namespace kit::codecs
