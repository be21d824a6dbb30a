// The Bit-Depth menu's rules: which entry is checked and which is enabled.
#pragma once

#include "model/ico_image.h"

// target: 32 (24 bits with alpha), 24, 8, 4 or 1. Checked only when exactly one row
// is selected and there is a current item of that depth.
bool IsBitDepthChecked(int selectedCount, const CIcoImage* current, int target);
// The 32-bit entry is an indicator and never enabled; the others need a selection.
bool IsBitDepthEnabled(int selectedCount, int target);
