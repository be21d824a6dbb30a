// Depth conversions that writers need for formats that cannot hold an image as it is.
#pragma once

#include "kit/image.h"

namespace kit {

// A 24-bit copy of the image, as the depth increase makes it: the alpha plane is
// kept, a palette that carries alpha becomes an alpha plane, a transparent index in
// use becomes the transparent colour. A 24-bit image is returned as it is (sharing
// its pixels). When memory runs out the copy holds no pixels and says why.
Image toTrueColor(const Image& source);

}  // namespace kit
