// Long work on a worker thread, with the event loop kept running.
#include "seam/long_work.h"

#include <chrono>
#include <future>

#include "kit/cancel.h"
#include "seam/user_interface.h"

namespace {

// How long the wait for the work blocks between two rounds of window events.
constexpr std::chrono::milliseconds kEventInterval{15};

}  // namespace

bool RunLongWork(CUserInterface& ui, CFrameFlags* flags, const std::string& label,
                 const std::function<void(CWorkProgress&)>& work) {
    kit::ScopedCancelRequest request;
    CWorkProgress progress;
    std::unique_ptr<CProgressWindow> window = ui.CreateCancellableProgressWindow();
    window->SetStatusText(label);
    // No steps known yet: an empty range (a busy bar) until the work reports a total.
    window->SetRange(0, 0);
    window->SetPos(0);
    ui.EnableMainWindow(false);
    if (flags)
        flags->m_bBusy = 1;

    bool stopped = false;
    // Handles the events, follows the progress and notes a Cancel or a close.
    const auto handleEvents = [&] {
        ui.ProcessPendingEvents();
        if (const int total = progress.Total(); total > 0) {
            window->SetRange(0, total);
            window->SetPos(progress.Done());
        }
        if (!stopped && (window->CancelRequested() || (flags && flags->m_bCloseRequested))) {
            stopped = true;
            kit::requestCancel();
            window->SetStatusText("Cancelling...");
        }
    };

    const auto finish = [&] {
        if (flags)
            flags->m_bBusy = 0;
        ui.EnableMainWindow(true);
        window.reset();
    };
    if (!ui.HandlesEvents()) {
        handleEvents();
        try {
            work(progress);
        } catch (...) {
            finish();
            throw;
        }
        handleEvents();
        finish();
        return !stopped;
    }

    std::future<void> done = std::async(std::launch::async, [&] { work(progress); });
    handleEvents();
    while (done.wait_for(kEventInterval) != std::future_status::ready)
        handleEvents();
    handleEvents();
    finish();
    done.get();
    return !stopped;
}
