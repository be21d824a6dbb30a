// Rotation by any angle, clockwise for positive angles.
#pragma once

#include "kit/image.h"

namespace kit {

// Rotates the picture by angle degrees, clockwise on screen for positive angles,
// about its centre. Angles that are whole multiples of 90 degrees are done as pure
// pixel moves (copy, quarter turn, half turn); other angles sample the source with
// method 1, 2, 3, 4, 6 or 8 (Interpolation values).
//
// With keepSize false the canvas grows to the rotated picture's bounding box (a
// quarter turn swaps width and height); with it true the result keeps the image's
// width and height, the rotated picture centred and its corners cut off.
//
// Areas the source does not cover take the background colour: the transparent
// palette entry of a paletted image that has one, the transparent colour of a 24-bit
// image while one is set (transparent index 0 or more), otherwise white; they get
// alpha 0 when the image has an alpha plane. Samples that interpolation takes from
// beyond the border count as that background, so rotated edges are smoothed against
// it. Paletted images keep their
// depth and palette (computed colours map to the nearest entry). Returns false, with
// lastError() set and the image unchanged, for a non-finite angle, an unknown method
// or a result beyond the kit's size limits.
bool rotate2(Image& image, double angle, int method, bool keepSize);
bool rotate2(const Image& source, Image& target, double angle, int method, bool keepSize);

}  // namespace kit
