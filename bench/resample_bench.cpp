// Benchmarks of the resample and rotate operations on a photo-sized 24-bit image:
// each interpolation method shrinking to icon size and enlarging, the area-averaging
// shrink, and a rotation; with one thread and with the default thread count.
#include <benchmark/benchmark.h>

#include <random>

#include "kit/image.h"
#include "kit/ops/op_threads.h"
#include "kit/ops/resample.h"
#include "kit/ops/rotate.h"

namespace {

// The image is regenerated only when the requested size differs; every caller asks for 4000x3000,
// so it is built once.
const kit::Image& Photo(uint32_t w, uint32_t h) {
    static kit::Image image;
    if (image.width() != w || image.height() != h) {
        image.create(w, h, 24);
        std::mt19937 random(3);
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* row = image.mutableRow(y);
            for (size_t i = 0; i < size_t{w} * 3; ++i)
                row[i] = static_cast<uint8_t>((i / 3 + y + random() % 32) & 0xFF);
        }
    }
    return image;
}

// Arguments: method, threads (0 = default).
void BM_ShrinkToIcon(benchmark::State& state) {
    const kit::Image& src = Photo(4000, 3000);
    // range(1) sets the thread count, with 0 meaning the default; it is reset to 0 after the loop
    // so later benchmarks do not inherit it.
    kit::setOpsThreadCount(static_cast<unsigned>(state.range(1)));
    for (auto _ : state) {
        kit::Image out;
        benchmark::DoNotOptimize(
            kit::resample2(src, out, 256, 192, static_cast<int>(state.range(0))));
    }
    kit::setOpsThreadCount(0);
}
// The method numbers follow resample_tool's mapping (1 nearest, 2 bilinear, 3 bspline, 4 bicubic,
// 6 lanczos, 8 hermite), and each runs with one thread and with the default: 12 runs.
BENCHMARK(BM_ShrinkToIcon)
    ->ArgsProduct({{1, 2, 3, 4, 6, 8}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_AreaShrinkToIcon(benchmark::State& state) {
    const kit::Image& src = Photo(4000, 3000);
    kit::setOpsThreadCount(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        kit::Image out;
        benchmark::DoNotOptimize(kit::qiShrink(src, out, 256, 192));
    }
    kit::setOpsThreadCount(0);
}
BENCHMARK(BM_AreaShrinkToIcon)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_EnlargeIcon(benchmark::State& state) {
    kit::Image icon;
    // The 256x256 source is made once with bilinear, outside the loop, so only the fourfold
    // enlargement is timed.
    kit::resample2(Photo(4000, 3000), icon, 256, 256, 2);
    kit::setOpsThreadCount(static_cast<unsigned>(state.range(1)));
    for (auto _ : state) {
        kit::Image out;
        benchmark::DoNotOptimize(
            kit::resample2(icon, out, 1024, 1024, static_cast<int>(state.range(0))));
    }
    kit::setOpsThreadCount(0);
}
BENCHMARK(BM_EnlargeIcon)->ArgsProduct({{2, 4, 6}, {1, 0}})->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state) {
    kit::Image icon;
    kit::resample2(Photo(4000, 3000), icon, 512, 512, 2);
    // No thread count is set here, so these runs use whatever is current, which is the default
    // after the resets above.
    for (auto _ : state) {
        kit::Image out;
        benchmark::DoNotOptimize(
            kit::rotate2(icon, out, 30.0, static_cast<int>(state.range(0)), false));
    }
}
BENCHMARK(BM_Rotate)->Arg(1)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
