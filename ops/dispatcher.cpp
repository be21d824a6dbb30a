// The operation dispatcher.
#include "ops/dispatcher.h"

#include <stdexcept>
#include <string>

#include "kit/ops/colorize.h"
#include "kit/ops/depth.h"
#include "kit/ops/filter.h"
#include "kit/ops/geometry.h"
#include "kit/ops/tone.h"
#include "model/vector_source.h"
#include "ops/depth_edits.h"
#include "ops/operation_codes.h"

namespace {

// Shown by ColorizeRefused when the only selected item is 1-bit; the colorize is then dropped
// before any dialog or snapshot.
constexpr const char* kColorizeOneBitWarning =
    "The selected image has no colors in its palette, please convert it to at least 4-bit color "
    "depth mode.";
// Shown once after the loop, however many items ApplyTransRemove reported as skipped.
constexpr const char* kAlphaSkippedWarning =
    "You tried to remove transparency from 32-bit image(s), you must first remove the alpha "
    "channel, in order "
    "to do that convert image(s) to lower bit depth.";

// The weights add up to 16, the factor passed with this kernel in ApplyToSelected.
constexpr kit::Kernel3 kSoftenKernel{1, 1, 1, 1, 8, 1, 1, 1, 1};
// The weights add up to 7 (15 minus eight 1s), the factor passed with this kernel.
constexpr kit::Kernel3 kSharpenKernel{-1, -1, -1, -1, 15, -1, -1, -1, -1};
// The weights add up to 0; this kernel is passed with factor -1 and offset 255.
constexpr kit::Kernel3 kEdgeKernel{-1, -1, -1, -1, 8, -1, -1, -1, -1};

// Alpha blended onto the transparent colour, then black and white at the level.
void StripAndThreshold(CIcoImage& item, uint8_t level) {
    // The threshold runs on the stripped pixels, so transparent areas are judged by the colour
    // they were blended onto.
    kit::alphaStrip(item);
    kit::threshold(item, level);
}

// Colour of the item's bottom-left pixel, black when there is no item.
kit::Color CornerColor(const CIcoImage* item) {
    // Used as the preset colour of the first colour chooser for replace and for the transparent
    // colour.
    return item ? kit::RgbQuadToRgb(item->pixelColor(0, 0, true)) : kit::Color{0};
}

}  // namespace

// Refuses only when there is a current item that is 1-bit and exactly one row is selected; a 1-bit
// item inside a larger selection is colorized like the rest.
bool COperationDispatcher::ColorizeRefused(const CIcoImage* current, int selectedCount) {
    if (!current || current->bpp() != 1 || selectedCount != 1)
        return false;
    m_ui.MessageBox(kColorizeOneBitWarning, "Warning", MessageIcon::Warning, MessageButtons::Ok);
    return true;
}

void COperationDispatcher::ApplyOperation(uint32_t mask, int direction) {
    // Read once, before any dialog, and used by the colorize check and the corner colour presets.
    const int selectedCount = m_list.GetSelectedCount();
    CIcoImage* current = m_images.GetCurrentImage(m_list);

    // Parameter stage: everything the edits need is asked before any item changes.
    COperationParams params;
    // Dialogs are asked in this order: colorize, replace colours, transparent colour, threshold
    // preview. Any cancel returns before any snapshot or edit.
    if (mask & OP_COLORIZE) {
        if (ColorizeRefused(current, selectedCount))
            return;
        CColorizeValues colorize;
        if (!m_ui.ShowColorizeDialog(colorize))
            return;
        params.hue = colorize.hue;
        params.saturation = colorize.saturation;
        params.blend = colorize.blend;
    }
    if (mask & OP_REPLACE_COLORS) {
        // The first chooser is preset to the corner colour, and the second to the colour just
        // chosen as the one to replace.
        if (!m_ui.ChooseColor(CornerColor(current), params.replaceFrom))
            return;
        if (!m_ui.ChooseColor(params.replaceFrom, params.replaceTo))
            return;
    }
    if (mask & OP_TRANS_WRITE_RGB) {
        if (!m_ui.ChooseColor(CornerColor(current), params.transparent))
            return;
    }
    // With no current item the preview is skipped, and thresholdLevel keeps its default of 0.
    if ((mask & OP_THRESHOLD_INTERACTIVE) && current)
        params.thresholdLevel = RunThresholdPreview(*current);
    ApplyToSelected(mask, direction, params);
}

void COperationDispatcher::ApplyOperation(uint32_t mask, int direction,
                                          const COperationParams& params) {
    // Without dialogs, the one-item 1-bit colorize check is still applied before any item changes.
    if ((mask & OP_COLORIZE) &&
        ColorizeRefused(m_images.GetCurrentImage(m_list), m_list.GetSelectedCount()))
        return;
    ApplyToSelected(mask, direction, params);
}

