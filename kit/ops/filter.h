// The kit's 3x3 convolution filter (soften, sharpen, edge and the like).
#pragma once

#include <array>

#include "kit/image.h"

namespace kit {

// Nine weights, the top row of the picture first, left to right within a row.
using Kernel3 = std::array<int, 9>;

// Convolves red, green and blue of every pixel with the kernel. With s the weighted
// sum over the neighbours inside the image, w the sum of the weights used there and
// t the sum of all nine weights, the result is s + offset when factor or w is 0,
// s / factor + offset when w equals t, else s * t / (w * factor) + offset (integer
// arithmetic, truncating), clamped to 0..255. Weights must lie within -65536..65536.
// A paletted image is filtered on its colours and stays at its depth and palette:
// each result takes the nearest palette entry. The alpha plane is not changed.
bool filter(Image& image, const Kernel3& kernel, int factor, int offset);

}  // namespace kit
