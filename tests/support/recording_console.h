// CRecordingConsole: a console output box for tests that keeps the text written to it
// (from any thread), and a helper that waits for a condition with a generous bound so
// that a hang fails the test instead of stalling it.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "spawn/console_output.h"

class CRecordingConsole : public CConsoleOutput {
public:
    void AppendText(const std::string& text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strText += text;
    }
    void ClearText() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strText.clear();
    }
    std::string Text() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strText;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_strText;
};

// Polls the condition until it holds; false if it still does not after 30 seconds.
inline bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
