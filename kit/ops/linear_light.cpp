// The sRGB transfer function and its inverse, looked up in tables made at build time.
#include "kit/ops/linear_light.h"

#include <cstddef>

#include "kit/ops/linear_light_tables.h"

namespace kit {

namespace {

using namespace linear_light_tables;
using srgb_curve::kSteps;

size_t step(float value) {
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return kSteps;
    return static_cast<size_t>(value * kSteps + 0.5f);
}

}  // namespace

float srgbToLinear(uint8_t value) {
    return kToLinear[value];
}

const float* srgbToLinearTable() {
    return kToLinear;
}

uint8_t linearToSrgb(float value) {
    return kToByte[step(value)];
}

float linearToSrgbFloat(float value) {
    return kToEncoded[step(value)];
}

}  // namespace kit
