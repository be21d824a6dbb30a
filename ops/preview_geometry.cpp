// Preview and thumbnail geometry.
#include "ops/preview_geometry.h"

#include <algorithm>

namespace {

// The percentage by which extent overflows room, 0 when it fits.
double OverflowPercent(int32_t room, int32_t extent) {
    // Gives the share of extent, in percent, that does not fit in room, and 0 when it fits. For
    // room 200 and extent 256: 100 - 200 / 256 * 100 = 21.875.
    return room < extent ? 100.0 - static_cast<double>(room) / extent * 100.0 : 0.0;
}

// extent less its shrink fraction, the shrink truncated toward zero.
int32_t Shrink(int32_t extent, double fraction) {
    // Truncating the removed part rounds the result up. For 256 at 0.21875 the removed part is
    // exactly 56, leaving 200; for 100 at 0.333 the removed part 33.3 becomes 33, leaving 67.
    return extent - static_cast<int32_t>(extent * fraction);
}

}  // namespace

CRect ComputePreviewRect(int32_t paneWidth, int32_t paneHeight, int32_t width, int32_t height,
                         int32_t zoom) {
    // A zero or negative size or zoom gives a zero or negative product, and an empty rectangle
    // comes back before any division by the zoomed size.
    const int32_t zoomedWidth = width * zoom;
    const int32_t zoomedHeight = height * zoom;
    if (zoomedWidth <= 0 || zoomedHeight <= 0)
        return {};
    // Both sides are cut by the larger overflow, so the aspect ratio holds. For a 200 x 300 pane
    // and a 32 x 16 item at zoom 8 (256 x 128), the width overflows by 21.875% and the height not
    // at all, so the picture is drawn at 200 x 100.
    const double shrink = std::max(OverflowPercent(paneWidth, zoomedWidth),
                                   OverflowPercent(paneHeight, zoomedHeight)) /
                          100.0;
    const int32_t drawnWidth = Shrink(zoomedWidth, shrink);
    const int32_t drawnHeight = Shrink(zoomedHeight, shrink);
    CRect rect;
    // Halving the pane and the picture separately with integer division can put an odd-sized
    // picture half a pixel off centre. For pane 201 and drawn 100: left 100 - 50 = 50, right 150.
    rect.left = paneWidth / 2 - drawnWidth / 2;
    rect.top = paneHeight / 2 - drawnHeight / 2;
    rect.right = rect.left + drawnWidth;
    rect.bottom = rect.top + drawnHeight;
    return rect;
}

// Rejecting a zero picture width and an empty rectangle keeps the scale finite and non-zero for
// the divisions below.
CPixelPosition PointToPixel(const CRect& drawn, int32_t width, int32_t pointX, int32_t pointY) {
    if (width <= 0 || drawn.right <= drawn.left)
        return {};
    // Screen pixels per picture pixel, kept in single precision like the quotients.
    const float scale = static_cast<float>(static_cast<double>(drawn.right - drawn.left) / width);
    // For a 32-pixel-wide item drawn 200 wide the scale is 6.25, so a point 13 pixels right of the
    // left edge gives 2.08, which truncates to column 2.
    const float x = static_cast<float>((pointX - drawn.left) / scale);
    const float row = static_cast<float>((pointY - drawn.top) / scale);
    return {static_cast<int32_t>(x), static_cast<int32_t>(row)};
}

std::optional<CPixelPosition> PixelOnPicture(const CRect& drawn, int32_t width, int32_t height,
                                             int32_t pointX, int32_t pointY) {
    // Right and bottom are exclusive, matching the half-open rectangle ComputePreviewRect returns.
    if (pointX < drawn.left || pointX >= drawn.right || pointY < drawn.top ||
        pointY >= drawn.bottom)
        return std::nullopt;
    const CPixelPosition at = PointToPixel(drawn, width, pointX, pointY);
    // The single-precision quotient may land on the edge of the last pixel.
    if (at.x < 0 || at.x >= width || at.row < 0 || at.row >= height)
        return std::nullopt;
    return at;
}

// The overflow is 0 when the item fits, so the shrink never enlarges. For a 48 x 48 area and a 64
// x 32 item the shrink is 0.25, giving 48 x 24 placed at left + 24 - 24 and top + 24 - 12 + 6.
CRect ComputeThumbnailRect(const CRect& iconArea, int32_t width, int32_t height) {
    const int32_t areaWidth = iconArea.right - iconArea.left;
    const int32_t areaHeight = iconArea.bottom - iconArea.top;
    if (width <= 0 || height <= 0)
        return {};
    const double shrink =
        std::max(OverflowPercent(areaWidth, width), OverflowPercent(areaHeight, height)) / 100.0;
    const int32_t thumbWidth = Shrink(width, shrink);
    const int32_t thumbHeight = Shrink(height, shrink);
    CRect rect;
    rect.left = iconArea.left + areaWidth / 2 - thumbWidth / 2;
    rect.top = iconArea.top + areaHeight / 2 - thumbHeight / 2 + 6;
    rect.right = rect.left + thumbWidth;
    rect.bottom = rect.top + thumbHeight;
    return rect;
}

CRect PlaceBesideOwner(const CRect& owner, int32_t width, int32_t height, const CRect& available) {
    // Cutting the size to the free area first keeps the lower bound of each clamp below at or
    // under its upper bound, which std::clamp requires.
    width = std::min(width, available.right - available.left);
    height = std::min(height, available.bottom - available.top);
    int32_t left = owner.left;
    if (owner.right + width <= available.right)
        left = owner.right;
    else if (owner.left - width >= available.left)
        left = owner.left - width;
    left = std::clamp(left, available.left, available.right - width);
    // The top starts level with the owner and moves only as far as needed to keep the whole window
    // inside the free area.
    const int32_t top = std::clamp(owner.top, available.top, available.bottom - height);
    return {left, top, left + width, top + height};
}
