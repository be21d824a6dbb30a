// Shapes and tones of icon pictures: round cut, visible circle, silhouette, grey, blend.
#include "kit/ops/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kit/ops/tone.h"

namespace kit {

namespace {

// True only for a valid 24-bit image; otherwise it records the reason on the image itself, so each
// caller can simply return false.
bool needs24(Image& image) {
    if (image.isValid() && image.bpp() == 24)
        return true;
    image.setLastError("the image must be 24-bit");
    return false;
}

}  // namespace

bool clipToCircle(Image& image) {
    if (!needs24(image))
        return false;
    // A missing plane is made fully opaque (255), so the multiply below leaves exactly the
    // coverage share.
    if (!image.alphaIsValid())
        image.alphaCreate(255);
    const double cx = image.width() / 2.0;
    const double cy = image.height() / 2.0;
    // For a 10x6 image the centre is (5, 3) and the radius 3, the half of the smaller side.
    const double radius = std::min(image.width(), image.height()) / 2.0;
    for (uint32_t y = 0; y < image.height(); ++y) {
        uint8_t* alpha = image.mutableAlphaRow(y);
        for (uint32_t x = 0; x < image.width(); ++x) {
            // The share of the pixel inside: 1 half a pixel within the edge, 0 half a
            // pixel beyond it, linear between.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Pixel (5, 3) has its centre at (5.5, 3.5), d = 0.71 and share 1; pixel (0, 3) has d
            // = 4.53, so 3 - 4.53 + 0.5 clamps to 0 and it turns clear.
            const double share = std::clamp(radius - d + 0.5, 0.0, 1.0);
            // The existing alpha is scaled, not replaced, so pixels that were already see-through
            // stay so; 255 with share 0.4 rounds to 102.
            alpha[x] = static_cast<uint8_t>(std::lround(alpha[x] * share));
        }
    }
    return true;
}

bool visibleCircle(const Image& image, Circle& circle) {
    if (!image.isValid())
        return false;
    const uint32_t w = image.width(), h = image.height();
    if (!image.alphaIsValid()) {
        // Without alpha every pixel is visible, so the circle reaches the image corners: a 4x3
        // image gives centre (2, 1.5) and radius 2.5.
        circle = {w / 2.0, h / 2.0, std::hypot(w / 2.0, h / 2.0)};
        return true;
    }
    // Each row's first and last visible pixel: the farthest corner is one of theirs.
    std::vector<std::pair<long, long>> spans(h, {-1, -1});
    // Start values that any visible pixel replaces; right still -1 after the scan means no pixel
    // has alpha above 0.
    long left = w, right = -1, bottom = h, top = -1;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* alpha = image.alphaRow(y);
        long first = -1, last = -1;
        for (uint32_t x = 0; x < w; ++x)
            if (alpha[x] != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        spans[y] = {first, last};
        left = std::min(left, first);
        right = std::max(right, last);
        // Rows are scanned upward, so bottom is set by the first visible row and top is
        // overwritten by each later one.
        bottom = std::min(bottom, static_cast<long>(y));
        top = static_cast<long>(y);
    }
    if (right < 0)
        return false;
    // Centres are in pixel edges: the last pixel's far edge is right + 1, so columns 2 to 5 give x
    // = 4.
    circle.x = (left + right + 1) / 2.0;
    circle.y = (bottom + top + 1) / 2.0;
    double far = 0;
    // Only the end pixels of each row are tested, because the pixels between them lie nearer the
    // centre horizontally.
    for (long y = bottom; y <= top; ++y) {
        const auto [first, last] = spans[static_cast<size_t>(y)];
        if (first < 0)
            continue;
        // Both edges of the row and of the span are tried, so the radius reaches the farthest
        // pixel corner rather than a pixel centre.
        const double dy = std::max(std::abs(y - circle.y), std::abs(y + 1 - circle.y));
        const double dx = std::max(std::abs(first - circle.x), std::abs(last + 1 - circle.x));
        far = std::max(far, std::hypot(dx, dy));
    }
    circle.radius = far;
    return true;
}

bool fillWithColour(Image& image, RgbQuad colour) {
    if (!needs24(image))
        return false;
    for (uint32_t y = 0; y < image.height(); ++y) {
        // Bytes are stored blue, green, red; the alpha plane is not touched.
        uint8_t* row = image.mutableRow(y);
        for (uint32_t x = 0; x < image.width(); ++x) {
            row[3 * x] = colour.blue;
            row[3 * x + 1] = colour.green;
            row[3 * x + 2] = colour.red;
        }
    }
    return true;
}

bool makeGrey(Image& image) {
    if (!needs24(image))
        return false;
    for (uint32_t y = 0; y < image.height(); ++y) {
        uint8_t* row = image.mutableRow(y);
        for (uint32_t x = 0; x < image.width(); ++x) {
            // The three stored bytes are handed to greyLevel in their stored order, with the
            // reserved byte 0.
            const uint8_t grey = greyLevel({row[3 * x], row[3 * x + 1], row[3 * x + 2], 0});
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = grey;
        }
    }
    return true;
}

bool blendOver(Image& base, const Image& picture) {
    // isValid is not checked here; only depth and size are compared.
    if (base.bpp() != 24 || picture.bpp() != 24 || base.width() != picture.width() ||
        base.height() != picture.height()) {
        base.setLastError("the pictures differ in size or depth");
        return false;
    }
    // The result is opaque, so the base's own alpha is dropped before blending.
    base.alphaDelete();
    for (uint32_t y = 0; y < base.height(); ++y) {
        uint8_t* to = base.mutableRow(y);
        const uint8_t* from = picture.row(y);
        const uint8_t* alpha = picture.alphaIsValid() ? picture.alphaRow(y) : nullptr;
        for (uint32_t x = 0; x < base.width(); ++x) {
            // A picture without alpha covers fully and is copied outright.
            const unsigned a = alpha ? alpha[x] : 255u;
            for (int c = 0; c < 3; ++c)
                to[3 * x + c] = static_cast<uint8_t>(
                    (from[3 * x + c] * a + to[3 * x + c] * (255 - a) + 127) / 255);
        }
    }
    return true;
}

Image placeOnClear(const Image& picture, uint32_t width, uint32_t height, long left, long bottom) {
    Image canvas;
    canvas.create(width, height, 24);
    // Alpha 0 everywhere, so each canvas pixel the picture does not reach stays transparent.
    canvas.alphaCreate(0);
    for (uint32_t y = 0; y < picture.height(); ++y) {
        // Rows outside the canvas are skipped; with bottom = -2 the picture's rows 0 and 1 are cut
        // off.
        const long to = bottom + static_cast<long>(y);
        if (to < 0 || to >= static_cast<long>(height))
            continue;
        const uint8_t* row = picture.row(y);
        const uint8_t* alpha = picture.alphaIsValid() ? picture.alphaRow(y) : nullptr;
        uint8_t* toRow = canvas.mutableRow(static_cast<uint32_t>(to));
        uint8_t* toAlpha = canvas.mutableAlphaRow(static_cast<uint32_t>(to));
        for (uint32_t x = 0; x < picture.width(); ++x) {
            // With left = -1, column 0 of a picture lands at -1 and is dropped, and columns 1 to 3
            // land at 0 to 2.
            const long column = left + static_cast<long>(x);
            if (column < 0 || column >= static_cast<long>(width))
                continue;
            std::copy_n(row + 3 * x, 3, toRow + 3 * column);
            // Pixels of a picture without alpha become fully opaque.
            toAlpha[column] = alpha ? alpha[x] : 255;
        }
    }
    return canvas;
}

}  // namespace kit
