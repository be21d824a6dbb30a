// Kit images as Qt images for drawing: premultiplied ARGB, rows from the top.
#pragma once

#include <QImage>

#include "kit/image.h"

// The picture as it is shown: palette colours looked up; the alpha plane, else the
// palette's alpha, gives the opacity; pixels of the transparent index (palette
// images) or the transparent colour (24 bits) are left out when one is set. An
// invalid image gives a null QImage.
QImage ToDisplayImage(const kit::Image& image);
