// A request to stop long work (encoding, resizing) early. The window's long jobs run on
// a worker thread while the person may press Cancel; the encoders and the size-set maker
// look at the request between their steps and give up with kCancelledError. Only one
// such job runs at a time, so one process-wide request serves.
#pragma once

namespace kit {

inline constexpr const char* kCancelledError = "cancelled";

// Whether the running job was asked to stop.
bool cancelRequested();

// Asks the running job to stop; ScopedCancelRequest clears the request when a job
// starts and when it ends.
void requestCancel();

class ScopedCancelRequest {
public:
    ScopedCancelRequest();
    ~ScopedCancelRequest();
    ScopedCancelRequest(const ScopedCancelRequest&) = delete;
    ScopedCancelRequest& operator=(const ScopedCancelRequest&) = delete;
};

}  // namespace kit
