// The sRGB transfer function and its inverse, and the step of the linear-light tables
// (made at build time by kit/tables, looked up by linear_light.cpp).
#pragma once

#include <cmath>

namespace kit::srgb_curve {

// Linear light is looked up in 1/65535 steps: the encoded curve's steepest slope (near
// black) moves less than 0.06 of a byte per step, so rounding stays exact.
inline constexpr int kSteps = 65535;

inline double decode(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

inline double encode(double v) {
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

}  // namespace kit::srgb_curve
