// The enable and check rules of the main window's commands, as plain functions of a
// small state that the window gathers cheaply (no image work) whenever it updates its
// commands: when a menu opens and when the event loop goes idle.
#pragma once

#include "model/ico_image.h"

enum class EnableRule {
    Always,
    Never,            // an indicator, or a key with no handler
    AnyRow,           // the list has at least one row
    Selection,        // at least one row is selected
    CurrentItem,      // a selected row and a current item
    OneItem,          // exactly one selected row and a current item
    Undo,             // the undo store holds a snapshot
    SelectionInList,  // Remove Item(s): a selection, and the list is the active pane
    AnyRowInList,     // Select All: a row, and the list is the active pane
    Split,            // keyboard split: no split already under way
};

enum class CheckRule {
    None,
    MultiPage,
    DontExportInvalid,
    Depth32,
    Depth24,
    Depth8,
    Depth4,
    Depth1,
    AntiAlias,
    ToolbarVisible,
    StatusBarVisible,
    BackgroundPattern,
    BackgroundColor,
    PngEntriesAll,
    PngSmallest,
    ConvertColors,
};

struct CCommandState {
    int nRowCount = 0;
    int nSelectedCount = 0;
    const CIcoImage* pCurrent = nullptr;  // GetCurrentImage
    bool bUndoAvailable = false;
    bool bListActive = false;  // the list view is the active pane
    // An import or the interactive threshold preview runs: commands that add, remove,
    // reorder or edit items must not run inside it.
    bool bItemsLocked = false;
    bool bSplitting = false;
    int bMultiPage = 0;
    int bDontExportInvalid = 0;
    int bAntiAlias = 0;
    bool bToolbarVisible = true;
    bool bStatusBarVisible = true;
    int nBackgroundMode = 1;
    int bPngEntriesAll = 0;
    int bPngSmallest = 0;
    int bConvertColors = 1;
};

bool IsCommandEnabled(EnableRule rule, bool bChangesItems, const CCommandState& state);
bool IsCommandChecked(CheckRule rule, const CCommandState& state);
