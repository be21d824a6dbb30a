// CRotateValues: the values of the rotate dialog without widgets, the antialias
// warning rule of the rotate operation and the per-item rotate call.
#pragma once

#include <string>

#include "kit/image.h"

inline constexpr const char* kRotateAlphaWarningText =
    "You have selected an antialiasing method, although selected image format does not support "
    "alpha channels. It is recommended that you change the format to 32-bit first. Press OK to "
    "continue resampling.";
inline constexpr const char* kRotateAlphaWarningCaption = "Warning";

class CRotateValues {
public:
    // Dialog shown: "No Antialias" selected.
    void OnInitDialog();
    void OnMethodSelected(int comboIndex);
    // OK: the angle field's text into angle. Digits with an optional leading '-' and
    // one decimal separator are accepted (a negative angle turns anticlockwise);
    // false for anything else, which keeps the dialog open.
    bool OnOK(const std::string& angleText);

    double angle = 0.0;
    int method = 1;
    bool keepSize = false;
};

// The warning before rotating an item: an antialias method, at most one row
// selected, no alpha plane and a depth other than 24.
bool NeedsRotateAlphaWarning(const kit::Image& item, int method, int selectedCount);

// Rotates one item as the rotate operation does; false when the kit refuses (the
// item is then unchanged).
bool RotateItemImage(kit::Image& item, double angle, int method, bool keepSize);
