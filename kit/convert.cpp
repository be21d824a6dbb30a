// Depth conversions for writers.
#include "kit/convert.h"

#include <algorithm>

namespace kit {

Image toTrueColor(const Image& source) {
    if (!source.isValid() || source.bpp() == 24) return source;
    Image out = source;  // page data, settings, alpha plane
    out.destroy();
    if (!out.create(source.width(), source.height(), 24, source.type())) return out;
    const uint32_t w = source.width();
    for (uint32_t y = 0; y < source.height(); ++y) {
        uint8_t* dst = out.mutableRow(y);
        for (uint32_t x = 0; x < w; ++x) {
            const RgbQuad c = source.paletteColor(source.pixelIndex(x, y));
            dst[3 * x] = c.blue;
            dst[3 * x + 1] = c.green;
            dst[3 * x + 2] = c.red;
        }
    }
    if (source.alphaIsValid()) {
        out.alphaCreate();
        for (uint32_t y = 0; y < source.height(); ++y) {
            const uint8_t* a = source.alphaRow(y);
            std::copy(a, a + w, out.mutableAlphaRow(y));
        }
    } else if (source.paletteHasAlpha()) {
        out.alphaCreate();
        for (uint32_t y = 0; y < source.height(); ++y) {
            uint8_t* a = out.mutableAlphaRow(y);
            for (uint32_t x = 0; x < w; ++x) a[x] = source.paletteColor(source.pixelIndex(x, y)).reserved;
        }
    }
    if (source.transIndex() >= 0 && source.transIndex() < source.numColors()) {
        RgbQuad c = source.paletteColor(source.transIndex());
        c.reserved = 0;
        out.setTransColor(c);
    }
    out.setTransIndex(-1);
    out.setPaletteHasAlpha(false);
    return out;
}

}  // namespace kit
