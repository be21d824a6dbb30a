// What listing a file shows of one page, which a format's header can often tell
// without decoding the pixels: format, page count, size, depth, alpha, transparent index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/image.h"

namespace kit {

struct PageInfo {
    int type = 0;
    int frame = 0;
    int numFrames = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int bpp = 0;         // the decoded depth: 1, 4, 8 or 24
    bool alpha = false;  // an alpha plane, or palette entries carrying alpha
    int transIndex = -1;
    std::optional<HotSpot> hotSpot;  // cursor pages only
    std::string label;               // Image::pageLabel()

    // Palette entries of the decoded image: 2, 16 or 256, none at 24 bits.
    int numColors() const { return bpp == 24 || bpp == 0 ? 0 : 1 << bpp; }

    // The fields of a decoded page.
    static PageInfo of(const Image& image) {
        PageInfo info;
        info.type = image.type();
        info.frame = image.frame();
        info.numFrames = image.numFrames();
        info.width = image.width();
        info.height = image.height();
        info.bpp = image.bpp();
        info.alpha = image.alphaIsValid() || image.paletteHasAlpha();
        info.transIndex = image.transIndex();
        info.hotSpot = image.hotSpot();
        info.label = image.pageLabel();
        return info;
    }

    bool operator==(const PageInfo&) const = default;
};

}  // namespace kit
