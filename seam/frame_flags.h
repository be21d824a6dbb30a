// CFrameFlags: the main frame's hand-shake with long work on the user-interface
// thread. While m_bBusy is set (an import, a list rebuild) a close of the main window
// is only recorded in m_bCloseRequested, and the work closes the program when it
// ends. Atomic: the Photoshop conversion's wait reads them while another thread runs.
#pragma once

#include <atomic>

struct CFrameFlags {
    std::atomic<int> m_bBusy{0};
    // Set by a close request while busy; never reset.
    std::atomic<int> m_bCloseRequested{0};
};

// The first step of closing the main window: while busy, ends a Photoshop
// conversion's wait (clears converterRunning), records the request and returns true:
// the window stays open until the work ends. Returns false when not busy.
inline bool DeferCloseWhileBusy(CFrameFlags& flags, std::atomic<int>& converterRunning) {
    if (!flags.m_bBusy)
        return false;
    converterRunning = 0;
    flags.m_bCloseRequested = 1;
    return true;
}
