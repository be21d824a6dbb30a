// The JPEG settings command.
#include "io/jpeg_settings.h"

#include "forms/jpeg_values.h"
#include "seam/user_interface.h"
#include "settings/setting_keys.h"

void OnJpegSettings(CExportOptions& options, CUserInterface& ui) {
    CJpegValues values;
    // The two flag bits of m_nJpegOptions become the dialog's check boxes, and the compression
    // level is passed to the dialog unchanged.
    values.m_bOptimize = (options.m_nJpegOptions & JPEG_OPT_OPTIMIZE) != 0;
    values.m_bProgressive = (options.m_nJpegOptions & JPEG_OPT_PROGRESSIVE) != 0;
    values.m_nCompression = options.m_nJpegCompression;
    if (!ui.ShowJpegDialog(values))
        return;

    options.m_nJpegCompression = values.m_nCompression;
    // The options word is rebuilt from the two boxes alone: both ticked gives JPEG_OPT_OPTIMIZE |
    // JPEG_OPT_PROGRESSIVE, neither gives 0.
    options.m_nJpegOptions = (values.m_bOptimize ? JPEG_OPT_OPTIMIZE : 0u) |
                             (values.m_bProgressive ? JPEG_OPT_PROGRESSIVE : 0u);
    WriteSetting(settings_keys::kJpegCompression, options.m_nJpegCompression);
    WriteSetting(settings_keys::kJpegOptions, static_cast<int>(options.m_nJpegOptions));
}
