// Conversion between red-green-blue and hue-saturation-lightness, all on a 0..255
// scale (hue 255 is a full turn). An HSL value travels in a palette entry with hue
// in the red byte, saturation in the green byte and lightness in the blue byte.
#pragma once

#include "kit/color.h"

namespace kit {

// Hue, saturation and lightness of the entry's red, green and blue, in integer
// arithmetic with rounding: lightness is ((max + min) * 255 + 255) / 510; a grey
// has saturation 0 and hue 170 (undefined hue). The fourth byte is passed through.
RgbQuad rgbToHsl(RgbQuad rgb);

// Red, green and blue of an HSL value (hue in red, saturation in green, lightness in
// blue), the inverse of rgbToHsl up to rounding. The fourth byte is passed through.
RgbQuad hslToRgb(RgbQuad hsl);

// The HSL value of hue h, saturation s and lightness l in the entry layout above.
constexpr RgbQuad makeHsl(uint8_t hue, uint8_t saturation, uint8_t lightness) {
    return RgbQuad{lightness, saturation, hue, 0};
}

}  // namespace kit
