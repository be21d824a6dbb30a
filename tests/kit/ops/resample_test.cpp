// Resampling: nearest neighbour, area-averaging shrink and the interpolating
// resample, checked against direct (non-separable) reference sums.
#include "kit/ops/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/convert.h"
#include "kit/ops/op_threads.h"
#include "kit/ops/resample_filters.h"
#include "op_images.h"

using kit::Image;
using kit::Interpolation;
using kit::RgbQuad;
using opstest::rgb;

namespace {

// Method numbers passed to resample2 and cast to Interpolation for the kernel functions. Method 1,
// the plain pixel move, is tested on its own, and the error test shows that 0 and 5 are refused.
constexpr int kFilterMethods[] = {2, 3, 4, 6, 8};

// Normalised kernel weights of one target position: source index (clamped) and weight.
// When shrinking, the kernel is stretched by src / dst: wider support, evaluated at
// distance * dst / src.
std::vector<std::pair<int64_t, double>> referenceTaps(int method, uint32_t src, uint32_t dst,
                                                      uint32_t i) {
    const auto m = static_cast<Interpolation>(method);
    // Maps the centre of target pixel i into source index space. For src 2, dst 4 and i 0: 0.5 * 2
    // / 4 - 0.5 = -0.25, the first position named in the bilinear test.
    const double centre = (i + 0.5) * src / dst - 0.5;
    // Growing keeps the kernel at its own width (stretch 1). Shrinking 37 to 11 gives a stretch of
    // about 3.36, so the kernel spans about 3.36 times as many source pixels.
    const double stretch = std::max(1.0, static_cast<double>(src) / dst);
    // The extra pixel past the stretched radius makes sure that floor and ceil below reach every
    // index that can get a nonzero weight. Indices that get zero are skipped anyway.
    const double reach = kit::kernelRadius(m) * stretch + 1;
    std::vector<std::pair<int64_t, double>> taps;
    double sum = 0;
    for (auto j = static_cast<int64_t>(std::floor(centre - reach));
         j <= static_cast<int64_t>(std::ceil(centre + reach)); ++j) {
        // Dividing the distance by stretch widens the kernel when shrinking. With stretch 1 this
        // is the plain kernel weight.
        const double w = kit::kernelWeight(m, (centre - static_cast<double>(j)) / stretch);
        // Zero weights add nothing to the sum, and skipping them keeps clamped edge indices out of
        // the list.
        if (w == 0)
            continue;
        // Positions outside the source repeat the border pixel. Several j can clamp to the same
        // index; they stay separate entries, and their weights simply add in the sum.
        taps.emplace_back(std::clamp<int64_t>(j, 0, src - 1), w);
        sum += w;
    }
    // Normalising makes the weights sum to 1. A stretched kernel otherwise sums to about stretch,
    // and a sampled kernel is never exactly 1. This is what lets a flat image stay exactly flat.
    for (auto& t : taps)
        t.second /= sum;
    return taps;
}

// Area weights: the covered part of each source pixel, over the area's width.
std::vector<std::pair<int64_t, double>> areaTaps(uint32_t src, uint32_t dst, uint32_t i) {
    // Target i covers the source interval from a to b. For 3 into 2, target 0 covers 0 to 1.5 and
    // target 1 covers 1.5 to 3.
    const double a = static_cast<double>(i) * src / dst, b = static_cast<double>(i + 1) * src / dst;
    std::vector<std::pair<int64_t, double>> taps;
    // Scans every source pixel. Those outside the interval get a zero or negative overlap and drop
    // out below.
    for (int64_t j = 0; j < src; ++j) {
        const double covered = std::min<double>(b, j + 1) - std::max<double>(a, j);
        // The tiny threshold drops disjoint pixels and rounding leftovers. For 3 into 2, target 1
        // gets pixel 1 with 0.5 / 1.5 = 1/3 and pixel 2 with 2/3, giving 90 / 3 + 180 * 2 / 3 =
        // 150 as checked below.
        if (covered > 1e-12)
            taps.emplace_back(j, covered / (b - a));
    }
    return taps;
}

// The full 2-D weighted sum at every target pixel, channel by channel (alpha too),
// compared with the result; differences of more than 1 fail.
template <typename TapFn>
void expectMatchesReference(const Image& src, const Image& out, TapFn taps,
                            const std::string& label) {
    // ASSERT in a void helper only returns from the helper, so a failed resample stops this
    // comparison but not the caller's loop.
    ASSERT_TRUE(out.isValid()) << label << out.lastError();
    // Largest absolute difference over every pixel and channel, reported once at the end so that a
    // bad case gives one line, not thousands.
    int worst = 0;
    for (uint32_t y = 0; y < out.height(); ++y) {
        // Row taps depend only on y, so they are built once per row. Column taps are rebuilt for
        // each x.
        const auto ty = taps(src.height(), out.height(), y);
        for (uint32_t x = 0; x < out.width(); ++x) {
            const auto tx = taps(src.width(), out.width(), x);
            // Accumulators follow RgbQuad's field order: blue, green, red, reserved.
            double acc[4] = {0, 0, 0, 0};
            for (const auto& [sy, wy] : ty)
                for (const auto& [sx, wx] : tx) {
                    // The same flag is passed as when reading the result, so the reserved byte of
                    // both sides is read the same way and can be compared.
                    const RgbQuad c =
                        src.pixelColor(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy), true);
                    acc[0] += wx * wy * c.blue;
                    acc[1] += wx * wy * c.green;
                    acc[2] += wx * wy * c.red;
                    acc[3] += wx * wy * c.reserved;
                }
            const RgbQuad got = out.pixelColor(x, y, true);
            const int values[4] = {got.blue, got.green, got.red, got.reserved};
            for (int c = 0; c < 4; ++c) {
                // Kernels with negative lobes (bicubic weighs -0.0625 at 1.5) can push the sum
                // outside 0 to 255, so it is clamped before rounding to match a saturated result.
                const int want = static_cast<int>(std::lround(std::clamp(acc[c], 0.0, 255.0)));
                worst = std::max(worst, std::abs(values[c] - want));
            }
        }
    }
    EXPECT_LE(worst, 1) << label;
}

}  // namespace

