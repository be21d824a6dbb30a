// The icon plate's coverage and the blur of its shadow.
#include "kit/ops/plate.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// How far the continuous corner reaches along each edge, in radii of the circular corner.
constexpr double kCornerReach = 1.528;
// The superellipse's exponent: with that reach it passes through the circular corner's
// middle point, sqrt(2) * reach * (1 - 2^(-1/n)) = sqrt(2) - 1.
const double kCornerExponent =
    -1.0 / std::log2(1.0 - (std::sqrt(2.0) - 1.0) / (std::sqrt(2.0) * kCornerReach));

// A running box sum of 2 * reach + 1 values along one line, zero beyond its ends.
void boxLine(const float* in, float* out, int count, int stride, int reach) {
    const float scale = 1.0f / static_cast<float>(2 * reach + 1);
    float sum = 0;
    for (int i = 0; i < std::min(reach, count); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        if (i + reach < count)
            sum += in[(i + reach) * stride];
        if (i - reach - 1 >= 0)
            sum -= in[(i - reach - 1) * stride];
        out[i * stride] = sum * scale;
    }
}

}  // namespace

bool insidePlate(const PlateGeometry& plate, double x, double y) {
    const double half = plate.side / 2;
    const double u = std::abs(x - (plate.left + half));
    const double v = std::abs(y - (plate.top + half));
    if (u > half || v > half)
        return false;
    const double reach = std::min(kCornerReach * plate.radius, half);
    const double start = half - reach;
    if (u <= start || v <= start || reach <= 0)
        return true;
    return std::pow((u - start) / reach, kCornerExponent) +
               std::pow((v - start) / reach, kCornerExponent) <=
           1.0;
}

std::vector<uint8_t> plateCoverage(uint32_t width, uint32_t height, const PlateGeometry& plate) {
    std::vector<uint8_t> plane(size_t{width} * height, 0);
    constexpr int kSamples = 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The plate is convex and far wider than a pixel: a pixel whose four corners
            // agree is wholly in or wholly out.
            const int corners = insidePlate(plate, x, y) + insidePlate(plate, x + 1.0, y) +
                                insidePlate(plate, x, y + 1.0) +
                                insidePlate(plate, x + 1.0, y + 1.0);
            if (corners == 0)
                continue;
            uint8_t& out = plane[size_t{y} * width + x];
            if (corners == 4) {
                out = 255;
                continue;
            }
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits +=
                        insidePlate(plate, x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
            out = static_cast<uint8_t>((hits * 255 + kSamples * kSamples / 2) /
                                       (kSamples * kSamples));
        }
    }
    return plane;
}

void blurPlane(std::vector<uint8_t>& plane, uint32_t width, uint32_t height, double sigma) {
    if (sigma < 0.5 || width == 0 || height == 0)
        return;
    // Three boxes of width w have the variance of a Gaussian when 3 (w^2 - 1) / 12 = sigma^2.
    const int reach =
        std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    std::vector<float> a(plane.begin(), plane.end()), b(a.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(&a[size_t(y) * width], &b[size_t(y) * width], w, 1, reach);
        for (int x = 0; x < w; ++x)
            boxLine(&b[size_t(x)], &a[size_t(x)], h, w, reach);
    }
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = static_cast<uint8_t>(std::clamp(std::lround(a[i]), 0L, 255L));
}

}  // namespace kit
