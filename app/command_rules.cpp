// Enable and check rules of the commands.
#include "app/command_rules.h"

#include "ops/depth_edits.h"

// The lock test runs before the switch, so while bItemsLocked is set any command with
// bChangesItems true is disabled whatever its rule, even Always; commands with bChangesItems false
// ignore the lock. Example: Undo with bUndoAvailable true during an import returns false here.
bool IsCommandEnabled(EnableRule rule, bool bChangesItems, const CCommandState& state) {
    if (bChangesItems && state.bItemsLocked)
        return false;
    switch (rule) {
        case EnableRule::Always:
            return true;
        case EnableRule::Never:
            return false;
        case EnableRule::AnyRow:
            return state.nRowCount > 0;
        case EnableRule::Selection:
            return state.nSelectedCount > 0;
        case EnableRule::CurrentItem:
            // Needs both a selection and a current item: with nSelectedCount 3 and pCurrent null
            // the result is false.
            return state.nSelectedCount > 0 && state.pCurrent != nullptr;
        case EnableRule::OneItem:
            // Exactly one selected row: a selection of 2 disables the command even when pCurrent
            // is set.
            return state.nSelectedCount == 1 && state.pCurrent != nullptr;
        case EnableRule::Undo:
            return state.bUndoAvailable;
        case EnableRule::SelectionInList:
            return state.bListActive && state.nSelectedCount > 0;
        case EnableRule::AnyRowInList:
            return state.bListActive && state.nRowCount > 0;
        // Looks only at bSplitting; row counts and selection play no part.
        case EnableRule::Split:
            return !state.bSplitting;
    }
    // Reached only for a value outside the enumerators, such as one cast from an int; such a
    // command stays disabled.
    return false;
}

// No lock test here, so check marks still follow the state while items are locked.
bool IsCommandChecked(CheckRule rule, const CCommandState& state) {
    switch (rule) {
        case CheckRule::None:
            return false;
        case CheckRule::MultiPage:
            // MultiPage and DontExportInvalid are checked only for exactly 1, while AntiAlias and
            // the PNG and colour flags are checked for any non-zero value; a stored 2 checks
            // AntiAlias but not MultiPage.
            return state.bMultiPage == 1;
        case CheckRule::DontExportInvalid:
            return state.bDontExportInvalid == 1;
        case CheckRule::Depth32:
            // The depth rules pass the selected count, the current image (which may be null) and
            // the depth in bits to IsBitDepthChecked from ops/depth_edits, which decides the mark.
            return IsBitDepthChecked(state.nSelectedCount, state.pCurrent, 32);
        case CheckRule::Depth24:
            return IsBitDepthChecked(state.nSelectedCount, state.pCurrent, 24);
        case CheckRule::Depth8:
            return IsBitDepthChecked(state.nSelectedCount, state.pCurrent, 8);
        case CheckRule::Depth4:
            return IsBitDepthChecked(state.nSelectedCount, state.pCurrent, 4);
        case CheckRule::Depth1:
            return IsBitDepthChecked(state.nSelectedCount, state.pCurrent, 1);
        case CheckRule::AntiAlias:
            return state.bAntiAlias != 0;
        case CheckRule::ToolbarVisible:
            return state.bToolbarVisible;
        case CheckRule::StatusBarVisible:
            return state.bStatusBarVisible;
        case CheckRule::BackgroundPattern:
            // Mode 0 checks Pattern and 1 checks Color; any other value checks neither.
            return state.nBackgroundMode == 0;
        case CheckRule::BackgroundColor:
            return state.nBackgroundMode == 1;
        case CheckRule::PngEntriesAll:
            return state.bPngEntriesAll != 0;
        case CheckRule::PngSmallest:
            return state.bPngSmallest != 0;
        case CheckRule::ConvertColors:
            return state.bConvertColors != 0;
    }
    return false;
}
