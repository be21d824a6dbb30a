// Thread count for the pixel operations and the range splitter.
#include "kit/ops/op_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace kit {

namespace {

std::atomic<unsigned> gThreadCount{0};

// Below this many inner-loop steps a second thread costs more than it saves.
constexpr int64_t kMinParallelCost = 1 << 18;

}  // namespace

unsigned opsThreadCount() {
    const unsigned set = gThreadCount.load();
    if (set > 0)
        return set;
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, 8u);
}

void setOpsThreadCount(unsigned count) {
    gThreadCount.store(count);
}

namespace {

// Runs body over `slices` consecutive slices of [0, count), handed out in order to up to
// opsThreadCount() threads (the calling thread among them), or all on the calling
// thread when the work is small.
bool runSlices(int64_t count, int64_t slices, int64_t cost,
               const std::function<void(int64_t begin, int64_t end)>& body) {
    if (count <= 0)
        return true;
    std::atomic<bool> failed{false};
    auto run = [&](int64_t begin, int64_t end) {
        try {
            body(begin, end);
        } catch (...) {
            failed.store(true);
        }
    };
    const auto threads = static_cast<int64_t>(std::min<int64_t>(opsThreadCount(), count));
    if (threads <= 1 || cost < kMinParallelCost) {
        run(0, count);
        return !failed.load();
    }
    std::atomic<int64_t> next{0};
    auto worker = [&] {
        for (int64_t s = next.fetch_add(1); s < slices; s = next.fetch_add(1)) {
            const int64_t begin = count * s / slices;
            const int64_t end = count * (s + 1) / slices;
            if (begin < end)
                run(begin, end);
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    try {
        for (int64_t t = 1; t < threads; ++t)
            pool.emplace_back(worker);
    } catch (...) {
        // No more threads available: the ones started and this one finish the work.
    }
    worker();
    for (std::thread& t : pool)
        t.join();
    return !failed.load();
}

}  // namespace

bool parallelForRanges(int64_t count, int64_t cost,
                       const std::function<void(int64_t begin, int64_t end)>& body) {
    // Several slices per thread, handed out in order, keep the threads busy when
    // slices differ in cost.
    const int64_t slices = std::min<int64_t>(count, int64_t{opsThreadCount()} * 4);
    return runSlices(count, slices, cost, body);
}

bool parallelForEach(int64_t count, int64_t cost, const std::function<void(int64_t item)>& body) {
    return runSlices(count, count, cost, [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            body(i);
    });
}

}  // namespace kit
