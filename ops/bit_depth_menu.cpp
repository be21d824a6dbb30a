// The Bit-Depth menu's rules.
#include "ops/bit_depth_menu.h"

bool IsBitDepthChecked(int selectedCount, const CIcoImage* current, int target) {
    if (selectedCount != 1 || !current) return false;
    // 32 is not a stored depth: it means 24 bits with valid alpha, so such an item checks both 24
    // and 32.
    if (target == 32) return current->bpp() == 24 && current->alphaIsValid();
    return current->bpp() == target;
}

bool IsBitDepthEnabled(int selectedCount, int target) { return target != 32 && selectedCount >= 1; }
