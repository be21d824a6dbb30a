// Square icon images of chosen sizes from any picture.
#include "ops/icon_sizes.h"

#include <algorithm>
#include <cmath>

#include "kit/ops/resample.h"
#include "kit/ops/resample_filters.h"

namespace {

// The picture as 24-bit premultiplied colour with an alpha plane.
bool Premultiplied(const kit::Image& source, kit::Image& out) {
    // Output pixels are 3 bytes, blue, green, red, with a separate alpha plane created fully
    // opaque.
    const uint32_t width = source.width();
    const uint32_t height = source.height();
    if (!out.create(width, height, 24) || !out.alphaCreate(255))
        return false;
    const bool paletted = source.bpp() <= 8;
    if (!paletted) {
        // Straight from the rows: the common case, and the one with the big pictures.
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* from = source.row(y);
            // A source without an alpha plane counts as opaque (255) everywhere.
            const uint8_t* fromAlpha = source.alphaIsValid() ? source.alphaRow(y) : nullptr;
            uint8_t* pixels = out.mutableRow(y);
            uint8_t* alpha = out.mutableAlphaRow(y);
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned a = fromAlpha ? fromAlpha[x] : 255;
                for (int c = 0; c < 3; ++c)
                    pixels[3 * x + c] = static_cast<uint8_t>((from[3 * x + c] * a + 127) / 255);
                alpha[x] = static_cast<uint8_t>(a);
            }
        }
        return true;
    }
    // -1 is kept when the source has no transparent index, so no pixel matches it.
    const int transIndex = paletted ? source.transIndex() : -1;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* pixels = out.mutableRow(y);
        uint8_t* alpha = out.mutableAlphaRow(y);
        for (uint32_t x = 0; x < width; ++x) {
            const kit::RgbQuad c = source.pixelColor(x, y, true);
            // A pixel holding the transparent index gets alpha 0; any other takes the fourth byte
            // of its colour.
            const unsigned a =
                transIndex >= 0 && source.pixelIndex(x, y) == transIndex ? 0 : c.reserved;
            pixels[3 * x] = static_cast<uint8_t>((c.blue * a + 127) / 255);
            pixels[3 * x + 1] = static_cast<uint8_t>((c.green * a + 127) / 255);
            pixels[3 * x + 2] = static_cast<uint8_t>((c.red * a + 127) / 255);
            alpha[x] = static_cast<uint8_t>(a);
        }
    }
    return true;
}

// The inverse of the premultiply, rounded and clamped to 255: 100 at alpha 128 gives (25500 + 64)
// / 128 = 199. Alpha 0 gives black.
uint8_t Unpremultiply(uint8_t value, uint8_t alpha) {
    if (alpha == 0)
        return 0;
    return static_cast<uint8_t>(std::min(255u, (value * 255u + alpha / 2u) / alpha));
}

}  // namespace

// The error is kept so that every later Make reports it instead of working on an empty picture.
CSquareIconMaker::CSquareIconMaker(const kit::Image& source) {
    if (!source.isValid())
        m_strError = "the picture holds no pixels";
    else if (!Premultiplied(source, m_picture))
        m_strError = m_picture.lastError();
}

bool CSquareIconMaker::Make(int size, kit::Image& icon, std::string& error) const {
    if (size < 1 || size > 1024) {
        error = "icon sizes must be between 1 and 1024 pixels";
        return false;
    }
    if (!m_strError.empty()) {
        error = m_strError;
        return false;
    }
    // Fit the longer side to the square; the shorter keeps the aspect ratio.
    const uint32_t sourceWidth = m_picture.width();
    const uint32_t sourceHeight = m_picture.height();
    // For example, 300 x 150 at size 32 gives a scale of 0.1067, so 32 x 16. The clamp keeps each
    // side between 1 and size, e.g. 1000 x 1 at 16 still gets a height of 1.
    const double scale = static_cast<double>(size) / std::max(sourceWidth, sourceHeight);
    const int64_t width = std::clamp<int64_t>(std::llround(sourceWidth * scale), 1, size);
    const int64_t height = std::clamp<int64_t>(std::llround(sourceHeight * scale), 1, size);
    kit::Image picture;
    // No resample at all when the fitted size equals the picture's size.
    if (width == sourceWidth && height == sourceHeight) {
        picture = m_picture;  // shares the pixels
    } else {
        const int method = scale < 1 ? static_cast<int>(kit::Interpolation::Lanczos)
                                     : static_cast<int>(kit::Interpolation::Bicubic);
        if (!kit::resample2(m_picture, picture, width, height, method)) {
            // Reports the target's error when it has one, else the source's.
            error = picture.lastError().empty() ? m_picture.lastError() : picture.lastError();
            return false;
        }
    }
    kit::Image square;
    // Alpha 0 makes the margins around the picture transparent.
    if (!square.create(static_cast<uint32_t>(size), static_cast<uint32_t>(size), 24) ||
        !square.alphaCreate(0)) {
        error = square.lastError();
        return false;
    }
    // Rows count from the bottom; the picture's bottom row lands above the lower margin.
    const uint32_t left = static_cast<uint32_t>((size - width) / 2);
    const uint32_t bottom = static_cast<uint32_t>(size - height - (size - height) / 2);
    for (uint32_t y = 0; y < picture.height(); ++y) {
        const uint8_t* from = picture.row(y);
        const uint8_t* fromAlpha = picture.alphaRow(y);
        uint8_t* to = square.mutableRow(bottom + y) + 3 * left;
        uint8_t* toAlpha = square.mutableAlphaRow(bottom + y) + left;
        for (uint32_t x = 0; x < picture.width(); ++x) {
            const uint8_t a = fromAlpha[x];
            for (int c = 0; c < 3; ++c)
                to[3 * x + c] = Unpremultiply(from[3 * x + c], a);
            toAlpha[x] = a;
        }
    }
    icon = std::move(square);
    return true;
}
