// Help requests. The help file and its viewer are not part of the program yet, which
// is the case of a missing help file: every request does nothing.
#include "ui/help_requests.h"

void ShowHelpContents(QWidget*) {}

void ShowContextHelp(QWidget*, int) {}

void ShowColorizeKeyHelp(QWidget*) {}
