// Colorize: gives every pixel one hue and saturation, keeping its brightness.
#pragma once

#include <cstdint>

#include "kit/image.h"

namespace kit {

// For each pixel (each palette entry of a paletted image) with red R, green G and
// blue B: the grey level g = (306 R + 601 G + 117 B) >> 10 becomes the lightness of
// the colour new = hslToRgb(hue, saturation, g), mixed with the old colour per
// channel as (new * a0 + old * (256 - a0)) >> 8 with a0 = floor(256 * blend), blend
// clamped to 0..1. With blend above 0.999 the pixel keeps its own HSL lightness and
// takes only the hue and saturation. The alpha plane and the fourth palette bytes
// are not changed. Returns false for an empty image.
bool colorize(Image& image, uint8_t hue, uint8_t saturation, float blend);

// The colorized colour of one entry (the fourth byte is passed through).
RgbQuad colorizeColor(RgbQuad color, uint8_t hue, uint8_t saturation, float blend);

}  // namespace kit
