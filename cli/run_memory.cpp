// The allocator's settings for one run of velmora-cli.
#include "cli/run_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The heap that the run's allocations come from in huge pages: the rest (a picture of
// 4096 px and more) is placed in huge pages by kit::BulkAllocator.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeHeap = size_t{48} << 20;

// The unused bytes before the first huge page, held so that the heap's next allocations
// start there (reachable, so that leak checkers do not count it; volatile, so that the
// compiler keeps an allocation nothing reads).
void* volatile gBeforeHugePages = nullptr;

}  // namespace

void PrepareRunMemory() {
    // Freed memory stays in the heap for the next buffer instead of going back to the
    // system and faulting fresh pages in again (a fifth of a small run).
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#if defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The heap is grown by kHugeHeap and given back to the allocator, its whole huge pages
    // marked for the kernel (advice only: where it declines, pages stay small). A page
    // first touched is then 2 MiB zeroed at once, about as long as 20 faults of 4 KiB on
    // a virtual machine, instead of 512 faults.
    void* block = std::malloc(kHugeHeap);
    if (!block)
        return;
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const size_t length = (start + kHugeHeap - first) & ~(kHugePage - 1);
    std::free(block);
    if (::madvise(reinterpret_cast<void*>(first), length, MADV_HUGEPAGE) != 0)
        return;
    // The allocator hands out the freed block from its start: the bytes up to the first
    // huge page are taken (never touched), so that the run's buffers begin in huge pages.
    constexpr size_t kHeader = 64;
    if (first - start > 2 * kHeader)
        gBeforeHugePages = std::malloc(first - start - kHeader);
#endif
}
