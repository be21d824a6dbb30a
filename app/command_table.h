// The main window's one command table: every command id with its menu place, text,
// keys, status prompt, tooltip, enable and check rules and what it does. The window
// builds its actions, menus, toolbar, context menus and key bindings from it in loops.
#pragma once

#include <cstdint>
#include <vector>

#include "app/command_rules.h"

class CMWnd;
using CommandHandler = void (CMWnd::*)();

struct CCommand {
    int nId;
    // The menu the item is in, as the submenu texts from the menu bar down, joined by
    // "|" ("&Edit|&Zoom"); nullptr for commands bound to keys only.
    const char* pszMenu;
    // The menu text as written with "&" mnemonics and a "\t" before the key text.
    const char* pszText;
    // The keys: "Ctrl+O", several separated by "|". Shift and Ctrl with the digits
    // 1 to 3 are bound to the key, whatever character the layout gives it.
    const char* pszKeys;
    const char* pszPrompt;
    const char* pszTooltip;  // nullptr: none
    EnableRule enable;
    CheckRule check;
    // Adds, removes, reorders or edits items: not while an import or the threshold
    // preview runs.
    bool bChangesItems;
    // What it does: a dispatch of an operation (opMask != 0) or a handler; neither
    // means the command has no handler (disabled, its keys do nothing).
    uint32_t opMask;
    int opDirection;
    CommandHandler handler;
    // A separator goes before the item in its menu.
    bool bSeparatorBefore;
    // One of exclusive choices, shown with a radio mark: the commands naming the same
    // group (nullptr: none) share it. Their check rules stay as they are.
    const char* pszChoiceGroup;
};

const std::vector<CCommand>& GetCommandTable();
const CCommand* FindCommand(int nId);

// The top-level menus and the submenus (paths as in CCommand::pszMenu) in the
// order the menu bar shows them; a submenu may have a separator before it.
struct CMenuEntry {
    const char* pszPath;
    bool bSeparatorBefore;
};
const std::vector<CMenuEntry>& GetMenuOrder();

// Toolbar: command ids and labels left to right; the picture's name in the artwork.
struct CToolbarButton {
    int nId;
    const char* pszLabel;
    const char* pszPicture;
};
const std::vector<CToolbarButton>& GetToolbarButtons();

// The list's context menus: entries in order with their own texts; nId 0 is a
// separator, and pszSubmenu names the submenu (joined by "|") an entry is in.
struct CContextEntry {
    const char* pszSubmenu;  // nullptr: the menu itself
    int nId;
    const char* pszText;
};
const std::vector<CContextEntry>& GetContextMenuWithItems();
const std::vector<CContextEntry>& GetContextMenuNoItems();

// Command ids used by the window's own code.
enum CommandId : int {
    ID_IMPORT = 32806,
    ID_EXPORT = 32807,
    ID_MULTIPAGE = 32801,
    ID_DONT_EXPORT_INVALID = 32887,
    ID_JPEG_SETTINGS = 32856,
    ID_EXPORT_ICON_SET = 32910,
    ID_SET_HOT_SPOT = 32911,
    ID_EXPORT_CURSOR = 32912,
    ID_EXPORT_ANIMATED_CURSOR = 32913,
    ID_APP_EXIT = 57665,
    ID_EDIT_UNDO = 57643,
    ID_REVERT = 32865,
    ID_REMOVE_ITEMS = 32842,
    ID_DUPLICATE = 32867,
    ID_SELECT_ALL = 32851,
    ID_RESIZE = 32776,
    ID_ZOOM1 = 32778,
    ID_ZOOM2 = 32779,
    ID_ZOOM3 = 32780,
    ID_ZOOM4 = 32781,
    ID_ANTIALIAS = 32874,
    ID_ROTATE = 32832,
    ID_PICK_TRANSPARENT = 32804,
    ID_PALETTE = 32882,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_WINDOW_SPLIT = 57653,
    ID_CONSOLE = 32876,
    ID_BACKGROUND_PATTERN = 32884,
    ID_BACKGROUND_COLOR = 32885,
    ID_BACKGROUND_EDIT = 32886,
    ID_HELP_FINDER = 57670,
    ID_APP_ABOUT = 57664,
    ID_FILE_NEW = 57600,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_HELP_BIT_DEPTH = 32853,
    ID_HELP_TRANSPARENT = 32878,
    ID_HELP_THRESHOLD = 32879,
    ID_CREATE_ICON_SIZES = 32900,
    ID_PNG_ENTRIES_ALL = 32901,
    ID_PNG_SMALLEST = 32902,
    ID_TEST_ICON = 32903,
    ID_CONVERT_COLORS = 32904,
};
