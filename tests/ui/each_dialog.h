// Every dialog of the program (and the Test Icon window), each made on its own with
// values the maker owns, for the tests that hold for all of them: names for screen
// readers, access keys, F1.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "forms/colorize_values.h"
#include "forms/icon_set_values.h"
#include "forms/jpeg_values.h"
#include "forms/resample_fields.h"
#include "forms/rotate_values.h"
#include "forms/size_set_values.h"
#include "model/image_collection.h"
#include "ops/palette_editor.h"
#include "seam/row_selection.h"
#include "support/scripted_ui.h"
#include "ui/dialogs/colorize_dialog.h"
#include "ui/dialogs/encoder_dialog.h"
#include "ui/dialogs/icon_set_dialog.h"
#include "ui/dialogs/jpeg_dialog.h"
#include "ui/dialogs/palette_editor_dialog.h"
#include "ui/dialogs/resample_dialog.h"
#include "ui/dialogs/rotate_dialog.h"
#include "ui/dialogs/size_set_dialog.h"
#include "ui/test_icon/test_icon_window.h"

struct CDialogMaker {
    const char* name;
    // The page F1 opens and the help window type it opens in.
    const char* helpTopic;
    const char* helpWindow;
    std::function<std::unique_ptr<QWidget>()> make;
};

class CEachDialog {
public:
    CEachDialog() {
        m_resample.width = 32;
        m_resample.height = 32;
        m_paletted.create(2, 2, 4);
    }

    std::vector<CDialogMaker> Makers() {
        return {
            {"Resample", "/Resample.htm", "wnd_context",
             [this] { return std::make_unique<CResample>(m_resample, nullptr); }},
            {"Rotate", "/Rotate.htm", "wnd_context",
             [this] { return std::make_unique<CRotate>(m_rotate, nullptr); }},
            // F1 in the colorize dialog opens its page in the help file's own window.
            {"Colorize", "/Colorize.htm", "wnd_main",
             [this] { return std::make_unique<CColorize>(m_colorize, nullptr); }},
            {"JPEG settings", "/ExportFormats.htm", "wnd_context",
             [this] { return std::make_unique<CJpegDialog>(m_jpeg, nullptr); }},
            {"Encoder list", "/ExportFormats.htm", "wnd_context",
             [this] { return std::make_unique<CEncoderDialog>(m_ui, 0, nullptr); }},
            {"Create Icon Sizes", "/SizeSet.htm", "wnd_context",
             [this] { return std::make_unique<CSizeSetDialog>(m_sizes, nullptr); }},
            {"Export Icon Set", "/IconSet.htm", "wnd_context",
             [this] { return std::make_unique<CIconSetDialog>(m_iconSet, m_ui, nullptr); }},
            {"Palette editor", "/PaletteEditor.htm", "wnd_context",
             [this] {
                 return std::make_unique<CPaletteEd>(
                     m_paletted, CountShownPaletteEntries(m_paletted.palette()), nullptr);
             }},
            {"Test Icon", "/TestIcon.htm", "wnd_context",
             [this] { return std::make_unique<CTestIconWindow>(m_images, m_rows, nullptr); }},
        };
    }

private:
    CResampleFields m_resample;
    CRotateValues m_rotate;
    CColorizeValues m_colorize;
    CJpegValues m_jpeg;
    CSizeSetValues m_sizes;
    CIconSetValues m_iconSet;
    CScriptedUserInterface m_ui;
    kit::Image m_paletted;
    CImageCollection m_images;
    CRowSelectionState m_rows;
};
