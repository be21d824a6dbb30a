// The resample and rotate routines: one dialog before any item is touched, then the
// edit and its undo snapshot for every selected row in row order. Items the kit
// cannot change keep no snapshot and are reported in one message with the kit's
// reasons.
#pragma once

#include "model/image_collection.h"
#include "seam/item_list.h"
#include "seam/user_interface.h"

// Resize/resample the selected items (the dialog is preset to the current item's
// size, or 32 x 32). A row whose item data names no item throws std::out_of_range.
void ResampleSelected(CImageCollection& images, CItemList& list, CUserInterface& ui);

// Rotate the selected items. The list is rebuilt afterwards too, so that its size
// texts follow the turned items.
void RotateSelected(CImageCollection& images, CItemList& list, CUserInterface& ui);
