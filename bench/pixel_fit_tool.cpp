// pixel_fit_tool FILE [SIZE...]: the pixel fit's figures for bench/pixel_fit.sh. For an SVG,
// each size is made by the size-set maker with and without the fit; for a raster file,
// by the fit from the raster and by the linear-light shrink (sharpened, as the maker
// does). Prints per size:
//   edge    the edge pixels: pixels whose square grown by half a pixel on every side holds,
//           in a drawing 16 times as large (the raster itself for a raster file), both a
//           clear pixel (alpha 0) and an opaque one (alpha 255)
//   plain%  of them, those with alpha 0 or 255 without the fit
//   fit%    the same with the fit
//   maxA    the largest change of alpha of any pixel the fit makes (of 255)
//   maxC    the largest change of a premultiplied colour channel (of 255)
//   moved   whether the fit moved any edge (else the maker keeps the plain drawing)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/ops/linear_resize.h"
#include "kit/ops/pixel_fit.h"
#include "model/vector_source.h"
#include "ops/size_set.h"

namespace {

// The edge pixels of a size x size picture found in large (side a multiple of size).
std::vector<bool> EdgePixels(const kit::Image& large, uint32_t size) {
    const double f = static_cast<double>(large.width()) / size;
    std::vector<bool> edge(size_t{size} * size, false);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const auto lo = [&](uint32_t v) {
                return static_cast<uint32_t>(std::max(0.0, (v - 0.5) * f));
            };
            const auto hi = [&](uint32_t v, uint32_t limit) {
                return static_cast<uint32_t>(std::min<double>(limit, (v + 1.5) * f));
            };
            bool clear = false;
            bool opaque = false;
            for (uint32_t ly = lo(y); ly < hi(y, large.height()); ++ly)
                for (uint32_t lx = lo(x); lx < hi(x, large.width()); ++lx) {
                    const uint8_t a = large.alphaRow(ly)[lx];
                    clear = clear || a == 0;
                    opaque = opaque || a == 255;
                }
            edge[size_t{y} * size + x] = clear && opaque;
        }
    return edge;
}

double CrispShare(const kit::Image& picture, const std::vector<bool>& edge, size_t& count) {
    size_t crisp = 0;
    count = 0;
    for (uint32_t y = 0; y < picture.height(); ++y)
        for (uint32_t x = 0; x < picture.width(); ++x) {
            if (!edge[size_t{y} * picture.width() + x])
                continue;
            ++count;
            const uint8_t a = picture.alphaRow(y)[x];
            crisp += a == 0 || a == 255;
        }
    return count ? 100.0 * crisp / count : 100.0;
}

void Changes(const kit::Image& a, const kit::Image& b, int& alpha, int& colour) {
    alpha = colour = 0;
    for (uint32_t y = 0; y < a.height(); ++y)
        for (uint32_t x = 0; x < a.width(); ++x) {
            const int aa = a.alphaRow(y)[x];
            const int ba = b.alphaRow(y)[x];
            alpha = std::max(alpha, std::abs(aa - ba));
            for (int c = 0; c < 3; ++c)
                colour = std::max(colour, std::abs(a.row(y)[3 * x + c] * aa / 255 -
                                                   b.row(y)[3 * x + c] * ba / 255));
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pixel_fit_tool FILE [SIZE...]\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {16, 20, 24, 32, 48};
    CIcoImage page;
    const bool vector = LoadVectorPageUndrawn(page, argv[1]);
    if (!vector && !kit::load(page, argv[1], 0)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], page.lastError().c_str());
        return 1;
    }
    kit::FitAnalysis raster;
    if (!vector && !kit::analyseForFit(page, raster))
        return 1;
    std::printf("%-5s %6s %7s %7s %5s %5s %s\n", "size", "edge", "plain%", "fit%", "maxA", "maxC",
                "moved");
    for (int size : sizes) {
        std::string error;
        CIcoImage plain;
        CIcoImage fitted;
        kit::Image large;
        bool moved = true;
        if (vector) {
            CIcoImage big;
            if (!MakeSquareIcon(page, size, {.m_bPixelFit = false}, plain, error) ||
                !MakeSquareIcon(page, size, {.m_bPixelFit = true}, fitted, error) ||
                !MakeSquareIcon(page, 16 * size, {.m_bPixelFit = false}, big, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            large = big;
        } else {
            if (page.width() != page.height() || page.width() % size != 0) {
                std::fprintf(stderr, "a raster must be square, a multiple of each size\n");
                return 1;
            }
            const auto side = static_cast<uint32_t>(size);
            if (!kit::resizeLinearLight(page, plain, side, side) ||
                !kit::pixelFit(raster, side, side, fitted, &moved))
                return 1;
            large = page;
            if (!large.alphaIsValid())
                large.alphaCreate(255);
        }
        const std::vector<bool> edge = EdgePixels(large, static_cast<uint32_t>(size));
        size_t count = 0;
        const double before = CrispShare(plain, edge, count);
        const double after = CrispShare(fitted, edge, count);
        int alpha = 0;
        int colour = 0;
        Changes(plain, fitted, alpha, colour);
        if (vector)
            moved = alpha != 0 || colour != 0;
        std::printf("%-5d %6zu %7.1f %7.1f %5d %5d %s\n", size, count, before, after, alpha, colour,
                    moved ? "yes" : "no");
    }
    return 0;
}
