// The export's dialogs: the encoder list (its entries, the stored selection, the
// no-selection message, the double-click), the folder chooser (its start and its
// results) and the JPEG settings (label, boxes, what OK stores and Cancel keeps), run
// from the window's commands where the window opens them.
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_table.h"
#include "app/window_fixture.h"
#include "io/encoder_choice.h"
#include "settings/setting_keys.h"
#include "settings/settings_store.h"
#include "support/modal_script.h"
#include "support/temp_dir.h"
#include "ui/dialog_helpers.h"
#include "ui/dialogs/encoder_dialog.h"
#include "ui/dialogs/folder_dialog.h"
#include "ui/dialogs/jpeg_dialog.h"
#include "ui/seam/qt_user_interface.h"

namespace {

// Reads the whole settings file as one string, so a test can tell whether a key was written at all
// rather than only what ReadSetting returns for it; a file that cannot be read gives an empty
// string.
std::string SettingsText() {
    std::ifstream in(GetSettingsFilePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

using ExportDialogs = WindowTest;

TEST_F(ExportDialogs, TheEncoderListShowsItsEntriesEachTimeAndWantsOneChosen) {
    // The entries and the stored selection's range are the encoder list's own (tested
    // with it); here the dialog shows them, keeps them when shown again, and asks for
    // a choice before OK.
    struct Case {
        int nInitial;
        int selectedRow;  // -1: none
    };
    // Case 1 starts at 3 and shows row 3 selected. Case 2 starts at 13, one past the last of the
    // 13 rows (0 to 12), so nothing is selected and OK takes the message path.
    for (const Case c : {Case{3, 3}, Case{13, -1}}) {
        CEncoderDialog dialog(window->UserInterface(), c.nInitial, nullptr);
        // The dialog is shown twice, so a second showing must neither add entries (the count stays
        // 13) nor lose or change the selection.
        for (int shown = 0; shown < 2; ++shown) {
            dialog.show();
            auto& list = Child<QListWidget>(dialog, "encoders");
            ASSERT_EQ(list.count(), 13);
            EXPECT_EQ(list.item(3)->text(), QString::fromUtf8(GetEncoderEntries()[3]));
            const QList<QListWidgetItem*> selected = list.selectedItems();
            // An empty selection becomes -1, so both cases compare the same way against
            // selectedRow.
            EXPECT_EQ(selected.isEmpty() ? -1 : list.row(selected.first()), c.selectedRow);
            dialog.hide();
        }
        dialog.show();
        auto& list = Child<QListWidget>(dialog, "encoders");
        CModalScript script;
        // Only with nothing selected does OK raise a message box; the script is told to answer it
        // so the click returns. With a selection, no box is expected.
        if (c.selectedRow < 0)
            script.Answer();
        QTest::mouseClick(&Child<QPushButton>(dialog, "ok"), Qt::LeftButton);
        if (c.selectedRow >= 0) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.m_nEncoder, c.selectedRow);
            // An accepted dialog has nothing left to check, so the message and double-click checks
            // are skipped.
            continue;
        }
        // After the message the dialog is still open and waiting for a choice.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(script.messages,
                  std::vector<std::string>{
                      "Information: Please select some of the available encoders, in the list to "
                      "the right. Your exported images will be saved in that format."});
        // Double-clicking row 10 both selects it and accepts, with no press on OK.
        ClickEntry(list, 10, true);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_nEncoder, 10);
    }
}

// With encoder 0 and the first temp folder stored, the export must open the encoder list on row 0
// and the folder chooser on the stored folder. It then writes the picture under its own base name
// with the newly chosen format's extension (pic.png becomes pic.bmp) into the folder chosen now.
// Afterwards both settings hold the new choices.
TEST_F(ExportDialogs, AnIndividualExportWritesTheChosenFormatIntoTheChosenFolder) {
    CTempDir stored, chosen;
    WriteSetting(settings_keys::kExportIndividualEncoder, 0);
    WriteSetting(settings_keys::kExportFolders, stored.path());
    AddItem(24, 16, 16, "/nowhere/pic.png");
    CModalScript script;
    // Each handler is keyed by the dialog type it answers and runs when that dialog is opened by
    // the command.
    script.On<CEncoderDialog>([](CEncoderDialog& dialog) {
        auto& list = Child<QListWidget>(dialog, "encoders");
        EXPECT_EQ(list.row(list.selectedItems().value(0)), 0);
        ClickEntry(list, 1, true);  // Windows Bitmaps (*.bmp)
    });
    script.On<QFileDialog>([&](QFileDialog& folders) {
        EXPECT_EQ(folders.windowTitle(), QStringLiteral("Select destination folder"));
        EXPECT_EQ(folders.directory().absolutePath(), QString::fromStdString(stored.path()));
        folders.setDirectory(QString::fromStdString(chosen.path()));
        // Accepting after only setting the directory, with no file picked, makes that directory
        // the chooser's result.
        static_cast<QDialog&>(folders).accept();
    });
    EXPECT_TRUE(window->RunCommand(ID_EXPORT));
    EXPECT_TRUE(std::filesystem::exists(chosen.file("pic.bmp")));
    EXPECT_EQ(ReadSetting(settings_keys::kExportIndividualEncoder), 1);
    EXPECT_EQ(ReadSetting(settings_keys::kExportFolders), chosen.path());
}

