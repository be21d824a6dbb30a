// CProgressWindow: the "Please wait..." window as the core drives it (label text,
// bar range and position, vertical slot), and the rule that places it on the main
// window. The owner creates it through CUserInterface and destroys it by letting go.
#pragma once

#include <string>

class CProgressWindow {
public:
    virtual ~CProgressWindow() = default;

    // 1 after creation; the owner sets 2 for a window shown over another one.
    virtual void SetSlot(int nSlot) = 0;
    virtual void SetRange(int nLower, int nUpper) = 0;
    virtual void SetPos(int nPos) = 0;
    virtual int GetPos() const = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Long work that can stop early offers a Cancel button; CancelRequested tells
    // whether it was pressed. Windows without one never report a Cancel.
    virtual void ShowCancel() {}
    virtual bool CancelRequested() const { return false; }
};

struct CProgressPlacement {
    int x = 0;
    int y = 0;

    friend bool operator==(const CProgressPlacement&, const CProgressPlacement&) = default;
};

// Where a progress window goes (its top-left corner, screen coordinates) for the main
// window's screen rectangle, the progress window's client size and its slot: centred
// horizontally on the main window, its top one and a half client heights below the
// main window's centre for slot 1 and half a client height higher for slot 2. Integer
// divisions truncate toward zero.
CProgressPlacement PlaceProgressWindow(int left, int top, int right, int bottom, int clientWidth,
                                       int clientHeight, int nSlot);
