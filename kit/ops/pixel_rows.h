// Helpers the resample and rotate operations share: row access at any depth as
// blue-green-red bytes, packed palette indices, a cache for nearest-palette lookups
// and the blank result image of a given size.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/image.h"
#include "kit/packed_index.h"

namespace kit::detail {

using kit::getIndex;
using kit::setIndex;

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
