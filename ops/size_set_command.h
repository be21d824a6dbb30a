// Create Icon Sizes: one dialog, then square icon images of the chosen sizes made
// from each selected item (or from all of them together), appended as new items in one
// undo step.
#pragma once

#include "forms/size_set_values.h"
#include "model/image_collection.h"
#include "seam/frame_flags.h"
#include "seam/item_list.h"
#include "seam/user_interface.h"

// The dialog opens on the remembered values: their preset (an index into kSizePresets,
// or their count for the custom list; anything else opens on the first preset), custom
// list and check boxes; on OK they take the choice. Every selected row's item is a source
// of its own, or with together all of them make one set (each size's source chosen among
// them all, see ChooseSizeSource); the sizes are made off the window's thread (progress
// and Cancel, see RunLongWork). The made images take their source's file name (a set
// made together, that of the first selected row the list shows) and get page indices no
// item of that file holds. Images that cannot be made are told in one message; the rest
// are appended, the list rebuilt with the new rows selected (the largest one current) and
// the preview redrawn. False when cancelled or nothing was made. A row whose item data
// names no item throws std::out_of_range.
bool CreateIconSizes(CImageCollection& images, CItemList& list, CUserInterface& ui,
                     CSizeSetValues& remembered, CFrameFlags* flags = nullptr);
