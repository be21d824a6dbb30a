// The preview pane's and the list rows' geometry: where an item is drawn in the pane
// (zoomed, shrunk to fit, centred), which pixel lies under a point of the pane, where a
// row's thumbnail goes in its icon area, and where the Test Icon window opens. Plain
// arithmetic, no window.
#pragma once

#include <cstdint>
#include <optional>

#include "model/ico_image.h"

// The rectangle an item of width x height at the zoom factor is drawn into in a pane
// of paneWidth x paneHeight client pixels. A zoomed picture that fits is centred at
// its zoomed size; one that overflows is shrunk by the fraction of its larger
// overflow (truncated, so it may end one pixel larger than the pane) and centred.
CRect ComputePreviewRect(int32_t paneWidth, int32_t paneHeight, int32_t width, int32_t height,
                         int32_t zoom);

// The pixel under a pane point for an item last drawn into drawn: column x and row r
// counted from the top (the kit's row is height - 1 - r). Points left of or above
// the picture by less than one picture pixel give 0 (truncation toward zero).
struct CPixelPosition {
    int32_t x = 0;
    int32_t row = 0;
};
CPixelPosition PointToPixel(const CRect& drawn, int32_t width, int32_t pointX, int32_t pointY);

// The pick's hit test: the pixel under a pane point when the point lies on the picture
// of width x height drawn into drawn; nullopt for a point outside it on any side.
std::optional<CPixelPosition> PixelOnPicture(const CRect& drawn, int32_t width, int32_t height,
                                             int32_t pointX, int32_t pointY);

// A list row's thumbnail: the item shrunk to fit the icon area (never enlarged),
// centred horizontally and 6 pixels below the centre.
CRect ComputeThumbnailRect(const CRect& iconArea, int32_t width, int32_t height);

// Where a window of width x height (its frame) opens beside the owner's frame on a
// screen whose free area is available: right of the owner when it fits there, else left
// of it, else over it (at the owner's top-left corner); its top level with the owner's.
// Then moved, and cut when larger, to lie wholly within available.
CRect PlaceBesideOwner(const CRect& owner, int32_t width, int32_t height, const CRect& available);