// Pins kernel values at chosen distances, the lookup table against the exact function, and the
// radii.
TEST(ResampleKernels, WeightsAtKnownDistances) {
    struct Case {
        Interpolation method;
        double x, want;
    };
    const double pi = std::acos(-1.0);
    // The product of the normalised sinc at 0.5 and at 0.5 / 3, which agrees with the Lanczos
    // radius of 3 checked at the end.
    const double lanczosHalf = (std::sin(pi / 2) / (pi / 2)) * (std::sin(pi / 6) / (pi / 6));
    // Hermite at 0.25: 2(1/64) - 3(1/16) + 1 = 0.84375. B-spline at 1.5: 0.5 cubed / 6 = 1/48. The
    // bicubic values fit the cubic with a = -0.5: 1.5(0.125) - 2.5(0.25) + 1 = 0.5625 at 0.5, and
    // -0.5(3.375 - 11.25 + 12 - 4) = -0.0625 at 1.5.
    for (const Case& c :
         {Case{Interpolation::Bilinear, 0.0, 1.0}, Case{Interpolation::Bilinear, 0.25, 0.75},
          Case{Interpolation::Bilinear, -1.0, 0.0}, Case{Interpolation::Hermite, 0.5, 0.5},
          Case{Interpolation::Hermite, 0.25, 0.84375}, Case{Interpolation::BSpline, 0.0, 2.0 / 3},
          Case{Interpolation::BSpline, 1.0, 1.0 / 6}, Case{Interpolation::BSpline, -1.5, 1.0 / 48},
          Case{Interpolation::Bicubic, 0.0, 1.0}, Case{Interpolation::Bicubic, 0.5, 0.5625},
          Case{Interpolation::Bicubic, 1.0, 0.0}, Case{Interpolation::Bicubic, 1.5, -0.0625},
          Case{Interpolation::Lanczos, 0.0, 1.0}, Case{Interpolation::Lanczos, 2.0, 0.0},
          Case{Interpolation::Lanczos, 0.5, lanczosHalf}, Case{Interpolation::Lanczos, 3.2, 0.0}}) {
        EXPECT_NEAR(kit::kernelWeight(c.method, c.x), c.want, 1e-9)
            << static_cast<int>(c.method) << " at " << c.x;
    }
    // About 511 samples from -3.5 to 3.5, which goes past every radius, so the table must also
    // read zero outside the support.
    for (int method : kFilterMethods) {
        const auto m = static_cast<Interpolation>(method);
        const kit::KernelTable table(m);
        double worst = 0;
        for (double x = -3.5; x <= 3.5; x += 0.0137)
            worst = std::max(worst, std::fabs(table.at(x) - kit::kernelWeight(m, x)));
        EXPECT_LT(worst, 1e-6) << method;
    }
    EXPECT_EQ(kit::kernelRadius(Interpolation::Lanczos), 3);
    EXPECT_EQ(kit::kernelRadius(Interpolation::BSpline), 2);
    EXPECT_EQ(kit::kernelRadius(Interpolation::Hermite), 1);
}

