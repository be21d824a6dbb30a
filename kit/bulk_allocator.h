// The allocator of the kit's large byte buffers (pixels, file contents): a resize() leaves
// the new bytes unset, for code that writes them all next, and blocks of several
// megabytes are placed on huge-page boundaries and offered to the kernel's transparent
// huge pages, so that a 36 MB picture costs some twenty page faults instead of nine
// thousand.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kit {

template <typename T>
struct BulkAllocator {
    using value_type = T;

    // Blocks from this size on are aligned to (and rounded up to) huge pages.
    static constexpr size_t kHugePage = size_t{2} << 20;
    static constexpr size_t kLarge = 4 * kHugePage;

    BulkAllocator() = default;
    template <typename U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T) - kHugePage)
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            return std::allocator<T>{}.allocate(n);
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = std::aligned_alloc(kHugePage, rounded);
        if (!p)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(p, rounded, MADV_HUGEPAGE);  // advice only: without it the pages are small
#endif
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) < kLarge)
            std::allocator<T>{}.deallocate(p, n);
        else
            std::free(p);
    }

    // Default-initialised elements: bytes are left unset. Given values are set.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const BulkAllocator<U>&) const noexcept {
        return true;
    }
};

// Bytes in a buffer of the bulk allocator.
using BulkBytes = std::vector<uint8_t, BulkAllocator<uint8_t>>;

}  // namespace kit
