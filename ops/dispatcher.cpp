// The operation dispatcher.
#include "ops/dispatcher.h"

#include <stdexcept>
#include <string>

#include "ops/item_edits.h"
#include "ops/operation_codes.h"

namespace {

constexpr const char* kColorizeOneBitWarning =
    "The selected image has no colors in its palette, please convert it to at least 4-bit color depth mode.";
constexpr const char* kAlphaSkippedWarning =
    "You tried to remove transparency from 32-bit image(s), you must first remove the alpha channel, in order "
    "to do that convert image(s) to lower bit depth.";

constexpr int kSoftenKernel[9] = {1, 1, 1, 1, 8, 1, 1, 1, 1};
constexpr int kSharpenKernel[9] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
constexpr int kEdgeKernel[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};

// Colour of the item's bottom-left pixel, black when there is no item.
kit::Color CornerColor(const CIcoImage* item) {
    return item ? kit::RgbQuadToRgb(item->pixelColor(0, 0, true)) : kit::Color{0};
}

}  // namespace

void COperationDispatcher::ApplyOperation(uint32_t mask, int direction) {
    const int selectedCount = m_list.GetSelectedCount();
    CIcoImage* current = m_images.GetCurrentImage(m_list);

    // Parameter stage: everything the edits need is asked before any item changes.
    CColorizeValues colorize;
    kit::Color replaceFrom = 0, replaceTo = 0, writtenTrans = 0;
    uint8_t thresholdLevel = 0;
    if (mask & OP_COLORIZE) {
        if (current && current->bpp() == 1 && selectedCount == 1) {
            m_ui.MessageBox(kColorizeOneBitWarning, "Warning", MessageIcon::Warning, MessageButtons::Ok);
            return;
        }
        if (!m_ui.ShowColorizeDialog(colorize)) return;
    }
    if (mask & OP_REPLACE_COLORS) {
        if (!m_ui.ChooseColor(CornerColor(current), replaceFrom)) return;
        if (!m_ui.ChooseColor(replaceFrom, replaceTo)) return;
    }
    if (mask & OP_TRANS_WRITE_RGB) {
        if (!m_ui.ChooseColor(CornerColor(current), writtenTrans)) return;
    }
    if ((mask & OP_THRESHOLD_INTERACTIVE) && current) thresholdLevel = RunThresholdPreview(*current);

    bool alphaItemsSkipped = false;
    bool listRefreshSuppressed = false;
    for (const int row : m_list.GetSelectedRows()) {
        const int index = m_list.GetItemData(row);
        if (index < 0 || static_cast<size_t>(index) >= m_images.m_arrImages.size())
            throw std::out_of_range("list row " + std::to_string(row) + " names no item");
        const auto at = static_cast<size_t>(index);
        m_images.PushSnapshot(m_images.m_arrImages[at]);
        CIcoImage& item = m_images.m_arrImages[at];

        if (mask & OP_FLIP) EditFlip(item);
        if (mask & OP_MIRROR) EditMirror(item);
        if ((mask & OP_TRANS_REMOVE) && !EditRemoveTransparency(item)) alphaItemsSkipped = true;
        if (mask & OP_TRANS_WRITE_RGB) EditSetTransparentColor(item, writtenTrans);
        if (mask & OP_TRANS_PICK) EditSetTransparentColor(item, m_preview.m_rgbPicked);
        if (mask & OP_BPP1) EditDepth1(item);
        if (mask & OP_BPP4) EditDepth4(item);
        if (mask & OP_BPP8) EditDepth8(item);
        if (mask & OP_BPP24) EditDepth24(item);
        if (mask & OP_THRESHOLD50) EditThreshold(item, 127);
        if (mask & OP_THRESHOLD_INTERACTIVE) EditThreshold(item, thresholdLevel);
        if (mask & OP_GAMMA) {
            EditGamma(item, direction > 0 ? 1.23 : 0.9);
            listRefreshSuppressed = true;
        }
        if (mask & OP_CONTRAST) {
            EditLight(item, 10, direction > 0 ? 25 : -25);
            listRefreshSuppressed = true;
        }
        if (mask & OP_LIGHT) {
            EditLight(item, direction > 0 ? 20 : -20, 0);
            listRefreshSuppressed = true;
        }
        if (mask & OP_SOFTEN) EditFilter(item, kSoftenKernel, 16, 0);
        if (mask & OP_SHARPEN) EditFilter(item, kSharpenKernel, 7, 0);
        if (mask & OP_EDGE) EditFilter(item, kEdgeKernel, -1, 255);
        if (mask & OP_COLORIZE)
            EditColorize(item, static_cast<uint8_t>(colorize.hue), static_cast<uint8_t>(colorize.saturation),
                         static_cast<float>(colorize.blend / 100.0));
        if (mask & OP_NEGATIVE) EditNegative(item);
        if (mask & OP_DUPLICATE) m_images.DuplicateImage(item);
        // The collection may have grown: take the item afresh.
        CIcoImage& same = m_images.m_arrImages[at];
        if (mask & OP_REVERT) m_images.RevertImage(same);
        if (mask & OP_REPLACE_COLORS) EditReplaceColor(same, replaceFrom, replaceTo);
    }

    if (alphaItemsSkipped)
        m_ui.MessageBox(kAlphaSkippedWarning, "Warning", MessageIcon::Warning, MessageButtons::Ok);
    m_ui.RedrawPreviewNow();
    if (!listRefreshSuppressed) m_list.RefreshList();
    if (m_preview.m_bCloseAfterThreshold) m_ui.CloseApplication();
}

uint8_t COperationDispatcher::RunThresholdPreview(CIcoImage& current) {
    m_images.PushSnapshot(current);
    EditAlphaStrip(current);
    m_preview.m_bThresholdRunning = 1;
    m_ui.FocusPreview();
    const kit::Image source = current;

    uint8_t level = 0;
    int step = 5;
    uint64_t elapsed = 0;
    while (m_preview.m_bThresholdRunning) {
        const uint64_t start = m_ui.TickCount();
        m_ui.ProcessPendingEvents();
        if (elapsed >= 150) {
            level = static_cast<uint8_t>(level + step);
            if (level == 255 || level == 0) step = -step;
            static_cast<kit::Image&>(current) = source;
            EditThresholdOnly(current, level);
            m_ui.RedrawPreviewNow();
            elapsed = 0;
        }
        elapsed += m_ui.TickCount() - start;
    }
    return level;
}
