// Benchmarks of the item collection: the list order over many large items, and the
// memory that undo snapshots cost.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>

#include "model/image_collection.h"

namespace {

// Bytes the allocator has handed out, large mapped blocks included.
size_t AllocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

CIcoImage MakeItem(int bpp, uint32_t side, bool alpha, int n) {
    CIcoImage item;
    item.create(side, side, bpp);
    // Touch the pixels so they are really there.
    uint8_t* bits = item.mutableBits();
    for (size_t i = 0; i < item.stride() * side; i += 4096)
        bits[i] = static_cast<uint8_t>(n);
    if (alpha)
        item.alphaCreate(255);
    item.m_strFileName = "/pictures/item" + std::to_string(n) + ".png";
    return item;
}

// Scrambles the collection without copying pixels, so every run sorts afresh.
void Shuffle(CImageCollection& c, std::mt19937& random) {
    for (size_t i = c.m_arrImages.size(); i > 1; --i)
        c.SwapImages(i - 1, random() % i);
}

void RunSort(benchmark::State& state, CImageCollection& c) {
    std::mt19937 random(7);
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(c, random);
        state.ResumeTiming();
        c.SortImages();
        benchmark::DoNotOptimize(c.m_arrImages.data());
    }
    state.counters["items"] = static_cast<double>(c.m_arrImages.size());
}

// 1,000 items of 1024x1024 24-bit pixels, as a large import gives them.
void BM_SortImages_1000x1024Squared24Bit(benchmark::State& state) {
    static CImageCollection c = [] {
        CImageCollection made;
        for (int i = 0; i < 1000; ++i)
            made.m_arrImages.push_back(MakeItem(24, 1024, (i % 3) == 0, i));
        return made;
    }();
    RunSort(state, c);
}
BENCHMARK(BM_SortImages_1000x1024Squared24Bit)->Unit(benchmark::kMillisecond);

// 1,000 items of every depth and eight widths: many exchanges in every pass.
void BM_SortImages_1000Mixed(benchmark::State& state) {
    static CImageCollection c = [] {
        const int depths[] = {1, 4, 8, 24, 24};
        const uint32_t sides[] = {16, 24, 32, 48, 64, 128, 256, 1024};
        CImageCollection made;
        for (int i = 0; i < 1000; ++i)
            made.m_arrImages.push_back(MakeItem(depths[i % 5], sides[(i / 5) % 8], i % 5 == 4, i));
        return made;
    }();
    RunSort(state, c);
}
BENCHMARK(BM_SortImages_1000Mixed)->Unit(benchmark::kMillisecond);

// 100 snapshots of one unedited 1024x1024 item, then the first edit of the item.
void BM_PushSnapshot_100Unedited(benchmark::State& state) {
    size_t snapshotBytes = 0;
    size_t firstEditBytes = 0;
    size_t pixelBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CImageCollection c;
        c.m_arrImages.push_back(MakeItem(24, 1024, false, 0));
        pixelBytes = c.m_arrImages[0].stride() * c.m_arrImages[0].height();
        c.m_arrUndo.reserve(100);
        const size_t before = AllocatedBytes();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            c.PushSnapshot(c.m_arrImages[0]);
        state.PauseTiming();
        const size_t afterSnapshots = AllocatedBytes();
        c.m_arrImages[0].mutableRow(0)[0] = 1;
        const size_t afterEdit = AllocatedBytes();
        snapshotBytes = afterSnapshots - before;
        firstEditBytes = afterEdit - afterSnapshots;
        state.ResumeTiming();
    }
    state.counters["pixel_bytes_of_item"] = static_cast<double>(pixelBytes);
    state.counters["extra_bytes_100_snapshots"] = static_cast<double>(snapshotBytes);
    state.counters["extra_bytes_first_edit"] = static_cast<double>(firstEditBytes);
}
BENCHMARK(BM_PushSnapshot_100Unedited)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
