// Nearest-neighbour, area-averaging and interpolating resampling.
//
// The two filtering resamples share one separable engine: precomputed taps (source
// index and weight) per target column and per target row, a horizontal and a
// vertical pass over float rows, the cheaper order chosen from the sizes, and bands
// of target rows spread over the threads. Every target pixel is computed by the same
// sequence of operations whatever the thread count.
#include "kit/ops/resample.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kit/ops/op_threads.h"
#include "kit/ops/pixel_rows.h"
#include "kit/ops/resample_filters.h"

namespace kit {

namespace {

using detail::getIndex;
using detail::NearestIndexCache;
using detail::rowAsBgr;
using detail::setIndex;

// For each target position, `count` source indices (already inside the image) and
// their weights, which sum to 1.
struct Taps {
    int count = 0;
    std::vector<int32_t> index;
    std::vector<float> weight;
};

// Kernel taps for each target position. Target centre i sits at source position
// (i + 0.5) * s / t - 0.5. Enlarging applies the kernel at source scale. Shrinking
// stretches it to the target's pixel spacing: the support widens by s / t and the
// kernel is evaluated at distance * t / s, so every source pixel under a target
// pixel's footprint contributes and fine detail averages out instead of aliasing.
// Weights are normalised per target position; taps beyond the border read the edge
// pixel.
Taps kernelTaps(Interpolation method, uint32_t source, uint32_t target) {
    const double scale = static_cast<double>(source) / target;
    const double stretch = std::max(scale, 1.0);
    const double support = kernelRadius(method) * stretch;
    const double factor = 1.0 / stretch;
    auto centreOf = [&](uint32_t i) { return (i + 0.5) * scale - 0.5; };
    // Source pixels strictly inside (centre - support, centre + support).
    auto firstOf = [&](double centre) {
        return static_cast<int64_t>(std::floor(centre - support)) + 1;
    };
    int64_t count = 1;
    for (uint32_t i = 0; i < target; ++i) {
        const double centre = centreOf(i);
        const auto last = static_cast<int64_t>(std::ceil(centre + support)) - 1;
        count = std::max(count, last - firstOf(centre) + 1);
    }
    Taps taps;
    taps.count = static_cast<int>(count);
    const auto n = static_cast<size_t>(count);
    taps.index.resize(n * target);
    taps.weight.resize(n * target);
    const int64_t lastIndex = static_cast<int64_t>(source) - 1;
    std::vector<double> w(n);
    for (uint32_t i = 0; i < target; ++i) {
        const double centre = centreOf(i);
        const int64_t first = firstOf(centre);
        double sum = 0.0;
        for (size_t k = 0; k < n; ++k) {
            const double distance = centre - static_cast<double>(first + static_cast<int64_t>(k));
            w[k] = kernelWeight(method, distance * factor);
            sum += w[k];
        }
        for (size_t k = 0; k < n; ++k) {
            const int64_t j = std::clamp<int64_t>(first + static_cast<int64_t>(k), 0, lastIndex);
            taps.index[i * n + k] = static_cast<int32_t>(j);
            taps.weight[i * n + k] = static_cast<float>(w[k] / sum);
        }
    }
    return taps;
}

// Target pixel i covers the source interval [i * s / t, (i + 1) * s / t); each source
// pixel counts by the part of it inside that interval. Exact rational weights.
Taps areaTaps(uint32_t source, uint32_t target) {
    Taps taps;
    taps.count = static_cast<int>((source + target - 1) / target) + 1;
    const auto n = static_cast<size_t>(taps.count);
    taps.index.assign(n * target, 0);
    taps.weight.assign(n * target, 0.0f);
    const auto s = static_cast<uint64_t>(source);
    const auto t = static_cast<uint64_t>(target);
    for (uint64_t i = 0; i < t; ++i) {
        const uint64_t a = i * s;  // in units of 1/t source pixels
        const uint64_t b = (i + 1) * s;
        const uint64_t first = a / t;
        const uint64_t last = (b - 1) / t;
        size_t k = 0;
        for (uint64_t j = first; j <= last && k < n; ++j, ++k) {
            const uint64_t covered = std::min(b, (j + 1) * t) - std::max(a, j * t);
            taps.index[i * n + k] = static_cast<int32_t>(j);
            taps.weight[i * n + k] =
                static_cast<float>(static_cast<double>(covered) / static_cast<double>(s));
        }
        for (; k < n; ++k)
            taps.index[i * n + k] = static_cast<int32_t>(first);
    }
    return taps;
}

// One row through the horizontal taps: C interleaved channels in, float out.
template <int C, typename T>
void filterRow(const T* in, float* out, const Taps& taps, uint32_t outCount) {
    const auto n = static_cast<size_t>(taps.count);
    for (uint32_t x = 0; x < outCount; ++x) {
        const int32_t* idx = &taps.index[x * n];
        const float* w = &taps.weight[x * n];
        float acc[C] = {};
        for (size_t k = 0; k < n; ++k) {
            const T* p = in + static_cast<size_t>(idx[k]) * C;
            for (int c = 0; c < C; ++c)
                acc[c] += w[k] * static_cast<float>(p[c]);
        }
        for (int c = 0; c < C; ++c)
            out[static_cast<size_t>(x) * C + c] = acc[c];
    }
}

// out += the weighted sum of up to four rows of len values, in one pass over out so
// that long kernels read and write the accumulator a quarter as often.
template <typename T>
void accumulateRows(const T* const* rows, const float* w, size_t n, size_t len, float* out) {
    switch (n) {
        case 4: {
            const T *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
            for (size_t i = 0; i < len; ++i)
                out[i] += (w[0] * static_cast<float>(r0[i]) + w[1] * static_cast<float>(r1[i])) +
                          (w[2] * static_cast<float>(r2[i]) + w[3] * static_cast<float>(r3[i]));
            break;
        }
        case 3: {
            const T *r0 = rows[0], *r1 = rows[1], *r2 = rows[2];
            for (size_t i = 0; i < len; ++i)
                out[i] += (w[0] * static_cast<float>(r0[i]) + w[1] * static_cast<float>(r1[i])) +
                          w[2] * static_cast<float>(r2[i]);
            break;
        }
        case 2: {
            const T *r0 = rows[0], *r1 = rows[1];
            for (size_t i = 0; i < len; ++i)
                out[i] += w[0] * static_cast<float>(r0[i]) + w[1] * static_cast<float>(r1[i]);
            break;
        }
        case 1:
            for (size_t i = 0; i < len; ++i)
                out[i] += w[0] * static_cast<float>(rows[0][i]);
            break;
        default:
            break;
    }
}

// Weighted sum of n rows of len values, four rows per pass; rows of weight 0 are
// skipped. row(k) gives row k; the grouping depends only on the weights.
template <typename T, typename RowFn>
void combineRowsBy(RowFn&& row, const float* w, size_t n, size_t len, float* out) {
    std::fill(out, out + len, 0.0f);
    const T* group[4];
    float groupWeight[4];
    size_t used = 0;
    for (size_t k = 0; k < n; ++k) {
        if (w[k] == 0.0f)
            continue;
        group[used] = row(k, used);
        groupWeight[used] = w[k];
        if (++used == 4) {
            accumulateRows(group, groupWeight, used, len, out);
            used = 0;
        }
    }
    accumulateRows(group, groupWeight, used, len, out);
}

template <typename T>
void combineRows(const T* const* rows, const float* w, size_t n, size_t len, float* out) {
    combineRowsBy<T>([rows](size_t k, size_t) { return rows[k]; }, w, n, len, out);
}

inline uint8_t toByte(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v + 0.5f);
}

// Writes a float blue-green-red row into a target row of the target's depth.
void storeColour(const float* in, uint32_t width, int bpp, uint8_t* out, NearestIndexCache& cache) {
    if (bpp == 24) {
        for (size_t i = 0; i < static_cast<size_t>(width) * 3; ++i)
            out[i] = toByte(in[i]);
        return;
    }
    for (uint32_t x = 0; x < width; ++x) {
        const float* p = in + static_cast<size_t>(x) * 3;
        setIndex(out, bpp, x, cache.lookup(toByte(p[0]), toByte(p[1]), toByte(p[2])));
    }
}

void storeAlpha(const float* in, uint32_t width, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x)
        out[x] = toByte(in[x]);
}

