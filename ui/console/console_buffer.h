// CConsoleBuffer: the console's output on its way from the runner's reader thread to
// the output box. Any thread appends; the window's thread takes what waits in one
// piece. What is taken is already cut to the box's bounds: line ends are "\n" (a
// carriage return is dropped), a line that reaches the longest length goes on on the
// next one (before a UTF-8 character, never inside one), and of more lines than the
// box keeps only the last ones are handed on, with the request to replace the box's
// content. A thread never waits longer than one append or take of another.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

class CConsoleBuffer {
public:
    // nMaxLines: the lines the box keeps; nMaxLineLength: bytes on one line.
    CConsoleBuffer(size_t nMaxLines, size_t nMaxLineLength);

    // Appends 8-bit text (UTF-8). True when nothing was waiting and no take was
    // requested yet: the caller then arranges one.
    bool Append(std::string_view text);
    // Forgets what waits; the box is to be emptied. True as for Append.
    bool Clear();

    struct CPending {
        bool bReplace = false;  // empty the box before adding text
        std::string text;       // at most nMaxLines line ends
    };
    // Takes what waits (the window's thread).
    CPending Take();

private:
    // Appends text without line ends or carriage returns, going on on a new line
    // where the line reaches the longest length.
    void AppendLinePart(std::string_view part);

    const size_t m_nMaxLines;
    const size_t m_nMaxLineLength;
    std::mutex m_mutex;
    std::string m_strPending;
    size_t m_nPendingLines = 0;  // line ends in m_strPending
    size_t m_nColumn = 0;        // bytes on the box's last line, pending included
    bool m_bReplace = false;
    bool m_bTakeRequested = false;
};
