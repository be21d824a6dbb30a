// Thread count for the pixel operations and the range splitter.
#include "kit/ops/op_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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
    // Asked once: the C library reads it from a system file each time, three system
    // calls (some 20 us here) for every region of work.
    static const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    return cores;
}

void setOpsThreadCount(unsigned count) {
    gThreadCount.store(count);
}

namespace {

// Threads kept for the operations, so that a run does not start and join threads for
// every resize and encode: each start costs a system call, a fresh allocation arena and,
// on a busy machine, a wait until the new thread is first scheduled. One region of work
// uses them at a time; a region that finds them busy (work nested inside a region, or
// regions on two threads) starts threads of its own, as before. The pool is never
// destroyed: its threads wait until the process ends.
class CThreadPool {
public:
    static CThreadPool& instance() {
        static CThreadPool* pool = new CThreadPool;
        return *pool;
    }

    // Runs work on the calling thread and on up to helpers pool threads; returns when
    // every pool thread that took part has finished it. False when the pool is busy.
    bool run(unsigned helpers, const std::function<void()>& work) {
        bool idle = false;
        if (!m_busy.compare_exchange_strong(idle, true))
            return false;
        {
            std::lock_guard lock(m_mutex);
            try {
                while (m_threads < helpers) {
                    std::thread(&CThreadPool::serve, this).detach();
                    ++m_threads;
                }
            } catch (...) {
                // No more threads: the ones there and this one do the work.
            }
            m_work = &work;
            m_tickets = std::min(helpers, m_threads);
        }
        m_wake.notify_all();
        work();
        std::unique_lock lock(m_mutex);
        // Pool threads that have not taken a ticket yet never will: the work is done.
        m_tickets = 0;
        m_done.wait(lock, [&] { return m_running == 0; });
        m_work = nullptr;
        m_busy.store(false);
        return true;
    }

private:
    void serve() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_tickets > 0; });
            --m_tickets;
            ++m_running;
            const std::function<void()>* work = m_work;
            lock.unlock();
            (*work)();
            lock.lock();
            if (--m_running == 0)
                m_done.notify_all();
        }
    }

    std::atomic<bool> m_busy{false};  // a region is using the pool
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void()>* m_work = nullptr;
    unsigned m_threads = 0;
    unsigned m_tickets = 0;  // pool threads still wanted for the current work
    unsigned m_running = 0;  // pool threads inside the current work
};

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
    const std::function<void()> worker = [&] {
        for (int64_t s = next.fetch_add(1); s < slices; s = next.fetch_add(1)) {
            const int64_t begin = count * s / slices;
            const int64_t end = count * (s + 1) / slices;
            if (begin < end)
                run(begin, end);
        }
    };
    if (CThreadPool::instance().run(static_cast<unsigned>(threads - 1), worker))
        return !failed.load();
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