// The resize uses the source pixel at floor((x + 0.5) * sw / dw). For 7 into 3 at x 2 that is
// floor(5.83) = 5, and for 3 into 8 at x 0 it is floor(0.1875) = 0.
TEST(ResampleNearest, PicksTheSourcePixelUnderEachTargetCentreAtEveryDepth) {
    struct Size {
        uint32_t sw, sh, dw, dh;
    };
    for (int bpp : {1, 4, 8, 24}) {
        for (const Size& s :
             {Size{7, 5, 3, 2}, Size{3, 2, 8, 7}, Size{6, 6, 6, 6}, Size{9, 1, 4, 3}}) {
            Image src = bpp == 24 ? opstest::randomImage(s.sw, s.sh, true)
                                  : opstest::randomIndexed(s.sw, s.sh, bpp);
            // Paletted sources get an alpha plane of 9. The pixel at 0,0 is then set to 200, so
            // the moved alpha is not uniform at any depth.
            if (bpp != 24)
                src.alphaCreate(9);
            src.setAlphaAt(0, 0, 200);
            // A transparent index of 1 for paletted images and none (-1) for 24-bit ones; it must
            // come through the resize unchanged.
            src.setTransIndex(bpp == 24 ? -1 : 1);
            Image out = src;
            ASSERT_TRUE(kit::resampleNearest(out, s.dw, s.dh)) << out.lastError();
            ASSERT_EQ(out.width(), s.dw);
            ASSERT_EQ(out.height(), s.dh);
            EXPECT_EQ(out.bpp(), bpp);
            EXPECT_EQ(out.palette(), src.palette());
            EXPECT_EQ(out.transIndex(), src.transIndex());
            for (uint32_t y = 0; y < s.dh; ++y)
                for (uint32_t x = 0; x < s.dw; ++x) {
                    const auto sx = static_cast<uint32_t>((x + 0.5) * s.sw / s.dw);
                    const auto sy = static_cast<uint32_t>((y + 0.5) * s.sh / s.dh);
                    ASSERT_EQ(out.pixelColor(x, y, true), src.pixelColor(sx, sy, true))
                        << bpp << "bpp " << s.sw << "x" << s.sh << "->" << s.dw << "x" << s.dh
                        << " at " << x << "," << y;
                }
            // Method 1 of the interpolating resample is the same pixel move.
            Image viaMethod = src;
            // Method 1 must give exactly the same pixels as resampleNearest.
            ASSERT_TRUE(kit::resample2(viaMethod, s.dw, s.dh, 1));
            EXPECT_TRUE(opstest::samePixels(viaMethod, out));
        }
    }
}

