// Create Icon Sizes: one dialog, then square icon images of the chosen sizes made
// from each selected item, appended as new items in one undo step.
#pragma once

#include "forms/size_set_values.h"
#include "model/image_collection.h"
#include "seam/item_list.h"
#include "seam/user_interface.h"

// The dialog opens on presetChoice (an index into kSizePresets, or their count for the
// custom list; anything else opens on the first preset) and on OK presetChoice takes
// the choice. Every selected row's item is a source of its own; the made images keep
// its file name and get page indices no item of that file holds. Images that cannot be
// made are told in one message; the rest are appended, the list rebuilt and the
// preview redrawn. False when cancelled or nothing was made. A row whose item data
// names no item throws std::out_of_range.
bool CreateIconSizes(CImageCollection& images, CItemList& list, CUserInterface& ui,
                     int& presetChoice);
