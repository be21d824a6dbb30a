// Long work started from the window (encoding an export, making icon sizes) runs on a
// worker thread while this thread keeps handling window events: the window repaints, a
// progress window with Cancel shows, the main window takes no input, and a close of the
// main window is deferred (and stops the work, as Cancel does). The work must not touch
// the person or the collection: it computes into memory, and its caller commits the
// result only when RunLongWork returns true. Where there are no window events to handle
// (velmora-cli), the work runs on the calling thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "seam/frame_flags.h"

class CUserInterface;

// What the work tells the progress window: steps done out of a total.
class CWorkProgress {
public:
    void SetTotal(int total) { m_nTotal = total; }
    void SetDone(int done) { m_nDone = done; }
    int Total() const { return m_nTotal; }
    int Done() const { return m_nDone; }

private:
    std::atomic<int> m_nTotal{0};
    std::atomic<int> m_nDone{0};
};

// Runs work and waits for it, handling events. True when the work ended and neither
// Cancel nor a close asked it to stop; an exception of the work is thrown here. Window
// events are handled at least once after the work starts and once after it ends, so a
// Cancel pressed at any time before the return counts. flags may be null (no window).
bool RunLongWork(CUserInterface& ui, CFrameFlags* flags, const std::string& label,
                 const std::function<void(CWorkProgress&)>& work);