// Largest float buffer one band of the rows-first order may use.
constexpr size_t kMaxBandFloats = size_t{1} << 22;

bool runSeparable(const Image& src, Image& dst, const Taps& tx, const Taps& ty) {
    const uint32_t sw = src.width();
    const uint32_t sh = src.height();
    const uint32_t dw = dst.width();
    const uint32_t dh = dst.height();
    const bool alpha = src.alphaIsValid();
    const int bpp = dst.bpp();
    uint8_t* dstBits = dst.mutableBits();
    const size_t dstStride = dst.stride();
    uint8_t* dstAlpha = alpha ? dst.mutableAlphaRow(0) : nullptr;
    const auto nx = static_cast<size_t>(tx.count);
    const auto ny = static_cast<size_t>(ty.count);
    const int channels = alpha ? 4 : 3;

    // Rough cost of each order. A horizontal tap gathers interleaved pixels per target
    // pixel and costs about three times a vertical one, which scales whole rows and
    // vectorises; with equal tap counts, as when shrinking both ways by the same
    // factor, filtering columns first is then the cheaper order.
    const auto rowsNeeded =
        std::min<int64_t>(sh, static_cast<int64_t>(dh) * static_cast<int64_t>(ny));
    constexpr int64_t kHorizontalTapCost = 3;
    const int64_t costRowsFirst = (rowsNeeded * dw * static_cast<int64_t>(nx) * kHorizontalTapCost +
                                   static_cast<int64_t>(dh) * dw * static_cast<int64_t>(ny)) *
                                  channels;
    const int64_t costColumnsFirst =
        (static_cast<int64_t>(dh) * sw * static_cast<int64_t>(ny) +
         static_cast<int64_t>(dh) * dw * static_cast<int64_t>(nx) * kHorizontalTapCost) *
        channels;

    // Bands of target rows for the order that filters source rows first.
    const int64_t threads = opsThreadCount();
    const int64_t bandRows = std::clamp<int64_t>(dh / (threads * 4), 1, 32);
    const int64_t bandCount = (dh + bandRows - 1) / bandRows;
    auto bandRange = [&](int64_t band, int32_t& lo, int32_t& hi) {
        const int64_t y0 = band * bandRows;
        const int64_t y1 = std::min<int64_t>(dh, y0 + bandRows);
        lo = ty.index[static_cast<size_t>(y0) * ny];
        hi = lo;
        for (size_t i = static_cast<size_t>(y0) * ny; i < static_cast<size_t>(y1) * ny; ++i) {
            lo = std::min(lo, ty.index[i]);
            hi = std::max(hi, ty.index[i]);
        }
    };
    size_t maxBandRows = 0;
    if (costRowsFirst <= costColumnsFirst) {
        for (int64_t b = 0; b < bandCount; ++b) {
            int32_t lo = 0, hi = 0;
            bandRange(b, lo, hi);
            maxBandRows = std::max(maxBandRows, static_cast<size_t>(hi - lo + 1));
        }
    }
    const bool rowsFirst = costRowsFirst <= costColumnsFirst &&
                           maxBandRows * dw * static_cast<size_t>(channels) <= kMaxBandFloats;

    if (rowsFirst) {
        return parallelForRanges(bandCount, costRowsFirst, [&](int64_t begin, int64_t end) {
            NearestIndexCache cache(dst);
            std::vector<uint8_t> bgr(static_cast<size_t>(sw) * 3);
            std::vector<float> colour(maxBandRows * dw * 3);
            std::vector<float> alphas(alpha ? maxBandRows * dw : 0);
            std::vector<float> out(static_cast<size_t>(dw) * 3);
            std::vector<const float*> rows(ny);
            for (int64_t band = begin; band < end; ++band) {
                int32_t lo = 0, hi = 0;
                bandRange(band, lo, hi);
                for (int32_t sy = lo; sy <= hi; ++sy) {
                    const auto r = static_cast<size_t>(sy - lo);
                    filterRow<3>(rowAsBgr(src, static_cast<uint32_t>(sy), bgr.data()),
                                 &colour[r * dw * 3], tx, dw);
                    if (alpha)
                        filterRow<1>(src.alphaRow(static_cast<uint32_t>(sy)), &alphas[r * dw], tx,
                                     dw);
                }
                const int64_t y0 = band * bandRows;
                const int64_t y1 = std::min<int64_t>(dh, y0 + bandRows);
                for (int64_t y = y0; y < y1; ++y) {
                    const int32_t* idx = &ty.index[static_cast<size_t>(y) * ny];
                    const float* w = &ty.weight[static_cast<size_t>(y) * ny];
                    for (size_t k = 0; k < ny; ++k)
                        rows[k] = &colour[static_cast<size_t>(idx[k] - lo) * dw * 3];
                    combineRows(rows.data(), w, ny, static_cast<size_t>(dw) * 3, out.data());
                    storeColour(out.data(), dw, bpp, dstBits + static_cast<size_t>(y) * dstStride,
                                cache);
                    if (alpha) {
                        for (size_t k = 0; k < ny; ++k)
                            rows[k] = &alphas[static_cast<size_t>(idx[k] - lo) * dw];
                        combineRows(rows.data(), w, ny, dw, out.data());
                        storeAlpha(out.data(), dw, dstAlpha + static_cast<size_t>(y) * dw);
                    }
                }
            }
        });
    }

    return parallelForRanges(dh, costColumnsFirst, [&](int64_t begin, int64_t end) {
        NearestIndexCache cache(dst);
        // A paletted source is expanded into one colour row per slot of a group of four.
        const size_t rowBytes = static_cast<size_t>(sw) * 3;
        std::vector<uint8_t> bgr(src.bpp() == 24 ? 0 : 4 * rowBytes);
        std::vector<float> column(rowBytes);
        std::vector<float> out(static_cast<size_t>(dw) * 3);
        std::vector<const uint8_t*> rows(ny);
        for (int64_t y = begin; y < end; ++y) {
            const int32_t* idx = &ty.index[static_cast<size_t>(y) * ny];
            const float* w = &ty.weight[static_cast<size_t>(y) * ny];
            combineRowsBy<uint8_t>(
                [&](size_t k, size_t slot) {
                    return rowAsBgr(src, static_cast<uint32_t>(idx[k]),
                                    bgr.empty() ? nullptr : &bgr[slot * rowBytes]);
                },
                w, ny, rowBytes, column.data());
            filterRow<3>(column.data(), out.data(), tx, dw);
            storeColour(out.data(), dw, bpp, dstBits + static_cast<size_t>(y) * dstStride, cache);
            if (alpha) {
                for (size_t k = 0; k < ny; ++k)
                    rows[k] = src.alphaRow(static_cast<uint32_t>(idx[k]));
                combineRows(rows.data(), w, ny, sw, column.data());
                filterRow<1>(column.data(), out.data(), tx, dw);
                storeAlpha(out.data(), dw, dstAlpha + static_cast<size_t>(y) * dw);
            }
        }
    });
}

