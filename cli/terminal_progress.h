// CTerminalProgress: velmora-cli's progress window. When standard error is a
// terminal and the work has run for a while, it keeps one status line there,
// rewritten in place: the label and the bar's position out of its range.
#pragma once

#include <chrono>
#include <string>

#include "seam/progress_window.h"

class CTerminalProgress : public CProgressWindow {
public:
    // nested: a window shown over another one (the pages of one file).
    explicit CTerminalProgress(bool nested);
    ~CTerminalProgress() override;

    void SetSlot(int) override {}
    void SetRange(int nLower, int nUpper) override;
    void SetPos(int nPos) override;
    int GetPos() const override { return m_nPos; }
    void SetStatusText(const std::string& text) override;

private:
    void Show();

    bool m_bNested;
    bool m_bTerminal;
    bool m_bShown = false;
    std::chrono::steady_clock::time_point m_start;
    int m_nLower = 0, m_nUpper = 0, m_nPos = 0;
    std::string m_strText;
};
