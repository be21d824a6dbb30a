// CCliUserInterface: the seam for velmora-cli. Nothing is asked: messages go to
// standard error, questions take their first answer (OK, Yes), and the dialogs
// answer with the values the command line gave.
#pragma once

#include <deque>
#include <iostream>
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
};
