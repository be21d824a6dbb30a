// The window's "Export Icon Set...", "Export as Cursor..." and "Export as Animated
// Cursor...": the items they work on,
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
// the <link> lines and the Store's Package.appxmanifest lines are shown to copy when
// there are any. values keeps what was asked for the next run. The pictures with a
// source of their own (the adaptive foreground, monochrome, dark and tinted icons) may be
// made from any of listItems (every row's item in the order shown; items when empty).
bool RunIconSetCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                       CIconSetValues& values, CIconSetOutcome& outcome,
                       CFrameFlags* flags = nullptr,
                       const std::vector<const CIcoImage*>& listItems = {});

// What Export as Cursor writes: one cursor of the items, or an animated cursor whose
// frames they are.
enum class CursorExportKind { Still, Animated };

// Asks for a .cur file (an .ani file when animated) with the save dialog (an existing
// file is replaced only on Yes, No opens the dialog again) and writes the items with
// their hot spots (the top-left pixel where none), encoded off the window's thread: as
// one cursor, largest first, or as the frames of an animated cursor in the order given,
// each shown for kDefaultFrameMs. Frames of different sizes are refused in a message
// before the dialog; a failure is reported in a message box naming the file. True when
// the file was written.
bool RunCursorExportCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                            std::string& path, CFrameFlags* flags = nullptr,
                            CursorExportKind kind = CursorExportKind::Still);