TEST(ResampleInterpolate, BilinearTwoPixelsToFourRepeatsTheEdges) {
    // Target centres fall on source positions -0.25, 0.25, 0.75, 1.25: the outer two
    // see only an edge pixel (repeated), the inner two mix 3:1 and 1:3.
    Image src;
    ASSERT_TRUE(src.create(2, 1, 24));
    opstest::put(src, 0, 0, rgb(0, 100, 40));
    opstest::put(src, 1, 0, rgb(255, 20, 40));
    ASSERT_TRUE(kit::resample2(src, 4, 1, 2));
    // Red: 0.75 * 0 + 0.25 * 255 = 63.75 gives 64, and 0.25 * 0 + 0.75 * 255 = 191.25 gives 191.
    // Green: 0.75 * 100 + 0.25 * 20 = 80, then 40. Blue is 40 on both sides.
    const uint8_t wantRed[] = {0, 64, 191, 255};
    const uint8_t wantGreen[] = {100, 80, 40, 20};
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(opstest::at(src, x, 0), rgb(wantRed[x], wantGreen[x], 40)) << x;
    }
}

// The sizes cover shrink, growth, mixed directions (30x5 to 7x19), a 1x1 source where every tap
// clamps to 0, an unchanged size, and strong reductions such as 64 to 2.
TEST(ResampleInterpolate, EveryMethodMatchesTheDirectWeightedSum) {
    struct Size {
        uint32_t sw, sh, dw, dh;
    };
    for (int method : kFilterMethods) {
        for (const Size& s :
             {Size{37, 23, 11, 7}, Size{5, 4, 17, 13}, Size{30, 5, 7, 19}, Size{1, 1, 3, 2},
              Size{9, 9, 9, 9}, Size{64, 3, 2, 1}, Size{61, 45, 4, 3}, Size{3, 50, 1, 60}}) {
            const Image src = opstest::randomImage(s.sw, s.sh, true);
            Image out;
            ASSERT_TRUE(kit::resample2(src, out, s.dw, s.dh, method)) << out.lastError();
            expectMatchesReference(
                src, out,
                [method](uint32_t a, uint32_t b, uint32_t i) {
                    return referenceTaps(method, a, b, i);
                },
                "method " + std::to_string(method) + " " + std::to_string(s.sw) + "x" +
                    std::to_string(s.sh) + "->" + std::to_string(s.dw) + "x" +
                    std::to_string(s.dh));
        }
    }
}

// Because the weights are normalised, every kernel returns a constant unchanged, even where it has
// negative lobes. This case expects exact equality, with no ±1 slack, alpha included.
TEST(ResampleInterpolate, FlatImageStaysFlatWithEveryMethod) {
    Image src;
    ASSERT_TRUE(src.create(13, 9, 24));
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 13; ++x)
            src.setPixelColor(x, y, rgb(200, 17, 99));
    src.alphaCreate(77);
    for (int method : kFilterMethods) {
        // Growth, shrink, and a case with the width unchanged and the height shrunk.
        for (auto [w, h] : {std::pair{40, 31}, std::pair{4, 3}, std::pair{13, 2}}) {
            Image out;
            ASSERT_TRUE(kit::resample2(src, out, w, h, method));
            for (uint32_t y = 0; y < out.height(); ++y)
                for (uint32_t x = 0; x < out.width(); ++x) {
                    RgbQuad want = rgb(200, 17, 99);
                    want.reserved = 77;
                    ASSERT_EQ(out.pixelColor(x, y, true), want) << method << " " << w << "x" << h;
                }
        }
    }
}

