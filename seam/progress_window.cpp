// The progress window's placement rule.
#include "seam/progress_window.h"

CProgressPlacement PlaceProgressWindow(int left, int top, int right, int bottom, int clientWidth,
                                       int clientHeight, int nSlot) {
    CProgressPlacement place;
    place.x = right - (right - left) / 2 - clientWidth / 2;
    // With top 0, bottom 600 and client height 100, slot 1 gives 300 + 300 - 150 = 450 and slot 2
    // gives 400.
    place.y = bottom - (bottom - top) / 2 + 3 * clientHeight - (nSlot + 2) * (clientHeight / 2);
    return place;
}