// DoModal returns 1 on accept and 2 on reject. An initial folder that does not exist ("gone") or
// is empty opens at the home folder. Accepting returns the folder shown, and rejecting leaves the
// selection empty.
TEST(FolderDialog, OpensAtTheInitialFolderAndAnswersOneOrTwo) {
    CTempDir start, other;
    struct Case {
        std::string initial;
        bool accept;
        QString shownAt;
        int result;
        std::string selected;
    };
    const Case cases[] = {
        {start.path(), true, QString::fromStdString(start.path()), 1, start.path()},
        {start.path(), false, QString::fromStdString(start.path()), 2, ""},
        {start.file("gone"), true, QDir::homePath(), 1, QDir::homePath().toStdString()},
        {"", false, QDir::homePath(), 2, ""},
    };
    for (const Case& c : cases) {
        CFolderDialog dialog("Select destination folder", c.initial, nullptr);
        CModalScript script;
        script.On<QFileDialog>([&c](QFileDialog& folders) {
            EXPECT_EQ(folders.directory().absolutePath(), c.shownAt);
            EXPECT_TRUE(folders.testOption(QFileDialog::ShowDirsOnly));
            if (c.accept)
                static_cast<QDialog&>(folders).accept();
            else
                folders.reject();
        });
        // The initial folder is streamed into any failure message, so it names the case that
        // failed.
        EXPECT_EQ(dialog.DoModal(), c.result) << c.initial;
        EXPECT_EQ(dialog.m_strSelectedFolder, c.selected) << c.initial;
    }
}

// Traced from the 50% default: End gives 100%, both boxes ticked, OK stores 100 and 24 (8 for
// optimize plus 16 for progressive). Home gives 0%, no ticks, OK stores 0 and 0. PageUp moves one
// page to 60%, but Escape leaves 50 and 0 in place.
TEST_F(ExportDialogs, JpegSettingsFollowTheirKeysOkStoresCancelKeeps) {
    // What OK stores and in which order is the JPEG settings' own (tested with them);
    // here the slider's keys move the label, the boxes toggle, Return accepts, Escape
    // cancels, and the next opening shows what is stored.
    struct Case {
        Qt::Key sliderKey;
        bool toggle, ok;
        const char* label;  // after the key
        int jpgc, jpgo;     // stored afterwards
    };
    const Case cases[] = {
        {Qt::Key_End, true, true, "Compression level: 100%", 100, 24},
        {Qt::Key_Home, false, true, "Compression level: 0%", 0, 0},
        {Qt::Key_PageUp, true, false, "Compression level: 60%", 50, 0},
    };
    for (const Case& c : cases) {
        // Rerunning the fixture gives each case a new window and settings, so every case opens on
        // the 50% default with both boxes clear.
        TearDown();
        SetUp();
        CModalScript script;
        script.On<CJpegDialog>([&c](CJpegDialog& dialog) {
            auto& level = Child<QLabel>(dialog, "level");
            auto& slider = Child<QSlider>(dialog, "compression");
            auto& progressive = Child<QCheckBox>(dialog, "progressive");
            auto& optimize = Child<QCheckBox>(dialog, "optimize");
            EXPECT_EQ(level.text(), QStringLiteral("Compression level: 50%"));
            // The expected text matches the check box's own spelling exactly, including its access
            // key.
            EXPECT_EQ(progressive.text(), QStringLiteral("&Progessive"));
            EXPECT_EQ(optimize.text(), QStringLiteral("&Optimize"));
            EXPECT_FALSE(progressive.isChecked() || optimize.isChecked());
            QTest::keyClick(&slider, c.sliderKey);
            EXPECT_EQ(level.text().toStdString(), c.label);
            if (c.toggle) {
                Toggle(progressive);
                Toggle(optimize);
            }
            QTest::keyClick(&dialog, c.ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_TRUE(window->RunCommand(ID_JPEG_SETTINGS));
        EXPECT_EQ(ReadSetting(settings_keys::kJpegCompression), c.jpgc) << c.label;
        EXPECT_EQ(ReadSetting(settings_keys::kJpegOptions), c.jpgo) << c.label;
        // The key name appears in the settings file only after OK, so in the Escape case the 50
        // read back is not a stored value.
        EXPECT_EQ(SettingsText().find("jpgc") != std::string::npos, c.ok) << c.label;
        // The next time the dialog opens on what is stored.
        CModalScript again;
        again.On<CJpegDialog>([&c](CJpegDialog& dialog) {
            EXPECT_EQ(Child<QSlider>(dialog, "compression").value(), c.jpgc);
            // Bit 8 of the stored options ticks optimize and bit 16 ticks progressive, matching
            // the 24 stored when both are ticked.
            EXPECT_EQ(Child<QCheckBox>(dialog, "optimize").isChecked(), (c.jpgo & 8) != 0);
            EXPECT_EQ(Child<QCheckBox>(dialog, "progressive").isChecked(), (c.jpgo & 16) != 0);
            // Rejecting closes this second opening without storing anything.
            dialog.reject();
        });
        EXPECT_TRUE(window->RunCommand(ID_JPEG_SETTINGS));
    }
}