TEST(ResampleInterpolate, ShrinkingAOnePixelCheckerboardGivesGreyNotAliases) {
    // 101x99 -> 12x12 is about 8x: the kernel must average the checkerboard away.
    // Edge pixels are left out (edge repetition weighs the border colour), so only
    // targets whose footprint lies inside the source are checked.
    constexpr uint32_t kW = 101, kH = 99, kOut = 12;
    Image src;
    ASSERT_TRUE(src.create(kW, kH, 24));
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            src.setPixelColor(x, y, rgb(v, v, v));
        }
    src.alphaCreate();
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            src.setAlphaAt(x, y, (x + y) % 2 ? 0 : 255);
    // Repeats the centre from referenceTaps. The max with 1 still gives the pixel move a support
    // of one pixel. With scale 101 / 12 ≈ 8.42, a target counts only if no tap reaches past the
    // source edge.
    auto inside = [](int method, uint32_t s, uint32_t i) {
        const double scale = static_cast<double>(s) / kOut;
        const double centre = (i + 0.5) * scale - 0.5;
        const double support = std::max(kit::kernelRadius(static_cast<Interpolation>(method)), 1) *
                               std::max(scale, 1.0);
        return centre - support >= 0 && centre + support <= s - 1;
    };
    for (int method : {1, 2, 3, 4, 6, 8}) {
        Image out;
        ASSERT_TRUE(kit::resample2(src, out, kOut, kOut, method)) << out.lastError();
        int worst = 0, checked = 0;
        for (uint32_t y = 0; y < kOut; ++y)
            for (uint32_t x = 0; x < kOut; ++x) {
                if (!inside(method, kW, x) || !inside(method, kH, y))
                    continue;
                ++checked;
                const RgbQuad c = out.pixelColor(x, y, true);
                for (int v : {int{c.blue}, int{c.green}, int{c.red}, int{c.reserved}})
                    worst = std::max(worst, std::abs(2 * v - 255));
            }
        ASSERT_GE(checked, 16) << method;
        // The pixel move copies one source pixel, which is either 0 or 255 in each channel, so the
        // distance is always exactly 255.
        if (method == 1)
            EXPECT_EQ(worst, 255) << "nearest picks pure black or white";
        else
            EXPECT_LE(worst, 3) << "method " << method << ": twice the distance from mid grey";
    }
}

// Checks the area weights on random images, including an unchanged width (8 into 8) and an
// unchanged size (5x5), where each target covers exactly one source pixel.
TEST(ResampleShrink, AreaAverageMatchesTheDirectSumAndExactExamples) {
    for (auto [sw, sh, dw, dh] : {std::tuple{37u, 23u, 11u, 7u}, std::tuple{10u, 10u, 3u, 3u},
                                  std::tuple{8u, 5u, 8u, 1u}, std::tuple{5u, 5u, 5u, 5u}}) {
        const Image src = opstest::randomImage(sw, sh, true);
        Image out;
        ASSERT_TRUE(kit::qiShrink(src, out, dw, dh)) << out.lastError();
        expectMatchesReference(src, out, areaTaps,
                               "shrink " + std::to_string(sw) + "->" + std::to_string(dw));
    }
    // Three pixels into two: each target covers one and a half source pixels.
    Image row3;
    ASSERT_TRUE(row3.create(3, 1, 24));
    opstest::put(row3, 0, 0, rgb(0, 30, 255));
    opstest::put(row3, 1, 0, rgb(90, 30, 255));
    opstest::put(row3, 2, 0, rgb(180, 30, 255));
    ASSERT_TRUE(kit::qiShrink(row3, 2, 1));
    // Target 0 covers pixel 0 and half of pixel 1: (0 + 0.5 * 90) / 1.5 = 30. Target 1 gives (0.5
    // * 90 + 180) / 1.5 = 150.
    EXPECT_EQ(opstest::at(row3, 0, 0), rgb(30, 30, 255));
    EXPECT_EQ(opstest::at(row3, 1, 0), rgb(150, 30, 255));
}

TEST(ResampleShrink, RefusesToGrow) {
    Image src = opstest::randomImage(6, 4, false);
    const Image before = src;
    // Each request grows only one side: 7x2 the width, 3x5 the height. Either one alone is
    // refused.
    for (auto [w, h] : {std::pair{7, 2}, std::pair{3, 5}}) {
        EXPECT_FALSE(kit::qiShrink(src, w, h));
        EXPECT_NE(src.lastError().find("larger"), std::string::npos) << src.lastError();
        EXPECT_TRUE(opstest::samePixels(src, before));
    }
}

