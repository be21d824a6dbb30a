// Linear-light resizing: separable filtering of premultiplied float pixels.
#include "kit/ops/linear_resize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kit/ops/linear_light.h"
#include "kit/ops/op_threads.h"

namespace kit {

namespace {

// Unsharp mask: a Gaussian of this radius (in result pixels), and how much of the
// difference from it is added. Chosen by looking at icons of 16 to 48 pixels at 100%:
// edges come out crisp without the bright rims a stronger mask draws.
constexpr double kSharpenSigma = 0.6;
constexpr float kSharpenAmount = 0.45f;

constexpr double kPi = 3.14159265358979323846;

// The rows filtered across are held in bands of about this many bytes: small enough that
// a run does not pay for fresh memory holding the whole picture, large enough that the
// rows shared by neighbouring result rows are few against the band.
constexpr size_t kBandBytes = 256u << 10;

// One pixel's four channels as a vector (GCC and Clang).
using Lanes = float __attribute__((vector_size(16)));

Lanes loadLanes(const float* from) {
    Lanes v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

double sinc(double x) {
    if (x == 0)
        return 1;
    const double px = kPi * x;
    return std::sin(px) / px;
}

double lanczos3(double x) {
    return std::fabs(x) < 3 ? sinc(x) * sinc(x / 3) : 0;
}

double catmullRom(double x) {
    x = std::fabs(x);
    if (x < 1)
        return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2)
        return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// The source taps of every result pixel along one axis, weights normalised; taps
// beyond the border count for the edge pixel.
struct Taps {
    std::vector<uint32_t> first;  // per result pixel: its first source index
    std::vector<uint32_t> count;  // and how many follow
    std::vector<uint32_t> at;     // per result pixel: where its weights start
    std::vector<float> weights;
};

Taps makeTaps(uint32_t from, uint32_t to) {
    const double scale = static_cast<double>(to) / from;
    const bool shrink = scale < 1;
    const double radius = shrink ? 3 : 2;
    const double kernelScale = shrink ? scale : 1;
    const double span = radius / kernelScale;
    Taps t;
    t.first.resize(to);
    t.count.resize(to);
    t.at.resize(to);
    std::vector<double> w;
    for (uint32_t i = 0; i < to; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        const int64_t lo = static_cast<int64_t>(std::ceil(centre - span));
        const int64_t hi = static_cast<int64_t>(std::floor(centre + span));
        const int64_t first = std::clamp<int64_t>(lo, 0, from - 1);
        const int64_t last = std::clamp<int64_t>(hi, 0, from - 1);
        w.assign(static_cast<size_t>(last - first + 1), 0.0);
        double sum = 0;
        for (int64_t j = lo; j <= hi; ++j) {
            const double d = (j - centre) * kernelScale;
            const double k = shrink ? lanczos3(d) : catmullRom(d);
            w[static_cast<size_t>(std::clamp(j, first, last) - first)] += k;
            sum += k;
        }
        t.first[i] = static_cast<uint32_t>(first);
        t.count[i] = static_cast<uint32_t>(w.size());
        t.at[i] = static_cast<uint32_t>(t.weights.size());
        for (double v : w)
            t.weights.push_back(static_cast<float>(sum != 0 ? v / sum : 0));
    }
    return t;
}

// Each alpha byte as a fraction, the very quotient a division gives, without dividing.
constexpr std::array<float, 256> kAlphaFraction = [] {
    std::array<float, 256> fractions{};
    for (int a = 0; a < 256; ++a)
        fractions[static_cast<size_t>(a)] = static_cast<float>(a) / 255.0f;
    return fractions;
}();

// One row filtered across: width result pixels of four floats from the source row's.
// Each result pixel's sum is a chain of additions, each waiting for the one before;
// pixels are summed four at a time, so that the processor works on four chains at once
// (a picture shrunk eightfold or more has long chains). Every pixel's sum is made in
// the same order either way, so the results are the same.
void filterAcross(const Taps& taps, const float* in, uint32_t width, float* out) {
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const float* w[4];
        const float* p[4];
        Lanes s[4];
        uint32_t common = taps.count[x];
        for (uint32_t k = 0; k < 4; ++k) {
            w[k] = taps.weights.data() + taps.at[x + k];
            p[k] = in + size_t{taps.first[x + k]} * 4;
            s[k] = Lanes{0, 0, 0, 0};
            common = std::min(common, taps.count[x + k]);
        }
        for (uint32_t t = 0; t < common; ++t)
            for (uint32_t k = 0; k < 4; ++k)
                s[k] += w[k][t] * loadLanes(p[k] + 4 * t);
        // Pixels at the edges have fewer taps than their neighbours.
        for (uint32_t k = 0; k < 4; ++k)
            for (uint32_t t = common; t < taps.count[x + k]; ++t)
                s[k] += w[k][t] * loadLanes(p[k] + 4 * t);
        std::memcpy(out + 4 * size_t{x}, s, sizeof s);
    }
    for (; x < width; ++x) {
        const float* wt = taps.weights.data() + taps.at[x];
        const float* p = in + size_t{taps.first[x]} * 4;
        Lanes sum = {0, 0, 0, 0};
        for (uint32_t t = 0; t < taps.count[x]; ++t)
            sum += wt[t] * loadLanes(p + 4 * t);
        std::memcpy(out + 4 * size_t{x}, &sum, sizeof sum);
    }
}

// One source row as premultiplied linear light: blue, green, red, alpha per pixel.
void linearRow(const Image& source, uint32_t y, float* out) {
    const uint32_t w = source.width();
    const float* linear = srgbToLinearTable();
    if (source.bpp() == 24) {
        const uint8_t* p = source.row(y);
        const uint8_t* a = source.alphaIsValid() ? source.alphaRow(y) : nullptr;
        for (uint32_t x = 0; x < w; ++x) {
            const float alpha = a ? kAlphaFraction[a[x]] : 1.0f;
            for (int c = 0; c < 3; ++c)
                out[4 * x + c] = linear[p[3 * x + c]] * alpha;
            out[4 * x + 3] = alpha;
        }
        return;
    }
    const int transIndex = source.transIndex();
    for (uint32_t x = 0; x < w; ++x) {
        const RgbQuad q = source.pixelColor(x, y, true);
        const bool clear = transIndex >= 0 && source.pixelIndex(x, y) == transIndex;
        const float alpha = clear ? 0.0f : q.reserved / 255.0f;
        out[4 * x] = linear[q.blue] * alpha;
        out[4 * x + 1] = linear[q.green] * alpha;
        out[4 * x + 2] = linear[q.red] * alpha;
        out[4 * x + 3] = alpha;
    }
}

// Keeps every pixel a valid premultiplied colour: alpha in 0..1, colour in 0..alpha.
void clampPremultiplied(float* pixels, size_t floats) {
    for (size_t i = 0; i < floats; i += 4) {
        const float a = std::clamp(pixels[i + 3], 0.0f, 1.0f);
        pixels[i + 3] = a;
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = std::clamp(pixels[i + c], 0.0f, a);
    }
}

// Unsharp mask over premultiplied pixels (w x h, four floats each), edges repeated.
// Colour is sharpened as straight colour against an alpha-weighted blur, so clear
// neighbours count for nothing and an edge against transparency gets no rim; alpha is
// sharpened on its own, which firms the outline.
void unsharp(std::vector<float>& pixels, uint32_t w, uint32_t h) {
    const float side = static_cast<float>(std::exp(-1 / (2 * kSharpenSigma * kSharpenSigma)));
    const float k[3] = {side / (1 + 2 * side), 1 / (1 + 2 * side), side / (1 + 2 * side)};
    std::vector<float> across(pixels.size());
    std::vector<float> blurred(pixels.size());
    const auto index = [](int64_t v, uint32_t n) {
        return static_cast<size_t>(std::clamp<int64_t>(v, 0, n - 1));
    };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int d = -1; d <= 1; ++d)
                    s += k[d + 1] * pixels[(size_t{y} * w + index(int64_t{x} + d, w)) * 4 + c];
                across[(size_t{y} * w + x) * 4 + c] = s;
            }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int d = -1; d <= 1; ++d)
                    s += k[d + 1] * across[(index(int64_t{y} + d, h) * w + x) * 4 + c];
                blurred[(size_t{y} * w + x) * 4 + c] = s;
            }
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const float a = pixels[i + 3];
        const float blurA = blurred[i + 3];
        const float sharpA = std::clamp(a + kSharpenAmount * (a - blurA), 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            const float colour = a > 0 ? pixels[i + c] / a : 0.0f;
            const float blurColour = blurA > 0 ? blurred[i + c] / blurA : colour;
            const float sharp =
                std::clamp(colour + kSharpenAmount * (colour - blurColour), 0.0f, 1.0f);
            pixels[i + c] = sharp * sharpA;
        }
        pixels[i + 3] = sharpA;
    }
}

