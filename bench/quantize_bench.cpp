// Benchmarks of the 8-bit conversion of a 1024x1024 photograph-like image: the whole
// edit (octree palette plus error diffusion), and each half alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kit/ops/depth.h"
#include "ops/depth_edits.h"
#include "ops/quantizer.h"

namespace {

// Smooth colour fields with edges and sensor-like noise: many distinct colours, as in
// a photograph.
CIcoImage PhotoLike(uint32_t side) {
    CIcoImage item;
    item.create(side, side, 24);
    // The seed is fixed, so every run quantizes the same picture.
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (uint32_t y = 0; y < side; ++y) {
        uint8_t* row = item.mutableRow(y);
        for (uint32_t x = 0; x < side; ++x) {
            const double u = x / static_cast<double>(side), v = y / static_cast<double>(side);
            // The disc has its centre at (0.6, 0.4) and a radius of about 0.22; it adds 40 to red
            // and takes 60 from blue, giving a hard edge inside the smooth fields.
            const bool disc = (u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4) < 0.05;
            double r = 120 + 90 * std::sin(6 * u + 2 * v) + (disc ? 40 : 0);
            double g = 110 + 80 * std::cos(5 * v - 3 * u * v);
            double b = 140 + 70 * std::sin(9 * u * v + 1) - (disc ? 60 : 0);
            // Each channel gets its own noise draw before clamping; at u = v = 0 the fields before
            // noise are red 120, green 190 and blue about 199.
            const auto clampByte = [&](double c) {
                return static_cast<uint8_t>(std::clamp(c + noise(rng), 0.0, 255.0));
            };
            // Bytes are stored blue, green, red, the order the image rows use.
            row[3 * x] = clampByte(b);
            row[3 * x + 1] = clampByte(g);
            row[3 * x + 2] = clampByte(r);
        }
    }
    return item;
}

const CIcoImage& Source() {
    // The image is built once on the first call and shared by all three benchmarks.
    static const CIcoImage image = PhotoLike(1024);
    return image;
}

void BM_Bpp8Conversion(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration takes a fresh copy because ApplyBpp8 changes the item in place; the copy
        // falls inside the timing.
        CIcoImage item = Source();
        ApplyBpp8(item);
        benchmark::DoNotOptimize(item.bits());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_Bpp8Conversion)->Unit(benchmark::kMillisecond);

void BM_OctreePalette(benchmark::State& state) {
    std::vector<kit::RgbQuad> table(256);
    for (auto _ : state) {
        // A new quantizer is made every iteration, so the palette is built from nothing each time.
        CQuantizer quantizer(256, 8);
        quantizer.FeedImage(Source());
        quantizer.FillPalette(table.data(), table.size());
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_OctreePalette)->Unit(benchmark::kMillisecond);

void BM_ErrorDiffusionOntoPalette(benchmark::State& state) {
    std::vector<kit::RgbQuad> table(256);
    CQuantizer quantizer(256, 8);
    quantizer.FeedImage(Source());
    // The palette is built once before the loop, so only the diffusion onto it is timed.
    quantizer.FillPalette(table.data(), table.size());
    for (auto _ : state) {
        kit::Image image = Source();
        kit::decreaseBpp(image, 8, true, &table);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_ErrorDiffusionOntoPalette)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
