// The window's commands as a person meets them: menu texts and keys, prompts and
// tooltips, the menus' order, the toolbar, which pane commands go to, and the digit
// keys on two keyboard layouts.
#include "app/command_table.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "app/digit_keys.h"
#include "window_fixture.h"

namespace {

// Collects the action's shortcuts as PortableText, so the strings are compared as fixed English
// names such as "Ctrl+O" whatever the system locale.
QStringList Shortcuts(const QAction* action) {
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts())
        keys << key.toString(QKeySequence::PortableText);
    return keys;
}

// The entries of a menu: texts, "-" for separators, submenus by their titles.
QStringList Entries(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// Matches the top-level title exactly, & mnemonic included. It returns nullptr for an unknown
// title, and the callers that dereference the result rely on the title existing.
QMenu* TopMenu(CMWnd& window, const QString& title) {
    for (QAction* action : window.menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

}  // namespace

using CommandTable = WindowTest;

// Each case checks the menu text with its tab-separated key label, the shortcuts bound, the
// status-bar prompt and, when given, the tooltip. Rows with an empty text are commands with no
// menu entry of their own that still carry keys.
TEST_F(CommandTable, ActionsCarryTheMenuTextsKeysPromptsAndTooltips) {
    struct Case {
        int id;
        const char* text;
        QStringList keys;
        const char* prompt;
        const char* tooltip;  // nullptr: none of its own
    };
    const Case cases[] = {
        {32806,
         "&Import...\tCtrl+O",
         {"Ctrl+O"},
         "Import images from disc",
         "Import new images (Ctrl+O)"},
        {32807,
         "Ex&port...\tCtrl+S",
         {"Ctrl+S"},
         "Export all images to a different format",
         "Export all images (Ctrl+S)"},
        {57643,
         "&Undo\tCtrl+Z",
         {"Ctrl+Z", "Alt+Backspace"},
         "Undo the last action",
         "Undo (Ctrl+Z)"},
        {32842,
         "Remo&ve Item(s)\tDel",
         {"Del"},
         "Remove selected items (only in item list, not real files)",
         "Remove (Del)"},
        {32887, "&Don't Export Invalid", {}, "Prevent exporting icons with invalid sizes", nullptr},
        {32910,
         "Export Icon Se&t...",
         {},
         "Export the selected images (all when none is selected) as the icon files of a web "
         "site, Windows, the Windows Store, macOS, Linux, Android or iOS",
         nullptr},
        {32911,
         "Set Cursor &Hot Spot",
         {},
         "Pick the cursor hot spot of the current image with a click on the picture",
         nullptr},
        {32912,
         "Export as C&ursor...",
         {},
         "Export the selected images (all when none is selected) as one cursor file with their "
         "hot spots",
         nullptr},
        {32913,
         "Export as &Animated Cursor...",
         {},
         "Export the selected images (all when none is selected) as the frames of one animated "
         "cursor, in the order the list shows them",
         nullptr},
        {32778, "1:1\tF2", {"F2"}, "Zoom to original size", "Original size"},
        {32781,
         "x4\tF5",
         {"F5"},
         "Zoom to four times bigger than original size",
         "Four times bigger"},
        {32787, "&50%", {"Ctrl+H"}, "Set 50% threshold to selected images", "Threshold (50%)"},
        // Digit keys are bound to the key, not through a key sequence.
        {32824,
         "&Increase\tShift+1",
         {},
         "Increase gamma level for selected images",
         "Increase gamma level (Shift+1)"},
        {32829, "&Decrease\tCtrl+3", {}, "Decrease contrast for selected images", nullptr},
        {32793, "&Edge\tCtrl+E", {"Ctrl+E"}, "Aply edge effect to selected images", nullptr},
        {32866,
         "Replace &Colors...",
         {},
         "Replace desired color with another. You will be prompted for color to replace and color "
         "to replace with.",
         nullptr},
        {32876, "&Console", {}, "Display WinXP console output for console converters", nullptr},
        {32903,
         "Test &Icon",
         {},
         "Show the selected images at their size on light, dark and grey backgrounds",
         nullptr},
        {32900,
         "Create &Icon Sizes...",
         {},
         "Make icon images of chosen sizes from the selected images",
         nullptr},
        {57670,
         "&Help Contents and Index\tF1",
         {"F1"},
         "Show documentation table of contents",
         "Show documentation (F1)"},
        {57680, "", {"F6"}, "Switch to the next window pane", "Next Pane"},
        {57681, "", {"Shift+F6"}, "Switch back to the previous window pane", "Previous Pane"},
        {57600, "", {"Ctrl+N"}, "", nullptr},
        {57634, "", {"Ctrl+C", "Ctrl+Ins"}, "", nullptr},
        {57635, "", {"Ctrl+X", "Shift+Del"}, "", nullptr},
        {57637, "", {"Ctrl+V", "Shift+Ins"}, "", nullptr},
    };
    // ASSERT_NE ends the test at the first missing id, since the lines after it dereference
    // action.
    for (const Case& c : cases) {
        const QAction* action = window->Action(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->text().toStdString(), c.text) << c.id;
        EXPECT_EQ(Shortcuts(action), c.keys) << c.id;
        EXPECT_EQ(action->statusTip().toStdString(), c.prompt) << c.id;
        if (c.tooltip) {
            EXPECT_EQ(action->toolTip().toStdString(), c.tooltip) << c.id;
        }
    }
    // Every id of the table has exactly one action.
    std::set<int> ids;
    // insert returns false for an id already in the set, so each repeated id in the command table
    // is reported by its value.
    for (const CCommand& command : GetCommandTable())
        EXPECT_TRUE(ids.insert(command.nId).second) << command.nId;
}

// The top-level titles and the File menu are compared in full. Filters is checked only for its
// first four entries, and Edit and View only around one entry found by indexOf, so other entries
// there can move without breaking the test.
TEST_F(CommandTable, MenusStandInOrderWithTheirSubmenus) {
    QStringList titles;
    for (const QAction* action : window->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "F&ilters", "&View", "&Help"}));
    EXPECT_EQ(Entries(TopMenu(*window, "&File")),
              (QStringList{"&Import...\tCtrl+O", "Ex&port...\tCtrl+S", "Export Icon Se&t...",
                           "Export as C&ursor...", "Export as &Animated Cursor...", "-",
                           "&Multi-Page\tCtrl+P", "&Don't Export Invalid",
                           "PNG &Entries at Every Size", "&Smallest PNG Files",
                           "&Convert Colours to sRGB", "&Jpeg Settings...", "-", "E&xit"}));
    const QStringList filters = Entries(TopMenu(*window, "F&ilters"));
    EXPECT_EQ(filters.mid(0, 4),
              (QStringList{"&Threshold...\tCtrl+H", "&Gamma...", "-", "&Light..."}));
    const QStringList edit = Entries(TopMenu(*window, "&Edit"));
    // indexOf gives -1 when the text is missing; ASSERT_GE stops the test before mid would run
    // from -1.
    const qsizetype resize = edit.indexOf("Resiz&e...\tCtrl+L");
    ASSERT_GE(resize, 0);
    EXPECT_EQ(edit.mid(resize, 3),
              (QStringList{"Resiz&e...\tCtrl+L", "Create &Icon Sizes...", "&Zoom"}));
    const QStringList view = Entries(TopMenu(*window, "&View"));
    const qsizetype console = view.indexOf("&Console");
    ASSERT_GE(console, 0);
    EXPECT_EQ(view.mid(console, 2), (QStringList{"&Console", "Test &Icon"}));
    // The Bit-Depth submenu is found by its entry text in Edit. Its expected list has two
    // separators: one after the 32-bit entry and one before Help.
    QMenu* depth = nullptr;
    for (QAction* action : TopMenu(*window, "&Edit")->actions())
        if (action->text() == "&Bit-Depth...")
            depth = action->menu();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(Entries(depth),
              (QStringList{"&32-Bit, True Color Plus 8-bit Alpha Channel", "-",
                           "&24-Bit, True Color", "&8-Bit, Optimized Palette, Error Diffusion",
                           "&4-Bit, Standard VGA, Error Diffusion",
                           "&1-Bit, Monochrome (2 Colors), Dither", "-", "&Help..."}));
}

