// Small images for the pixel-operation tests, addressed top-down (y = 0 is the top
// row) so that tests read like the pictures they describe.
#pragma once

#include <cstdint>
#include <random>

#include "kit/image.h"

namespace opstest {

inline uint32_t storageRow(const kit::Image& image, uint32_t y) {
    return image.height() - 1 - y;
}

inline kit::RgbQuad at(const kit::Image& image, uint32_t x, uint32_t y) {
    return image.pixelColor(x, storageRow(image, y), false);
}
inline uint8_t indexAt(const kit::Image& image, uint32_t x, uint32_t y) {
    return image.pixelIndex(x, storageRow(image, y));
}
inline uint8_t alphaAt(const kit::Image& image, uint32_t x, uint32_t y) {
    return image.alphaAt(x, storageRow(image, y));
}
inline void put(kit::Image& image, uint32_t x, uint32_t y, kit::RgbQuad c) {
    image.setPixelColor(x, storageRow(image, y), c);
}

inline kit::RgbQuad rgb(uint8_t r, uint8_t g, uint8_t b) {
    return kit::RgbQuad{b, g, r, 0};
}

// A 24-bit image of random pixels (and random alpha when withAlpha), fixed seed.
inline kit::Image randomImage(uint32_t w, uint32_t h, bool withAlpha, unsigned seed = 7) {
    kit::Image image;
    image.create(w, h, 24);
    std::mt19937 gen(seed);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = image.mutableRow(y);
        for (size_t i = 0; i < size_t{w} * 3; ++i)
            row[i] = static_cast<uint8_t>(gen());
    }
    if (withAlpha) {
        image.alphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                image.setAlphaAt(x, y, static_cast<uint8_t>(gen()));
    }
    return image;
}

// A paletted image of random indices over the image's own grey ramp palette.
inline kit::Image randomIndexed(uint32_t w, uint32_t h, int bpp, unsigned seed = 11) {
    kit::Image image;
    image.create(w, h, bpp);
    std::mt19937 gen(seed);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            image.setPixelIndex(
                x, y, static_cast<uint8_t>(gen() % static_cast<unsigned>(image.numColors())));
    return image;
}

inline bool samePixels(const kit::Image& a, const kit::Image& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.bpp() != b.bpp())
        return false;
    for (uint32_t y = 0; y < a.height(); ++y)
        for (uint32_t x = 0; x < a.width(); ++x)
            if (a.pixelColor(x, y, true) != b.pixelColor(x, y, true))
                return false;
    return true;
}

}  // namespace opstest
