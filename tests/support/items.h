// Small image items for tests.
#pragma once

#include <string>

#include "model/ico_image.h"

// An item of the given depth and size from the named file and page, its pixels
// filled with one byte value so that items can be told apart.
inline CIcoImage MakeItem(int bpp, uint32_t width, uint32_t height,
                          const std::string& file = "a.png", int page = 0, bool alpha = false,
                          uint8_t fill = 0) {
    CIcoImage item;
    item.create(width, height, bpp);
    uint8_t* bits = item.mutableBits();
    for (size_t i = 0; i < item.stride() * height; ++i)
        bits[i] = fill;
    if (alpha)
        item.alphaCreate(128);
    item.m_strFileName = file;
    item.setFrame(page);
    return item;
}

// The fill byte MakeItem gave the item.
inline uint8_t FillOf(const CIcoImage& item) {
    return item.row(0)[0];
}
