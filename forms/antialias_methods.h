// The antialias-method combo box shared by the resample and rotate dialogs: entry
// texts in combo order and the interpolation-method value of each.
#pragma once

#include <array>
#include <cstddef>

struct CAntialiasMethod {
    const char* text;
    int method;
};

inline constexpr std::array<CAntialiasMethod, 6> kAntialiasMethods{{
    {"No Antialias", 1},
    {"Bilinear", 2},
    {"Bicubic", 4},
    {"BSpline", 3},
    {"Lanzcos", 6},
    {"Hermite", 8},
}};

// The method value of a combo index; 1 (no antialias) for an index out of range.
int AntialiasMethodFromIndex(int comboIndex);
// The combo index showing a method value; 0 for a value not in the list.
int AntialiasIndexFromMethod(int method);