// The paletted result must equal the true-colour resize of the same picture, mapped to the nearest
// palette entry, for both resample2 and qiShrink.
TEST(ResamplePaletted, KeepsDepthAndMapsEachColourToTheNearestEntry) {
    for (int bpp : {1, 4, 8}) {
        Image src = opstest::randomIndexed(9, 7, bpp);
        const Image trueColour = kit::toTrueColor(src);
        for (int method : {2, 4, 6}) {
            Image out, reference;
            ASSERT_TRUE(kit::resample2(src, out, 20, 5, method));
            ASSERT_TRUE(kit::resample2(trueColour, reference, 20, 5, method));
            EXPECT_EQ(out.bpp(), bpp);
            EXPECT_EQ(out.palette(), src.palette());
            for (uint32_t y = 0; y < 5; ++y)
                for (uint32_t x = 0; x < 20; ++x)
                    ASSERT_EQ(out.pixelIndex(x, y),
                              src.nearestIndex(reference.pixelColor(x, y, false)))
                        << bpp << " " << method << " " << x << "," << y;
        }
        Image shrunk, reference;
        ASSERT_TRUE(kit::qiShrink(src, shrunk, 4, 3));
        ASSERT_TRUE(kit::qiShrink(trueColour, reference, 4, 3));
        EXPECT_EQ(shrunk.bpp(), bpp);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_EQ(shrunk.pixelIndex(x, y),
                          src.nearestIndex(reference.pixelColor(x, y, false)));
    }
}

TEST(ResampleThreads, ResultDoesNotDependOnTheThreadCount) {
    const Image src = opstest::randomImage(401, 233, true);
    struct Job {
        int method;
        int64_t w, h;
        bool shrink;
    };
    for (const Job& job :
         {Job{4, 900, 700, false}, Job{6, 120, 90, false}, Job{2, 101, 51, true},
          Job{3, 401, 1200, false}, Job{6, 37, 29, false}, Job{8, 1000, 60, false}}) {
        Image one, two;
        // One thread, then two, then 0 again afterwards, so the count does not carry over into
        // later tests.
        kit::setOpsThreadCount(1);
        ASSERT_TRUE(job.shrink ? kit::qiShrink(src, one, job.w, job.h)
                               : kit::resample2(src, one, job.w, job.h, job.method));
        kit::setOpsThreadCount(2);
        ASSERT_TRUE(job.shrink ? kit::qiShrink(src, two, job.w, job.h)
                               : kit::resample2(src, two, job.w, job.h, job.method));
        kit::setOpsThreadCount(0);
        ASSERT_EQ(one.stride() * one.height(), two.stride() * two.height());
        // Compares the whole pixel buffer byte for byte, padding included, then the alpha plane,
        // which is read as one block of width times height bytes starting at row 0.
        EXPECT_TRUE(std::equal(one.bits(), one.bits() + one.stride() * one.height(), two.bits()))
            << job.method;
        EXPECT_TRUE(std::equal(one.alphaRow(0), one.alphaRow(0) + one.width() * one.height(),
                               two.alphaRow(0)));
    }
}

TEST(ResampleErrors, BadRequestsFailWithATextAndLeaveTheImage) {
    struct Case {
        int64_t w, h;
        int method;
        const char* needle;
    };
    // 20000 × 20000 = 400,000,000 pixels, more than the figure the message names. A width of 70000
    // is more than 65535.
    for (const Case& c : {Case{0, 5, 2, "no pixels"}, Case{5, -1, 4, "no pixels"},
                          Case{70000, 2, 2, "65535"}, Case{20000, 20000, 6, "134217728"},
                          Case{5, 5, 5, "method 5"}, Case{5, 5, 0, "method 0"}}) {
        Image image = opstest::randomImage(4, 3, true);
        const Image before = image;
        EXPECT_FALSE(kit::resample2(image, c.w, c.h, c.method));
        EXPECT_NE(image.lastError().find(c.needle), std::string::npos) << image.lastError();
        EXPECT_TRUE(opstest::samePixels(image, before));
        // resampleNearest takes no method, so only the size cases are run on it.
        if (c.method != 5 && c.method != 0) {
            EXPECT_FALSE(kit::resampleNearest(image, c.w, c.h));
            EXPECT_NE(image.lastError().find(c.needle), std::string::npos) << image.lastError();
        }
    }
    Image empty;
    EXPECT_FALSE(kit::resample2(empty, 4, 4, 2));
    EXPECT_FALSE(kit::qiShrink(empty, 1, 1));
    EXPECT_FALSE(kit::resampleNearest(empty, 4, 4));
    // Only the last call's error text is checked.
    EXPECT_NE(empty.lastError().find("no image"), std::string::npos);
}
