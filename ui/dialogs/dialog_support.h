// Pieces the program's dialogs share: the OK / Cancel / Help button column, F1 for
// the help page, the message a field that holds no number gets, digit-only and
// percentage validators, and the colour dialog.
#pragma once

#include <QValidator>
#include <functional>

#include "kit/color.h"

class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QWidget;

inline constexpr const char* kEnterIntegerText = "Please enter an integer.";
inline constexpr const char* kEnterNumberText = "Please enter a number.";

// OK (the default button) and Cancel, wired to the dialog's accept and reject; with a
// help context id (not 0) also "&Help..." and F1 (SetHelpKey), both opening the page of
// that id.
QDialogButtonBox* MakeDialogButtons(QDialog* dialog, Qt::Orientation orientation, int helpContext);

// F1 in the window, wherever the focus is (a key its control has no use for goes up to
// the window), calls show. One per window: a later call replaces the earlier one.
void SetHelpKey(QWidget* window, std::function<void()> show);
// F1 opens the page of the context id in the context help window, as "&Help..." does.
void SetHelpKey(QWidget* window, int helpContext);

// The message a field gets when its text is not a number (caption "Velmora", warning
// icon); the field then has the focus with its text selected.
void RefuseField(QWidget* dialog, QLineEdit* field, const char* text);

// Decimal digits only.
QValidator* MakeDigitsValidator(QObject* parent);
// Digits with at most one '.' or ',' separator, at most 9 digits before it and 2
// after it, no sign.
QValidator* MakePercentValidator(QObject* parent);
// Digits with an optional leading '-' and at most one '.' or ',' separator.
QValidator* MakeAngleValidator(QObject* parent);

// The colour dialog with its custom colours, preset to initial; false when cancelled.
bool ChooseColorFull(QWidget* parent, kit::Color initial, kit::Color& chosen);
