// Geometry edits of the kit: vertical flip and horizontal mirror.
#pragma once

#include "kit/image.h"

namespace kit {

// Reverses the order of the rows (top to bottom). The alpha plane follows. Works at
// every depth; false (with lastError) only for an empty image.
bool flip(Image& image);

// Reverses every row left to right. The alpha plane follows. Works at every depth;
// false (with lastError) only for an empty image.
bool mirror(Image& image);

}  // namespace kit
