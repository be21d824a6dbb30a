// Kit image to premultiplied ARGB.
#include "ui/pictures/image_conversion.h"

#include <array>

#include "kit/packed_index.h"

namespace {

// Packs one pixel as premultiplied 0xAARRGGBB with rounding: red 200 at alpha 128 gives (25600 +
// 127) / 255 = 100.
inline uint32_t Premultiplied(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    // Opaque and fully transparent pixels skip the multiplication; a transparent pixel is all
    // zero, as the premultiplied form needs.
    if (alpha == 255)
        return 0xFF000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
    if (alpha == 0)
        return 0;
    auto scale = [alpha](uint8_t c) { return static_cast<uint32_t>((c * alpha + 127) / 255); };
    return (uint32_t{alpha} << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

}  // namespace

QImage ToDisplayImage(const kit::Image& image) {
    if (!image.isValid())
        return {};
    const int width = static_cast<int>(image.width());
    const int height = static_cast<int>(image.height());
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};

    const bool hasAlpha = image.alphaIsValid();
    const int transIndex = image.transIndex();
    // Up to 8 bits per pixel goes through the palette; anything deeper is read as three bytes per
    // pixel, blue first.
    const bool paletted = image.bpp() <= 8;
    const kit::RgbQuad transColor = image.transColor();

    // Palette images: every entry premultiplied once, the transparent one cleared.
    std::array<uint32_t, 256> lookup{};
    // Each entry's own alpha is kept apart so that images with an alpha plane can combine it with
    // the plane; entries past numColors stay zero, that is transparent black.
    std::array<uint8_t, 256> lookupAlpha{};
    if (paletted) {
        for (int i = 0; i < image.numColors(); ++i) {
            const kit::RgbQuad c = image.paletteColor(i);
            // The transparent index overrides the palette's alpha byte, and that byte counts only
            // when the palette has alpha; otherwise the entry is opaque.
            const uint8_t alpha = i == transIndex ? 0 : image.paletteHasAlpha() ? c.reserved : 255;
            lookupAlpha[static_cast<size_t>(i)] = alpha;
            lookup[static_cast<size_t>(i)] = Premultiplied(c.red, c.green, c.blue, alpha);
        }
    }

    for (int y = 0; y < height; ++y) {
        // Kit rows run bottom-up and Qt rows top-down: with height 16, Qt row 0 reads kit row 15.
        const uint32_t kitRow = static_cast<uint32_t>(height - 1 - y);
        const uint8_t* src = image.row(kitRow);
        const uint8_t* alpha = hasAlpha ? image.alphaRow(kitRow) : nullptr;
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        if (paletted) {
            for (int x = 0; x < width; ++x) {
                const uint8_t index = kit::getIndex(src, image.bpp(), static_cast<uint32_t>(x));
                if (!alpha) {
                    dst[x] = lookup[index];
                } else {
                    const kit::RgbQuad c = image.paletteColor(index);
                    const uint8_t a = index == transIndex ? 0 : alpha[x];
                    // Plane alpha and palette alpha multiply and the result is truncated: 128 and
                    // 128 give 64, while 255 with an opaque entry stays 255.
                    dst[x] = Premultiplied(c.red, c.green, c.blue,
                                           static_cast<uint8_t>(a * lookupAlpha[index] / 255));
                }
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const uint8_t blue = src[3 * x], green = src[3 * x + 1], red = src[3 * x + 2];
                uint8_t a = alpha ? alpha[x] : 255;
                // A transparent index of 0 or more marks that a transparent colour is set; a pixel
                // that matches it exactly gets alpha 0 whatever the plane holds.
                if (transIndex >= 0 && blue == transColor.blue && green == transColor.green &&
                    red == transColor.red)
                    a = 0;
                dst[x] = Premultiplied(red, green, blue, a);
            }
        }
    }
    return out;
}
