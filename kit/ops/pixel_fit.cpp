// Pixel fit: finding straight edges, the per-axis mapping, resampling through it.
#include "kit/ops/pixel_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#include "kit/ops/linear_light.h"
#include "kit/ops/linear_resize.h"

namespace kit {

namespace {

// A step of alpha counts as an edge when it is at least this large (of 255) and spread
// over at most this many pixel boundaries (an antialiased edge covers one or two).
constexpr int kMinStep = 64;
constexpr int kMaxStepSpread = 3;
// A run of an edge continues while its sub-pixel position stays this close (in large
// pixels) to where it began: a curve or a diagonal drifts away within a few lines.
constexpr double kRunTolerance = 0.1;
// Runs shorter than 1/kPieceFraction of the lines are noise; edges whose runs at one
// position add up to less than 1/kEdgeFraction of the lines are left alone.
constexpr int kPieceFraction = 16;
constexpr int kEdgeFraction = 8;
// Runs this close (large pixels) are one edge.
constexpr double kSamePosition = 0.5;
// Edges closer than this (target pixels) move as one.
constexpr double kMergeDistance = 0.2;

struct Piece {
    double position;
    double length;
};

// The straight edges across lines of samples: sample i of line l is at
// alpha[l * lineStride + i * sampleStride]; an edge's position is measured along the line
// and its runs extend over consecutive lines.
void findEdges(const std::vector<uint8_t>& alpha, uint32_t lines, uint32_t samples,
               size_t lineStride, size_t sampleStride, std::vector<double>& positions,
               std::vector<double>& lengths) {
    struct Run {
        double start;
        double sum;
        int count;
        int sign;
        bool continued;
    };
    std::vector<Run> active;
    std::vector<Piece> pieces;
    const int minPiece = std::max<int>(3, static_cast<int>(lines / kPieceFraction));
    const auto finish = [&](const Run& run) {
        if (run.count >= minPiece)
            pieces.push_back({run.sum / run.count, static_cast<double>(run.count)});
    };
    struct Step {
        double position;
        int sign;
        bool used;
    };
    std::vector<Step> steps;
    for (uint32_t l = 0; l < lines; ++l) {
        const uint8_t* line = alpha.data() + l * lineStride;
        steps.clear();
        uint32_t i = 1;
        while (i < samples) {
            const int d = line[i * sampleStride] - line[(i - 1) * sampleStride];
            if (d == 0) {
                ++i;
                continue;
            }
            // The group of neighbouring boundaries stepping the same way.
            const int sign = d > 0 ? 1 : -1;
            double total = 0;
            double moment = 0;
            uint32_t j = i;
            for (; j < samples; ++j) {
                const int dj = line[j * sampleStride] - line[(j - 1) * sampleStride];
                if (dj * sign <= 0)
                    break;
                total += dj * sign;
                moment += static_cast<double>(dj * sign) * j;
            }
            if (j - i <= static_cast<uint32_t>(kMaxStepSpread) && total >= kMinStep)
                steps.push_back({moment / total, sign, false});
            i = j;
        }
        for (Run& run : active) {
            run.continued = false;
            Step* best = nullptr;
            for (Step& step : steps)
                if (!step.used && step.sign == run.sign &&
                    std::fabs(step.position - run.start) <= kRunTolerance &&
                    (!best ||
                     std::fabs(step.position - run.start) < std::fabs(best->position - run.start)))
                    best = &step;
            if (best) {
                best->used = true;
                run.sum += best->position;
                ++run.count;
                run.continued = true;
            }
        }
        std::erase_if(active, [&](const Run& run) {
            if (!run.continued)
                finish(run);
            return !run.continued;
        });
        for (const Step& step : steps)
            if (!step.used)
                active.push_back({step.position, step.position, 1, step.sign, true});
    }
    for (const Run& run : active)
        finish(run);

    // Runs at one position, in different stretches of lines, make one edge.
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.position < b.position; });
    const double minEdge = std::max<double>(6, static_cast<double>(lines) / kEdgeFraction);
    for (size_t i = 0; i < pieces.size();) {
        double length = 0;
        double moment = 0;
        size_t j = i;
        for (; j < pieces.size() && pieces[j].position - pieces[i].position <= kSamePosition; ++j) {
            length += pieces[j].length;
            moment += pieces[j].length * pieces[j].position;
        }
        if (length >= minEdge) {
            positions.push_back(moment / length);
            lengths.push_back(length);
        }
        i = j;
    }
}