void COperationDispatcher::ApplyToSelected(uint32_t mask, int direction,
                                           const COperationParams& params) {
    // Both flags gather over all rows and are acted on once, after the loop.
    bool alphaItemsSkipped = false;
    bool listRefreshSuppressed = false;
    // Rows are visited in the order GetSelectedRows returns them; each gets its own snapshot.
    for (const int row : m_list.GetSelectedRows()) {
        // The row's item data holds the index of its item in m_arrImages.
        const int index = m_list.GetItemData(row);
        // Thrown mid-loop, earlier rows keep their snapshots and edits, and no redraw or list
        // refresh happens.
        if (index < 0 || static_cast<size_t>(index) >= m_images.m_arrImages.size())
            throw std::out_of_range("list row " + std::to_string(row) + " names no item");
        const auto at = static_cast<size_t>(index);
        // The snapshot goes in before the reference below is taken and before any edit.
        m_images.PushSnapshot(m_images.m_arrImages[at]);
        CIcoImage& item = m_images.m_arrImages[at];
        // Shares the storage: any edit below shows as new pixels or alpha.
        const kit::Image before = item;

        // The edits run in this fixed order whatever the mask combines: geometry, transparency,
        // depth, threshold, tone, filters, colorize, negative, duplicate, revert, replace.
        if (mask & OP_FLIP)
            kit::flip(item);
        if (mask & OP_MIRROR)
            kit::mirror(item);
        if ((mask & OP_TRANS_REMOVE) && ApplyTransRemove(item))
            alphaItemsSkipped = true;
        if (mask & OP_TRANS_WRITE_RGB)
            ApplyTransColor(item, params.transparent);
        if (mask & OP_TRANS_PICK)
            ApplyTransColor(item, m_preview.m_rgbPicked);
        if (mask & OP_BPP1)
            ApplyBpp1(item);
        if (mask & OP_BPP4)
            ApplyBpp4(item);
        if (mask & OP_BPP8)
            ApplyBpp8(item);
        if (mask & OP_BPP24)
            ApplyBpp24(item);
        if (mask & OP_THRESHOLD50)
            StripAndThreshold(item, 127);
        if (mask & OP_THRESHOLD_INTERACTIVE)
            StripAndThreshold(item, params.thresholdLevel);
        if (mask & OP_GAMMA) {
            // 1.23 for an increase, 0.9 for anything else, including a direction of 0.
            kit::gamma(item, direction > 0 ? 1.23 : 0.9);
            // Any tone edit skips the list rebuild after the loop; the preview is still redrawn.
            listRefreshSuppressed = true;
        }
        if (mask & OP_CONTRAST) {
            // Brightness 10 with contrast ±25, going by the brightness, contrast order EditLight
            // passes to the same call.
            kit::light(item, 10, direction > 0 ? 25 : -25);
            listRefreshSuppressed = true;
        }
        if (mask & OP_LIGHT) {
            // Brightness ±20 with contrast unchanged at 0.
            kit::light(item, direction > 0 ? 20 : -20, 0);
            listRefreshSuppressed = true;
        }
        if (mask & OP_SOFTEN)
            kit::filter(item, kSoftenKernel, 16, 0);
        if (mask & OP_SHARPEN)
            kit::filter(item, kSharpenKernel, 7, 0);
        if (mask & OP_EDGE)
            kit::filter(item, kEdgeKernel, -1, 255);
        if (mask & OP_COLORIZE)
            kit::colorize(item, static_cast<uint8_t>(params.hue),
                          static_cast<uint8_t>(params.saturation),
                          static_cast<float>(params.blend / 100.0));
        if (mask & OP_NEGATIVE)
            kit::negative(item);
        if (mask & OP_DUPLICATE)
            m_images.DuplicateImage(item);
        // The collection may have grown: take the item afresh.
        CIcoImage& same = m_images.m_arrImages[at];
        // Runs after the other edits, so with OP_REVERT in the mask their results are not what
        // stays.
        if (mask & OP_REVERT)
            m_images.RevertImage(same);
        if (mask & OP_REPLACE_COLORS)
            ApplyReplaceColors(same, params.replaceFrom, params.replaceTo);
        // An item whose pixels were edited is a raster item from now on; a revert has
        // brought back the source of its oldest snapshot.
        if (!(mask & OP_REVERT))
            DropVectorSourceIfEdited(same, before);
    }

    // One message per call, after every row is done.
    if (alphaItemsSkipped)
        m_ui.MessageBox(kAlphaSkippedWarning, "Warning", MessageIcon::Warning, MessageButtons::Ok);
    // The redraw happens even when no row was selected.
    m_ui.RedrawPreviewNow();
    if (!listRefreshSuppressed)
        m_list.RefreshList();
    // Checked after every call, not only after threshold operations.
    if (m_preview.m_bCloseAfterThreshold)
        m_ui.CloseApplication();
}

// The current item gets its own snapshot and is alpha-stripped here. The loop then steps the level
// every 150 ticks until something clears m_bThresholdRunning during WaitForEvents.
uint8_t COperationDispatcher::RunThresholdPreview(CIcoImage& current) {
    m_images.PushSnapshot(current);
    kit::alphaStrip(current);
    DropVectorSource(current);
    m_preview.m_bThresholdRunning = 1;
    m_ui.FocusPreview();
    // Each step resets the item to this stripped picture before thresholding, so levels do not
    // build on one another.
    const kit::Image source = current;

    uint8_t level = 0;
    // The level goes 0, 5, …, 255 (51 steps), and reaching 255 turns the step to -5. Going back
    // down, reaching 0 turns it to +5 again.
    int step = 5;
    uint64_t elapsed = 0;
    while (m_preview.m_bThresholdRunning) {
        const uint64_t start = m_ui.TickCount();
        // Waits only for what is left of the current 150-tick period, so passes woken early by
        // other events do not restart the clock.
        m_ui.WaitForEvents(elapsed < 150 ? 150 - elapsed : 0);
        // A key, click or close during the wait ends the preview at the level shown.
        if (!m_preview.m_bThresholdRunning)
            break;
        // One level step per 150 ticks gathered in elapsed.
        if (elapsed >= 150) {
            level = static_cast<uint8_t>(level + step);
            if (level == 255 || level == 0)
                step = -step;
            static_cast<kit::Image&>(current) = source;
            kit::threshold(current, level);
            m_ui.RedrawPreviewNow();
            elapsed = 0;
        }
        // Adds the time of this pass, wait and redraw included.
        elapsed += m_ui.TickCount() - start;
    }
    // The last level drawn, or 0 when the preview ended before the first step.
    return level;
}
