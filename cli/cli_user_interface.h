// CCliUserInterface: the seam for velmora-cli. Nothing is asked: messages go to
// standard error, questions take their first answer (OK, Yes), and the dialogs
// answer with the values the command line gave.
#pragma once

#include <deque>
#include <iostream>
#include <optional>
#include <string>

#include "ops/colorize_values.h"
#include "ops/resample_fields.h"
#include "ops/rotate_values.h"
#include "seam/user_interface.h"

class CCliUserInterface : public CUserInterface {
public:
    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon,
                             MessageButtons buttons) override;
    bool ChooseColor(kit::Color initial, kit::Color& chosen) override;
    bool ShowColorizeDialog(CColorizeValues& values) override;
    bool ShowResampleDialog(CResampleFields& fields) override;
    bool ShowRotateDialog(CRotateValues& values) override;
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
    uint64_t TickCount() override;
    void CloseApplication() override {}

    std::deque<kit::Color> colors;
    int hue = 0, saturation = 0, blend = 0;
    long width = 0, height = 0;
    int method = 2;
    double angle = 0;
    bool keepSize = false;
    std::optional<int> encoder;  // the encoder list's answer
    std::string folder;          // the folder chooser's answer; empty cancels
};