// The integer places for edges (sorted, strictly increasing) within 0..length: each
// within a pixel and a half of its edge, strictly increasing, the squared moves least.
// False when they do not fit.
bool placeEdges(const std::vector<double>& edges, uint32_t length, std::vector<double>& places) {
    constexpr int kChoices = 4;
    const size_t n = edges.size();
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> cost(n * kChoices, kNone);
    std::vector<int> from(n * kChoices, -1);
    const auto candidate = [&](size_t i, int k) { return std::floor(edges[i]) - 1 + k; };
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < kChoices; ++k) {
            const double c = candidate(i, k);
            if (c < 0 || c > length)
                continue;
            const double own = (c - edges[i]) * (c - edges[i]);
            if (i == 0) {
                cost[k] = own;
                continue;
            }
            for (int p = 0; p < kChoices; ++p) {
                const double before = cost[(i - 1) * kChoices + p];
                if (before == kNone || candidate(i - 1, p) >= c)
                    continue;
                if (before + own < cost[i * kChoices + k]) {
                    cost[i * kChoices + k] = before + own;
                    from[i * kChoices + k] = p;
                }
            }
        }
    if (n == 0)
        return true;
    int k = -1;
    for (int c = 0; c < kChoices; ++c)
        if (cost[(n - 1) * kChoices + c] != kNone &&
            (k < 0 || cost[(n - 1) * kChoices + c] < cost[(n - 1) * kChoices + k]))
            k = c;
    if (k < 0)
        return false;
    places.assign(n, 0);
    for (size_t i = n; i-- > 0;) {
        places[i] = candidate(i, k);
        k = from[i * kChoices + k];
    }
    return true;
}

bool fail(Image& out, const std::string& text) {
    out.setLastError("pixel fit: " + text);
    return false;
}

}  // namespace

double AxisMap::map(double x) const {
    if (from.size() < 2)
        return x;
    if (x <= from.front())
        return to.front();
    for (size_t k = 0; k + 1 < from.size(); ++k)
        if (x <= from[k + 1])
            return to[k] + (x - from[k]) / (from[k + 1] - from[k]) * (to[k + 1] - to[k]);
    return to.back();
}

double AxisMap::unmap(double t) const {
    if (from.size() < 2)
        return t;
    for (size_t k = 0; k + 1 < from.size(); ++k) {
        if (to[k + 1] < t)
            continue;
        if (to[k] >= t)
            return from[k];
        return from[k] + (t - to[k]) / (to[k + 1] - to[k]) * (from[k + 1] - from[k]);
    }
    return from.back();
}

bool AxisMap::isIdentity() const {
    for (size_t k = 0; k < from.size(); ++k)
        if (std::fabs(from[k] - to[k]) > 1e-9)
            return false;
    return true;
}

AxisMap fitAxis(const std::vector<double>& edges, const std::vector<double>& weights,
                uint32_t length, double lo, double hi) {
    AxisMap m;
    m.length = length;
    // Edges inside the picture, in order, with their weights; close ones merged.
    std::vector<std::pair<double, double>> sorted;
    for (size_t i = 0; i < edges.size(); ++i)
        if (edges[i] > 0 && edges[i] < length)
            sorted.emplace_back(edges[i], i < weights.size() ? weights[i] : 1.0);
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> at;
    std::vector<double> weight;
    for (size_t i = 0; i < sorted.size();) {
        double sum = 0;
        double moment = 0;
        size_t j = i;
        for (; j < sorted.size() && sorted[j].first - sorted[i].first < kMergeDistance; ++j) {
            sum += sorted[j].second;
            moment += sorted[j].second * sorted[j].first;
        }
        at.push_back(sum > 0 ? moment / sum : sorted[i].first);
        weight.push_back(sum);
        i = j;
    }
    std::vector<double> places;
    while (!placeEdges(at, length, places)) {
        const size_t weakest =
            static_cast<size_t>(std::min_element(weight.begin(), weight.end()) - weight.begin());
        at.erase(at.begin() + static_cast<ptrdiff_t>(weakest));
        weight.erase(weight.begin() + static_cast<ptrdiff_t>(weakest));
    }
    m.from.push_back(0);
    m.to.push_back(0);
    for (size_t i = 0; i < at.size(); ++i) {
        m.from.push_back(at[i]);
        m.to.push_back(places[i]);
    }
    m.from.push_back(length);
    m.to.push_back(length);
    // The artwork stays centred: its middle moves by at most half a pixel.
    if (hi > lo) {
        const double shift = (m.map(lo) - lo + m.map(hi) - hi) / 2;
        const double back = -std::round(shift);
        if (std::fabs(shift) > 0.5 && !places.empty() && places.front() + back >= 0 &&
            places.back() + back <= length)
            for (size_t i = 1; i + 1 < m.to.size(); ++i)
                m.to[i] += back;
    }
    return m;
}

