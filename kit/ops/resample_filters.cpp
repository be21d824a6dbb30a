// Kernels of the interpolation methods.
#include "kit/ops/resample_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

namespace {

// Normalised sinc, sin(pi x) / (pi x). The x == 0 branch returns the limit 1 instead of computing
// 0 / 0, which would give NaN at every Lanczos tap that falls exactly on a pixel.
double sinc(double x) {
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

}  // namespace

// Accepts exactly the enum's values, so 5 and 7 fail. rotate2 casts an int to Interpolation only
// after this check passes.
bool isInterpolationMethod(int method) {
    switch (method) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 8:
            return true;
        default:
            return false;
    }
}

int kernelRadius(Interpolation method) {
    switch (method) {
        case Interpolation::Nearest:
            return 0;
        case Interpolation::Bilinear:
        case Interpolation::Hermite:
            return 1;
        case Interpolation::BSpline:
        case Interpolation::Bicubic:
            return 2;
        case Interpolation::Lanczos:
            return 3;
    }
    // Reached only for a value outside the enum, which can arise only from a cast.
    return 1;
}

// Worked values: Catmull-Rom at 0.5 gives (0.75 - 2.5) * 0.25 + 1 = 0.5625 and at 1 gives 0. The
// B-spline gives 4/6 at 0 and 1/6 at 1. Lanczos is 1 at 0 and 0 at every other integer below 3.
double kernelWeight(Interpolation method, double x) {
    const double a = std::fabs(x);
    switch (method) {
        case Interpolation::Nearest:
            return a < 0.5 ? 1.0 : 0.0;
        case Interpolation::Bilinear:
            return a < 1.0 ? 1.0 - a : 0.0;
        case Interpolation::Hermite:
            return a < 1.0 ? (2.0 * a - 3.0) * a * a + 1.0 : 0.0;
        case Interpolation::BSpline:
            if (a < 1.0)
                return (4.0 - 6.0 * a * a + 3.0 * a * a * a) / 6.0;
            if (a < 2.0)
                return (2.0 - a) * (2.0 - a) * (2.0 - a) / 6.0;
            return 0.0;
        case Interpolation::Bicubic:
            if (a < 1.0)
                return (1.5 * a - 2.5) * a * a + 1.0;
            if (a < 2.0)
                return ((-0.5 * a + 2.5) * a - 4.0) * a + 2.0;
            return 0.0;
        case Interpolation::Lanczos:
            return a < 3.0 ? sinc(a) * sinc(a / 3.0) : 0.0;
    }
    return 0.0;
}

KernelTable::KernelTable(Interpolation method) {
    // The radius is raised to at least 1 so that Nearest also gets a usable table. The two extra
    // entries let at() read index i + 1 up to the radius: Lanczos gets 3 * 1024 + 2 = 3074 values.
    const int radius = std::max(kernelRadius(method), 1);
    values_.resize(static_cast<size_t>(radius * kSteps + 2));
    for (size_t i = 0; i < values_.size(); ++i) {
        values_[i] = kernelWeight(method, static_cast<double>(i) / kSteps);
    }
}

double KernelTable::at(double x) const {
    // Example: x = -0.5 gives pos 512, i = 512 and t = 0, which reads the stored weight at 0.5.
    // Any distance whose i + 1 falls past the end reads as 0.
    const double pos = std::fabs(x) * kSteps;
    const auto i = static_cast<size_t>(pos);
    if (i + 1 >= values_.size())
        return 0.0;
    const double t = pos - static_cast<double>(i);
    return values_[i] + (values_[i + 1] - values_[i]) * t;
}

}  // namespace kit
