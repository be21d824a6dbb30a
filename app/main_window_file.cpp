// The File menu's commands.
#include "app/main_window.h"
#include "io/export_pipeline.h"
#include "io/icon_set_command.h"
#include "io/import_pipeline.h"
#include "io/jpeg_settings.h"
#include "kit/color_profile.h"
#include "settings/setting_keys.h"
#include "ui/list/icon_view.h"
#include "ui/seam/qt_user_interface.h"

void CMWnd::OnImport() {
    m_pImport->OnImport();
}

void CMWnd::OnExport() {
    m_pExport->OnExport();
}

void CMWnd::OnMultiPage() {
    // Any non-zero value counts as on, so the toggle always leaves exactly 0 or 1 in the option.
    m_options.m_bMultiPage = m_options.m_bMultiPage ? 0 : 1;
}

void CMWnd::OnDontExportInvalid() {
    m_options.m_bDontExportInvalid = m_options.m_bDontExportInvalid ? 0 : 1;
}

void CMWnd::OnPngEntriesAll() {
    // Unlike the two toggles above, this one and the next write the new value to its setting at
    // once.
    m_options.m_bPngEntriesAll = m_options.m_bPngEntriesAll ? 0 : 1;
    WriteSetting(settings_keys::kPngEntriesAll, m_options.m_bPngEntriesAll);
}

void CMWnd::OnPngSmallest() {
    m_options.m_bPngSmallest = m_options.m_bPngSmallest ? 0 : 1;
    WriteSetting(settings_keys::kPngSmallest, m_options.m_bPngSmallest);
}

// The decoders read the process-wide switch; the setting keeps it for the next start.
void CMWnd::OnConvertColors() {
    // The current state is read from the process-wide switch rather than from a member, so the
    // toggle flips what the decoders are actually using.
    const bool on = !kit::color::convertToSrgb();
    kit::color::setConvertToSrgb(on);
    WriteSetting(settings_keys::kConvertColors, on ? 1 : 0);
}

void CMWnd::OnJpegSettings() {
    ::OnJpegSettings(m_options, *m_pUi);
}

void CMWnd::OnAppExit() {
    close();
}

void CMWnd::OnExportIconSet() {
    CIconSetOutcome outcome;
    // The outcome is a local and is dropped when the handler returns.
    RunIconSetCommand(*m_pUi, GetCommandItems(m_images, *m_pList), m_iconSetValues, outcome,
                      &m_flags, GetListItems(m_images, *m_pList));
}

void CMWnd::OnExportCursor() {
    // The path is a local, so whatever the command leaves in it is dropped on return.
    std::string path;
    RunCursorExportCommand(*m_pUi, GetCommandItems(m_images, *m_pList), path, &m_flags);
}

void CMWnd::OnExportAnimatedCursor() {
    std::string path;
    // The same command as the plain cursor export, asked for the animated kind.
    RunCursorExportCommand(*m_pUi, GetCommandItems(m_images, *m_pList), path, &m_flags,
                           CursorExportKind::Animated);
}
