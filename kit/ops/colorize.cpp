// Colorize on pixels or on the palette.
#include "kit/ops/colorize.h"

#include <algorithm>
#include <cmath>

#include "kit/ops/hsl.h"
#include "kit/ops/op_threads.h"

namespace kit {

namespace {

// Precomputed form of the mix: the weight of the new colour, or -1 for "replace hue
// and saturation only".
int mixWeight(float blend) {
    // Above 0.999 the weighted mix is replaced by a hue-and-saturation swap, so -1 is returned
    // before any weight is worked out.
    if (blend > 0.999f)
        return -1;
    // The negated test also catches NaN, along with zero and negative blends, and all of them keep
    // the old colour (weight 0).
    if (!(blend > 0.0f))
        return 0;
    // For example, blend 0.5 gives 128, so the new and old colours share each channel equally; the
    // largest weight reachable here is floor(256 * 0.999) = 255.
    return static_cast<int>(std::floor(256.0f * blend));
}

RgbQuad colorizeWith(RgbQuad old, uint8_t hue, uint8_t saturation, int a0) {
    if (a0 < 0) {
        // The lightness is read from the blue byte of rgbToHsl's result and passed back as
        // makeHsl's third value, so the pixel keeps its own lightness.
        const RgbQuad own = rgbToHsl(old);
        RgbQuad out = hslToRgb(makeHsl(hue, saturation, own.blue));
        out.reserved = old.reserved;
        return out;
    }
    // The weights sum to 1024, so the shift divides by their total: white (255, 255, 255) gives
    // (1024 * 255) >> 10 = 255.
    const auto grey =
        static_cast<uint8_t>((306 * old.red + 601 * old.green + 117 * old.blue) >> 10);
    const RgbQuad fresh = hslToRgb(makeHsl(hue, saturation, grey));
    // For example, a0 = 128 with new 200 and old 100 gives (25600 + 12800) >> 8 = 150.
    auto mix = [a0](int n, int o) { return static_cast<uint8_t>((n * a0 + o * (256 - a0)) >> 8); };
    return RgbQuad{mix(fresh.blue, old.blue), mix(fresh.green, old.green), mix(fresh.red, old.red),
                   old.reserved};
}

}  // namespace

RgbQuad colorizeColor(RgbQuad color, uint8_t hue, uint8_t saturation, float blend) {
    return colorizeWith(color, hue, saturation, mixWeight(blend));
}

bool colorize(Image& image, uint8_t hue, uint8_t saturation, float blend) {
    if (!image.isValid()) {
        image.setLastError("colorize: no image");
        return false;
    }
    const int a0 = mixWeight(blend);
    // Images of any depth but 24 bits change only their palette, so their pixel indices stay as
    // they are.
    if (image.bpp() != 24) {
        for (int i = 0; i < image.numColors(); ++i) {
            image.setPaletteColor(i, colorizeWith(image.paletteColor(i), hue, saturation, a0));
        }
        return true;
    }
    uint8_t* bits = image.mutableBits();
    const size_t stride = image.stride();
    const uint32_t width = image.width();
    // Each range of rows touches only its own rows, so the ranges write to disjoint memory.
    return parallelForRanges(
        image.height(), int64_t{width} * image.height() * 8, [&](int64_t begin, int64_t end) {
            for (int64_t y = begin; y < end; ++y) {
                uint8_t* p = bits + static_cast<size_t>(y) * stride;
                for (uint32_t x = 0; x < width; ++x, p += 3) {
                    const RgbQuad c =
                        colorizeWith(RgbQuad{p[0], p[1], p[2], 0}, hue, saturation, a0);
                    p[0] = c.blue;
                    p[1] = c.green;
                    p[2] = c.red;
                }
            }
        });
}

}  // namespace kit