// Validates the request and makes the blank target; false with target's error set.
bool prepare(const Image& source, Image& target, int64_t width, int64_t height, const char* what) {
    std::string error;
    if (!source.isValid()) {
        error = std::string(what) + ": no image";
    } else if (detail::checkTargetSize(width, height, what, error) &&
               detail::makeBlankLike(source, static_cast<uint32_t>(width),
                                     static_cast<uint32_t>(height), target)) {
        return true;
    } else if (error.empty()) {
        error = std::string(what) + ": " + target.lastError();
    }
    target.destroy();
    target.setLastError(error);
    return false;
}

bool failWith(Image& target, const std::string& text) {
    target.destroy();
    target.setLastError(text);
    return false;
}

// Runs an out-of-place resample into a fresh image and, on success, replaces image.
template <typename F>
bool inPlace(Image& image, F&& run) {
    Image result;
    if (!run(static_cast<const Image&>(image), result)) {
        image.setLastError(result.lastError());
        return false;
    }
    image = std::move(result);
    return true;
}

}  // namespace

bool resampleNearest(const Image& source, Image& target, int64_t width, int64_t height) {
    if (&source == &target)
        return inPlace(
            target, [&](const Image& s, Image& t) { return resampleNearest(s, t, width, height); });
    if (!prepare(source, target, width, height, "resample"))
        return false;
    const uint32_t sw = source.width();
    const uint32_t sh = source.height();
    const auto dw = static_cast<uint32_t>(width);
    const auto dh = static_cast<uint32_t>(height);
    std::vector<uint32_t> columns(dw);
    for (uint64_t x = 0; x < dw; ++x)
        columns[x] = static_cast<uint32_t>(((2 * x + 1) * sw) / (2 * uint64_t{dw}));
    const int bpp = source.bpp();
    const bool alpha = source.alphaIsValid();
    uint8_t* bits = target.mutableBits();
    uint8_t* alphaBits = alpha ? target.mutableAlphaRow(0) : nullptr;
    const size_t stride = target.stride();
    const bool ok = parallelForRanges(dh, int64_t{dw} * dh, [&](int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y) {
            const auto sy = static_cast<uint32_t>(((2 * static_cast<uint64_t>(y) + 1) * sh) /
                                                  (2 * uint64_t{dh}));
            const uint8_t* in = source.row(sy);
            uint8_t* out = bits + static_cast<size_t>(y) * stride;
            if (bpp == 24) {
                for (uint32_t x = 0; x < dw; ++x)
                    std::copy_n(in + size_t{columns[x]} * 3, 3, out + size_t{x} * 3);
            } else if (bpp == 8) {
                for (uint32_t x = 0; x < dw; ++x)
                    out[x] = in[columns[x]];
            } else {
                for (uint32_t x = 0; x < dw; ++x)
                    setIndex(out, bpp, x, getIndex(in, bpp, columns[x]));
            }
            if (alpha) {
                const uint8_t* a = source.alphaRow(sy);
                uint8_t* b = alphaBits + static_cast<size_t>(y) * dw;
                for (uint32_t x = 0; x < dw; ++x)
                    b[x] = a[columns[x]];
            }
        }
    });
    return ok || failWith(target, "resample: out of memory");
}

