// Resampling an image to a new size: nearest neighbour, area-averaging shrink and
// interpolation by one of the kit's methods (see resample_filters.h).
//
// All three work at every depth. The alpha plane is resampled with the pixels.
// Paletted images keep their depth and palette: nearest neighbour moves indices,
// the other two map every computed colour to the nearest palette entry. Page data,
// transparency and settings are kept. On failure the functions return false, set
// lastError() on the image they were to change and leave it as it was.
#pragma once

#include <cstdint>

#include "kit/image.h"

namespace kit {

// Nearest neighbour: target pixel x takes source column floor((x + 0.5) * sw / dw),
// rows alike. Pure pixel moves.
bool resampleNearest(Image& image, int64_t width, int64_t height);
bool resampleNearest(const Image& source, Image& target, int64_t width, int64_t height);

// Area-averaging shrink: each target pixel is the mean of the source area it covers,
// partly covered source pixels counting by the covered fraction. The target may not
// be larger than the source in either direction.
bool qiShrink(Image& image, int64_t width, int64_t height);
bool qiShrink(const Image& source, Image& target, int64_t width, int64_t height);

// Interpolating resample with method 1, 2, 3, 4, 6 or 8 (Interpolation values).
// Target pixel centres map to source positions (x + 0.5) * sw / dw - 0.5. Along an
// axis that grows (or keeps its size) the kernel is applied at source scale; along
// one that shrinks by s = dw / sw < 1 its support widens by 1 / s and it is evaluated
// at distance * s, which low-passes the image instead of aliasing. Weights are
// normalised per target pixel, the filter runs separably, and source pixels beyond
// the border repeat the edge pixels. Method 1 is resampleNearest.
bool resample2(Image& image, int64_t width, int64_t height, int method);
bool resample2(const Image& source, Image& target, int64_t width, int64_t height, int method);

}  // namespace kit
