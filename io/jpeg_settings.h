// The command that edits the frame's JPEG settings through the JPEG settings dialog.
#pragma once

#include "io/export_options.h"

class CUserInterface;

// Jpeg Settings: opens the dialog on the current settings; on OK stores them in the
// options and writes "jpgc", then "jpgo". Cancel changes nothing.
void OnJpegSettings(CExportOptions& options, CUserInterface& ui);
