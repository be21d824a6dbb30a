// velmora-cli's progress line on standard error.
#include "cli/terminal_progress.h"

#include <unistd.h>

#include <cstdio>

namespace {
// Work shorter than this shows no progress at all.
constexpr auto kQuietPeriod = std::chrono::milliseconds(500);
}  // namespace

CTerminalProgress::CTerminalProgress(bool nested)
    : m_bNested(nested),
      m_bTerminal(::isatty(STDERR_FILENO) == 1),
      m_start(std::chrono::steady_clock::now()) {}

CTerminalProgress::~CTerminalProgress() {
    // The outer line is cleared when its window goes; a nested one leaves it to the next update.
    if (m_bShown && !m_bNested)
        std::fputs("\r\033[K", stderr);
}

void CTerminalProgress::SetRange(int nLower, int nUpper) {
    m_nLower = nLower;
    m_nUpper = nUpper;
}

void CTerminalProgress::SetPos(int nPos) {
    m_nPos = nPos;
    Show();
}

void CTerminalProgress::SetStatusText(const std::string& text) {
    m_strText = text;
    Show();
}

void CTerminalProgress::Show() {
    if (!m_bTerminal || std::chrono::steady_clock::now() - m_start < kQuietPeriod)
        return;
    m_bShown = true;
    // An empty range is work without steps to count: the label alone.
    if (m_nUpper > m_nLower)
        std::fprintf(stderr, "\r\033[K%s%s (%d/%d)", m_bNested ? "  " : "", m_strText.c_str(),
                     m_nPos - m_nLower, m_nUpper - m_nLower);
    else
        std::fprintf(stderr, "\r\033[K%s%s", m_bNested ? "  " : "", m_strText.c_str());
    std::fflush(stderr);
}
