// The program's help requests, answered by our help viewer (CHelpWindow) from the help
// file Velmora.chm: the contents (the overview page in the main window type), the page
// of a context id (in the context window type), and F1 in the colorize dialog (its
// page in the file's default window). A missing or unreadable help file is named in
// one message for each request, and nothing opens.
#pragma once

#include <string>

class QWidget;
class CHelpWindow;

// Context ids of the help pages.
enum HelpContext : int {
    HELP_COLOR_MODES = 1020,
    HELP_COLORIZE = 1030,
    HELP_EXPORT_FORMATS = 1040,
    HELP_TRANSPARENT_COLOR = 1070,
    HELP_RESAMPLE = 1080,
    HELP_ROTATE = 1090,
    HELP_THRESHOLD = 1120,
    HELP_PALETTE_EDITOR = 1130,
    HELP_SIZE_SET = 1140,
    HELP_TEST_ICON = 1150,
    HELP_ICON_SET = 1160,
    HELP_CURSORS = 1170,
};

// The overview page in the main help window.
void ShowHelpContents(QWidget* requester);
// The page of the context id in the context help window.
void ShowContextHelp(QWidget* requester, int contextId);
// F1 in the colorize dialog: the page of its context id in the help file's default
// window.
void ShowColorizeKeyHelp(QWidget* requester);

// The help viewer's commands.
enum HelpCommand : int {
    HH_DISPLAY_TOPIC = 0,  // the location's page, else the window type's default page
    HH_HELP_CONTEXT = 15,  // the page the file maps the data (a context id) to
};

// Opens help as the location says: "FILE", "FILE::/PAGE", each optionally followed by
// ">WINDOWTYPE" (without one, the file's default window). The help window belongs to
// the requester's window, so that it can be used while a dialog is open. Returns the
// window, or nullptr when the file cannot be read (after a message naming it).
CHelpWindow* ShowHelp(QWidget* requester, const std::string& location, int command, int data);

// The help file: set at start-up to the program folder's Velmora.chm; until then the
// running program's folder is taken.
void SetHelpPath(const std::string& path);
std::string HelpPath();

// The open help window of the window type; nullptr when there is none.
CHelpWindow* FindHelpWindow(const std::string& windowType);
