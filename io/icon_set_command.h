// The window's "Export Icon Set..." and "Export as Cursor...": the items they work on,
// the questions through the seam and the write, so that the window's handlers are a
// few lines.
#pragma once

#include <string>
#include <vector>

#include "forms/icon_set_values.h"
#include "io/icon_set.h"
#include "model/image_collection.h"
#include "seam/frame_flags.h"
#include "seam/row_selection.h"

class CUserInterface;

// The items of the selected rows, in the order the list shows them; every row's item, in
// that order, when no row is selected (every item when the list has no rows).
std::vector<const CIcoImage*> GetCommandItems(const CImageCollection& images,
                                              const CRowSelection& rows);
// Every row's item, in the order the list shows them (every item when it has no rows).
std::vector<const CIcoImage*> GetListItems(const CImageCollection& images,
                                           const CRowSelection& rows);

// The set's default name: the first item's file name without folder and extension
// ("icon" when it has none).
std::string DefaultIconSetName(const std::vector<const CIcoImage*>& items);

// Asks the values (the name preset to DefaultIconSetName unless the person typed one
// before, the rest as last time), makes the set off the window's thread (progress and
// Cancel, see RunLongWork), asks before existing files are replaced and writes it. A
// refused value, a failure (its message ends with a full stop) or No to the question
// opens the dialog again with the values kept. True when a set was written: the status
// bar names the folder, sizes enlarged from a smaller picture are told in a message, and
// the <link> lines are shown to copy when there are any. values keeps what was asked
// for the next run. The pictures with a source of their own (the adaptive foreground,
// monochrome, dark and tinted icons) may be made from any of listItems (every row's
// item in the order shown; items when empty).
bool RunIconSetCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                       CIconSetValues& values, CIconSetOutcome& outcome,
                       CFrameFlags* flags = nullptr,
                       const std::vector<const CIcoImage*>& listItems = {});

// Asks for a .cur file with the save dialog (an existing file is replaced only on Yes,
// No opens the dialog again) and writes the items as one cursor, largest first, with
// their hot spots (the top-left pixel where none), encoded off the window's thread. A
// failure is reported in a message box naming the file. True when the file was written.
bool RunCursorExportCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                            std::string& path, CFrameFlags* flags = nullptr);