bool resampleNearest(Image& image, int64_t width, int64_t height) {
    return inPlace(image,
                   [&](const Image& s, Image& t) { return resampleNearest(s, t, width, height); });
}

bool qiShrink(const Image& source, Image& target, int64_t width, int64_t height) {
    if (&source == &target)
        return inPlace(target,
                       [&](const Image& s, Image& t) { return qiShrink(s, t, width, height); });
    if (source.isValid() && (width > source.width() || height > source.height())) {
        return failWith(target, "shrink: target " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is larger than the image (" +
                                    std::to_string(source.width()) + "x" +
                                    std::to_string(source.height()) + ")");
    }
    if (!prepare(source, target, width, height, "shrink"))
        return false;
    try {
        const Taps tx = areaTaps(source.width(), target.width());
        const Taps ty = areaTaps(source.height(), target.height());
        if (runSeparable(source, target, tx, ty))
            return true;
    } catch (const std::bad_alloc&) {
    }
    return failWith(target, "shrink: out of memory");
}

bool qiShrink(Image& image, int64_t width, int64_t height) {
    return inPlace(image, [&](const Image& s, Image& t) { return qiShrink(s, t, width, height); });
}

bool resample2(const Image& source, Image& target, int64_t width, int64_t height, int method) {
    if (&source == &target)
        return inPlace(target, [&](const Image& s, Image& t) {
            return resample2(s, t, width, height, method);
        });
    if (!isInterpolationMethod(method)) {
        return failWith(target, "resample: unknown interpolation method " + std::to_string(method));
    }
    if (method == static_cast<int>(Interpolation::Nearest))
        return resampleNearest(source, target, width, height);
    if (!prepare(source, target, width, height, "resample"))
        return false;
    try {
        const auto m = static_cast<Interpolation>(method);
        const Taps tx = kernelTaps(m, source.width(), target.width());
        const Taps ty = kernelTaps(m, source.height(), target.height());
        if (runSeparable(source, target, tx, ty))
            return true;
    } catch (const std::bad_alloc&) {
    }
    return failWith(target, "resample: out of memory");
}

bool resample2(Image& image, int64_t width, int64_t height, int method) {
    return inPlace(
        image, [&](const Image& s, Image& t) { return resample2(s, t, width, height, method); });
}

}  // namespace kit
