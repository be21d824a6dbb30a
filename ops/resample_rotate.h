// The resample and rotate routines: one dialog before any item is touched (or the
// values given by the caller), then the edit and its undo snapshot for every selected
// row in row order. Items the kit
// cannot change keep no snapshot and are reported in one message with the kit's
// reasons.
#pragma once

#include "forms/resample_fields.h"
#include "forms/rotate_values.h"
#include "model/image_collection.h"
#include "seam/item_list.h"
#include "seam/user_interface.h"

// Resize/resample the selected items (the dialog is preset to the current item's
// size, or 32 x 32). A row whose item data names no item throws std::out_of_range.
void ResampleSelected(CImageCollection& images, CItemList& list, CUserInterface& ui);
// The same with the dialog's values given: nothing is asked.
void ResampleSelected(CImageCollection& images, CItemList& list, CUserInterface& ui,
                      const CResampleRequest& request);

// Rotate the selected items. The list is rebuilt afterwards too, so that its size
// texts follow the turned items.
void RotateSelected(CImageCollection& images, CItemList& list, CUserInterface& ui);
// The same with the dialog's values given. The warning on an item without alpha is
// still a question (OK continues, Cancel stops).
void RotateSelected(CImageCollection& images, CItemList& list, CUserInterface& ui,
                    const CRotateValues& request);
