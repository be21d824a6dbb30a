// CCliUserInterface: the seam for velmora-cli. Nothing is asked: messages go to
// standard error and questions take their first answer (OK, Yes). Edits get their
// values from the command line through the dispatcher's given-parameter entries, so
// the parameter dialogs and the colour chooser answer Cancel; the encoder list and
// the folder chooser answer what the command line named.
#pragma once

#include <iostream>
#include <optional>
#include <string>

#include "seam/user_interface.h"

class CCliUserInterface : public CUserInterface {
public:
    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon,
                             MessageButtons buttons) override;
    bool ChooseColor(kit::Color, kit::Color&) override { return false; }
    bool ShowColorizeDialog(CColorizeValues&) override { return false; }
    bool ShowResampleDialog(CResampleFields&) override { return false; }
    bool ShowRotateDialog(CRotateValues&) override { return false; }
    // No file dialogs: the command line names the files.
    bool ShowImportDialog(CImportDialogFields&) override { return false; }
    bool ShowExportDialog(CExportDialogFields&) override { return false; }
    bool ShowEncoderDialog(int& nEncoder) override;
    int ShowFolderDialog(const std::string& title, const std::string& initialFolder,
                         std::string& selectedFolder) override;
    bool ShowJpegDialog(CJpegValues&) override { return false; }
    // Progress on standard error when it is a terminal and the work takes a while.
    std::unique_ptr<CProgressWindow> CreateProgressWindow(CProgressWindow* pOwner) override;
    void EnableMainWindow(bool) override {}

    void RedrawPreviewNow() override {}
    void FocusPreview() override {}
    void ProcessPendingEvents() override {}
    bool HandlesEvents() const override { return false; }
    uint64_t TickCount() override;
    void CloseApplication() override {}

    std::optional<int> encoder;  // the encoder list's answer
    std::string folder;          // the folder chooser's answer; empty cancels
};
