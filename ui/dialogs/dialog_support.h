// Pieces the program's dialogs share: the OK / Cancel / Help button column, the
// message a field that holds no number gets, digit-only and percentage validators,
// and the colour dialog.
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

// OK (the default button) and Cancel, plus "&Help..." when onHelp is given, wired to
// the dialog's accept and reject.
QDialogButtonBox* MakeDialogButtons(QDialog* dialog, Qt::Orientation orientation,
                                    const std::function<void()>& onHelp);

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
