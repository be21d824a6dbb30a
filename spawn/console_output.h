// CConsoleOutput: what the process runner's consumers need of the console window's
// output box. The console window implements it; tests implement it and read it back.
#pragma once

#include <string>

class CConsoleOutput {
public:
    virtual ~CConsoleOutput() = default;

    // Appends the text at the end of the output box, without adding a line end.
    // Called from the runner's reader thread: an implementation must not wait for
    // the thread that starts runs (the window queues the text to its own thread).
    virtual void AppendText(const std::string& text) = 0;
    // Empties the output box.
    virtual void ClearText() = 0;
};
