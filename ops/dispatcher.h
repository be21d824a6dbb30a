// COperationDispatcher: applies one edit to every selected item: the parameter
// stage (asked once, before any item is touched), an undo snapshot and the edit for
// each selected row in row order, then the redraw and the list rebuild.
#pragma once

#include <cstdint>

#include "model/image_collection.h"
#include "ops/preview_state.h"
#include "seam/item_list.h"
#include "seam/user_interface.h"

class COperationDispatcher {
public:
    COperationDispatcher(CImageCollection& images, CItemList& list, CUserInterface& ui, CPreviewState& preview)
        : m_images(images), m_list(list), m_ui(ui), m_preview(preview) {}

    // mask: one or more OP_ codes (several run in a fixed order); direction: > 0 is an
    // increase for gamma, light and contrast, anything else a decrease. A row whose
    // item data names no item throws std::out_of_range; rows done before it keep
    // their edits and snapshots.
    void ApplyOperation(uint32_t mask, int direction);

private:
    // The animated threshold preview on the current item; returns the level reached.
    uint8_t RunThresholdPreview(CIcoImage& current);

    CImageCollection& m_images;
    CItemList& m_list;
    CUserInterface& m_ui;
    CPreviewState& m_preview;
};
