// The console's output buffer.
#include "ui/console/console_buffer.h"

namespace {

// Drops whole lines from the front of text, which holds lines line ends, so that
// keep line ends remain.
void KeepLastLines(std::string& text, size_t lines, size_t keep) {
    size_t at = 0;
    for (size_t drop = lines - keep; drop > 0; --drop)
        at = text.find('\n', at) + 1;
    text.erase(0, at);
}

}  // namespace

CConsoleBuffer::CConsoleBuffer(size_t nMaxLines, size_t nMaxLineLength)
    : m_nMaxLines(nMaxLines), m_nMaxLineLength(nMaxLineLength) {}

bool CConsoleBuffer::Append(std::string_view text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Carriage returns are rare: only then is the text copied without them.
    std::string withoutReturns;
    if (text.find('\r') != std::string_view::npos) {
        withoutReturns.assign(text);
        std::erase(withoutReturns, '\r');
        text = withoutReturns;
    }
    m_strPending.reserve(m_strPending.size() + text.size());
    // One line's part at a time, up to its line end.
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        AppendLinePart(text.substr(0, end));
        m_strPending += '\n';
        ++m_nPendingLines;
        m_nColumn = 0;
        text.remove_prefix(end + 1);
    }
    AppendLinePart(text);
    // Lines beyond twice what the box keeps can never be shown: the waiting text
    // stays bounded even when the window's thread falls behind.
    if (m_nPendingLines >= 2 * m_nMaxLines) {
        KeepLastLines(m_strPending, m_nPendingLines, m_nMaxLines - 1);
        m_nPendingLines = m_nMaxLines - 1;
        m_bReplace = true;
    }
    const bool request = !m_bTakeRequested && (!m_strPending.empty() || m_bReplace);
    m_bTakeRequested = m_bTakeRequested || request;
    return request;
}

void CConsoleBuffer::AppendLinePart(std::string_view part) {
    // Most parts fit on the line as they are.
    if (m_nColumn + part.size() <= m_nMaxLineLength) {
        m_strPending += part;
        m_nColumn += part.size();
        return;
    }
    for (const char c : part) {
        // A character starts at any byte but a UTF-8 continuation byte: the line goes
        // on on the next one before a character, never inside one.
        if (m_nColumn >= m_nMaxLineLength && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            m_strPending += '\n';
            ++m_nPendingLines;
            m_nColumn = 0;
        }
        m_strPending += c;
        ++m_nColumn;
    }
}

bool CConsoleBuffer::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strPending.clear();
    m_nPendingLines = 0;
    m_nColumn = 0;
    m_bReplace = true;
    const bool request = !m_bTakeRequested;
    m_bTakeRequested = true;
    return request;
}

CConsoleBuffer::CPending CConsoleBuffer::Take() {
    CPending pending;
    size_t lines = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pending.bReplace = m_bReplace;
        pending.text.swap(m_strPending);
        lines = m_nPendingLines;
        m_nPendingLines = 0;
        m_bReplace = false;
        m_bTakeRequested = false;
    }
    // With as many line ends as the box keeps lines, nothing it shows now stays.
    if (lines >= m_nMaxLines) {
        KeepLastLines(pending.text, lines, m_nMaxLines - 1);
        pending.bReplace = true;
    }
    return pending;
}
