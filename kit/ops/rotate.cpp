// Rotation: pure pixel moves for whole quarter turns, sampling with a 2-D kernel for
// other angles. Coordinates here run top-down (y = 0 is the top row); storage rows
// count from the bottom.
#include "kit/ops/rotate.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "kit/ops/op_threads.h"
#include "kit/ops/pixel_rows.h"
#include "kit/ops/resample_filters.h"

namespace kit {

namespace {

using detail::getIndex;
using detail::setIndex;

// Fill for target pixels that no source pixel covers. index is written into paletted targets.
// colour is written into 24-bit targets and is also used for kernel taps that land outside the
// source.
struct Background {
    RgbQuad colour;  // reserved byte unused
    uint8_t index = 0;
};

Background backgroundOf(const Image& image) {
    Background bg;
    // A paletted image uses its transparency index only when that index lies inside the palette.
    // Otherwise it falls through to the last branch.
    if (image.bpp() != 24 && image.transIndex() >= 0 && image.transIndex() < image.numColors()) {
        bg.index = static_cast<uint8_t>(image.transIndex());
        bg.colour = image.paletteColor(image.transIndex());
    } else if (image.bpp() == 24 && image.transIndex() >= 0) {
        // The colour counts while it is set; a removed one (index -1) stays behind.
        bg.colour = image.transColor();
    } else if (image.bpp() == 24) {
        bg.colour = RgbQuad{255, 255, 255, 0};
    } else {
        // Paletted images without a usable transparent entry take the palette entry nearest to
        // white. The colour is then replaced by that entry's actual colour, so that kernel taps
        // blend with what the index really shows.
        bg.colour = RgbQuad{255, 255, 255, 0};
        bg.index = image.nearestIndex(bg.colour);
        bg.colour = image.paletteColor(bg.index);
    }
    bg.colour.reserved = 0;
    return bg;
}

// Writes the pixel at top-down (x, y) of source into storage row `out` at column X.
void copyPixel(const Image& source, uint32_t x, uint32_t y, uint8_t* out, uint8_t* outAlpha,
               uint32_t X) {
    // Storage rows count from the bottom: with h = 10, top-down y = 0 is storage row 9.
    const uint32_t row = source.height() - 1 - y;
    const uint8_t* in = source.row(row);
    const int bpp = source.bpp();
    if (bpp == 24) {
        std::copy_n(in + size_t{x} * 3, 3, out + size_t{X} * 3);
    } else {
        // At paletted depths the indices are read and written through getIndex/setIndex, which
        // address columns at the image's bit depth. At 24 bits the three bytes are copied.
        setIndex(out, bpp, X, getIndex(in, bpp, x));
    }
    if (outAlpha)
        outAlpha[X] = source.alphaRow(row)[x];
}

void putBackground(const Background& bg, int bpp, uint8_t* out, uint8_t* outAlpha, uint32_t X) {
    if (bpp == 24) {
        out[size_t{X} * 3] = bg.colour.blue;
        out[size_t{X} * 3 + 1] = bg.colour.green;
        out[size_t{X} * 3 + 2] = bg.colour.red;
    } else {
        setIndex(out, bpp, X, bg.index);
    }
    // The fill is fully transparent wherever an alpha plane exists.
    if (outAlpha)
        outAlpha[X] = 0;
}

// The target is destroyed before the error is set, so on failure the caller receives an empty
// image carrying the message.
bool fail(Image& target, const std::string& text) {
    target.destroy();
    target.setLastError(text);
    return false;
}

// Whole quarter turns q (1 = 90 degrees clockwise), optionally onto a canvas of the
// source's size.
bool quarterTurn(const Image& source, Image& target, int q, bool keepSize) {
    const uint32_t w = source.width();
    const uint32_t h = source.height();
    // Odd turns swap the sides. With keepSize the canvas keeps the source size and the turned
    // image is centred on it. For example, w = 4, h = 2, q = 1 gives turned 2 x 4, ox = floor((4 -
    // 2) / 2) = 1 and oy = floor((2 - 4) / 2) = -1. Columns are padded and rows are cropped.
    const uint32_t turnedW = (q % 2) ? h : w;
    const uint32_t turnedH = (q % 2) ? w : h;
    const uint32_t W = keepSize ? w : turnedW;
    const uint32_t H = keepSize ? h : turnedH;
    if (!detail::makeBlankLike(source, W, H, target))
        return fail(target, "rotate: " + target.lastError());
    const auto ox = static_cast<int64_t>(std::floor((static_cast<double>(W) - turnedW) / 2.0));
    const auto oy = static_cast<int64_t>(std::floor((static_cast<double>(H) - turnedH) / 2.0));
    const Background bg = backgroundOf(source);
    const bool alpha = source.alphaIsValid();
    uint8_t* bits = target.mutableBits();
    // The alpha plane is addressed from row 0's pointer as W bytes per storage row.
    uint8_t* alphaBits = alpha ? target.mutableAlphaRow(0) : nullptr;
    const size_t stride = target.stride();
    const int bpp = source.bpp();
    // Rows are split into ranges and each call writes only its own rows, so the ranges share no
    // output. A false result from parallelForRanges is reported as out of memory.
    return parallelForRanges(H, int64_t{W} * H,
                             [&](int64_t begin, int64_t end) {
                                 for (int64_t Y = begin; Y < end; ++Y) {
                                     const auto storageRow = static_cast<size_t>(H - 1 - Y);
                                     uint8_t* out = bits + storageRow * stride;
                                     uint8_t* outAlpha =
                                         alpha ? alphaBits + storageRow * W : nullptr;
                                     for (uint32_t X = 0; X < W; ++X) {
                                         const int64_t xr = X - ox;
                                         const int64_t yr = Y - oy;
                                         // Positions of the canvas that the centred, turned image
                                         // does not reach get the background.
                                         if (xr < 0 || yr < 0 || xr >= turnedW || yr >= turnedH) {
                                             putBackground(bg, bpp, out, outAlpha, X);
                                             continue;
                                         }
                                         int64_t x = xr, y = yr;
                                         switch (q) {
                                             case 1:
                                                 // Clockwise quarter turn: target (xr, yr) takes
                                                 // source (yr, h - 1 - xr). The target's top-right
                                                 // corner, xr = h - 1 and yr = 0, therefore takes the
                                                 // source's top-left pixel (0, 0).
                                                 x = yr;
                                                 y = h - 1 - xr;
                                                 break;
                                             case 2:
                                                 x = w - 1 - xr;
                                                 y = h - 1 - yr;
                                                 break;
                                             case 3:
                                                 x = w - 1 - yr;
                                                 y = xr;
                                                 break;
                                             // q = 0 is a plain copy, possibly re-centred onto the
                                             // canvas.
                                             default:
                                                 break;
                                         }
                                         copyPixel(source, static_cast<uint32_t>(x),
                                                   static_cast<uint32_t>(y), out, outAlpha, X);
                                     }
                                 }
                             }) ||
           fail(target, "rotate: out of memory");
}

inline uint8_t toByte(double v) {
    // The negated test sends both negatives and NaN to 0. Negative results come from the lobes of
    // bicubic and Lanczos, which can also overshoot 255. Other values round half up, so 127.5
    // becomes 128.
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<uint8_t>(v + 0.5);
}

bool anyAngle(const Image& source, Image& target, double degrees, Interpolation method,
              bool keepSize) {
    const uint32_t w = source.width();
    const uint32_t h = source.height();
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    int64_t W = w, H = h;
    if (!keepSize) {
        // A tolerance keeps rounding noise from adding a column or row.
        W = static_cast<int64_t>(std::ceil(w * std::fabs(c) + h * std::fabs(s) - 1e-6));
        H = static_cast<int64_t>(std::ceil(w * std::fabs(s) + h * std::fabs(c) - 1e-6));
        W = std::max<int64_t>(W, 1);
        H = std::max<int64_t>(H, 1);
    }
    std::string error;
    // The size is checked before makeBlankLike allocates anything.
    if (!detail::checkTargetSize(W, H, "rotate", error))
        return fail(target, error);
    if (!detail::makeBlankLike(source, static_cast<uint32_t>(W), static_cast<uint32_t>(H),
                               target)) {
        return fail(target, "rotate: " + target.lastError());
    }
    const Background bg = backgroundOf(source);
    const bool alpha = source.alphaIsValid();
    const int bpp = source.bpp();
    const int radius = kernelRadius(method);
    uint8_t* bits = target.mutableBits();
    uint8_t* alphaBits = alpha ? target.mutableAlphaRow(0) : nullptr;
    const size_t stride = target.stride();
    const auto taps =
        static_cast<int64_t>(method == Interpolation::Nearest ? 1 : 4 * radius * radius);
    return parallelForRanges(
               H, W * H * taps,
               [&](int64_t begin, int64_t end) {
                   // Each range builds its own cache, table and weight vectors, so threads share
                   // nothing mutable. The table is built for every method but read only for
                   // Lanczos.
                   detail::NearestIndexCache cache(target);
                   // Lanczos needs two sines per weight: read it from a table; the cubic
                   // kernels are cheaper to evaluate directly.
                   const KernelTable table(method);
                   auto kernel = [&](double d) {
                       return method == Interpolation::Lanczos ? table.at(d)
                                                               : kernelWeight(method, d);
                   };
                   std::vector<double> kx(static_cast<size_t>(2 * radius)),
                       ky(static_cast<size_t>(2 * radius));
                   for (int64_t Y = begin; Y < end; ++Y) {
                       const auto storageRow = static_cast<size_t>(H - 1 - Y);
                       uint8_t* out = bits + storageRow * stride;
                       uint8_t* outAlpha =
                           alpha ? alphaBits + storageRow * static_cast<size_t>(W) : nullptr;
                       // dx and dy are offsets of the target pixel's centre from the canvas
                       // centre. u and v turn them back by the angle into continuous source
                       // coordinates, in which pixel i covers [i, i + 1). The canvas centre maps
                       // to the source centre (w / 2, h / 2).
                       const double dy =
                           static_cast<double>(Y) + 0.5 - static_cast<double>(H) / 2.0;
                       for (int64_t X = 0; X < W; ++X) {
                           const double dx =
                               static_cast<double>(X) + 0.5 - static_cast<double>(W) / 2.0;
                           const double u = dx * c + dy * s + w / 2.0;
                           const double v = -dx * s + dy * c + h / 2.0;
                           const auto ux = static_cast<uint32_t>(X);
                           // The negated form also sends NaN to the background. Whether a pixel
                           // counts as inside depends on its centre alone.
                           if (!(u >= 0.0 && v >= 0.0 && u < w && v < h)) {
                               putBackground(bg, bpp, out, outAlpha, ux);
                               continue;
                           }
                           if (method == Interpolation::Nearest) {
                               // Truncating u and v picks the source pixel whose square contains
                               // the point.
                               copyPixel(source, static_cast<uint32_t>(u), static_cast<uint32_t>(v),
                                         out, outAlpha, ux);
                               continue;
                           }
                           // Subtracting 0.5 moves to pixel-centre coordinates. Taps run from x0
                           // to x0 + 2r - 1. For example, radius 2 and fx = 10.3 give x0 = 9 and
                           // distances 1.3, 0.3, -0.7 and -1.7, all inside (-2, 2).
                           const double fx = u - 0.5;
                           const double fy = v - 0.5;
                           const int64_t x0 = static_cast<int64_t>(std::floor(fx)) - radius + 1;
                           const int64_t y0 = static_cast<int64_t>(std::floor(fy)) - radius + 1;
                           // Each axis's weights are divided by their sum so that they add up to
                           // 1, which corrects kernels such as Lanczos whose sampled weights do
                           // not.
                           double sumX = 0.0, sumY = 0.0;
                           for (int k = 0; k < 2 * radius; ++k) {
                               kx[static_cast<size_t>(k)] =
                                   kernel(fx - static_cast<double>(x0 + k));
                               ky[static_cast<size_t>(k)] =
                                   kernel(fy - static_cast<double>(y0 + k));
                               sumX += kx[static_cast<size_t>(k)];
                               sumY += ky[static_cast<size_t>(k)];
                           }
                           double acc[4] = {0, 0, 0, 0};
                           for (int j = 0; j < 2 * radius; ++j) {
                               const int64_t sy = y0 + j;
                               const double wy = ky[static_cast<size_t>(j)] / sumY;
                               // Rows of weight zero are skipped, for example bilinear's far row
                               // when fy is a whole number.
                               if (wy == 0.0)
                                   continue;
                               // Taps outside the source take the background colour with alpha 0
                               // rather than repeating the edge. Edges therefore blend toward the
                               // background and fade out where an alpha plane exists. The row
                               // index is flipped because storage counts from the bottom.
                               const bool rowInside = sy >= 0 && sy < h;
                               const uint8_t* in =
                                   rowInside ? source.row(static_cast<uint32_t>(h - 1 - sy))
                                             : nullptr;
                               const uint8_t* inAlpha =
                                   rowInside && alpha
                                       ? source.alphaRow(static_cast<uint32_t>(h - 1 - sy))
                                       : nullptr;
                               for (int i = 0; i < 2 * radius; ++i) {
                                   const int64_t sx = x0 + i;
                                   const double wgt = wy * kx[static_cast<size_t>(i)] / sumX;
                                   RgbQuad p = bg.colour;
                                   double a = 0.0;
                                   if (rowInside && sx >= 0 && sx < w) {
                                       const auto ix = static_cast<uint32_t>(sx);
                                       if (bpp == 24) {
                                           p = RgbQuad{in[size_t{ix} * 3], in[size_t{ix} * 3 + 1],
                                                       in[size_t{ix} * 3 + 2], 0};
                                       } else {
                                           // Paletted sources blend palette colours, not indices.
                                           p = source.palette()[getIndex(in, bpp, ix)];
                                       }
                                       // Without an alpha plane, taps inside the source count as
                                       // fully opaque.
                                       a = inAlpha ? inAlpha[ix] : 255.0;
                                   }
                                   acc[0] += wgt * p.blue;
                                   acc[1] += wgt * p.green;
                                   acc[2] += wgt * p.red;
                                   acc[3] += wgt * a;
                               }
                           }
                           const uint8_t b = toByte(acc[0]), g = toByte(acc[1]), r = toByte(acc[2]);
                           if (bpp == 24) {
                               out[size_t{ux} * 3] = b;
                               out[size_t{ux} * 3 + 1] = g;
                               out[size_t{ux} * 3 + 2] = r;
                           } else {
                               // The blended colour is mapped back to an index of the target's
                               // palette through the per-range cache.
                               setIndex(out, bpp, ux, cache.lookup(b, g, r));
                           }
                           if (outAlpha)
                               outAlpha[ux] = toByte(acc[3]);
                       }
                   }
               }) ||
           fail(target, "rotate: out of memory");
}

}  // namespace

bool rotate2(const Image& source, Image& target, double angle, int method, bool keepSize) {
    // Rotating in place renders into a temporary image. Writing the target while reading the
    // source would corrupt it, and fail() would destroy the source. On failure the image is kept
    // and only the error is copied onto it.
    if (&source == &target) {
        Image result;
        if (!rotate2(source, result, angle, method, keepSize)) {
            target.setLastError(result.lastError());
            return false;
        }
        target = std::move(result);
        return true;
    }
    if (!source.isValid())
        return fail(target, "rotate: no image");
    if (!std::isfinite(angle))
        return fail(target, "rotate: the angle is not a finite number");
    if (!isInterpolationMethod(method)) {
        return fail(target, "rotate: unknown interpolation method " + std::to_string(method));
    }
    // fmod keeps the sign, so -90 becomes 270, which is 3 quarters and gives q = 3. A tiny
    // negative angle can become exactly 360.
    double degrees = std::fmod(angle, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    const double quarters = degrees / 90.0;
    // Angles within 1e-9 of a quarter take the exact pixel-move path. The % 4 maps 4 quarters,
    // from 360 or 359.9999999999, to q = 0.
    if (std::fabs(quarters - std::round(quarters)) < 1e-9) {
        const int q = static_cast<int>(std::lround(quarters)) % 4;
        return quarterTurn(source, target, q, keepSize);
    }
    // anyAngle allocates its weight vectors, tables and caches with new, and an allocation failure
    // is reported like the other errors.
    try {
        // After the check above, the value is one of the enum's.
        return anyAngle(source, target, degrees, static_cast<Interpolation>(method), keepSize);
    } catch (const std::bad_alloc&) {
        return fail(target, "rotate: out of memory");
    }
}

bool rotate2(Image& image, double angle, int method, bool keepSize) {
    // Passes the same object as both source and target, which takes the temporary-image path
    // above.
    return rotate2(static_cast<const Image&>(image), image, angle, method, keepSize);
}

}  // namespace kit
