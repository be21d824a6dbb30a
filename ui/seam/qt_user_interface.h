// CQtUserInterface: the core's seam to the person, with real Qt windows: message
// boxes, the colour dialog, the parameter dialogs (ui/dialogs/), the Import and
// Export file dialogs, the encoder list, the folder chooser and the JPEG settings,
// progress windows, enabling the main window, the preview and the event loop.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <functional>

#include "seam/user_interface.h"

class QWidget;
class CIconEditor;

class CQtUserInterface : public CUserInterface {
public:
    CQtUserInterface(QWidget* mainWindow, CIconEditor* preview);

    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    bool ChooseColor(kit::Color initial, kit::Color& chosen) override;
    bool ShowColorizeDialog(CColorizeValues& values) override;
    bool ShowResampleDialog(CResampleFields& fields) override;
    bool ShowRotateDialog(CRotateValues& values) override;
    bool ShowSizeSetDialog(CSizeSetValues& values) override;
    bool ShowImportDialog(CImportDialogFields& fields) override;
    bool ShowExportDialog(CExportDialogFields& fields) override;
    bool ShowEncoderDialog(int& nEncoder) override;
    int ShowFolderDialog(const std::string& title, const std::string& initialFolder,
                         std::string& selectedFolder) override;
    bool ShowJpegDialog(CJpegValues& values) override;
    bool ShowIconSetDialog(CIconSetValues& values) override;
    void ShowTextToCopy(const std::string& title, const std::string& text) override;
    void ShowStatusText(const std::string& text) override;
    std::unique_ptr<CProgressWindow> CreateProgressWindow(CProgressWindow* pOwner) override;
    std::unique_ptr<CProgressWindow> CreateCancellableProgressWindow() override;
    void EnableMainWindow(bool bEnable) override;
    void RedrawPreviewNow() override;
    void FocusPreview() override;
    void ProcessPendingEvents() override;
    void WaitForEvents(uint64_t nMaxMilliseconds) override;
    uint64_t TickCount() override;
    void CloseApplication() override;

    // What CloseApplication does (the main window's direct close).
    std::function<void()> m_onCloseApplication;
    // Where ShowStatusText writes (the main window's message pane).
    std::function<void(const QString&)> m_onStatusText;

private:
    QPointer<QWidget> m_pMainWindow;
    CIconEditor* m_pPreview;
    QElapsedTimer m_clock;
};

// The filter list "description|pattern;pattern|...|" in Qt's form: one entry per
// pair, "description (pattern pattern)" with the patterns as written, "*.*" as "*".
// The dialogs match them without regard to case.
QStringList ToQtNameFilters(const std::string& filter);
