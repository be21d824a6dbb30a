// 3x3 convolution with the border rule that rescales by the weights actually used.
#include "kit/ops/filter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kit {

namespace {

// Colours of one stored row as blue, green, red triples.
void readRowColors(const Image& image, uint32_t y, std::vector<uint8_t>& out) {
    const uint32_t w = image.width();
    if (image.bpp() == 24) {
        const uint8_t* r = image.row(y);
        std::copy(r, r + static_cast<size_t>(w) * 3, out.begin());
        return;
    }
    for (uint32_t x = 0; x < w; ++x) {
        const RgbQuad c = image.paletteColor(image.pixelIndex(x, y));
        out[3 * x] = c.blue;
        out[3 * x + 1] = c.green;
        out[3 * x + 2] = c.red;
    }
}

}  // namespace

bool filter(Image& image, const Kernel3& kernel, int factor, int offset) {
    if (!image.isValid()) {
        image.setLastError("filter: the image is empty");
        return false;
    }
    const uint32_t w = image.width();
    const uint32_t h = image.height();
    // Bounded weights keep every product below in 64 bits.
    constexpr int kMaxWeight = 65536;
    int64_t total = 0;
    for (int k : kernel) {
        if (k < -kMaxWeight || k > kMaxWeight) {
            image.setLastError("filter: kernel weights must lie within -65536..65536");
            return false;
        }
        total += k;
    }

    // Unfiltered colours of the rows below, at and above the one being written: a row
    // is only overwritten once the row above it has been read.
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> window[3] = {std::vector<uint8_t>(rowBytes),
                                      std::vector<uint8_t>(rowBytes),
                                      std::vector<uint8_t>(rowBytes)};
    readRowColors(image, 0, window[1]);
    if (h > 1)
        readRowColors(image, 1, window[2]);
    std::vector<uint8_t> out(rowBytes);
    for (uint32_t y = 0; y < h; ++y) {
        if (y > 0) {
            std::swap(window[0], window[1]);
            std::swap(window[1], window[2]);
            if (y + 1 < h)
                readRowColors(image, y + 1, window[2]);
        }
        for (uint32_t x = 0; x < w; ++x) {
            int64_t sum[3] = {0, 0, 0};
            int64_t used = 0;
            for (int ky = 0; ky < 3; ++ky) {
                // Kernel row 0 is the top of the picture: the stored row above (y + 1).
                const int64_t sy = static_cast<int64_t>(y) + 1 - ky;
                if (sy < 0 || sy >= h)
                    continue;
                for (int kx = 0; kx < 3; ++kx) {
                    const int64_t sx = static_cast<int64_t>(x) - 1 + kx;
                    if (sx < 0 || sx >= w)
                        continue;
                    const int weight = kernel[static_cast<size_t>(ky * 3 + kx)];
                    // window[0] is row y - 1, window[1] row y, window[2] row y + 1.
                    const uint8_t* p =
                        &window[static_cast<size_t>(sy + 1 - static_cast<int64_t>(y))]
                               [static_cast<size_t>(sx) * 3];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += static_cast<int64_t>(weight) * p[c];
                    used += weight;
                }
            }
            for (int c = 0; c < 3; ++c) {
                int64_t v;
                if (factor == 0 || used == 0)
                    v = sum[c];
                else if (used == total)
                    v = sum[c] / factor;
                else
                    v = sum[c] * total / (used * factor);
                v += offset;
                out[3 * x + static_cast<size_t>(c)] =
                    static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
            }
        }
        if (image.bpp() == 24) {
            std::copy(out.begin(), out.end(), image.mutableRow(y));
        } else {
            for (uint32_t x = 0; x < w; ++x)
                image.setPixelIndex(
                    x, y,
                    image.nearestIndex(RgbQuad{out[3 * x], out[3 * x + 1], out[3 * x + 2], 0}));
        }
    }
    return true;
}

}  // namespace kit
