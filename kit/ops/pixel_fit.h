// Pixel fit: small pictures with their straight edges on the pixel grid.
//
// A line one pixel wide that falls half-way between pixels is drawn as two grey lines;
// a designer drawing a 16-pixel icon by hand puts it on whole pixels instead. The fit
// does that for a drawing (or a large raster) made small:
//
//  1. In a large picture of the artwork (several times the target size), the strong
//     straight horizontal and vertical edges are found: per axis, steps of alpha between
//     neighbouring columns (rows) that stay at one sub-pixel position over a long run of
//     rows (columns). Curves and diagonals drift and so give no edges.
//  2. Each axis gets a monotone piecewise-linear mapping (fitAxis) that moves each edge to
//     a whole pixel, the nearest one where it can: edges keep their order, no two edges
//     share a pixel boundary (so no stroke or gap is thinner than one pixel), and the
//     artwork's extent moves by at most half a pixel on the whole, so it stays centred.
//     Edges are placed one by one: at 1.25 or 1.5 pixels per unit of the artwork's
//     grid, no single shift or scale puts them all on pixels.
//  3. Each target pixel is the average of the large picture over the pixel's preimage
//     (a separable box filter through the inverse mapping), in linear light with
//     premultiplied alpha. Only the axes are remapped: curves keep their shape.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/image.h"

namespace kit {

// A monotone piecewise-linear mapping of [0, length] onto itself: knots from[i] -> to[i],
// from strictly increasing, to non-decreasing, the ends 0 and length fixed.
struct AxisMap {
    double length = 0;
    std::vector<double> from;
    std::vector<double> to;

    double map(double x) const;
    // The smallest x with map(x) >= t.
    double unmap(double t) const;
    bool isIdentity() const;
};

// The mapping of one axis of length pixels: edges (positions in pixels, any order) go
// to whole pixels as described above; lo..hi is the artwork's extent. Edges closer than
// a fifth of a pixel count as one; when there are more edges than pixel boundaries, the
// shortest (by weights, same order as edges; empty for equal weights) are left out.
AxisMap fitAxis(const std::vector<double>& edges, const std::vector<double>& weights,
                uint32_t length, double lo, double hi);

// What the fit needs of the large picture, found once and used for every target size.
struct FitAnalysis {
    uint32_t width = 0;
    uint32_t height = 0;
    // Straight edges: positions in the large picture's pixels (x of vertical edges,
    // y of horizontal ones, rows counted as the image counts them), with their lengths.
    std::vector<double> columns, columnLengths;
    std::vector<double> rows, rowLengths;
    // The artwork's extent (pixels with alpha), in the large picture's pixels.
    double left = 0, right = 0, bottom = 0, top = 0;
    // The picture in linear light, premultiplied: blue, green, red, alpha per pixel;
    // and its alpha in bytes.
    std::vector<float> linear;
    std::vector<uint8_t> alpha;
};

// Finds the straight edges of picture (any depth). False when it holds no pixels or
// memory runs out.
bool analyseForFit(const Image& picture, FitAnalysis& analysis);

// The two mappings for a width x height result of the analysed picture.
void fitMappings(const FitAnalysis& analysis, uint32_t width, uint32_t height, AxisMap& across,
                 AxisMap& down);

// Resamples the analysed picture through the mappings to width x height (24 bits with an
// alpha plane). False with out.lastError() set when memory runs out or a size is 0.
bool resampleThrough(const FitAnalysis& analysis, const AxisMap& across, const AxisMap& down,
                     uint32_t width, uint32_t height, Image& out);

// fitMappings and resampleThrough together. moved, when given, is set to whether any
// edge moved (false: the result is a plain box-filtered shrink).
bool pixelFit(const FitAnalysis& analysis, uint32_t width, uint32_t height, Image& out,
              bool* moved = nullptr);

// How crisp a width x height result of the analysed picture is: of its edge pixels (those
// whose square, grown by half a pixel on every side, holds both a clear and an opaque
// pixel of the large picture), the share (0..1) with alpha 0 or 255; 1 when there are
// none. The size maker keeps a fitted picture only when it is crisper than the plain one.
double crispShare(const FitAnalysis& analysis, const Image& picture);

}  // namespace kit
