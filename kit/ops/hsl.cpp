// Integer RGB <-> HSL on the 0..255 scale.
#include "kit/ops/hsl.h"

#include <algorithm>

namespace kit {

namespace {

// Hue, saturation and lightness all use 0..255; 170, two thirds of a turn, stands for the
// undefined hue of a grey.
constexpr int kHslMax = 255;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHslMax * 2 / 3;

// One channel from the two magic values and a hue offset by a third of a turn.
int hueToChannel(int n1, int n2, int hue) {
    // The hue is wrapped once into 0..255, then the channel ramps from n1 to n2 over the first
    // sixth (42), stays n2 to half a turn, ramps back by two thirds, and is n1 after; adding 21
    // rounds each division by 42.
    if (hue < 0)
        hue += kHslMax;
    if (hue > kHslMax)
        hue -= kHslMax;
    if (hue < kHslMax / 6)
        return n1 + ((n2 - n1) * hue + kHslMax / 12) / (kHslMax / 6);
    if (hue < kHslMax / 2)
        return n2;
    if (hue < kHslMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHslMax * 2 / 3 - hue) + kHslMax / 12) / (kHslMax / 6);
    return n1;
}

uint8_t clampByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

RgbQuad rgbToHsl(RgbQuad rgb) {
    const int r = rgb.red;
    const int g = rgb.green;
    const int b = rgb.blue;
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    // Example: max 200, min 100 gives (300 * 255 + 255) / 510 = 150.
    const int l = ((cMax + cMin) * kHslMax + kRgbMax) / (2 * kRgbMax);
    int h = kUndefinedHue;
    int s = 0;
    if (cMax != cMin) {
        const int range = cMax - cMin;
        // Below half lightness the range is divided by max + min, else by 510 - max - min; adding
        // half the divisor rounds.
        if (l <= kHslMax / 2) {
            s = (range * kHslMax + (cMax + cMin) / 2) / (cMax + cMin);
        } else {
            s = (range * kHslMax + (2 * kRgbMax - cMax - cMin) / 2) / (2 * kRgbMax - cMax - cMin);
        }
        const int rDelta = ((cMax - r) * (kHslMax / 6) + range / 2) / range;
        const int gDelta = ((cMax - g) * (kHslMax / 6) + range / 2) / range;
        const int bDelta = ((cMax - b) * (kHslMax / 6) + range / 2) / range;
        // The largest channel picks the sector, red first on ties; the deltas place the hue within
        // it.
        if (r == cMax) {
            h = bDelta - gDelta;
        } else if (g == cMax) {
            h = kHslMax / 3 + rDelta - bDelta;
        } else {
            h = 2 * kHslMax / 3 + gDelta - rDelta;
        }
        if (h < 0)
            h += kHslMax;
        if (h > kHslMax)
            h -= kHslMax;
    }
    return RgbQuad{clampByte(l), clampByte(s), clampByte(h), rgb.reserved};
}

RgbQuad hslToRgb(RgbQuad hsl) {
    const int h = hsl.red;
    const int s = hsl.green;
    const int l = hsl.blue;
    int r, g, b;
    if (s == 0) {
        // With saturation 0 this is just l, since both scales are 255.
        r = g = b = l * kRgbMax / kHslMax;
    } else {
        const int magic2 = l <= kHslMax / 2 ? (l * (kHslMax + s) + kHslMax / 2) / kHslMax
                                            : l + s - (l * s + kHslMax / 2) / kHslMax;
        const int magic1 = 2 * l - magic2;
        // Red and blue read the hue a third of a turn (85) ahead and behind; hueToChannel wraps
        // the shifted value.
        r = (hueToChannel(magic1, magic2, h + kHslMax / 3) * kRgbMax + kHslMax / 2) / kHslMax;
        g = (hueToChannel(magic1, magic2, h) * kRgbMax + kHslMax / 2) / kHslMax;
        b = (hueToChannel(magic1, magic2, h - kHslMax / 3) * kRgbMax + kHslMax / 2) / kHslMax;
    }
    return RgbQuad{clampByte(b), clampByte(g), clampByte(r), hsl.reserved};
}

}  // namespace kit
