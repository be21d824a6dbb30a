// The command table, in menu order.
#include "app/command_table.h"

#include <cstring>

#include "app/main_window.h"
#include "ops/operation_codes.h"

namespace {

using E = EnableRule;
using K = CheckRule;

// Menu paths are submenu texts from the menu bar down joined by "|", the form CCommand::pszMenu
// and GetMenuOrder use; an item lands in a submenu only when its pszMenu names that path.
constexpr const char* kFile = "&File";
constexpr const char* kEdit = "&Edit";
constexpr const char* kZoom = "&Edit|&Zoom";
constexpr const char* kDepth = "&Edit|&Bit-Depth...";
constexpr const char* kTrans = "&Edit|&Transparent Color";
constexpr const char* kFilters = "F&ilters";
// The Threshold submenu title carries "\tCtrl+H", the key of its 50% entry; the context menu's
// path for the same submenu in GetContextMenuWithItems leaves that text out, so the two strings
// differ.
constexpr const char* kThreshold = "F&ilters|&Threshold...\tCtrl+H";
constexpr const char* kGamma = "F&ilters|&Gamma...";
constexpr const char* kLight = "F&ilters|&Light...";
constexpr const char* kContrast = "F&ilters|&Contrast...";
constexpr const char* kView = "&View";
constexpr const char* kBackground = "&View|&Background";
constexpr const char* kHelp = "&Help";

// A command carried out by a handler of the window.
CCommand Handled(int id, const char* menu, const char* text, const char* keys, const char* prompt,
                 const char* tooltip, EnableRule enable, CheckRule check, bool changesItems,
                 CommandHandler handler, bool separatorBefore = false) {
    // Positional initialisation in CCommand's declared field order; opMask and opDirection are 0,
    // so the handler carries out the command, and pszChoiceGroup is nullptr. A reorder of
    // CCommand's fields would silently change what each argument fills.
    return {id,    menu,         text, keys, prompt,  tooltip,         enable,
            check, changesItems, 0,    0,    handler, separatorBefore, nullptr};
}

// A command dispatched to the preview pane's operation dispatcher.
CCommand Dispatched(int id, const char* menu, const char* text, const char* keys,
                    const char* prompt, const char* tooltip, EnableRule enable, CheckRule check,
                    uint32_t mask, int direction, bool separatorBefore = false) {
    // bChangesItems is fixed at true, so every dispatched command is disabled while items are
    // locked; handler is nullptr, so the operation mask and direction decide what the preview
    // pane's dispatcher does.
    return {id,    menu, text, keys,      prompt,  tooltip,         enable,
            check, true, mask, direction, nullptr, separatorBefore, nullptr};
}

// The command as one of the exclusive choices of the group.
CCommand Choice(const char* group, CCommand command) {
    // Takes the command by value and returns the copy with its group set; its check rule is left
    // as built, so the radio mark shows wherever that rule holds.
    command.pszChoiceGroup = group;
    return command;
}

// Commands naming the same group string share one set of exclusive choices; the 32-bit depth entry
// is built without Choice, so it stays outside the depth group.
constexpr const char* kDepthChoice = "depth";
constexpr const char* kBackgroundChoice = "background";

// The push order is the menu order within each submenu, and separators come from each entry's
// bSeparatorBefore; entries with a null pszMenu, bound only to keys, come last.
std::vector<CCommand> MakeTable() {
    std::vector<CCommand> t;
    // File
    t.push_back(Handled(ID_IMPORT, kFile, "&Import...\tCtrl+O", "Ctrl+O", "Import images from disc",
                        "Import new images (Ctrl+O)", E::Always, K::None, true, &CMWnd::OnImport));
    t.push_back(Handled(ID_EXPORT, kFile, "Ex&port...\tCtrl+S", "Ctrl+S",
                        "Export all images to a different format", "Export all images (Ctrl+S)",
                        E::AnyRow, K::None, true, &CMWnd::OnExport));
    // Designated initializers spell out every field; they must follow CCommand's declaration
    // order, and any field added to CCommand has to be given here too or it is value-initialised.
    t.push_back({.nId = ID_EXPORT_ICON_SET,
                 .pszMenu = kFile,
                 .pszText = "Export Icon Se&t...",
                 .pszKeys = nullptr,
                 .pszPrompt = "Export the selected images (all when none is selected) as the "
                              "icon files of a web site, Windows, the Windows Store, macOS, "
                              "Linux, Android or iOS",
                 .pszTooltip = nullptr,
                 .enable = E::AnyRow,
                 .check = K::None,
                 .bChangesItems = true,
                 .opMask = 0,
                 .opDirection = 0,
                 .handler = &CMWnd::OnExportIconSet,
                 .bSeparatorBefore = false,
                 .pszChoiceGroup = nullptr});
    t.push_back({.nId = ID_EXPORT_CURSOR,
                 .pszMenu = kFile,
                 .pszText = "Export as C&ursor...",
                 .pszKeys = nullptr,
                 .pszPrompt = "Export the selected images (all when none is selected) as one "
                              "cursor file with their hot spots",
                 .pszTooltip = nullptr,
                 .enable = E::AnyRow,
                 .check = K::None,
                 .bChangesItems = true,
                 .opMask = 0,
                 .opDirection = 0,
                 .handler = &CMWnd::OnExportCursor,
                 .bSeparatorBefore = false,
                 .pszChoiceGroup = nullptr});
    t.push_back({.nId = ID_EXPORT_ANIMATED_CURSOR,
                 .pszMenu = kFile,
                 .pszText = "Export as &Animated Cursor...",
                 .pszKeys = nullptr,
                 .pszPrompt = "Export the selected images (all when none is selected) as the "
                              "frames of one animated cursor, in the order the list shows them",
                 .pszTooltip = nullptr,
                 .enable = E::AnyRow,
                 .check = K::None,
                 .bChangesItems = true,
                 .opMask = 0,
                 .opDirection = 0,
                 .handler = &CMWnd::OnExportAnimatedCursor,
                 .bSeparatorBefore = false,
                 .pszChoiceGroup = nullptr});
    // The trailing true puts a separator before Multi-Page; bChangesItems is false, so the option
    // can be toggled while an import runs.
    t.push_back(Handled(ID_MULTIPAGE, kFile, "&Multi-Page\tCtrl+P", "Ctrl+P",
                        "Enable exporting all imported images into a single image; default option",
                        "Export as a single multi-paged icon (Ctrl+P)", E::Always, K::MultiPage,
                        false, &CMWnd::OnMultiPage, true));
    // An option toggle with no key or tooltip; its check mark follows bDontExportInvalid being
    // exactly 1.
    t.push_back(Handled(ID_DONT_EXPORT_INVALID, kFile, "&Don't Export Invalid", nullptr,
                        "Prevent exporting icons with invalid sizes", nullptr, E::Always,
                        K::DontExportInvalid, false, &CMWnd::OnDontExportInvalid));
    t.push_back(
        {.nId = ID_PNG_ENTRIES_ALL,
         .pszMenu = kFile,
         .pszText = "PNG &Entries at Every Size",
         .pszKeys = nullptr,
         .pszPrompt = "Write every 32-bit image of an icon as a PNG entry, not only the large ones",
         .pszTooltip = nullptr,
         .enable = E::Always,
         .check = K::PngEntriesAll,
         .bChangesItems = false,
         .opMask = 0,
         .opDirection = 0,
         .handler = &CMWnd::OnPngEntriesAll,
         .bSeparatorBefore = false,
         .pszChoiceGroup = nullptr});
    t.push_back({.nId = ID_PNG_SMALLEST,
                 .pszMenu = kFile,
                 .pszText = "&Smallest PNG Files",
                 .pszKeys = nullptr,
                 .pszPrompt = "Compress PNG files and PNG entries for the smallest size (slower)",
                 .pszTooltip = nullptr,
                 .enable = E::Always,
                 .check = K::PngSmallest,
                 .bChangesItems = false,
                 .opMask = 0,
                 .opDirection = 0,
                 .handler = &CMWnd::OnPngSmallest,
                 .bSeparatorBefore = false,
                 .pszChoiceGroup = nullptr});
    t.push_back({.nId = ID_CONVERT_COLORS,
                 .pszMenu = kFile,
                 .pszText = "&Convert Colours to sRGB",
                 .pszKeys = nullptr,
                 .pszPrompt = "Convert the colours of imported pictures that carry a colour "
                              "profile to sRGB",
                 .pszTooltip = nullptr,
                 .enable = E::Always,
                 .check = K::ConvertColors,
                 .bChangesItems = false,
                 .opMask = 0,
                 .opDirection = 0,
                 .handler = &CMWnd::OnConvertColors,
                 .bSeparatorBefore = false,
                 .pszChoiceGroup = nullptr});
    // Opens settings only, so bChangesItems is false and the lock never disables it.
    t.push_back(Handled(ID_JPEG_SETTINGS, kFile, "&Jpeg Settings...", nullptr,
                        "Change level and options for JPEG compression", nullptr, E::Always,
                        K::None, false, &CMWnd::OnJpegSettings));
    // A separator sets Exit apart from the options above it.
    t.push_back(Handled(ID_APP_EXIT, kFile, "E&xit", nullptr,
                        "Quit Velmora; does not save any changes made to imported images", nullptr,
                        E::Always, K::None, false, &CMWnd::OnAppExit, true));
    // Edit
    t.push_back(Handled(ID_EDIT_UNDO, kEdit, "&Undo\tCtrl+Z", "Ctrl+Z|Alt+Backspace",
                        "Undo the last action", "Undo (Ctrl+Z)", E::Undo, K::None, true,
                        &CMWnd::OnUndo));
    // Revert shares the Undo rule, so it is enabled only while the undo store holds a snapshot,
    // and as a dispatched command it is also disabled during a lock.
    t.push_back(Dispatched(ID_REVERT, kEdit, "&Revert to Original", nullptr,
                           "Undo all changes done to selected items", nullptr, E::Undo, K::None,
                           OP_REVERT, 0));
    // SelectionInList needs the list to be the active pane as well as a selection, so Del in the
    // preview pane leaves this command disabled.
    t.push_back(Handled(ID_REMOVE_ITEMS, kEdit, "Remo&ve Item(s)\tDel", "Del",
                        "Remove selected items (only in item list, not real files)", "Remove (Del)",
                        E::SelectionInList, K::None, true, &CMWnd::OnRemoveItems, true));
    // Duplicate needs a current item, not only a selection.
    t.push_back(Dispatched(ID_DUPLICATE, kEdit, "&Duplicate\tCtrl+D", "Ctrl+D",
                           "Duplicate selected items", nullptr, E::CurrentItem, K::None,
                           OP_DUPLICATE, 0));
    // Selecting changes no items, so Select All stays usable while an import runs, but only when
    // the list is the active pane and has a row.
    t.push_back(Handled(ID_SELECT_ALL, kEdit, "&Select All\tCtrl+A", "Ctrl+A", "Select all images",
                        "Select all", E::AnyRowInList, K::None, false, &CMWnd::OnSelectAll));
    // The separator before Resize starts the group of editing commands.
    t.push_back(Handled(ID_RESIZE, kEdit, "Resiz&e...\tCtrl+L", "Ctrl+L",
                        "Resize/resample selected images", "Resize/resample images (Ctrl+L)",
                        E::Selection, K::None, true, &CMWnd::OnResize, true));
    t.push_back({.nId = ID_CREATE_ICON_SIZES,
                 .pszMenu = kEdit,
                 .pszText = "Create &Icon Sizes...",
                 .pszKeys = nullptr,
                 .pszPrompt = "Make icon images of chosen sizes from the selected images",
                 .pszTooltip = nullptr,
                 .enable = E::Selection,
                 .check = K::None,
                 .bChangesItems = true,
                 .opMask = 0,
                 .opDirection = 0,
                 .handler = &CMWnd::OnCreateIconSizes,
                 .bSeparatorBefore = false,
                 .pszChoiceGroup = nullptr});
    // The zoom commands need a selection but change no items, so they keep working during an
    // import or threshold preview.
    t.push_back(Handled(ID_ZOOM1, kZoom, "1:1\tF2", "F2", "Zoom to original size", "Original size",
                        E::Selection, K::None, false, &CMWnd::OnZoom1));
    t.push_back(Handled(ID_ZOOM2, kZoom, "x2\tF3", "F3", "Zoom to double original size", "Double",
                        E::Selection, K::None, false, &CMWnd::OnZoom2));
    t.push_back(Handled(ID_ZOOM3, kZoom, "x3\tF4", "F4",
                        "Zoom to three times bigger than original size", "Triple", E::Selection,
                        K::None, false, &CMWnd::OnZoom3));
    t.push_back(Handled(ID_ZOOM4, kZoom, "x4\tF5", "F5",
                        "Zoom to four times bigger than original size", "Four times bigger",
                        E::Selection, K::None, false, &CMWnd::OnZoom4));
    // Enabled by a current item; the mark follows bAntiAlias being non-zero.
    t.push_back(Handled(ID_ANTIALIAS, kZoom, "&Enable Anti-alias", nullptr,
                        "Enable anti-aliasing for displaying images", nullptr, E::CurrentItem,
                        K::AntiAlias, false, &CMWnd::OnAntiAlias));
    t.push_back(Handled(ID_ROTATE, kEdit, "R&otate...", nullptr, "Rotate selected images",
                        "Rotate images", E::Selection, K::None, true, &CMWnd::OnRotate));
    // Ids without a CommandId name, such as 32808 here, are also written as bare numbers in
    // GetContextMenuWithItems; both places must be changed together or the context entry stops
    // matching this command.
    t.push_back(Dispatched(32808, kEdit, "&Mirror\tCtrl+M", "Ctrl+M",
                           "Flip selected images horizontally", "Horizontal flip", E::Selection,
                           K::None, OP_MIRROR, 0, true));
    t.push_back(Dispatched(32809, kEdit, "&Flip\tCtrl+F", "Ctrl+F",
                           "Flip selected images vertically", "Vertical flip", E::Selection,
                           K::None, OP_FLIP, 0));
    // An indicator only: rule Never with no handler and no operation, so it is never enabled and
    // its keys do nothing, while its Depth32 check still shows the mark; it is not a Choice, so it
    // carries a check rather than a radio mark.
    t.push_back(Handled(32819, kDepth, "&32-Bit, True Color Plus 8-bit Alpha Channel", nullptr,
                        "Indicates if selected image has alpha channel", "Alpha", E::Never,
                        K::Depth32, false, nullptr));
    // The first member of the depth group, with a separator parting it from the 32-bit indicator
    // above.
    t.push_back(Choice(kDepthChoice, Dispatched(32843, kDepth, "&24-Bit, True Color", nullptr,
                                                "Change color-depth to 24 bits", nullptr,
                                                E::Selection, K::Depth24, OP_BPP24, 0, true)));
    t.push_back(Choice(
        kDepthChoice,
        Dispatched(32817, kDepth, "&8-Bit, Optimized Palette, Error Diffusion", nullptr,
                   "Change color-depth to 8 bits", nullptr, E::Selection, K::Depth8, OP_BPP8, 0)));
    t.push_back(Choice(
        kDepthChoice,
        Dispatched(32814, kDepth, "&4-Bit, Standard VGA, Error Diffusion", nullptr,
                   "Change color-depth to 4 bits", nullptr, E::Selection, K::Depth4, OP_BPP4, 0)));
    t.push_back(
        Choice(kDepthChoice, Dispatched(32818, kDepth, "&1-Bit, Monochrome (2 Colors), Dither",
                                        nullptr, "Change color-depth to monochrome", nullptr,
                                        E::Selection, K::Depth1, OP_BPP1, 0)));
    // The separator parts Help from the depth choices; help changes no items.
    t.push_back(Handled(ID_HELP_BIT_DEPTH, kDepth, "&Help...", nullptr,
                        "Display help for color modes", nullptr, E::Always, K::None, false,
                        &CMWnd::OnHelpBitDepth, true));
    // Picking a transparent colour changes items, so a lock disables it.
    t.push_back(Handled(ID_PICK_TRANSPARENT, kTrans, "&Pick From Image", nullptr,
                        "Pick transparent color from currently visible image",
                        "Pick transparent color for currently visible image", E::Selection, K::None,
                        true, &CMWnd::OnPickTransparent));
    // Dispatched with a zero direction; Ctrl+W binds the key.
    t.push_back(
        Dispatched(32805, kTrans, "&Write RGB Values\tCtrl+W", "Ctrl+W",
                   "Set red, green and blue values for transparent color of selected images",
                   nullptr, E::Selection, K::None, OP_TRANS_WRITE_RGB, 0));
    t.push_back(Dispatched(32821, kTrans, "&Remove\tCtrl+R", "Ctrl+R",
                           "Remove transparency from selected images", nullptr, E::Selection,
                           K::None, OP_TRANS_REMOVE, 0));
    t.push_back(Handled(ID_HELP_TRANSPARENT, kTrans, "&Help...", nullptr,
                        "Display help for manipulating colors", nullptr, E::Always, K::None, false,
                        &CMWnd::OnHelpTransparent, true));
    // Needs a current item, unlike the other colour edits of this menu, which need only a
    // selection.
    t.push_back(Dispatched(
        32866, kEdit, "Replace &Colors...", nullptr,
        "Replace desired color with another. You will be prompted for color to replace and "
        "color to replace with.",
        nullptr, E::CurrentItem, K::None, OP_REPLACE_COLORS, 0));
    // A handler command that changes items; it needs a current item.
    t.push_back({.nId = ID_SET_HOT_SPOT,
                 .pszMenu = kEdit,
                 .pszText = "Set Cursor &Hot Spot",
                 .pszKeys = nullptr,
                 .pszPrompt = "Pick the cursor hot spot of the current image with a click on "
                              "the picture",
                 .pszTooltip = nullptr,
                 .enable = E::CurrentItem,
                 .check = K::None,
                 .bChangesItems = true,
                 .opMask = 0,
                 .opDirection = 0,
                 .handler = &CMWnd::OnSetHotSpot,
                 .bSeparatorBefore = false,
                 .pszChoiceGroup = nullptr});
    // OneItem: exactly one selected row, so a multiple selection disables the palette editor.
    t.push_back(Handled(ID_PALETTE, kEdit, "&Palette...", nullptr,
                        "Edit palette for selected image.", nullptr, E::OneItem, K::None, true,
                        &CMWnd::OnPalette));
    // Filters
    t.push_back(Dispatched(32787, kThreshold, "&50%", "Ctrl+H",
                           "Set 50% threshold to selected images", "Threshold (50%)",
                           E::CurrentItem, K::None, OP_THRESHOLD50, 0));
    // Interactive threshold: the header states that while its preview runs bItemsLocked is set, so
    // this and every other item-changing command is disabled until it ends.
    t.push_back(Dispatched(32845, kThreshold, "&Interactive", nullptr,
                           "Choose desired threshold percentage by examining results directly",
                           "Interactive threshold", E::CurrentItem, K::None,
                           OP_THRESHOLD_INTERACTIVE, 0));
    // Help changes no items, so the lock leaves it enabled.
    t.push_back(Handled(ID_HELP_THRESHOLD, kThreshold, "&Help...", nullptr,
                        "Display help for using threshold", nullptr, E::Always, K::None, false,
                        &CMWnd::OnHelpThreshold, true));
    // Gamma, light and contrast each share one operation, and the direction tells them apart: +1
    // with Shift and a digit for Increase, -1 with Ctrl and the same digit for Decrease; the digit
    // key is bound whatever character the layout gives it.
    t.push_back(Dispatched(
        32824, kGamma, "&Increase\tShift+1", "Shift+1", "Increase gamma level for selected images",
        "Increase gamma level (Shift+1)", E::CurrentItem, K::None, OP_GAMMA, +1));
    // Direction -1 with Ctrl+1 decreases gamma.
    t.push_back(Dispatched(32825, kGamma, "&Decrease\tCtrl+1", "Ctrl+1",
                           "Decrease gamma level for selected images", "Decrease gamma level",
                           E::CurrentItem, K::None, OP_GAMMA, -1));
    // Light uses the digit 2, with the same +1 and -1 directions as gamma.
    t.push_back(Dispatched(32826, kLight, "&Increase\tShift+2", "Shift+2",
                           "Increase light level for selected images", nullptr, E::CurrentItem,
                           K::None, OP_LIGHT, +1));
    t.push_back(Dispatched(32827, kLight, "&Decrease\tCtrl+2", "Ctrl+2",
                           "Decrease light level for selected images", nullptr, E::CurrentItem,
                           K::None, OP_LIGHT, -1));
    // Contrast uses the digit 3 in the same way.
    t.push_back(Dispatched(32828, kContrast, "&Increase\tShift+3", "Shift+3",
                           "Increase contrast for selected images", nullptr, E::CurrentItem,
                           K::None, OP_CONTRAST, +1));
    t.push_back(Dispatched(32829, kContrast, "&Decrease\tCtrl+3", "Ctrl+3",
                           "Decrease contrast for selected images", nullptr, E::CurrentItem,
                           K::None, OP_CONTRAST, -1));
    // The separator parts Soften from the submenus above it in Filters.
    t.push_back(Dispatched(32792, kFilters, "&Soften\tCtrl+T", "Ctrl+T",
                           "Apply soften effect to selected images", nullptr, E::CurrentItem,
                           K::None, OP_SOFTEN, 0, true));
    // Sharpen has no key binding; it is dispatched with a zero direction.
    t.push_back(Dispatched(32846, kFilters, "S&harpen", nullptr,
                           "Apply sharpen effect to selected images", nullptr, E::CurrentItem,
                           K::None, OP_SHARPEN, 0));
    t.push_back(Dispatched(32793, kFilters, "&Edge\tCtrl+E", "Ctrl+E",
                           "Aply edge effect to selected images", nullptr, E::CurrentItem, K::None,
                           OP_EDGE, 0));
    // The separator parts Negative and Colorize from the effects above.
    t.push_back(Dispatched(32847, kFilters, "&Negative", nullptr,
                           "Invert colors of selected images", nullptr, E::CurrentItem, K::None,
                           OP_NEGATIVE, 0, true));
    // Colorize needs a current item; its operation prompts for values.
    t.push_back(
        Dispatched(32788, kFilters, "C&olorize...", nullptr,
                   "Change HSL values of rendering filter; prompts for HSL values and blending",
                   nullptr, E::CurrentItem, K::None, OP_COLORIZE, 0));
    // View
    t.push_back(Handled(ID_VIEW_TOOLBAR, kView, "&Toolbar", nullptr, "Show or hide the toolbar",
                        "Toggle ToolBar", E::Always, K::ToolbarVisible, false,
                        &CMWnd::OnViewToolbar));
    // The mark follows bStatusBarVisible, which starts true, as does bToolbarVisible.
    t.push_back(Handled(ID_VIEW_STATUS_BAR, kView, "&Status Bar", nullptr,
                        "Show or hide the status bar", "Toggle StatusBar", E::Always,
                        K::StatusBarVisible, false, &CMWnd::OnViewStatusBar));
    // Split uses its own rule: enabled whenever no split is under way.
    t.push_back(Handled(ID_WINDOW_SPLIT, kView, "S&plit", nullptr,
                        "Split the active window into panes", "Split", E::Split, K::None, false,
                        &CMWnd::OnWindowSplit));
    // Console changes no items and is always enabled, with a separator before it.
    t.push_back(Handled(ID_CONSOLE, kView, "&Console", nullptr,
                        "Display WinXP console output for console converters", nullptr, E::Always,
                        K::None, false, &CMWnd::OnConsole, true));
    // Test Icon is always enabled; it changes no items.
    t.push_back({.nId = ID_TEST_ICON,
                 .pszMenu = kView,
                 .pszText = "Test &Icon",
                 .pszKeys = nullptr,
                 .pszPrompt = "Show the selected images at their size on light, dark and grey "
                              "backgrounds",
                 .pszTooltip = nullptr,
                 .enable = E::Always,
                 .check = K::None,
                 .bChangesItems = false,
                 .opMask = 0,
                 .opDirection = 0,
                 .handler = &CMWnd::OnTestIcon,
                 .bSeparatorBefore = false,
                 .pszChoiceGroup = nullptr});
    // Pattern and Color form one group; their checks follow nBackgroundMode 0 and 1, and with the
    // default mode 1 Color shows the radio mark.
    t.push_back(Choice(kBackgroundChoice,
                       Handled(ID_BACKGROUND_PATTERN, kBackground, "&Pattern", nullptr,
                               "Set background mode to pattern fill", nullptr, E::Always,
                               K::BackgroundPattern, false, &CMWnd::OnBackgroundPattern)));
    t.push_back(
        Choice(kBackgroundChoice, Handled(ID_BACKGROUND_COLOR, kBackground, "&Color", nullptr,
                                          "Set background mode to color fill", nullptr, E::Always,
                                          K::BackgroundColor, false, &CMWnd::OnBackgroundColor)));
    // Editing the colour is not a choice, so it is built without Choice and carries a separator.
    t.push_back(Handled(ID_BACKGROUND_EDIT, kBackground, "&Edit Color...", nullptr,
                        "Edit background color", nullptr, E::Always, K::None, false,
                        &CMWnd::OnBackgroundEdit, true));
    // Help
    t.push_back(Handled(ID_HELP_FINDER, kHelp, "&Help Contents and Index\tF1", "F1",
                        "Show documentation table of contents", "Show documentation (F1)",
                        E::Always, K::None, false, &CMWnd::OnHelpFinder));
    // The separator parts About from the help contents.
    t.push_back(Handled(ID_APP_ABOUT, kHelp, "&About Velmora...", nullptr,
                        "Display program information, version number and copyright", "About",
                        E::Always, K::None, false, &CMWnd::OnAppAbout, true));
    // Keys without a menu item.
    t.push_back(Handled(ID_FILE_NEW, nullptr, nullptr, "Ctrl+N", "", nullptr, E::Always, K::None,
                        false, &CMWnd::OnFileNew));
    // A null pszMenu and pszText mean no menu item; the command exists for its F6 key and its
    // prompt and tooltip.
    t.push_back(Handled(ID_NEXT_PANE, nullptr, nullptr, "F6", "Switch to the next window pane",
                        "Next Pane", E::Always, K::None, false, &CMWnd::OnNextPane));
    // Shift+F6 goes back to the previous pane.
    t.push_back(Handled(ID_PREV_PANE, nullptr, nullptr, "Shift+F6",
                        "Switch back to the previous window pane", "Previous Pane", E::Always,
                        K::None, false, &CMWnd::OnPrevPane));
    // Copy, cut and paste have rule Never and no handler or operation, so their two keys each do
    // nothing; the prompt is an empty string, not nullptr.
    t.push_back(Handled(ID_EDIT_COPY, nullptr, nullptr, "Ctrl+C|Ctrl+Ins", "", nullptr, E::Never,
                        K::None, false, nullptr));
    t.push_back(Handled(ID_EDIT_CUT, nullptr, nullptr, "Ctrl+X|Shift+Del", "", nullptr, E::Never,
                        K::None, false, nullptr));
    t.push_back(Handled(ID_EDIT_PASTE, nullptr, nullptr, "Ctrl+V|Shift+Ins", "", nullptr, E::Never,
                        K::None, false, nullptr));
    // Returns the vector by value.
    return t;
}

}  // namespace

