// Shared row helpers of the resample and rotate operations.
#include "kit/ops/pixel_rows.h"

namespace kit::detail {

// At 24 bits the image's own row comes back and buffer stays untouched, so callers must read
// through the returned pointer, never through buffer.
const uint8_t* rowAsBgr(const Image& image, uint32_t y, uint8_t* buffer) {
    if (image.bpp() == 24)
        return image.row(y);
    const uint8_t* in = image.row(y);
    const std::vector<RgbQuad>& palette = image.palette();
    const int bpp = image.bpp();
    for (uint32_t x = 0; x < image.width(); ++x) {
        const RgbQuad& c = palette[getIndex(in, bpp, x)];
        buffer[3 * x] = c.blue;
        buffer[3 * x + 1] = c.green;
        buffer[3 * x + 2] = c.red;
    }
    return buffer;
}

uint8_t NearestIndexCache::lookup(uint8_t blue, uint8_t green, uint8_t red) {
    // Bit 24 is set so that no colour's key is 0, the value keys_ starts with, and an empty slot
    // never matches.
    const uint32_t key = (1u << 24) | (static_cast<uint32_t>(blue) << 16) |
                         (static_cast<uint32_t>(green) << 8) | red;
    // Multiplicative hash: the top 12 bits of the 32-bit product pick one of the 4096 slots. A
    // collision just overwrites the slot, so a result is never wrong, only looked up again.
    const uint32_t slot = (key * 2654435761u) >> 20;
    if (keys_[slot] != key) {
        keys_[slot] = key;
        values_[slot] = image_.nearestIndex(RgbQuad{blue, green, red, 0});
    }
    return values_[slot];
}

bool checkTargetSize(int64_t width, int64_t height, const char* what, std::string& errorOut) {
    if (width < 1 || height < 1) {
        errorOut = std::string(what) + ": target size " + std::to_string(width) + "x" +
                   std::to_string(height) + " has no pixels";
        return false;
    }
    // The dimension tests short-circuit, so the 64-bit product is only formed for sides within
    // kMaxDimension.
    if (width > kMaxDimension || height > kMaxDimension ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixelCount) {
        errorOut = std::string(what) + ": target size " + std::to_string(width) + "x" +
                   std::to_string(height) + " exceeds the limit of " +
                   std::to_string(kMaxDimension) + " pixels a side and " +
                   std::to_string(kMaxPixelCount) + " pixels in all";
        return false;
    }
    return true;
}

bool makeBlankLike(const Image& source, uint32_t width, uint32_t height, Image& out) {
    // Copying and then destroying keeps the settings but none of the source's pixels.
    out = source;  // transparency, page data and settings
    out.destroy();
    if (!out.create(width, height, source.bpp(), source.type()))
        return false;
    out.setPalette(source.palette());
    out.setPaletteHasAlpha(source.paletteHasAlpha());
    if (source.alphaIsValid() && !out.alphaCreate(0))
        return false;
    return true;
}

}  // namespace kit::detail
