// Helpers the resample and rotate operations share: row access at any depth as
// blue-green-red bytes, packed palette indices, a cache for nearest-palette lookups
// and the blank result image of a given size.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/image.h"

namespace kit::detail {

inline uint8_t getIndex(const uint8_t* row, int bpp, uint32_t x) {
    switch (bpp) {
        case 8:
            return row[x];
        case 4:
            return static_cast<uint8_t>((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
        default:
            return static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

inline void setIndex(uint8_t* row, int bpp, uint32_t x, uint8_t index) {
    switch (bpp) {
        case 8:
            row[x] = index;
            break;
        case 4: {
            uint8_t& b = row[x >> 1];
            b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 0x0F))
                        : static_cast<uint8_t>((b & 0x0F) | ((index & 0x0F) << 4));
            break;
        }
        default: {
            uint8_t& b = row[x >> 3];
            const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
            b = (index & 1) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
            break;
        }
    }
}

// Row y as 3 * width bytes blue, green, red: the image's own row at 24 bits, else
// the palette colours written into buffer (which must hold 3 * width bytes).
const uint8_t* rowAsBgr(const Image& image, uint32_t y, uint8_t* buffer);

// Nearest palette index of a colour, remembered in a small direct-mapped table so
// that repeated colours cost one lookup. One cache per thread.
class NearestIndexCache {
public:
    explicit NearestIndexCache(const Image& image) : image_(image) { keys_.fill(0); }
    uint8_t lookup(uint8_t blue, uint8_t green, uint8_t red);

private:
    const Image& image_;
    std::array<uint32_t, 4096> keys_;
    std::array<uint8_t, 4096> values_{};
};

// Checks a target size: at least 1x1 and within the kit's limits. On failure sets
// errorOut to a one-line text starting with what.
bool checkTargetSize(int64_t width, int64_t height, const char* what, std::string& errorOut);

// A blank image of the given size with the source's depth, palette, transparency,
// page data and settings; with an alpha plane (filled with 0) when the source has
// one. Returns false with out.lastError() set when the image cannot be made.
bool makeBlankLike(const Image& source, uint32_t width, uint32_t height, Image& out);

}  // namespace kit::detail