// The function-local static is built by MakeTable on the first call only, with initialisation that
// is thread-safe under C++11; the vector then lives to program end, so references and the pointers
// FindCommand returns stay valid.
const std::vector<CCommand>& GetCommandTable() {
    static const std::vector<CCommand> table = MakeTable();
    return table;
}

// A linear scan over the table, returning the first entry with the id, or nullptr for an id the
// table lacks.
const CCommand* FindCommand(int nId) {
    for (const CCommand& command : GetCommandTable())
        if (command.nId == nId)
            return &command;
    return nullptr;
}

// Paths must match the pszMenu strings exactly; the parents come before their submenus, and
// Bit-Depth, Light and Background get a separator before them, Light's parting it from the Gamma
// submenu above.
const std::vector<CMenuEntry>& GetMenuOrder() {
    static const std::vector<CMenuEntry> order = {
        {kFile, false},    {kEdit, false},      {kZoom, false},  {kDepth, true}, {kTrans, false},
        {kFilters, false}, {kThreshold, false}, {kGamma, false}, {kLight, true}, {kContrast, false},
        {kView, false},    {kBackground, true}, {kHelp, false},
    };
    return order;
}

// Left to right; each id must have a command in the table for its button to have rules and an
// action, and the picture names name the artwork.
const std::vector<CToolbarButton>& GetToolbarButtons() {
    static const std::vector<CToolbarButton> buttons = {
        {ID_IMPORT, "Import", "import"},
        {ID_EXPORT, "Export", "export"},
        {ID_REMOVE_ITEMS, "Delete", "delete"},
        {ID_EDIT_UNDO, "Undo", "undo"},
        {ID_PICK_TRANSPARENT, "Transparent", "transparent"},
        {ID_RESIZE, "Resample", "resample"},
        {ID_MULTIPAGE, "Multipage", "multipage"},
        {ID_HELP_FINDER, "Help", "help"},
    };
    return buttons;
}

