// The window's "Set Cursor Hot Spot": the picked pixel becomes the item's hot spot, as
// one undoable edit.
#pragma once

#include <cstdint>

#include "model/image_collection.h"

// Sets the item's hot spot to the pixel x, y (counted from the top-left corner); the item
// as it was goes to the undo store first. False, with nothing changed, for a pixel
// outside the item.
bool SetItemHotSpot(CImageCollection& images, CIcoImage& item, int32_t x, int32_t y);
