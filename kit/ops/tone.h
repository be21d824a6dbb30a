// Tone edits of the kit: threshold, gamma, light (brightness and contrast), negative.
// On paletted images gamma, light and negative change the palette entries, not the
// pixel indices; no tone edit touches the alpha plane.
#pragma once

#include <array>
#include <cstdint>

#include "kit/image.h"

namespace kit {

// The grey level the kit uses everywhere: (306 R + 601 G + 117 B) >> 10. The weights
// sum to 1024, so white stays 255 and black 0.
constexpr uint8_t greyLevel(RgbQuad c) {
    return static_cast<uint8_t>((306u * c.red + 601u * c.green + 117u * c.blue) >> 10);
}

// Turns the image into 1-bit black and white: a pixel whose grey level is greater
// than the level becomes white (index 1), every other pixel black (index 0); the
// palette is black, white. A 1-bit image is left as it is. The alpha plane is kept
// (palette alpha becomes an alpha plane).
// A transparent index in use becomes the index its colour thresholds to; the
// transparent colour is kept. False (with lastError) for an empty image.
bool threshold(Image& image, uint8_t level);

// A lookup table applied to red, green and blue.
using ToneTable = std::array<uint8_t, 256>;

// out = floor(255 * (in / 255) ^ (1 / g)).
ToneTable gammaTable(double g);
// out = clamp(0, 255, trunc(b + 128 + (in - 128) * (100 + c) / 100 + 0.5)).
ToneTable lightTable(int brightness, int contrast);

// Applies a table to red, green and blue: the palette entries of a paletted image,
// else every pixel. Neither the alpha plane nor the transparent colour changes.
bool applyToneTable(Image& image, const ToneTable& table);

// Gamma correction with the table above; g must be above 0.
bool gamma(Image& image, double g);
// Brightness b (added) and contrast c (percent of extra slope around 128).
bool light(Image& image, int brightness, int contrast);
// Each of red, green and blue becomes 255 minus itself.
bool negative(Image& image);

}  // namespace kit
