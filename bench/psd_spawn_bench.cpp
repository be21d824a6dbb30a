// Benchmarks of the Photoshop reader (a large merged image, RLE and raw) and of the
// process runner's output path (a command that prints a lot, read in 80-byte pieces).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "spawn/spawn.h"
#include "support/psd_writer.h"
#include "tools/psd2png/psd_reader.h"

namespace {

// Builds a 2048x2048 four-channel file with transparency; compression uses the Photoshop codes, 0
// raw and 1 RLE, so the registrations below time 8-bit RLE, 8-bit raw and 16-bit RLE.
std::vector<uint8_t> LargePsd(int depth, int compression) {
    PsdFixture f;
    f.width = 2048;
    f.height = 2048;
    f.depth = depth;
    f.compression = compression;
    f.transparency = true;
    f.samples.assign(4, std::vector<uint16_t>(size_t{2048} * 2048));
    for (size_t c = 0; c < 4; ++c)
        for (size_t i = 0; i < f.samples[c].size(); ++i) {
            // Runs of flat colour with some noise, like a drawing.
            const size_t x = i % 2048;
            const size_t y = i / 2048;
            const uint32_t v =
                ((x / 64) * 40 + (y / 64) * 16 + c * 60 + ((x * y) % 7 == 0 ? 3 : 0)) % 256;
            // Multiplying by 257 spreads 0..255 over the full 16-bit range, so 255 becomes 65535.
            f.samples[c][i] = static_cast<uint16_t>(depth == 16 ? v * 257 : v);
        }
    return WritePsd(f);
}

void BM_ReadPsd(benchmark::State& state) {
    const std::vector<uint8_t> bytes =
        LargePsd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        kit::Image image;
        psd::Info info;
        std::string error;
        if (!psd::readPsd(bytes.data(), bytes.size(), image, info, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
    // The label carries the file size, so the RLE and raw runs can be compared with how much they
    // read.
    state.SetLabel(std::to_string(bytes.size() / 1024) + " KiB file");
}
BENCHMARK(BM_ReadPsd)->Args({8, 1})->Args({8, 0})->Args({16, 1})->Unit(benchmark::kMillisecond);

// The counters are atomic because the benchmark thread polls them while the runner's callbacks
// write them.
class CCounter : public CSpawnConsumer {
public:
    void OnOutput(const char*, size_t nLength) override { m_nBytes += nLength; }
    void OnRunEnded() override { m_bEnded = true; }
    std::atomic<size_t> m_nBytes{0};
    std::atomic<bool> m_bEnded{false};
};

void BM_SpawnOutput(benchmark::State& state) {
    size_t total = 0;
    for (auto _ : state) {
        CCounter counter;
        CSpawn spawn;
        spawn.m_strCommand = "head -c 8000000 /dev/zero";
        spawn.m_bForwardOutput = true;
        spawn.Execute(&counter);
        // The loop waits for OnRunEnded, not for Execute to return, polling every 200
        // microseconds, so each iteration covers the whole 8,000,000-byte run.
        while (!counter.m_bEnded)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        total += counter.m_nBytes;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_SpawnOutput)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
