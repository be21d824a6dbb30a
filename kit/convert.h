// Depth conversions that writers need for formats that cannot hold an image as it is.
#pragma once

#include "kit/image.h"

namespace kit {

// A 24-bit copy of the image. The alpha plane is kept; a palette that carries alpha
// becomes an alpha plane; a transparent index becomes the transparent colour (the
// colour of that entry). Page data and settings are copied. A 24-bit image is
// returned as it is (sharing its pixels).
Image toTrueColor(const Image& source);

}  // namespace kit
