// The macOS icon grid: plate, shadow and artwork composed at each size.
#include "io/icon_set_macos_grid.h"

#include <algorithm>
#include <cmath>

#include "io/icon_set_sizes.h"
#include "kit/ops/plate.h"

namespace {

// Apple's grid on the 1024 canvas.
constexpr double kCanvas = 1024;
// The margin is taken on both sides, so 100 + 824 + 100 fills the 1024 canvas and the plate sits
// centred.
constexpr double kPlateMargin = 100;
constexpr double kPlateSide = 824;
constexpr double kCornerRadius = 0.225 * kPlateSide;
constexpr double kArtworkShare = 0.8;
// The shadow: black at 30%, blurred with a sigma of 12 and 10 below the plate.
constexpr double kShadowOpacity = 0.3;
// Like every length of the grid, the sigma and the drop are in pixels of the 1024 canvas and are
// scaled in Compose: at size 32 the sigma is 0.375 and the drop 0.3125.
constexpr double kShadowSigma = 12;
constexpr double kShadowDrop = 10;

// The plate, shadow and artwork composed on a transparent size x size canvas.
kit::Image Compose(const kit::Image& artwork, int size, kit::RgbQuad background, bool shadow) {
    // Every grid length is multiplied by this factor; at size 32 it is 0.03125, so the plate
    // starts at 3.125 and is 25.75 pixels wide.
    const double scale = size / kCanvas;
    const auto side = static_cast<uint32_t>(size);
    const kit::PlateGeometry plate{.left = kPlateMargin * scale,
                                   .top = kPlateMargin * scale,
                                   .side = kPlateSide * scale,
                                   .radius = kCornerRadius * scale};
    // One coverage byte per pixel, 0 to 255, read below with the row counted from the top, the
    // same way the geometry's top is measured.
    const std::vector<uint8_t> cover = kit::plateCoverage(side, side, plate);
    std::vector<uint8_t> shade;
    if (shadow) {
        kit::PlateGeometry dropped = plate;
        dropped.top += kShadowDrop * scale;
        shade = kit::plateCoverage(side, side, dropped);
        // The shadow is the plate moved down by the drop and then blurred.
        kit::blurPlane(shade, side, side, kShadowSigma * scale);
    }
    kit::Image canvas;
    canvas.create(side, side, 24);
    // Every pixel starts fully transparent, so pixels outside the plate, the shadow and the
    // artwork stay clear.
    canvas.alphaCreate(0);
    // The min keeps the unsigned subtraction from wrapping when the artwork is larger than the
    // canvas. At size 32 the artwork is 21, so it starts at (32 - 21) / 2 = 5.
    const uint32_t left = (side - std::min(side, artwork.width())) / 2;
    const uint32_t bottom = (side - std::min(side, artwork.height())) / 2;
    for (uint32_t top = 0; top < side; ++top) {
        const uint32_t y = side - 1 - top;  // the kit counts rows from the bottom
        uint8_t* pixels = canvas.mutableRow(y);
        uint8_t* alpha = canvas.mutableAlphaRow(y);
        for (uint32_t x = 0; x < side; ++x) {
            const size_t i = size_t{top} * side + x;
            // The plate over its shadow (black): straight colour, and its alpha.
            const double c = cover[i] / 255.0;
            // The shadow's alpha is 30% of its blurred coverage.
            const double s = shadow ? kShadowOpacity * shade[i] / 255.0 : 0.0;
            // The plate is laid over the shadow. Where the plate is absent and the shadow is full,
            // c = 0 and s = 0.3, so a = 0.3: black at 30%.
            double a = c + s * (1 - c);
            double rgb[3] = {background.blue * c, background.green * c, background.red * c};
            // The artwork over both.
            if (x >= left && x - left < artwork.width() && y >= bottom &&
                y - bottom < artwork.height()) {
                const kit::RgbQuad art = artwork.pixelColor(x - left, y - bottom, true);
                // The artwork's alpha comes from reserved and weights its colour over the plate
                // and shadow beneath it.
                const double w = art.reserved / 255.0;
                rgb[0] = art.blue * w + rgb[0] * (1 - w);
                rgb[1] = art.green * w + rgb[1] * (1 - w);
                rgb[2] = art.red * w + rgb[2] * (1 - w);
                a = w + a * (1 - w);
            }
            // The premultiplied colour is divided by a to get the stored straight colour. The
            // clamp catches rounding past 255, and a fully clear pixel stores black.
            alpha[x] = static_cast<uint8_t>(std::lround(a * 255));
            for (int k = 0; k < 3; ++k)
                pixels[3 * x + k] =
                    a > 0 ? static_cast<uint8_t>(std::clamp(std::lround(rgb[k] / a), 0L, 255L)) : 0;
        }
    }
    return canvas;
}

}  // namespace

// The side is rounded and kept at least 1: at 16 it is 16 × 824 / 1024 × 0.8 = 10.3, so 10. At
// 1024 it is 659.
int MacosGridArtworkSize(int size) {
    return std::max(1, static_cast<int>(std::lround(size * kPlateSide / kCanvas * kArtworkShare)));
}

bool MakeMacosGridPictures(CSetSizeMaker& sizes, const std::vector<int>& list,
                           const CIconSetOptions& options, const std::string& file,
                           std::vector<kit::Image>& out, std::string& error) {
    // The artwork sizes are made in one batch first, so the Make calls below are served from the
    // maker's store.
    std::vector<int> inner;
    for (int size : list)
        inner.push_back(MacosGridArtworkSize(size));
    if (!sizes.MakeAll(inner, error)) {
        error = file + ": " + error;
        return false;
    }
    // Pictures are appended to out in the order of list, and out is not cleared beforehand.
    for (int size : list) {
        kit::Image artwork;
        if (!sizes.Make(MacosGridArtworkSize(size), artwork, error)) {
            error = file + ": " + error;
            return false;
        }
        out.push_back(Compose(artwork, size, options.background, options.macosShadow));
    }
    return true;
}
