// sRGB <-> linear light conversion for 8-bit samples: a table per direction, so that
// a byte taken to linear light and back comes out unchanged.
#pragma once

#include <cstdint>

namespace kit {

// The linear-light value (0..1) of an sRGB-encoded byte.
float srgbToLinear(uint8_t value);
// The same for all 256 bytes at once, for loops over pixels.
const float* srgbToLinearTable();

// The nearest sRGB-encoded byte of a linear-light value; values outside 0..1 are
// clamped.
uint8_t linearToSrgb(float value);

// The sRGB-encoded value (0..1, not rounded) of a linear-light value, clamped.
float linearToSrgbFloat(float value);

}  // namespace kit
