// The hot spot edit.
#include "ops/hot_spot_edit.h"

// Negatives are refused before the unsigned compare. The snapshot is pushed only for a pixel
// inside the item.
bool SetItemHotSpot(CImageCollection& images, CIcoImage& item, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= item.width() ||
        static_cast<uint32_t>(y) >= item.height())
        return false;
    images.PushSnapshot(item);
    item.setHotSpot(kit::HotSpot{static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
    return true;
}
