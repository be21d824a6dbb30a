// Top-row digit keys.
#include "app/digit_keys.h"

#include <QKeyEvent>

int DigitOfKey(const QKeyEvent& event) {
    // A press marked as coming from the keypad never counts, even when its scan code or key would
    // otherwise match a digit.
    if (event.modifiers() & Qt::KeypadModifier)
        return 0;
    // X key codes of the top row (evdev codes plus 8): 10 is the key of 1, 18 of 9.
    const quint32 scanCode = event.nativeScanCode();
    // Where the platform gives a scan code, it alone decides. Code 14 gives 14 - 9 = 5, and any
    // nonzero code outside 10 to 18 gives 0 even for a digit character.
    if (scanCode != 0)
        return scanCode >= 10 && scanCode <= 18 ? static_cast<int>(scanCode - 9) : 0;
    const int key = event.key();
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    // When there is no scan code, the US layout's shifted characters stand for their digits, so
    // Shift+1 arriving as "!" still gives 1.
    switch (key) {
        case Qt::Key_Exclam:
            return 1;
        case Qt::Key_At:
            return 2;
        case Qt::Key_NumberSign:
            return 3;
        case Qt::Key_Dollar:
            return 4;
        case Qt::Key_Percent:
            return 5;
        case Qt::Key_AsciiCircum:
            return 6;
        case Qt::Key_Ampersand:
            return 7;
        case Qt::Key_Asterisk:
            return 8;
        case Qt::Key_ParenLeft:
            return 9;
        default:
            return 0;
    }
}
