// The sRGB transfer function and its inverse, tabulated.
#include "kit/ops/linear_light.h"

#include <array>
#include <cmath>

namespace kit {

namespace {

// Linear light is looked up in 1/65535 steps: the encoded curve's steepest slope (near
// black) moves less than 0.06 of a byte per step, so rounding stays exact.
constexpr int kSteps = 65535;

double decode(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double encode(double v) {
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

struct Tables {
    std::array<float, 256> toLinear{};
    std::array<uint8_t, kSteps + 1> toByte{};
    std::array<float, kSteps + 1> toEncoded{};
    Tables() {
        for (int i = 0; i < 256; ++i)
            toLinear[static_cast<size_t>(i)] = static_cast<float>(decode(i / 255.0));
        for (int i = 0; i <= kSteps; ++i) {
            const double e = encode(static_cast<double>(i) / kSteps);
            toEncoded[static_cast<size_t>(i)] = static_cast<float>(e);
            toByte[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(e * 255));
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

size_t step(float value) {
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return kSteps;
    return static_cast<size_t>(value * kSteps + 0.5f);
}

}  // namespace

float srgbToLinear(uint8_t value) {
    return tables().toLinear[value];
}

const float* srgbToLinearTable() {
    return tables().toLinear.data();
}

uint8_t linearToSrgb(float value) {
    return tables().toByte[step(value)];
}

float linearToSrgbFloat(float value) {
    return tables().toEncoded[step(value)];
}

}  // namespace kit