bool analyseForFit(const Image& picture, FitAnalysis& analysis) {
    if (!picture.isValid())
        return false;
    const uint32_t w = picture.width();
    const uint32_t h = picture.height();
    FitAnalysis a;
    a.width = w;
    a.height = h;
    try {
        a.linear.resize(size_t{w} * h * 4);
        std::vector<uint8_t> alpha(size_t{w} * h);
        uint32_t left = w, right = 0, bottom = h, top = 0;
        for (uint32_t y = 0; y < h; ++y) {
            float* row = a.linear.data() + size_t{y} * w * 4;
            linearPremultipliedRow(picture, y, row);
            for (uint32_t x = 0; x < w; ++x) {
                const auto value = static_cast<uint8_t>(std::lround(row[4 * x + 3] * 255));
                alpha[size_t{y} * w + x] = value;
                if (value != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y + 1);
                }
            }
        }
        if (right > left) {
            a.left = left;
            a.right = right;
            a.bottom = bottom;
            a.top = top;
        }
        // Vertical edges: steps along each row, runs over rows; horizontal ones the
        // other way round.
        findEdges(alpha, h, w, w, 1, a.columns, a.columnLengths);
        findEdges(alpha, w, h, 1, w, a.rows, a.rowLengths);
        a.alpha = std::move(alpha);
    } catch (const std::bad_alloc&) {
        return false;
    }
    analysis = std::move(a);
    return true;
}

void fitMappings(const FitAnalysis& analysis, uint32_t width, uint32_t height, AxisMap& across,
                 AxisMap& down) {
    const auto scaled = [](const std::vector<double>& values, double scale) {
        std::vector<double> out;
        for (double v : values)
            out.push_back(v * scale);
        return out;
    };
    const double sx = static_cast<double>(width) / analysis.width;
    const double sy = static_cast<double>(height) / analysis.height;
    across = fitAxis(scaled(analysis.columns, sx), analysis.columnLengths, width,
                     analysis.left * sx, analysis.right * sx);
    down = fitAxis(scaled(analysis.rows, sy), analysis.rowLengths, height, analysis.bottom * sy,
                   analysis.top * sy);
}

namespace {

// Where each target pixel's preimage begins along one axis, in large pixels (target + 1
// cuts), and whether the cut is a fitted edge.
struct Cuts {
    std::vector<double> at;
    std::vector<bool> edge;
};

Cuts cutsOf(const AxisMap& map, uint32_t target, uint32_t large) {
    Cuts cuts;
    const double scale = static_cast<double>(large) / target;
    for (uint32_t j = 0; j <= target; ++j) {
        cuts.at.push_back(std::clamp(map.unmap(j) * scale, 0.0, static_cast<double>(large)));
        bool edge = false;
        for (size_t k = 1; k + 1 < map.to.size(); ++k)
            edge = edge || map.to[k] == j;
        cuts.edge.push_back(edge);
    }
    return cuts;
}

// Box-filters one line of large pixels (four floats each, stride floats apart) into
// target pixels through the cuts. A large pixel cut at an edge holds that edge: the
// smaller part takes the colour of the neighbour on its side rather than a share of the
// pixel's mix, so an antialiased edge does not bleed into the pixel beside it.
void filterLine(const float* in, size_t inStride, uint32_t large, const Cuts& cuts, float* out,
                size_t outStride) {
    using Sum = std::array<double, 4>;
    const auto value = [&](uint32_t k, int c) { return double{in[k * inStride + c]}; };
    Sum prefix{};  // sum of the pixels before k
    uint32_t k = 0;
    const auto integral = [&](double c, bool edge) {
        const auto whole = std::min(static_cast<uint32_t>(c), large);
        for (; k < whole; ++k)
            for (int i = 0; i < 4; ++i)
                prefix[i] += value(k, i);
        Sum total = prefix;
        const double part = c - whole;
        if (whole >= large || part <= 0)
            return total;
        for (int i = 0; i < 4; ++i) {
            const double v = value(whole, i);
            double left = part * v;
            if (edge && part < 0.5 && whole > 0)
                left = std::clamp(part * value(whole - 1, i), std::min(0.0, v), std::max(0.0, v));
            else if (edge && part >= 0.5 && whole + 1 < large)
                left = v - std::clamp((1 - part) * value(whole + 1, i), std::min(0.0, v),
                                      std::max(0.0, v));
            total[i] += left;
        }
        return total;
    };
    Sum before = integral(cuts.at[0], cuts.edge[0]);
    for (size_t j = 0; j + 1 < cuts.at.size(); ++j) {
        const Sum after = integral(cuts.at[j + 1], cuts.edge[j + 1]);
        const double width = cuts.at[j + 1] - cuts.at[j];
        const auto near = std::min(static_cast<uint32_t>(cuts.at[j]), large - 1);
        for (int i = 0; i < 4; ++i)
            out[j * outStride + i] =
                static_cast<float>(width > 1e-12 ? (after[i] - before[i]) / width : value(near, i));
        before = after;
    }
}

}  // namespace

