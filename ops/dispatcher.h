// COperationDispatcher: applies one edit to every selected item: the parameter
// stage (asked once, before any item is touched, or given by the caller), an undo
// snapshot and the edit for each selected row in row order, then the redraw and the
// list rebuild.
#pragma once

#include <cstdint>

#include "model/image_collection.h"
#include "ops/operation_params.h"
#include "ops/preview_state.h"
#include "seam/item_list.h"
#include "seam/user_interface.h"

class COperationDispatcher {
public:
    COperationDispatcher(CImageCollection& images, CItemList& list, CUserInterface& ui,
                         CPreviewState& preview)
        : m_images(images), m_list(list), m_ui(ui), m_preview(preview) {}

    // mask: one or more OP_ codes (several run in a fixed order); direction: > 0 is an
    // increase for gamma, light and contrast, anything else a decrease. A row whose
    // item data names no item throws std::out_of_range; rows done before it keep
    // their edits and snapshots.
    void ApplyOperation(uint32_t mask, int direction);
    // The same with the parameters given: no dialog, colour chooser or threshold
    // preview. Messages (warnings) are still told.
    void ApplyOperation(uint32_t mask, int direction, const COperationParams& params);

private:
    // A colorize of one 1-bit item: warned about, and nothing is done.
    bool ColorizeRefused(const CIcoImage* current, int selectedCount);
    void ApplyToSelected(uint32_t mask, int direction, const COperationParams& params);
    // The animated threshold preview on the current item; returns the level reached.
    uint8_t RunThresholdPreview(CIcoImage& current);

    CImageCollection& m_images;
    CItemList& m_list;
    CUserInterface& m_ui;
    CPreviewState& m_preview;
};
