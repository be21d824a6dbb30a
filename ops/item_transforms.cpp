// The per-item resample and rotate calls.
#include "ops/item_transforms.h"

#include <cstdint>
#include <string>

#include "kit/ops/resample.h"
#include "kit/ops/rotate.h"
#include "model/vector_source.h"

bool IsOneBitWithAntialias(const kit::Image& item, int method) {
    // Method 1 is the nearest-neighbour one, so any other method on a 1-bit item counts.
    return method != 1 && item.bpp() == 1;
}

EResampleCall ChooseResampleCall(long itemWidth, long itemHeight, long targetWidth,
                                 long targetHeight, int method) {
    // 64 x 64 to 32 x 32 with method 2 takes the area shrink; 64 x 64 to 32 x 80 goes to the
    // interpolating resample.
    if (targetWidth < itemWidth && targetHeight < itemHeight && method == 2)
        return EResampleCall::AreaShrink;
    if (method == 1)
        return EResampleCall::Nearest;
    return EResampleCall::Interpolate;
}

bool ResampleItemImage(kit::Image& item, long targetWidth, long targetHeight, int method) {
    switch (ChooseResampleCall(item.width(), item.height(), targetWidth, targetHeight, method)) {
        case EResampleCall::AreaShrink:
            return kit::qiShrink(item, targetWidth, targetHeight);
        case EResampleCall::Nearest:
            return kit::resampleNearest(item, targetWidth, targetHeight);
        case EResampleCall::Interpolate:
            return kit::resample2(item, targetWidth, targetHeight, method);
    }
    // Reached only by a value outside the three enumerators.
    return false;
}

bool ResampleItem(CIcoImage& item, long targetWidth, long targetHeight, int method) {
    if (!HasVectorSource(item))
        return ResampleItemImage(item, targetWidth, targetHeight, method);
    std::string error;
    // Starting from a copy keeps page data and settings; only the drawn pixels replace them.
    kit::Image drawn = item;  // page data and settings stay with the new pixels
    // The size is checked before it is narrowed to uint32_t, so a negative or oversized target
    // never reaches the draw.
    if (targetWidth <= 0 || targetHeight <= 0 || targetWidth > UINT32_MAX ||
        targetHeight > UINT32_MAX ||
        !DrawVectorSource(item, static_cast<uint32_t>(targetWidth),
                          static_cast<uint32_t>(targetHeight), drawn, error)) {
        // If the draw gave no reason, the message names the size asked for, e.g. "image has no
        // pixels (0x32)".
        if (error.empty())
            error = "image has no pixels (" + std::to_string(targetWidth) + "x" +
                    std::to_string(targetHeight) + ")";
        item.setLastError(error);
        return false;
    }
    // Only the kit::Image part is replaced, so the item keeps its own members, the vector source
    // among them.
    static_cast<kit::Image&>(item) = std::move(drawn);
    return true;
}

bool NeedsRotateAlphaWarning(const kit::Image& item, int method, int selectedCount) {
    // For example, an 8-bit item without alpha, method 2 and one selected row gives true; the same
    // with two rows gives false.
    return method != 1 && selectedCount <= 1 && !item.alphaIsValid() && item.bpp() != 24;
}

bool RotateItemImage(kit::Image& item, double angle, int method, bool keepSize) {
    return kit::rotate2(item, angle, method, keepSize);
}
