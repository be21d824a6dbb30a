// The digit keys of the key bindings (Shift+1, Ctrl+2, ...): bound to the key of the
// top row, whatever character the keyboard layout gives it with the modifier (Shift+1
// is "!" on a US layout and "1" on a French one).
#pragma once

class QKeyEvent;

// The digit 1 to 9 of the top-row key pressed, 0 for any other key. The key is known
// by its scan code where the platform gives one (X11 and Wayland key codes), else by
// Qt's key, with the US layout's shifted characters for Shift.
int DigitOfKey(const QKeyEvent& event);
