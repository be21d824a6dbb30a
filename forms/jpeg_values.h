// The JPEG settings dialog's values.
#pragma once

#include <string>

struct CJpegValues {
    int m_nCompression = 50;  // slider position 0..100
    bool m_bProgressive = false;
    bool m_bOptimize = false;
};

// The label above the slider: "Compression level: 50%".
std::string FormatCompressionLabel(int nCompression);
