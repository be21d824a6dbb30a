// The window's "Export Icon Set..." and "Export as Cursor...": the items they work on,
// the questions through the seam and the write, so that the window's handlers are a
// few lines.
#pragma once

#include <string>
#include <vector>

#include "forms/icon_set_values.h"
#include "io/icon_set.h"
#include "model/image_collection.h"
#include "seam/row_selection.h"

class CUserInterface;

// The items of the selected rows, in row order; every item when no row is selected.
std::vector<const CIcoImage*> GetCommandItems(const CImageCollection& images,
                                              const CRowSelection& rows);

// The set's default name: the first item's file name without folder and extension
// ("icon" when it has none).
std::string DefaultIconSetName(const std::vector<const CIcoImage*>& items);

// Asks the values (the name preset to DefaultIconSetName, the rest as last time), writes
// the set with IconSetExisting::Ask and reports a failure in a message box naming the
// file. True when a set was written, with its <link> lines in outcome.htmlLinks (shown
// to copy when there are any). values keeps what was asked for the next run.
bool RunIconSetCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                       CIconSetValues& values, CIconSetOutcome& outcome);

// Asks for a .cur file with the save dialog and writes the items as one cursor with
// their hot spots (the top-left pixel where none); a failure is reported in a message
// box naming the file. True when the file was written.
bool RunCursorExportCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                            std::string& path);
