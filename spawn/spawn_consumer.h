// CSpawnConsumer: the receiver of a run's output. The runner calls it on its reader
// thread, once per piece read, in the order the pieces were read.
#pragma once

#include <cstddef>

#include "spawn/console_output.h"

class CSpawnConsumer {
public:
    virtual ~CSpawnConsumer() = default;

    // One piece of output: a zero-terminated 8-bit text and its length in bytes. When
    // the runner does not forward output, the text is empty and the length is that of
    // the piece read.
    virtual void OnOutput(const char* pszText, size_t nLength) = 0;

    // Called once on the reader thread when a run has ended by itself: the child has
    // ended and the output waiting in the pipe has been handed on. Not called for a
    // run torn down by a new start or by the runner's destruction, nor when the start
    // failed (Execute reports that).
    virtual void OnRunEnded() {}

    // The console window whose output box receives text; may be none.
    CConsoleOutput* m_pConsole = nullptr;
};
