// The per-item resample and rotate calls of the resample and rotate operations, and
// the warnings those operations give.
#pragma once

#include "kit/image.h"
#include "model/ico_image.h"

inline constexpr const char* kResampleMultipleText =
    "There are multiple images in the queue for resampling, program will alter their size relative "
    "to the chosen percentage.\n\nPress cancel to use the same size for all images anyway.";
inline constexpr const char* kResampleOneBitText =
    "Some of the resampled images had a 1-bit palette and therefore no antialiasing was used on "
    "those.";
inline constexpr const char* kRotateAlphaWarningText =
    "You have selected an antialiasing method, although selected image format does not support "
    "alpha channels. It is recommended that you change the format to 32-bit first. Press OK to "
    "continue resampling.";
inline constexpr const char* kRotateAlphaWarningCaption = "Warning";

// Which kit call resamples one item.
enum class EResampleCall { AreaShrink, Nearest, Interpolate };

// A 1-bit item met an antialias method (the warning after the loop).
bool IsOneBitWithAntialias(const kit::Image& item, int method);

// Area-averaging shrink for bilinear when the target is smaller in both directions,
// nearest neighbour for method 1, otherwise the interpolating resample.
EResampleCall ChooseResampleCall(long itemWidth, long itemHeight, long targetWidth,
                                 long targetHeight, int method);

// Resamples one item as the resample operation does (the chosen call, edge pixels
// repeated). False when the kit refuses (a zero or oversized target): the item is
// then unchanged.
bool ResampleItemImage(kit::Image& item, long targetWidth, long targetHeight, int method);

// Resamples one item: an item with a vector source is drawn afresh at the target size
// (keeping its source; the method does not matter), any other as ResampleItemImage does.
// False when the target cannot be made: the item is then unchanged, lastError() says why.
bool ResampleItem(CIcoImage& item, long targetWidth, long targetHeight, int method);

// The warning before rotating an item: an antialias method, at most one row
// selected, no alpha plane and a depth other than 24.
bool NeedsRotateAlphaWarning(const kit::Image& item, int method, int selectedCount);

// Rotates one item as the rotate operation does; false when the kit refuses (the
// item is then unchanged).
bool RotateItemImage(kit::Image& item, double angle, int method, bool keepSize);
