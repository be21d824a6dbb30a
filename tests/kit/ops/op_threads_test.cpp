// The operation threads' splitters: every item runs once, on any thread count, and a
// failing item is reported while the others still run.
#include "kit/ops/op_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kit;

namespace {

// Restores the thread count a test changed.
class ThreadCount {
public:
    explicit ThreadCount(unsigned count) { setOpsThreadCount(count); }
    ~ThreadCount() { setOpsThreadCount(0); }
};

}  // namespace

TEST(OpThreads, EveryItemRunsOnceOnAnyThreadCount) {
    const struct {
        unsigned threads;
        int64_t count;
        int64_t cost;  // small costs run on the calling thread
    } cases[] = {{1, 7, 1 << 30}, {2, 7, 1 << 30}, {4, 3, 1 << 30}, {2, 1000, 1 << 30}, {2, 7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.count) + " items");
        ThreadCount threads(c.threads);
        std::vector<std::atomic<int>> each(static_cast<size_t>(c.count));
        ASSERT_TRUE(parallelForEach(c.count, c.cost,
                                    [&](int64_t i) { each[static_cast<size_t>(i)].fetch_add(1); }));
        std::vector<std::atomic<int>> ranges(static_cast<size_t>(c.count));
        ASSERT_TRUE(parallelForRanges(c.count, c.cost, [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i)
                ranges[static_cast<size_t>(i)].fetch_add(1);
        }));
        for (size_t i = 0; i < each.size(); ++i) {
            EXPECT_EQ(each[i].load(), 1) << "item " << i;
            EXPECT_EQ(ranges[i].load(), 1) << "item " << i;
        }
    }
}

TEST(OpThreads, AFailingItemIsReportedAndTheOthersStillRun) {
    ThreadCount threads(2);
    std::vector<std::atomic<int>> ran(9);
    EXPECT_FALSE(parallelForEach(9, 1 << 30, [&](int64_t i) {
        if (i == 0)
            throw std::bad_alloc();
        ran[static_cast<size_t>(i)].fetch_add(1);
    }));
    for (size_t i = 1; i < ran.size(); ++i)
        EXPECT_EQ(ran[i].load(), 1) << "item " << i;
}

// The kept threads serve one region at a time: a region nested in another, or started
// on another thread meanwhile, still runs every item once, and a region asking for two
// threads really gets a second one (each of the two items waits for the other to start).
TEST(OpThreads, NestedAndConcurrentRegionsRunEveryItemOnce) {
    ThreadCount threads(2);
    std::atomic<int> started{0};
    EXPECT_TRUE(parallelForEach(2, 1 << 30, [&](int64_t) {
        started.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (started.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }));
    EXPECT_EQ(started.load(), 2);

    constexpr int kOuter = 4;
    constexpr int kInner = 50;
    const auto nested = [&](std::vector<std::atomic<int>>& counts) {
        return parallelForEach(kOuter, 1 << 30, [&](int64_t outer) {
            parallelForRanges(kInner, 1 << 30, [&](int64_t begin, int64_t end) {
                for (int64_t i = begin; i < end; ++i)
                    counts[static_cast<size_t>(outer * kInner + i)].fetch_add(1);
            });
        });
    };
    std::vector<std::atomic<int>> first(kOuter * kInner);
    std::vector<std::atomic<int>> second(kOuter * kInner);
    bool otherRan = false;
    for (int round = 0; round < 20; ++round) {
        std::thread other([&] { otherRan = nested(second); });
        EXPECT_TRUE(nested(first));
        other.join();
        EXPECT_TRUE(otherRan);
    }
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].load(), 20) << "item " << i;
        EXPECT_EQ(second[i].load(), 20) << "item " << i;
    }
}
