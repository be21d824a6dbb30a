// Square icon images made from any picture: the picture scaled to fit the square with
// its aspect ratio kept, centred on a transparent background.
#pragma once

#include <string>

#include "kit/image.h"

// Makes a size x size 24-bit image with an alpha plane from source. The picture is
// resampled in premultiplied colour (so transparent pixels do not bleed into their
// neighbours), with Lanczos when it shrinks and bicubic when it grows. A palette
// image's transparent index counts as transparent. False with error set when the
// size is out of range or memory runs out.
bool MakeSquareIcon(const kit::Image& source, int size, kit::Image& icon, std::string& error);
