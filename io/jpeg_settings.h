// The JPEG settings dialog's values and the command that edits the frame's JPEG
// settings through it.
#pragma once

#include <string>

#include "io/export_options.h"

class CUserInterface;

struct CJpegValues {
    int m_nCompression = 50;  // slider position 0..100
    bool m_bProgressive = false;
    bool m_bOptimize = false;
};

// The label above the slider: "Compression level: 50%".
std::string FormatCompressionLabel(int nCompression);

// Jpeg Settings: opens the dialog on the current settings; on OK stores them in the
// options and writes "jpgc", then "jpgo". Cancel changes nothing.
void OnJpegSettings(CExportOptions& options, CUserInterface& ui);