// Without a selection the context menu has five fixed entries. After a row is added the selection
// menu is built instead, starting with Export and ending with the Filters submenu.
TEST_F(CommandTable, ContextMenusDependOnTheSelection) {
    const auto without = window->MakeContextMenu(false);
    EXPECT_EQ(Entries(without.get()),
              (QStringList{"&Import...", "Ex&port...", "-", "&Multi-Page", "&Jpeg Settings..."}));
    AddItem(24, 16, 16, "/nowhere/a.png");
    // UpdateCommandUI refreshes the actions' enabled states for the new row before the menu's
    // entries are read.
    window->UpdateCommandUI();
    const auto with = window->MakeContextMenu(true);
    const QStringList entries = Entries(with.get());
    EXPECT_EQ(entries.first(), "Ex&port...");
    EXPECT_EQ(entries.last(), "F&ilters");
    // Entries follow their command's rule: Export is enabled with a row, Undo is not.
    EXPECT_TRUE(with->actions().at(0)->isEnabled());
    EXPECT_FALSE(with->actions().at(2)->isEnabled());
}

// Each command is checked three times: with no rows, with one row and no current item, and after a
// click has made that row current. Hot Spot needs a current item, while the three exports need
// only a row.
TEST_F(CommandTable, TheIconSetAndCursorCommandsFollowTheirRules) {
    struct Case {
        int id;
        const char* menu;
        bool withoutRows, withRowNoMark, withCurrentItem;
    };
    const Case cases[] = {
        {ID_EXPORT_ICON_SET, "&File", false, true, true},
        {ID_EXPORT_CURSOR, "&File", false, true, true},
        {ID_EXPORT_ANIMATED_CURSOR, "&File", false, true, true},
        {ID_SET_HOT_SPOT, "&Edit", false, false, true},
    };
    // isEnabled reflects only the last UpdateCommandUI, so the lambda refreshes the state before
    // every read.
    auto enabled = [this](int id) {
        window->UpdateCommandUI();
        return window->Action(id)->isEnabled();
    };
    for (const Case& c : cases) {
        // Also checks that each action sits in the top menu the case names.
        EXPECT_TRUE(TopMenu(*window, c.menu)->actions().contains(window->Action(c.id))) << c.id;
        EXPECT_EQ(enabled(c.id), c.withoutRows) << c.id;
    }
    AddItem(24, 16, 16, "/nowhere/a.png");
    for (const Case& c : cases)
        EXPECT_EQ(enabled(c.id), c.withRowNoMark) << c.id;
    ClickRow(0);
    for (const Case& c : cases)
        EXPECT_EQ(enabled(c.id), c.withCurrentItem) << c.id;
}