bool resampleThrough(const FitAnalysis& analysis, const AxisMap& across, const AxisMap& down,
                     uint32_t width, uint32_t height, Image& out) {
    if (analysis.linear.empty() || width == 0 || height == 0)
        return fail(out, "nothing to resample");
    const uint32_t lw = analysis.width;
    const uint32_t lh = analysis.height;
    std::vector<float> pixels;
    try {
        const Cuts x = cutsOf(across, width, lw);
        const Cuts y = cutsOf(down, height, lh);
        // Across each large row, then down each column of the result.
        std::vector<float> middle(size_t{lh} * width * 4);
        for (uint32_t row = 0; row < lh; ++row)
            filterLine(analysis.linear.data() + size_t{row} * lw * 4, 4, lw, x,
                       middle.data() + size_t{row} * width * 4, 4);
        pixels.resize(size_t{height} * width * 4);
        for (uint32_t column = 0; column < width; ++column)
            filterLine(middle.data() + size_t{column} * 4, size_t{width} * 4, lh, y,
                       pixels.data() + size_t{column} * 4, size_t{width} * 4);
    } catch (const std::bad_alloc&) {
        return fail(out, "out of memory");
    }
    Image result;
    if (!result.create(width, height, 24) || !result.alphaCreate(0))
        return fail(out, result.lastError());
    for (uint32_t i = 0; i < height; ++i) {
        const float* in = pixels.data() + size_t{i} * width * 4;
        uint8_t* p = result.mutableRow(i);
        uint8_t* alpha = result.mutableAlphaRow(i);
        for (uint32_t j = 0; j < width; ++j) {
            const float a = std::clamp(in[4 * j + 3], 0.0f, 1.0f);
            const auto a8 = static_cast<uint8_t>(std::lround(a * 255));
            alpha[j] = a8;
            for (int c = 0; c < 3; ++c)
                p[3 * j + c] = a8 == 0 ? 0 : linearToSrgb(in[4 * j + c] / a);
        }
    }
    out = std::move(result);
    return true;
}

bool pixelFit(const FitAnalysis& analysis, uint32_t width, uint32_t height, Image& out,
              bool* moved) {
    AxisMap across;
    AxisMap down;
    fitMappings(analysis, width, height, across, down);
    if (moved)
        *moved = !across.isIdentity() || !down.isIdentity();
    return resampleThrough(analysis, across, down, width, height, out);
}

double crispShare(const FitAnalysis& analysis, const Image& picture) {
    const uint32_t w = picture.width();
    const uint32_t h = picture.height();
    if (analysis.alpha.empty() || w == 0 || h == 0 || !picture.alphaIsValid())
        return 1;
    const double fx = static_cast<double>(analysis.width) / w;
    const double fy = static_cast<double>(analysis.height) / h;
    // Per large row, per result column: whether the grown column span holds a clear and an
    // opaque pixel; then the same down the grown row span.
    std::vector<uint8_t> across(size_t{analysis.height} * w, 0);
    for (uint32_t ly = 0; ly < analysis.height; ++ly) {
        const uint8_t* row = analysis.alpha.data() + size_t{ly} * analysis.width;
        for (uint32_t x = 0; x < w; ++x) {
            const auto lo = static_cast<uint32_t>(std::max(0.0, (x - 0.5) * fx));
            const auto hi = static_cast<uint32_t>(std::min<double>(analysis.width, (x + 1.5) * fx));
            uint8_t seen = 0;
            for (uint32_t lx = lo; lx < hi; ++lx)
                seen |= row[lx] == 0 ? 1 : row[lx] == 255 ? 2 : 0;
            across[size_t{ly} * w + x] = seen;
        }
    }
    size_t edges = 0;
    size_t crisp = 0;
    for (uint32_t y = 0; y < h; ++y) {
        const auto lo = static_cast<uint32_t>(std::max(0.0, (y - 0.5) * fy));
        const auto hi = static_cast<uint32_t>(std::min<double>(analysis.height, (y + 1.5) * fy));
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t seen = 0;
            for (uint32_t ly = lo; ly < hi; ++ly)
                seen |= across[size_t{ly} * w + x];
            if (seen != 3)
                continue;
            ++edges;
            const uint8_t a = picture.alphaRow(y)[x];
            crisp += a == 0 || a == 255;
        }
    }
    return edges ? static_cast<double>(crisp) / edges : 1;
}

}  // namespace kit
