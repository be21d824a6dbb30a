// CExportOptions: the main frame's export options: the mode, the size rule, the JPEG
// settings every JPEG export applies and the PNG choices of icons and PNG files.
#pragma once

#include <cstdint>

// JPEG encoder option bits, as the kit's JPEG writer reads them.
inline constexpr uint32_t JPEG_OPT_OPTIMIZE = 8;
inline constexpr uint32_t JPEG_OPT_PROGRESSIVE = 16;

struct CExportOptions {
    // 1: one file (an icon file for several items); 0: a file per item.
    int m_bMultiPage = 0;
    // 1: items whose width differs from their height are not written.
    int m_bDontExportInvalid = 0;
    // Compression level in percent, 0 is best quality; the quality is 100 minus it.
    int m_nJpegCompression = 50;
    uint32_t m_nJpegOptions = 0;
    // 1: icon files hold every 32-bit image as a PNG entry (else only the large ones).
    int m_bPngEntriesAll = 0;
    // 1: PNG files and icons' PNG entries are compressed for the smallest size (slow).
    int m_bPngSmallest = 0;
};
