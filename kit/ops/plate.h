// An icon's plate: a square with continuous corners (the corner's curvature grows from
// zero where it leaves the straight edge, as on macOS icons) drawn as a coverage plane,
// and a soft blur of such a plane for its shadow. Planes hold one byte a pixel, row 0 at
// the top.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

struct PlateGeometry {
    double left = 0;    // the square's left edge, in pixels from the canvas's left
    double top = 0;     // its top edge, in pixels from the canvas's top
    double side = 0;    // its side in pixels
    double radius = 0;  // the circular corner radius the continuous corner stands for
};

// Whether the point (in pixels, from the canvas's top-left) lies inside the plate. Each
// corner is a superellipse quarter that leaves the straight edges 1.528 radii from the
// corner (where a smoothed corner starts) and passes through the middle point of the
// circular corner of that radius.
bool insidePlate(const PlateGeometry& plate, double x, double y);

// The plate's coverage of each pixel of a width x height canvas (0 outside, 255 inside),
// antialiased with 8 x 8 samples on the pixels its edge crosses.
std::vector<uint8_t> plateCoverage(uint32_t width, uint32_t height, const PlateGeometry& plate);

// Blurs the plane in place with three box passes each way (close to a Gaussian blur of
// that sigma); values beyond the canvas count as 0. A sigma under 0.5 leaves it as it is.
void blurPlane(std::vector<uint8_t>& plane, uint32_t width, uint32_t height, double sigma);

}  // namespace kit
