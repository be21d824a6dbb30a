// The interpolation methods of the resample and rotate operations and their
// one-dimensional kernels.
#pragma once

#include <vector>

namespace kit {

// Interpolation method values, as the program's dialogs pass them.
enum class Interpolation : int {
    Nearest = 1,
    Bilinear = 2,
    BSpline = 3,
    Bicubic = 4,
    Lanczos = 6,
    Hermite = 8,
};

// True for the six values above.
bool isInterpolationMethod(int method);

// Half-width of the kernel in source pixels: taps lie within (-radius, radius).
// Nearest has radius 0 (it is done by pure pixel moves, not by a kernel).
int kernelRadius(Interpolation method);

// The kernel's weight at distance x (in source pixels) from the sample point:
// triangle for bilinear, cubic B-spline, Catmull-Rom cubic for bicubic, three-lobe
// Lanczos, and the Hermite cubic 2|x|^3 - 3|x|^2 + 1.
double kernelWeight(Interpolation method, double x);

// The kernel sampled every 1/1024 pixel over its radius and read back by linear
// interpolation (error below 1e-6): for callers that need weights at arbitrary
// distances for every pixel, such as rotation.
class KernelTable {
public:
    explicit KernelTable(Interpolation method);
    double at(double x) const;

private:
    static constexpr int kSteps = 1024;
    std::vector<double> values_;
};

}  // namespace kit
