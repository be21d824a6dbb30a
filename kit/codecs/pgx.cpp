// PGX, the JPEG 2000 test format: a one-line text header "PG ML|LM [+|-] depth width
// height", then raw grey samples of 1 to 16 bits (one byte up to 8 bits, else two),
// big-endian (ML) or little-endian (LM), signed or unsigned. Read as 8-bit grey.
#include <algorithm>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/raster_util.h"
#include "kit/codecs/work_limits.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kName = "PGX";

struct Header {
    bool bigEndian = true;
    bool isSigned = false;
    uint32_t depth = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Depths 9 to 16 take two bytes per sample.
    size_t sampleBytes() const { return depth > 8 ? 2 : 1; }
};

bool isBlank(uint8_t c) {
    return c == ' ' || c == '\t';
}

class HeaderText {
public:
    explicit HeaderText(ByteReader& r) : r_(r) {}
    // Returns 0 at the end of the data, which is no blank, digit or sign, so every scanning loop
    // stops there.
    uint8_t peek() const { return r_.remaining() ? r_.data()[r_.pos()] : 0; }
    void skipBlanks() {
        while (r_.remaining() && isBlank(peek()))
            r_.skip(1);
    }
    // Bytes are consumed while compared, so a mismatch leaves the reader part-way through the
    // text.
    bool literal(const char* text) {
        for (; *text; ++text)
            if (r_.remaining() == 0 || r_.u8() != static_cast<uint8_t>(*text))
                return false;
        return true;
    }
    bool number(uint32_t& value) {
        skipBlanks();
        uint64_t v = 0;
        int digits = 0;
        // At most 10 digits, so v fits 64 bits; the test below then rejects anything past 32 bits.
        while (r_.remaining() && peek() >= '0' && peek() <= '9' && digits < 10) {
            v = v * 10 + (r_.u8() - '0');
            ++digits;
        }
        if (digits == 0 || v > 0xFFFFFFFFull)
            return false;
        value = static_cast<uint32_t>(v);
        return true;
    }

private:
    ByteReader& r_;
};

std::string readHeader(ByteReader& r, Header& h) {
    HeaderText text(r);
    // "PG" must be followed by at least one blank.
    if (!text.literal("PG") || !isBlank(text.peek()))
        return "not a PGX file";
    text.skipBlanks();
    // A leading 'M' must go on as "ML" (big-endian); otherwise only "LM" (little-endian) is
    // accepted.
    if (text.peek() == 'M') {
        h.bigEndian = true;
        if (!text.literal("ML"))
            return "not a PGX file";
    } else if (!text.literal("LM")) {
        return "not a PGX file";
    } else {
        h.bigEndian = false;
    }
    text.skipBlanks();
    // The sign is optional; '+' or none means unsigned.
    if (text.peek() == '+' || text.peek() == '-') {
        h.isSigned = text.peek() == '-';
        r.skip(1);
    }
    if (!text.number(h.depth) || !text.number(h.width) || !text.number(h.height))
        return "truncated header";
    // Trailing blanks and a carriage return are allowed before the line feed, so CRLF headers
    // work.
    while (text.peek() == ' ' || text.peek() == '\t' || text.peek() == '\r')
        r.skip(1);
    if (!text.literal("\n"))
        return "header line does not end after the height";
    if (h.depth < 1 || h.depth > 16)
        return "unsupported sample depth " + std::to_string(h.depth);
    if (h.width == 0 || h.height == 0)
        return "image has no pixels (" + std::to_string(h.width) + "x" + std::to_string(h.height) +
               ")";
    return {};
}

bool pgxSniff(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    Header h;
    return size > 8 && readHeader(r, h).empty();
}

bool pgxDecode(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (!checkSinglePage(page, kName, error))
        return false;
    ByteReader r(data, size);
    Header h;
    if (const std::string problem = readHeader(r, h); !problem.empty())
        return fail(error, kName, problem);
    // Counts only the bytes after the header line; every sample then has its bytes.
    if (!checkFill(uint64_t{h.width} * h.height * h.sampleBytes(), r.remaining(), kRatioRaw, kName,
                   "truncated pixel data", error))
        return false;
    if (!createImage(out, h.width, h.height, 8, kName, error))
        return false;

    // For example, depth 12 gives 4095.
    const uint32_t maxValue = (1u << h.depth) - 1;
    // At depth 8 a signed file's offset is 128: −128 becomes 0 and 127 becomes 255.
    const int32_t offset = h.isSigned ? int32_t{1} << (h.depth - 1) : 0;
    const ScaleTable scale(maxValue, h.depth > 8);
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* row = rowFromTop(out, y);
        for (uint32_t x = 0; x < h.width; ++x) {
            int32_t v = 0;
            if (h.sampleBytes() == 1) {
                const uint8_t b = r.u8();
                // The byte is sign-extended from 8 bits, so a signed sample of fewer than 8 bits
                // is negative only when bit 7 is set.
                v = h.isSigned ? static_cast<int8_t>(b) : b;
            } else {
                const uint16_t w = h.bigEndian ? r.u16be() : r.u16le();
                v = h.isSigned ? static_cast<int16_t>(w) : w;
            }
            v += offset;  // signed samples are centred on zero
            // Clamping keeps stray values in range: a depth-4 file's byte of 200 becomes 15.
            v = std::clamp<int32_t>(v, 0, static_cast<int32_t>(maxValue));
            row[x] = scale(static_cast<uint32_t>(v));
        }
    }
    out.setNumFrames(1);
    return true;
}

Probed pgxProbe(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    ByteReader r(data, size);
    Header h;
    if (page != 0 || !readHeader(r, h).empty() || !withinLimits(h.width, h.height) ||
        fileSize - r.pos() < uint64_t{h.width} * h.height * h.sampleBytes())
        return Probed::Unknown;
    out.width = h.width;
    out.height = h.height;
    out.bpp = 8;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec pgxCodec() {
    // PGX is read only: no encoder.
    return {IMAGE_TYPE_PGX, kName, pgxSniff, pgxDecode, nullptr, false, pgxProbe};
}

}  // namespace kit::codecs
