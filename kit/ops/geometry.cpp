// Vertical flip and horizontal mirror.
#include "kit/ops/geometry.h"

#include <algorithm>
#include <vector>

namespace kit {

namespace {

// Returns true for a valid image; otherwise it records "<what>: the image is empty" as the last
// error and returns false, so each edit stops before touching any buffer.
bool requireValid(Image& image, const char* what) {
    if (image.isValid())
        return true;
    image.setLastError(std::string(what) + ": the image is empty");
    return false;
}

void swapRows(uint8_t* a, uint8_t* b, size_t length) {
    std::swap_ranges(a, a + length, b);
}

}  // namespace

bool flip(Image& image) {
    if (!requireValid(image, "flip"))
        return false;
    const uint32_t h = image.height();
    const size_t stride = image.stride();
    uint8_t* bits = image.mutableBits();
    // Whole stored rows are swapped, padding included, so the depth does not matter; with an odd
    // height the middle row stays put, e.g. h = 5 swaps rows 0 and 4, then 1 and 3.
    for (uint32_t y = 0; y < h / 2; ++y)
        swapRows(bits + static_cast<size_t>(y) * stride,
                 bits + static_cast<size_t>(h - 1 - y) * stride, stride);
    // The alpha plane holds one byte per pixel, so width bytes per row are swapped.
    if (image.alphaIsValid()) {
        for (uint32_t y = 0; y < h / 2; ++y)
            swapRows(image.mutableAlphaRow(y), image.mutableAlphaRow(h - 1 - y), image.width());
    }
    return true;
}

bool mirror(Image& image) {
    if (!requireValid(image, "mirror"))
        return false;
    const uint32_t w = image.width();
    const uint32_t h = image.height();
    // Byte-aligned pixels are swapped as 3- or 1-byte units from both ends inward; l < rr stops at
    // the middle, and a one-pixel row is left unchanged.
    if (image.bpp() == 24 || image.bpp() == 8) {
        const size_t pixelBytes = image.bpp() == 24 ? 3 : 1;
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* r = image.mutableRow(y);
            for (uint32_t l = 0, rr = w - 1; l < rr; ++l, --rr)
                std::swap_ranges(r + l * pixelBytes, r + (l + 1) * pixelBytes, r + rr * pixelBytes);
        }
    } else {
        // Sub-byte pixels: read each row's indices, write them back reversed.
        std::vector<uint8_t> indices(w);
        // Indices are copied out first because writing sub-byte pixels in place would overwrite
        // pixels not yet read.
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                indices[x] = image.pixelIndex(x, y);
            for (uint32_t x = 0; x < w; ++x)
                image.setPixelIndex(x, y, indices[w - 1 - x]);
        }
    }
    if (image.alphaIsValid()) {
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* a = image.mutableAlphaRow(y);
            std::reverse(a, a + w);
        }
    }
    return true;
}

}  // namespace kit
