// Small helpers shared by the hand-written raster codecs (TGA, PCX, WBMP, PNM, PGX,
// Sun raster): the failure texts (failure.h), image creation with an error text, sample
// scaling, luminance, palette test, and the mapping of top-down file rows to image rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/failure.h"
#include "kit/image.h"

namespace kit::codecs {

// out.create() with extents taken as 64-bit values, so that absurd header values are
// refused by name instead of wrapping; on failure error is "<format>: <reason>".
bool createImage(Image& out, uint64_t width, uint64_t height, int bpp, const char* format,
                 std::string& error);

// The same with Image::createForOverwrite(): for decoders that write every byte.
bool createImageForOverwrite(Image& out, uint64_t width, uint64_t height, int bpp,
                             const char* format, std::string& error);

// A sample of 0..maxval scaled to 0..255, rounded to nearest; values above maxval give 255.
inline uint8_t scaleTo8(uint32_t value, uint32_t maxval) {
    if (maxval == 0 || value >= maxval)
        return 255;
    if (maxval == 255)
        return static_cast<uint8_t>(value);
    return static_cast<uint8_t>((static_cast<uint64_t>(value) * 255 + maxval / 2) / maxval);
}

// scaleTo8 for one maxval, by table: one division per possible sample value instead of
// one per sample. Samples above the table (text samples can be larger) give 255.
class ScaleTable {
public:
    // A table for samples of up to 8 bits (256 entries) or 16 bits (65536).
    ScaleTable(uint32_t maxval, bool sixteenBit) : table_(sixteenBit ? 65536 : 256, uint8_t{255}) {
        const size_t end = std::min<size_t>(maxval, table_.size());
        for (size_t v = 0; v < end; ++v)
            table_[v] = scaleTo8(static_cast<uint32_t>(v), maxval);
    }
    uint8_t operator()(uint32_t value) const {
        return value < table_.size() ? table_[value] : uint8_t{255};
    }
    // The entries, for samples known to be below the table's size.
    const uint8_t* data() const { return table_.data(); }

private:
    std::vector<uint8_t> table_;
};

// Luminance 0..255 with the ITU-R BT.601 weights (299, 587, 114 per mille), rounded.
inline uint8_t luminance(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint8_t>((red * 299u + green * 587u + blue * 114u + 500u) / 1000u);
}
inline uint8_t luminance(RgbQuad c) {
    return luminance(c.red, c.green, c.blue);
}

// True when every palette entry is a grey (red, green and blue equal); false at 24 bits.
bool paletteIsGrey(const Image& image);

// Splits a row of blue, green, red and alpha bytes into 24-bit pixels and an alpha row;
// returns whether every pixel of the row is opaque.
inline bool splitBgraRow(const uint8_t* src, uint32_t width, uint8_t* pixels, uint8_t* alpha) {
    bool opaque = true;
    for (uint32_t x = 0; x < width; ++x) {
        pixels[3 * x] = src[4 * x];
        pixels[3 * x + 1] = src[4 * x + 1];
        pixels[3 * x + 2] = src[4 * x + 2];
        alpha[x] = src[4 * x + 3];
        opaque = opaque && alpha[x] == 255;
    }
    return opaque;
}

// The image row of file row r when the file stores its rows top first.
inline uint8_t* rowFromTop(Image& image, uint32_t r) {
    return image.mutableRow(image.height() - 1 - r);
}
inline uint8_t* alphaRowFromTop(Image& image, uint32_t r) {
    return image.mutableAlphaRow(image.height() - 1 - r);
}

// Decoded bytes of raw or run-length encoded data; runs may cross rows. nextRun reads
// one run of the format's own encoding: nextRun(reader, value, count) sets the run's
// byte and length (0 allowed) and returns false when the data ends.
template <typename NextRun>
class RunLengthStream {
public:
    RunLengthStream(ByteReader& reader, bool encoded, NextRun nextRun)
        : r_(reader), encoded_(encoded), nextRun_(nextRun) {}

    bool fill(uint8_t* dst, size_t count) {
        if (!encoded_) {
            const uint8_t* p = r_.take(count);
            if (p)
                std::copy(p, p + count, dst);
            return p != nullptr;
        }
        for (size_t i = 0; i < count; ++i) {
            while (left_ == 0)
                if (!nextRun_(r_, value_, left_))
                    return false;
            dst[i] = value_;
            --left_;
        }
        return true;
    }
    // Bytes of the current run not handed out yet.
    unsigned pending() const { return left_; }

private:
    ByteReader& r_;
    bool encoded_;
    NextRun nextRun_;
    unsigned left_ = 0;
    uint8_t value_ = 0;
};

}  // namespace kit::codecs