// The labels are the actions' icon texts, in order. The Multipage button is reached through
// widgetForAction; running ID_MULTIPAGE presses it and sets the export option m_bMultiPage to 1.
TEST_F(CommandTable, TheToolbarHasItsEightButtonsAndShowsMultiPagePressed) {
    QStringList labels;
    for (QAction* action : window->ToolBar()->actions())
        labels << action->iconText();
    EXPECT_EQ(labels, (QStringList{"Import", "Export", "Delete", "Undo", "Transparent", "Resample",
                                   "Multipage", "Help"}));
    auto* multi = qobject_cast<QToolButton*>(
        window->ToolBar()->widgetForAction(window->Action(ID_MULTIPAGE)));
    ASSERT_NE(multi, nullptr);
    EXPECT_FALSE(multi->isChecked());
    EXPECT_TRUE(window->RunCommand(ID_MULTIPAGE));
    EXPECT_TRUE(multi->isChecked());
    EXPECT_EQ(window->ExportOptions().m_bMultiPage, 1);
    EXPECT_EQ(multi->toolTip(), "Export as a single multi-paged icon (Ctrl+P)");
}

TEST_F(CommandTable, RemoveAndSelectAllWorkOnlyWhileTheListIsTheActivePane) {
    AddItem(24, 16, 16, "/nowhere/a.png");
    AddItem(24, 32, 32, "/nowhere/b.png");
    List().SelectRow(0);
    // At start the preview is the active pane.
    EXPECT_FALSE(window->RunCommand(ID_SELECT_ALL));
    EXPECT_FALSE(window->RunCommand(ID_REMOVE_ITEMS));
    // With the preview active, Delete removes nothing, and both images remain.
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(window->Images().m_arrImages.size(), 2u);

    // F6 moves to the list; Ctrl+A and Del now reach it.
    QTest::keyClick(window.get(), Qt::Key_F6);
    EXPECT_TRUE(window->IsListActive());
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A reaches the list now and selects both rows.
    EXPECT_EQ(List().GetSelectedCount(), 2);
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_TRUE(window->Images().m_arrImages.empty());

    // A click in the preview makes it the active pane again.
    AddItem(24, 16, 16, "/nowhere/c.png");
    QTest::mouseClick(window->Preview(), Qt::LeftButton);
    EXPECT_FALSE(window->IsListActive());
    // ClickRow selects the row and makes the list active again, so the remove command runs and
    // empties the store.
    ClickRow(0);
    EXPECT_TRUE(window->IsListActive());
    EXPECT_TRUE(window->RunCommand(ID_REMOVE_ITEMS));
    EXPECT_TRUE(window->Images().m_arrImages.empty());
}

