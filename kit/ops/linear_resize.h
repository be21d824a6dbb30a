// Resizing in linear light: the picture is taken to linear light with premultiplied
// alpha in float, filtered (three-lobe Lanczos when shrinking, Catmull-Rom cubic when
// enlarging), optionally sharpened, and taken back to sRGB bytes. Shrinking in linear
// light keeps the brightness of fine detail (1-pixel black and white stripes become
// the grey of half the light, 187, not 128), and premultiplying keeps the colour of
// transparent pixels out of their neighbours.
#pragma once

#include <cstdint>

#include "kit/image.h"

namespace kit {

// Results whose longer side is at most this many pixels are sharpened (when asked).
inline constexpr uint32_t kSharpenLimit = 48;

struct LinearResizeOptions {
    // A light unsharp mask on shrunk results of kSharpenLimit pixels or less.
    bool sharpen = true;
};

// Makes target (width x height, 24 bits with an alpha plane) from source of any depth:
// alpha comes from the alpha plane or the palette's alpha, and a palette image's
// transparent index counts as transparent. Fully transparent results are black with
// alpha 0; alpha that is 0 or 255 over an area stays exactly so. False with
// target.lastError() set when a size is 0 or too large, the source holds no pixels or
// memory runs out.
bool resizeLinearLight(const Image& source, Image& target, uint32_t width, uint32_t height,
                       const LinearResizeOptions& options = {});

// Row y of source (any depth, alpha as above) in premultiplied linear light: blue,
// green, red, alpha per pixel, width * 4 floats into out.
void linearPremultipliedRow(const Image& source, uint32_t y, float* out);

}  // namespace kit