bool fail(Image& target, const std::string& text) {
    target.setLastError("linear resize: " + text);
    return false;
}

// One result pixel's colour as sRGB bytes and its alpha from premultiplied linear light.
// sharpened: the colour is already sRGB-encoded (the unsharp mask works there).
void storePixel(const float* in, bool sharpened, uint8_t* colour, uint8_t& alpha) {
    const float a = in[3];
    const auto a8 = static_cast<uint8_t>(std::lround(a * 255));
    alpha = a8;
    for (int c = 0; c < 3; ++c) {
        const float v = a8 == 0 ? 0.0f : in[c] / a;
        colour[c] = sharpened ? static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255))
                              : linearToSrgb(v);
    }
}

}  // namespace

void linearPremultipliedRow(const Image& source, uint32_t y, float* out) {
    linearRow(source, y, out);
}

bool resizeLinearLight(const Image& source, Image& target, uint32_t width, uint32_t height,
                       const LinearResizeOptions& options) {
    if (!source.isValid())
        return fail(target, "the image is empty");
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension ||
        uint64_t{width} * height > kMaxPixelCount)
        return fail(target, "the size " + std::to_string(width) + "x" + std::to_string(height) +
                                " is out of range");
    const uint32_t sw = source.width();
    const uint32_t sh = source.height();
    const bool shrunk = width < sw || height < sh;
    const bool sharpen = options.sharpen && shrunk && std::max(width, height) <= kSharpenLimit;
    Image out;
    if (!out.create(width, height, 24) || !out.alphaCreate(0))
        return fail(target, out.lastError());
    // Only a sharpened result, which is small, is held whole in float; any other goes
    // to bytes row by row.
    std::vector<float> pixels;
    try {
        const Taps across = makeTaps(sw, width);
        // A square picture's taps are the same both ways (their weights take a few
        // thousand sines).
        const Taps down = sh == sw && height == width ? across : makeTaps(sh, height);
        if (sharpen)
            pixels.resize(size_t{height} * width * 4);
        const size_t rowFloats = size_t{width} * 4;
        // Source rows filtered across are held a band at a time, of about kBandBytes
        // (and at least the most rows one result row takes): each band's rows are filtered
        // across side by side, then the result rows they serve are filtered down side by
        // side. The rows the next result rows still need move to the band's start.
        const uint32_t mostTaps = *std::max_element(down.count.begin(), down.count.end());
        const auto bandRows = static_cast<uint32_t>(std::clamp<size_t>(
            kBandBytes / (rowFloats * sizeof(float)), mostTaps, std::max(mostTaps, sh)));
        std::vector<float> band(size_t{bandRows} * rowFloats);
        const int64_t acrossCost = static_cast<int64_t>(across.weights.size()) * 4;
        const int64_t downCost =
            static_cast<int64_t>(down.weights.size() / height) * static_cast<int64_t>(rowFloats);
        uint32_t bandFirst = 0;  // the source row at the band's start
        uint32_t filtered = 0;   // how many rows of the band are filtered across
        for (uint32_t y = 0; y < height;) {
            const uint32_t first = down.first[y];
            uint32_t end = y + 1;  // result rows [y, end) come from this band
            while (end < height && down.first[end] + down.count[end] - first <= bandRows)
                ++end;
            const uint32_t last = down.first[end - 1] + down.count[end - 1];  // past the end
            // Rows already filtered that are still needed move to the start (first never
            // goes back).
            const uint32_t kept = first < bandFirst + filtered ? bandFirst + filtered - first : 0;
            if (kept > 0 && first > bandFirst)
                std::memmove(band.data(), band.data() + size_t{first - bandFirst} * rowFloats,
                             size_t{kept} * rowFloats * sizeof(float));
            bandFirst = first;
            const uint32_t from = first + kept;
            bool ran = parallelForRanges(
                last - from, (last - from) * acrossCost, [&](int64_t begin, int64_t stop) {
                    std::vector<float> row(size_t{sw} * 4);
                    for (auto sy = static_cast<uint32_t>(from + begin); sy < from + stop; ++sy) {
                        linearRow(source, sy, row.data());
                        filterAcross(across, row.data(), width,
                                     band.data() + size_t{sy - first} * rowFloats);
                    }
                });
            filtered = last - first;
            ran =
                ran &&
                parallelForRanges(end - y, (end - y) * downCost, [&](int64_t begin, int64_t stop) {
                    std::vector<float> sum(sharpen ? 0 : rowFloats);
                    for (auto ry = static_cast<uint32_t>(y + begin); ry < y + stop; ++ry) {
                        float* acc = sharpen ? pixels.data() + size_t{ry} * rowFloats : sum.data();
                        std::fill_n(acc, rowFloats, 0.0f);
                        const float* wt = down.weights.data() + down.at[ry];
                        for (uint32_t t = 0; t < down.count[ry]; ++t) {
                            const float* in =
                                band.data() + size_t{down.first[ry] - first + t} * rowFloats;
                            for (size_t i = 0; i < rowFloats; ++i)
                                acc[i] += wt[t] * in[i];
                        }
                        clampPremultiplied(acc, rowFloats);
                        if (sharpen)
                            continue;
                        uint8_t* colour = out.mutableRow(ry);
                        uint8_t* alpha = out.mutableAlphaRow(ry);
                        for (uint32_t x = 0; x < width; ++x)
                            storePixel(acc + 4 * size_t{x}, false, colour + 3 * size_t{x},
                                       alpha[x]);
                    }
                });
            if (!ran)
                throw std::bad_alloc();
            y = end;
        }
    } catch (const std::bad_alloc&) {
        return fail(target, "out of memory");
    }

    if (sharpen) {
        // Sharpened in sRGB-encoded (premultiplied) values, where a rim is as visible
        // on dark as on light colours.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const float a = pixels[i + 3];
            for (int c = 0; c < 3; ++c)
                pixels[i + c] = a > 0 ? linearToSrgbFloat(pixels[i + c] / a) * a : 0.0f;
        }
        unsharp(pixels, width, height);
        for (uint32_t y = 0; y < height; ++y) {
            const float* in = pixels.data() + size_t{y} * width * 4;
            uint8_t* colour = out.mutableRow(y);
            uint8_t* alpha = out.mutableAlphaRow(y);
            for (uint32_t x = 0; x < width; ++x)
                storePixel(in + 4 * size_t{x}, true, colour + 3 * size_t{x}, alpha[x]);
        }
    }
    out.setXDpi(source.xDpi());
    out.setYDpi(source.yDpi());
    target = std::move(out);
    return true;
}

}  // namespace kit
