// The phone targets' shared pictures and files.
#include "io/icon_set_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "kit/ops/shapes.h"

namespace {

// The largest size the maker makes; the artwork is measured at the largest layer.
constexpr int kLargestSize = 1024;
// The size the artwork's visible circle is first measured at.
constexpr int kMeasureSize = 432;

}  // namespace

CSourceSizes::CSourceSizes(CSetSizeMaker& setSizes, const std::vector<const CIcoImage*>& items)
    : m_setSizes(setSizes) {
    if (!items.empty())
        m_pOwn = std::make_unique<CSetSizeMaker>(items, CForcedSources{}, setSizes.PixelFit());
}

bool MakeSetPicture(CSetSizeMaker& sizes, int size, const std::string& file, kit::Image& out,
                    std::string& error) {
    if (sizes.Make(size, out, error))
        return true;
    error = file + ": " + error;
    return false;
}

bool FitIntoCircle(CSetSizeMaker& sizes, int canvas, double radius, kit::Image& out,
                   std::string& error) {
    kit::Image measured;
    if (!sizes.Make(kMeasureSize, measured, error))
        return false;
    kit::Circle circle;
    if (!kit::visibleCircle(measured, circle)) {
        out = kit::placeOnClear(measured, static_cast<uint32_t>(canvas),
                                static_cast<uint32_t>(canvas), canvas, canvas);
        return true;
    }
    // Half a pixel of the placement's rounding on each axis, and the resampling's
    // spread, are measured on the made size rather than guessed: too large a size is
    // made smaller until its visible pixels fit.
    const double inner = radius - 1.0;
    int side = static_cast<int>(std::floor(inner * kMeasureSize / circle.radius));
    for (int attempt = 0; attempt < 8; ++attempt) {
        side = std::clamp(side, 1, kLargestSize);
        kit::Image artwork;
        if (!sizes.Make(side, artwork, error))
            return false;
        if (!kit::visibleCircle(artwork, circle)) {
            out = kit::placeOnClear(artwork, static_cast<uint32_t>(canvas),
                                    static_cast<uint32_t>(canvas), canvas, canvas);
            return true;
        }
        if (circle.radius <= inner || side == 1) {
            const long left = std::lround(canvas / 2.0 - circle.x);
            const long bottom = std::lround(canvas / 2.0 - circle.y);
            out = kit::placeOnClear(artwork, static_cast<uint32_t>(canvas),
                                    static_cast<uint32_t>(canvas), left, bottom);
            return true;
        }
        side = std::min(side - 1, static_cast<int>(std::floor(side * inner / circle.radius)));
    }
    error = "the picture cannot be fitted into the safe zone";
    return false;
}

void AddSetPng(const kit::Image& image, const std::string& path, std::vector<CIconSetFile>& files) {
    files.push_back({path, {}, [image](std::vector<uint8_t>& bytes, std::string& error) {
                         return kit::encode({&image}, kit::IMAGE_TYPE_PNG, "png", bytes, error);
                     }});
}

void AddSetText(const std::string& text, const std::string& path,
                std::vector<CIconSetFile>& files) {
    files.push_back({.relativePath = path, .bytes = {text.begin(), text.end()}});
}

std::string ColourCode(kit::RgbQuad colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}
