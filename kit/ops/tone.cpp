// Threshold, gamma, light and negative.
#include "kit/ops/tone.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kit {

bool threshold(Image& image, uint8_t level) {
    if (!image.isValid()) {
        image.setLastError("threshold: the image is empty");
        return false;
    }
    // A 1-bit image is returned untouched, its palette included.
    if (image.bpp() == 1)
        return true;

    // Strictly greater, so level 255 makes every pixel black and level 0 leaves only pure black
    // pixels black.
    const auto whiteIf = [level](RgbQuad c) {
        return greyLevel(c) > level ? uint8_t{1} : uint8_t{0};
    };
    // Copying then destroying keeps the page fields but drops the pixels, so create can remake
    // them at 1 bit with the same type; on failure the error goes to image, which stays unchanged.
    Image out = image;  // keeps page data, settings, alpha plane and transparency fields
    out.destroy();
    if (!out.create(image.width(), image.height(), 1, image.type())) {
        image.setLastError("threshold: " + out.lastError());
        return false;
    }
    // Index 0 is black and index 1 white, matching the bits whiteIf returns.
    out.setPalette({RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}});
    if (image.alphaIsValid()) {
        if (!out.alphaCreate()) {
            image.setLastError("threshold: " + out.lastError());
            return false;
        }
        for (uint32_t y = 0; y < image.height(); ++y) {
            const uint8_t* a = image.alphaRow(y);
            std::copy(a, a + image.width(), out.mutableAlphaRow(y));
        }
    } else if (image.bpp() != 24 && image.paletteHasAlpha()) {
        // The new palette is black and white only, so palette alpha moves to a plane.
        if (!out.alphaCreate()) {
            image.setLastError("threshold: " + out.lastError());
            return false;
        }
        // Each pixel takes the alpha from the reserved byte of its palette entry.
        for (uint32_t y = 0; y < image.height(); ++y) {
            uint8_t* a = out.mutableAlphaRow(y);
            for (uint32_t x = 0; x < image.width(); ++x)
                a[x] = image.paletteColor(image.pixelIndex(x, y)).reserved;
        }
    }

    const uint32_t w = image.width();
    // Each palette entry is thresholded once and pixels look up their index; 256 slots cover any
    // 8-bit palette.
    std::array<uint8_t, 256> entryBit{};
    if (image.bpp() != 24)
        for (int i = 0; i < image.numColors(); ++i)
            entryBit[static_cast<size_t>(i)] = whiteIf(image.paletteColor(i));
    for (uint32_t y = 0; y < image.height(); ++y) {
        const uint8_t* src = image.row(y);
        uint8_t* dst = out.mutableRow(y);
        // The whole stored row, padding included, starts black, so only white bits have to be set.
        std::fill(dst, dst + out.stride(), uint8_t{0});
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t bit;
            if (image.bpp() == 24)
                bit = whiteIf(RgbQuad{src[3 * x], src[3 * x + 1], src[3 * x + 2], 0});
            else
                bit = entryBit[image.pixelIndex(x, y)];
            // Most significant bit first: pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
            if (bit)
                dst[x >> 3] = static_cast<uint8_t>(dst[x >> 3] | (0x80 >> (x & 7)));
        }
    }

    const int ti = image.transIndex();
    if (ti >= 0) {
        // A 24-bit image, or an index past the palette, takes the transparent colour; otherwise
        // the entry's colour decides the new index, 0 or 1.
        const RgbQuad tc = image.bpp() == 24 || ti >= image.numColors() ? image.transColor()
                                                                        : image.paletteColor(ti);
        out.setTransIndex(whiteIf(tc));
    }
    // The new entries carry reserved 0, and any palette alpha now lives in the plane.
    out.setPaletteHasAlpha(false);
    // The image is replaced only after every step has succeeded.
    image = std::move(out);
    return true;
}

ToneTable gammaTable(double g) {
    ToneTable t{};
    for (int i = 0; i < 256; ++i) {
        // Floored: g = 2 maps 64 to 255 * sqrt(0.251) = 127.75, hence 127; g above 1 brightens.
        const double v = std::floor(255.0 * std::pow(i / 255.0, 1.0 / g));
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
    return t;
}

ToneTable lightTable(int brightness, int contrast) {
    ToneTable t{};
    const double slope = (100.0 + contrast) / 100.0;
    for (int i = 0; i < 256; ++i) {
        // Truncation toward zero, then clamping.
        const double v = static_cast<double>(brightness) + 128.0 + (i - 128) * slope + 0.5;
        const double truncated = std::trunc(std::clamp(v, -1.0e9, 1.0e9));
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(truncated, 0.0, 255.0));
    }
    return t;
}

bool applyToneTable(Image& image, const ToneTable& table) {
    if (!image.isValid()) {
        image.setLastError("tone edit: the image is empty");
        return false;
    }
    if (image.bpp() != 24) {
        // Only the palette changes; pixel indices and the transparent index stay as they are.
        for (int i = 0; i < image.numColors(); ++i) {
            RgbQuad c = image.paletteColor(i);
            c.red = table[c.red];
            c.green = table[c.green];
            c.blue = table[c.blue];
            image.setPaletteColor(i, c);
        }
        return true;
    }
    // Only width * 3 bytes per row, so row padding is never mapped.
    const size_t rowBytes = static_cast<size_t>(image.width()) * 3;
    for (uint32_t y = 0; y < image.height(); ++y) {
        uint8_t* r = image.mutableRow(y);
        for (size_t i = 0; i < rowBytes; ++i)
            r[i] = table[r[i]];
    }
    return true;
}

bool gamma(Image& image, double g) {
    // Written as !(g > 0) so that NaN fails too.
    if (!(g > 0.0) || !std::isfinite(g)) {
        image.setLastError("gamma: the exponent must be a finite number above 0");
        return false;
    }
    return applyToneTable(image, gammaTable(g));
}

bool light(Image& image, int brightness, int contrast) {
    // No argument check is needed: any integers give a table clamped to 0..255.
    return applyToneTable(image, lightTable(brightness, contrast));
}

bool negative(Image& image) {
    ToneTable t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    return applyToneTable(image, t);
}

}  // namespace kit