// Texts here lack the "\t" key text of the menu bar items, and the submenu paths start from the
// context menu itself, without "&Edit" or with Filters at the top. An nId of 0 is a separator, in
// the menu itself or in the submenu its pszSubmenu names.
const std::vector<CContextEntry>& GetContextMenuWithItems() {
    constexpr const char* kZ = "&Zoom";
    constexpr const char* kB = "&Bit-Depth...";
    constexpr const char* kT = "&Transparent Color";
    constexpr const char* kF = "F&ilters";
    constexpr const char* kFT = "F&ilters|&Threshold...";
    constexpr const char* kFG = "F&ilters|&Gamma...";
    constexpr const char* kFL = "F&ilters|&Light...";
    constexpr const char* kFC = "F&ilters|&Contrast...";
    // Built once on first call, like the other static tables; the raw ids must match the command
    // table's.
    static const std::vector<CContextEntry> entries = {
        {nullptr, ID_EXPORT, "Ex&port..."},
        {nullptr, 0, nullptr},
        {nullptr, ID_EDIT_UNDO, "&Undo"},
        {nullptr, ID_REVERT, "&Revert to Original"},
        {nullptr, 0, nullptr},
        {nullptr, ID_REMOVE_ITEMS, "Remo&ve Item(s)"},
        {nullptr, ID_DUPLICATE, "&Duplicate"},
        {nullptr, ID_SELECT_ALL, "&Select All"},
        {nullptr, 0, nullptr},
        {nullptr, ID_RESIZE, "Resiz&e..."},
        {kZ, ID_ZOOM1, "1:1"},
        {kZ, ID_ZOOM2, "x2"},
        {kZ, ID_ZOOM3, "x3"},
        {kZ, ID_ZOOM4, "x4"},
        {kZ, ID_ANTIALIAS, "&Enable Anti-alias"},
        {nullptr, ID_ROTATE, "R&otate..."},
        {nullptr, 0, nullptr},
        {nullptr, 32808, "&Mirror"},
        {nullptr, 32809, "&Flip"},
        {nullptr, 0, nullptr},
        {kB, 32819, "&32-Bit, True Color Plus 8-bit Alpha Channel"},
        {kB, 0, nullptr},
        {kB, 32843, "&24-Bit, True Color"},
        {kB, 32817, "&8-Bit, Optimized Palette, Error Diffusion"},
        {kB, 32814, "&4-Bit, Standard VGA, Error Diffusion"},
        {kB, 32818, "&1-Bit, Monochrome (2 Colors), Dither"},
        {kB, 0, nullptr},
        {kB, ID_HELP_BIT_DEPTH, "&Help..."},
        {kT, ID_PICK_TRANSPARENT, "&Pick From Image"},
        {kT, 32805, "&Write RGB Values"},
        {kT, 32821, "&Remove"},
        {kT, 0, nullptr},
        {kT, ID_HELP_TRANSPARENT, "&Help..."},
        {nullptr, 32866, "Replace &Colors..."},
        {kFT, 32787, "&50%"},
        {kFT, 32845, "&Interactive"},
        {kFT, 0, nullptr},
        {kFT, ID_HELP_THRESHOLD, "&Help..."},
        {kFG, 32824, "&Increase"},
        {kFG, 32825, "&Decrease"},
        {kF, 0, nullptr},
        {kFL, 32826, "&Increase"},
        {kFL, 32827, "&Decrease"},
        {kFC, 32828, "&Increase"},
        {kFC, 32829, "&Decrease"},
        {kF, 0, nullptr},
        {kF, 32792, "&Soften"},
        {kF, 32846, "S&harpen"},
        {kF, 32793, "&Edge"},
        {kF, 0, nullptr},
        {kF, 32847, "&Negative"},
        {kF, 32788, "C&olorize..."},
    };
    return entries;
}

// A short menu with only top-level entries: Import, Export, a separator, Multi-Page and the JPEG
// settings.
const std::vector<CContextEntry>& GetContextMenuNoItems() {
    static const std::vector<CContextEntry> entries = {
        {nullptr, ID_IMPORT, "&Import..."},
        {nullptr, ID_EXPORT, "Ex&port..."},
        {nullptr, 0, nullptr},
        {nullptr, ID_MULTIPAGE, "&Multi-Page"},
        {nullptr, ID_JPEG_SETTINGS, "&Jpeg Settings..."},
    };
    return entries;
}
