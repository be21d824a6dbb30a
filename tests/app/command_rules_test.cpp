// The enable and check rules as a table of states.
#include "app/command_rules.h"

#include <gtest/gtest.h>

namespace {

// Builds a 16x16 image at the given bit depth, with an alpha channel when asked, for the states'
// pCurrent to point at. The image lives in the test's frame, so each pointer stays valid for the
// whole table loop.
CIcoImage Item(int bpp, bool alpha = false) {
    CIcoImage item;
    item.create(16, 16, bpp);
    if (alpha)
        item.alphaCreate();
    return item;
}

}  // namespace

// Each state copies the one before it and changes one field, so a failing case points at one
// condition. rows has 3 rows, selected adds 2 selected, current adds a current item, one narrows
// the selection to 1 and inList makes the list the active pane.
TEST(CommandRules, EnableRulesFollowTheListTheItemsAndTheLocks) {
    const CIcoImage item = Item(24);
    CCommandState empty;
    CCommandState rows;
    rows.nRowCount = 3;
    CCommandState selected = rows;
    selected.nSelectedCount = 2;
    CCommandState current = selected;
    current.pCurrent = &item;
    CCommandState one = current;
    one.nSelectedCount = 1;
    // A current item with no selected row: the "a mark on an unselected row" case shows that
    // CurrentItem needs the item to be selected too, not just marked.
    CCommandState markedNotSelected = rows;
    markedNotSelected.pCurrent = &item;
    CCommandState inList = one;
    inList.bListActive = true;
    CCommandState undo;
    undo.bUndoAvailable = true;
    // locked carries both the lock and an available undo. So "undo while items are locked" fails
    // only because of the lock and not for want of undo.
    CCommandState locked = inList;
    locked.bItemsLocked = true;
    locked.bUndoAvailable = true;
    CCommandState splitting;
    splitting.bSplitting = true;

    // state is held by reference to the locals above, so the table copies no states; those locals
    // outlive the loop.
    struct Case {
        const char* what;
        const CCommandState& state;
        EnableRule rule;
        bool changesItems;
        bool enabled;
    };
    // changesItems separates edits from view commands. On the same locked state and the same
    // Selection rule, an edit gives false and a view command gives true.
    const Case cases[] = {
        {"always", empty, EnableRule::Always, true, true},
        {"never", inList, EnableRule::Never, false, false},
        {"any row, none", empty, EnableRule::AnyRow, false, false},
        {"any row", rows, EnableRule::AnyRow, false, true},
        {"selection, none", rows, EnableRule::Selection, false, false},
        {"selection", selected, EnableRule::Selection, false, true},
        {"current item without one", selected, EnableRule::CurrentItem, false, false},
        {"current item", current, EnableRule::CurrentItem, false, true},
        {"a mark on an unselected row", markedNotSelected, EnableRule::CurrentItem, false, false},
        {"one item with two selected", current, EnableRule::OneItem, false, false},
        {"one item", one, EnableRule::OneItem, false, true},
        {"undo, empty store", one, EnableRule::Undo, false, false},
        {"undo", undo, EnableRule::Undo, false, true},
        {"remove with the preview active", one, EnableRule::SelectionInList, true, false},
        {"remove with the list active", inList, EnableRule::SelectionInList, true, true},
        {"select all with the preview active", one, EnableRule::AnyRowInList, false, false},
        {"select all with the list active", inList, EnableRule::AnyRowInList, false, true},
        {"an edit while items are locked", locked, EnableRule::Selection, true, false},
        {"undo while items are locked", locked, EnableRule::Undo, true, false},
        {"a view command while items are locked", locked, EnableRule::Selection, false, true},
        {"split", empty, EnableRule::Split, false, true},
        {"split while splitting", splitting, EnableRule::Split, false, false},
    };
    // The case's text is streamed into the failure message, so a failing row of the table is
    // named.
    for (const Case& c : cases)
        EXPECT_EQ(IsCommandEnabled(c.rule, c.changesItems, c.state), c.enabled) << c.what;
}

// one has a single selected 24-bit image with alpha, and eight swaps in the 8-bit image. With
// alpha, a 24-bit image checks both Depth32 and Depth24, and a second selected row unchecks every
// depth.
TEST(CommandRules, CheckMarksFollowTheFlagsAndTheSingleSelectedItem) {
    const CIcoImage alpha = Item(24, true);
    const CIcoImage grey = Item(8);
    CCommandState one;
    one.nSelectedCount = 1;
    one.pCurrent = &alpha;
    CCommandState two = one;
    two.nSelectedCount = 2;
    CCommandState eight = one;
    eight.pCurrent = &grey;
    // flags sets multi-page and anti-alias on and hides the toolbar. The status bar is left
    // untouched and is expected to show as visible.
    CCommandState flags;
    flags.bMultiPage = 1;
    flags.bAntiAlias = 1;
    flags.bToolbarVisible = false;
    // Background mode 0 checks Pattern. The untouched state in one checks Color, and the value 7
    // in odd checks neither.
    flags.nBackgroundMode = 0;
    CCommandState odd;
    odd.nBackgroundMode = 7;
    // png and smallest set separate flags; the PngSmallest case on png shows that PngEntriesAll
    // does not imply it.
    CCommandState png;
    png.bPngEntriesAll = 1;
    CCommandState smallest;
    smallest.bPngSmallest = 1;
    CCommandState keep;
    // keep turns conversion off, while the untouched state in one has it checked.
    keep.bConvertColors = 0;

    struct Case {
        const char* what;
        const CCommandState& state;
        CheckRule rule;
        bool checked;
    };
    const Case cases[] = {
        {"32 bits: 24 with alpha", one, CheckRule::Depth32, true},
        {"24 bits with alpha too", one, CheckRule::Depth24, true},
        {"not with two selected", two, CheckRule::Depth24, false},
        {"8 bits", eight, CheckRule::Depth8, true},
        {"not 32 bits for 8", eight, CheckRule::Depth32, false},
        {"multi-page on", flags, CheckRule::MultiPage, true},
        {"multi-page off at start", one, CheckRule::MultiPage, false},
        {"anti-alias", flags, CheckRule::AntiAlias, true},
        {"toolbar hidden", flags, CheckRule::ToolbarVisible, false},
        {"status bar shown", flags, CheckRule::StatusBarVisible, true},
        {"pattern", flags, CheckRule::BackgroundPattern, true},
        {"colour in pattern mode", flags, CheckRule::BackgroundColor, false},
        {"colour by default", one, CheckRule::BackgroundColor, true},
        {"another mode value checks neither", odd, CheckRule::BackgroundPattern, false},
        {"another mode value checks neither", odd, CheckRule::BackgroundColor, false},
        {"PNG entries at every size", png, CheckRule::PngEntriesAll, true},
        {"PNG entries off by default", one, CheckRule::PngEntriesAll, false},
        {"smallest PNG is its own flag", png, CheckRule::PngSmallest, false},
        {"smallest PNG", smallest, CheckRule::PngSmallest, true},
        {"colours converted by default", one, CheckRule::ConvertColors, true},
        {"colours kept", keep, CheckRule::ConvertColors, false},
    };
    // Only the rule and the state decide the check mark; c.what names the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(IsCommandChecked(c.rule, c.state), c.checked) << c.what;
}