// Each case presses the digit-1 key with Shift (gamma up) or Ctrl (gamma down). The character Qt
// reports differs by layout, but the same command has to run; the last case has no scan code and
// relies on Shift with "!".
TEST_F(CommandTable, DigitKeysAreBoundToTheKeyOnEveryLayout) {
    struct Case {
        const char* layout;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        bool up;  // gamma up brightens the pixel, down darkens it
    };
    // X key code 10 is the key of 1 whatever the layout prints on it.
    const Case cases[] = {
        {"US Shift+1 gives !", Qt::Key_Exclam, Qt::ShiftModifier, 10, true},
        {"French Shift+1 gives 1", Qt::Key_1, Qt::ShiftModifier, 10, true},
        {"US Ctrl+1", Qt::Key_1, Qt::ControlModifier, 10, false},
        {"French Ctrl+1 gives &", Qt::Key_Ampersand, Qt::ControlModifier, 10, false},
        {"no scan code, US Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 0, true},
    };
    for (const Case& c : cases) {
        // Both stores are cleared so each case starts with one image and can expect exactly one
        // undo step.
        window->Images().m_arrImages.clear();
        window->Images().m_arrUndo.clear();
        CIcoImage& item = AddItem(24, 4, 4, "/nowhere/g.png");
        // A grey of 100 gives a baseline: gamma up must raise the red channel above 100 and gamma
        // down lower it below.
        item.setPixelColor(1, 1, {100, 100, 100, 0});
        List().SelectRow(0);
        // The three numbers after the modifiers are the native scan code, virtual key and
        // modifiers; only the scan code is varied.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, QString());
        QApplication::sendEvent(window->Preview(), &press);
        const CIcoImage& edited = window->Images().m_arrImages.at(0);
        const uint8_t value = edited.pixelColor(1, 1, false).red;
        EXPECT_EQ(window->Images().m_arrUndo.size(), 1u) << c.layout;
        if (c.up) {
            EXPECT_GT(value, 100) << c.layout;
        } else {
            EXPECT_LT(value, 100) << c.layout;
        }
    }
    // Another key with the same character is not the digit key.
    const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_1, Qt::ShiftModifier | Qt::KeypadModifier, 87,
                           0, 0);
    // The keypad 1 carries KeypadModifier and another scan code, so DigitOfKey does not treat it
    // as the digit key and returns 0.
    EXPECT_EQ(DigitOfKey(keypad), 0);
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 24, 0, 0);
    // The same "!" with Shift on another scan code is not the digit key either.
    EXPECT_EQ(DigitOfKey(letter), 0);
}

// The four depth actions and the two background actions must sit in exclusive groups: the depths
// share one group and the backgrounds another, so choosing in one group never clears the other.
TEST_F(CommandTable, ExclusiveChoicesShowRadioMarksWithTheirCheckRules) {
    const auto exclusive = [](const QAction* action) {
        return action->actionGroup() && action->actionGroup()->isExclusive();
    };
    for (const int id :
         {32843, 32817, 32814, 32818, int{ID_BACKGROUND_PATTERN}, int{ID_BACKGROUND_COLOR}})
        EXPECT_TRUE(exclusive(window->Action(id))) << id;
    // The alpha indicator goes with 24 bits, it is not one of the choices.
    EXPECT_FALSE(exclusive(window->Action(32819)));
    EXPECT_EQ(window->Action(32843)->actionGroup(), window->Action(32818)->actionGroup());
    EXPECT_NE(window->Action(32843)->actionGroup(),
              window->Action(ID_BACKGROUND_COLOR)->actionGroup());

    AddItem(24, 16, 16, "/nowhere/a.png", true);
    AddItem(8, 16, 16, "/nowhere/b.png");
    List().SelectRow(1);  // the 24-bit item with alpha
    window->UpdateCommandUI();
    // One 24-bit row with alpha is selected: the alpha indicator and 32843 are checked, and 32817
    // is not.
    EXPECT_TRUE(window->Action(32819)->isChecked());
    EXPECT_TRUE(window->Action(32843)->isChecked());
    EXPECT_FALSE(window->Action(32817)->isChecked());
    // Several rows: no depth is checked.
    List().OnSelectAll();
    window->UpdateCommandUI();
    for (const int id : {32843, 32817, 32814, 32818})
        EXPECT_FALSE(window->Action(id)->isChecked()) << id;
    EXPECT_TRUE(window->RunCommand(ID_BACKGROUND_PATTERN));
    EXPECT_TRUE(window->Action(ID_BACKGROUND_PATTERN)->isChecked());
    EXPECT_FALSE(window->Action(ID_BACKGROUND_COLOR)->isChecked());

    // The context menu's entries are radio marks too.
    List().SelectRow(1);
    window->UpdateCommandUI();
    // The context menu's Bit-Depth submenu is searched the same way. Among its exclusive entries,
    // only "&24-Bit, True Color" is expected to be checked for the selected row.
    const auto menu = window->MakeContextMenu(true);
    QMenu* depth = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("&Bit-Depth..."))
            depth = action->menu();
    ASSERT_NE(depth, nullptr);
    int radios = 0;
    for (QAction* action : depth->actions()) {
        if (exclusive(action)) {
            ++radios;
            EXPECT_EQ(action->isChecked(), action->text() == QStringLiteral("&24-Bit, True Color"))
                << action->text().toStdString();
        }
    }
    // Four radio entries: the context menu builds the same depth choices as the Edit menu.
    EXPECT_EQ(radios, 4);
}
