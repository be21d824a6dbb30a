// The program's help requests: the contents (the overview page) and the page of a
// context id, asked for by a window (the main window for menu entries, a dialog for its
// Help button). A missing help file or viewer makes every request do nothing.
#pragma once

class QWidget;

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
};

// The overview page in the main help window.
void ShowHelpContents(QWidget* requester);
// The page of the context id in the context help window.
void ShowContextHelp(QWidget* requester, int contextId);
// F1 in the colorize dialog: the page of its context id in the help file's default
// window.
void ShowColorizeKeyHelp(QWidget* requester);
