// The process-wide stop request of long work.
#include "kit/cancel.h"

#include <atomic>

namespace kit {

namespace {

std::atomic<bool> gCancelRequested{false};

}  // namespace

bool cancelRequested() {
    return gCancelRequested.load(std::memory_order_relaxed);
}

void requestCancel() {
    gCancelRequested.store(true, std::memory_order_relaxed);
}

ScopedCancelRequest::ScopedCancelRequest() {
    gCancelRequested.store(false);
}

ScopedCancelRequest::~ScopedCancelRequest() {
    gCancelRequested.store(false);
}

}  // namespace kit
