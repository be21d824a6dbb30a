// The main window's behaviour: the settings read at start-up, the close paths and the
// settings each writes, the list's rows and selection across a rebuild, the preview
// following the selection and its drawing and pick mode, the threshold preview ended
// by a key or a close, dropped files, the import dialog's filters, progress windows.
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/command_table.h"
#include "app/velmora_app.h"
#include "io/icon_set_command.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "ops/operation_codes.h"
#include "settings/setting_keys.h"
#include "support/modal_answerer.h"
#include "support/modal_script.h"
#include "support/temp_dir.h"
#include "ui/dialogs/jpeg_dialog.h"
#include "ui/help/help_requests.h"
#include "ui/seam/progress_dialog.h"
#include "ui/seam/qt_user_interface.h"
#include "window_fixture.h"

namespace {

// A key counts as stored when reading it with the default -12345 gives anything else, so a key
// that really holds -12345 reads as absent.
bool HasSetting(const char* key) {
    return ReadSettingInt(key, -12345) != -12345;
}

}  // namespace

using Window = WindowTest;

// Each case builds a fresh window and settings file, sets state unlike the read defaults, then
// calls close(). Only the normal close is accepted. A refused close stores none of the settings
// written on close and none of those written when the window is destroyed.
TEST_F(Window, CloseWritesItsSettingsOnEachPathAsItShould) {
    struct Case {
        const char* what;
        // Copied into m_bBusy; a close refused while busy must leave m_bCloseRequested equal to
        // it.
        int busy;
        // Copied into the preview's m_bThresholdRunning; a close refused during the preview must
        // leave m_bCloseAfterThreshold equal to it.
        int threshold;
        bool closes;
        bool closeSettings;    // toolbar, statusbar, backgroundmode, backcolor
        bool destroySettings;  // dei and the window's place and size
    };
    const Case cases[] = {
        {"a normal close", 0, 0, true, true, true},
        {"during an import", 1, 0, false, false, false},
        {"during the threshold preview", 0, 1, false, false, false},
    };
    for (const Case& c : cases) {
        // TearDown destroys the previous case's window, whose close may have written settings, and
        // SetUp then deletes the settings file, so each case reads only what its own close wrote.
        TearDown();
        SetUp();
        // The hidden toolbar, colour 0x123456 and m_bDontExportInvalid 1 all differ from the
        // defaults used when reading, so a missing write cannot pass.
        window->ToolBar()->hide();
        window->Background().m_clrBackground = 0x123456;
        window->ExportOptions().m_bDontExportInvalid = 1;
        window->Flags().m_bBusy = c.busy;
        window->Preview()->State().m_bThresholdRunning = c.threshold;
        // close() returns true only when the window accepts the close.
        EXPECT_EQ(window->close(), c.closes) << c.what;
        EXPECT_EQ(HasSetting("toolbar"), c.closeSettings) << c.what;
        EXPECT_EQ(HasSetting("backcolor"), c.closeSettings) << c.what;
        EXPECT_EQ(HasSetting("dei"), c.destroySettings) << c.what;
        EXPECT_EQ(HasSetting("r"), c.destroySettings) << c.what;
        if (c.closeSettings) {
            // Each key is read with a default opposite to the expected value, so toolbar must
            // really be stored as 0, not merely absent.
            EXPECT_EQ(ReadSettingInt("toolbar", 1), 0);
            EXPECT_EQ(ReadSettingInt("statusbar", 0), 1);
            EXPECT_EQ(ReadSettingInt("backcolor", 0), 0x123456);
            EXPECT_EQ(ReadSettingInt("dei", 0), 1);
            // "r" and "b" are compared with the window's width and height as they stand after the
            // close.
            EXPECT_EQ(ReadSettingInt("r", 0), window->width());
            EXPECT_EQ(ReadSettingInt("b", 0), window->height());
        }
        // Only the busy case records a pending close request; the normal close and the threshold
        // case leave it 0.
        EXPECT_EQ(window->Flags().m_bCloseRequested.load(), c.busy) << c.what;
        EXPECT_EQ(window->Preview()->State().m_bCloseAfterThreshold, c.threshold) << c.what;
        // Cleared so that the window torn down by the next case, or by the fixture, is not busy.
        window->Flags().m_bBusy = 0;
    }
}

// A plain test rather than the fixture, because the window must come from
// CVelmoraApp::InitInstance, which reads the settings. The file is deleted first, so only the keys
// below are stored.
TEST(StartUp, TheWindowStartsWithEverySettingTheLastCloseWrote) {
    std::filesystem::remove(GetSettingsFilePath());
    struct Case {
        const char* key;
        int value;  // none is the key's default
        // Reads the window's state back as an int, turning a checked or hidden state into 0 or 1
        // so it can be compared with the stored value.
        std::function<int(CMWnd&)> shown;
    };
    const Case cases[] = {
        {"toolbar", 0, [](CMWnd& w) { return w.ToolBar()->isHidden() ? 0 : 1; }},
        {"statusbar", 0, [](CMWnd& w) { return w.statusBar()->isHidden() ? 0 : 1; }},
        {"backgroundmode", 0,
         [](CMWnd& w) { return w.Action(ID_BACKGROUND_COLOR)->isChecked() ? 1 : 0; }},
        {"backcolor", 0x102030,
         [](CMWnd& w) { return static_cast<int>(w.Background().m_clrBackground); }},
        {"dei", 1, [](CMWnd& w) { return w.Action(ID_DONT_EXPORT_INVALID)->isChecked() ? 1 : 0; }},
        {"jpgc", 70, [](CMWnd& w) { return w.ExportOptions().m_nJpegCompression; }},
        {"jpgo", 16, [](CMWnd& w) { return static_cast<int>(w.ExportOptions().m_nJpegOptions); }},
        {"ZoomAlias", 1, [](CMWnd& w) { return w.Action(ID_ANTIALIAS)->isChecked() ? 1 : 0; }},
        {"r", 700, [](CMWnd& w) { return w.width(); }},
        {"b", 560, [](CMWnd& w) { return w.height(); }},
    };
    // Every key is written before the app exists, so start-up has to read each one.
    for (const Case& c : cases)
        WriteSettingInt(c.key, c.value);
    {
        // The block scope destroys the app and its window before the cleanup below.
        CVelmoraApp app;
        // An empty argument list, so no files are opened at start-up.
        ASSERT_TRUE(app.InitInstance({}));
        CMWnd& window = *app.MainWindow();
        QApplication::processEvents();
        // Action check states are read only after UpdateCommandUI has refreshed them from the
        // window's state.
        window.UpdateCommandUI();
        for (const Case& c : cases)
            EXPECT_EQ(c.shown(window), c.value) << c.key;
    }
    SetHelpPath({});
    QApplication::processEvents();
}

// CloseApplication through the user-interface seam does not destroy the window at once.
// Destruction runs from the event loop, and then the items are gone and both the close and the
// destroy settings are stored.
TEST_F(Window, ACloseCarriedOutAfterRunningWorkWritesEverySettingAndEndsTheWindow) {
    AddItem(24, 16, 16, "/nowhere/a.png");
    window->ToolBar()->hide();
    window->statusBar()->hide();
    window->Background().m_nBackgroundMode = 0;
    window->Background().m_clrBackground = 0x123456;
    window->UserInterface().CloseApplication();
    EXPECT_FALSE(window->IsDestroyed());  // not while the work that asked is on the stack
    QApplication::processEvents();
    EXPECT_TRUE(window->IsDestroyed());
    EXPECT_TRUE(window->Images().m_arrImages.empty());
    EXPECT_EQ(ReadSettingInt("toolbar", 1), 0);
    EXPECT_EQ(ReadSettingInt("statusbar", 1), 0);
    // Read with default 1, so only a stored 0 passes.
    EXPECT_EQ(ReadSettingInt("backgroundmode", 1), 0);
    EXPECT_EQ(ReadSettingInt("backcolor", 0), 0x123456);
    EXPECT_TRUE(HasSetting("dei"));
    EXPECT_TRUE(HasSetting("b"));
}

// Only the logo item points at a real file, 1536 bytes long. Its size column shows 1536 / 1024 =
// 1.50 KB. The other paths only supply names and extensions for the type column.
TEST_F(Window, RowsShowTheirTextsInDepthGroupsDeepestFirst) {
    CTempDir dir;
    const std::string path = dir.file("logo.wbmp");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 1536 filler bytes; only the file's size is used, never its content.
        std::fwrite(std::string(1536, 'x').data(), 1, 1536, f);
        std::fclose(f);
    }
    AddItem(1, 32, 32, "/nowhere/mono.bmp");
    // A 24-bit item with an alpha plane. It sorts among the 24-bit items in the collection but
    // shows in the 32-bit group on screen.
    AddItem(24, 48, 48, path, true);
    AddItem(24, 64, 64, "/nowhere/anim.mng");
    AddItem(8, 32, 16, "/nowhere/scan.tiff");
    // Collection order: depth ascending, the 24-bit ones by width: mono, scan, anim, logo.
    EXPECT_EQ(List().ColumnText(0, 3), "Windows Bitmap");
    EXPECT_EQ(List().ColumnText(1, 3), "Tagged Image Format");
    EXPECT_EQ(List().ColumnText(1, 2), "256");
    EXPECT_EQ(List().ColumnText(2, 1), "64 x 64, Invalid File Size");
    // The .mng extension gives an empty type column.
    EXPECT_EQ(List().ColumnText(2, 3), "");
    // The name column holds the base name only, padded with 96 spaces.
    EXPECT_EQ(List().ColumnText(3, 0), "logo.wbmp" + QString(96, ' '));
    EXPECT_EQ(List().ColumnText(3, 1), "48 x 48,      1.50 KB");
    EXPECT_EQ(List().ColumnText(3, 2), "No Palette");
    EXPECT_EQ(List().ColumnText(3, 3), "Wireless Bitmap");
    // On screen the groups go 32-bit (logo), 24-bit (anim), 8-bit (scan), 1-bit (mono).
    std::vector<int> tops;
    // Row tops are gathered in collection order; a smaller top sits higher on screen.
    for (int row = 0; row < List().GetRowCount(); ++row)
        tops.push_back(List().RowRect(row).top());
    EXPECT_LT(tops[3], tops[2]);
    EXPECT_LT(tops[2], tops[1]);
    EXPECT_LT(tops[1], tops[0]);
    // The status follows the size: 32 x 16 is ICON_SIZE_INVALID, 64 x 64 is ICON_SIZE_LARGE and 48
    // x 48 is ICON_SIZE_OK.
    EXPECT_EQ(window->Images().m_arrImages[1].m_nSizeStatus, ICON_SIZE_INVALID);
    EXPECT_EQ(window->Images().m_arrImages[2].m_nSizeStatus, ICON_SIZE_LARGE);
    EXPECT_EQ(window->Images().m_arrImages[3].m_nSizeStatus, ICON_SIZE_OK);
}

// After a rebuild a single selected item is found again by its file name, since its row may move.
// With several rows selected, the rebuild leaves nothing selected and the mark at -1.
TEST_F(Window, ARebuildSelectsTheSingleCurrentItemAgainButNotSeveral) {
    AddItem(24, 16, 16, "/nowhere/a.png");
    AddItem(24, 32, 32, "/nowhere/b.png");
    AddItem(24, 48, 48, "/nowhere/c.png");
    ClickRow(1);
    ASSERT_EQ(List().GetSelectedRows(), std::vector<int>{1});
    // Copied before the command, because the rebuild may change which item sits at index 1.
    const std::string name = window->Images().m_arrImages[1].m_strFileName;
    // Mirror edits every selected item and rebuilds the list.
    EXPECT_TRUE(window->RunCommand(32808));
    ASSERT_EQ(List().GetSelectedRows().size(), 1u);
    EXPECT_EQ(
        window->Images().m_arrImages[static_cast<size_t>(List().GetSelectionMark())].m_strFileName,
        name);

    // Selecting every row makes the next command edit several items.
    List().OnSelectAll();
    EXPECT_TRUE(window->RunCommand(32808));
    EXPECT_EQ(List().GetSelectedCount(), 0);
    EXPECT_EQ(List().GetSelectionMark(), -1);
}

// The window must be active so that focus really moves to the dialog and back. The preview and the
// command states must follow the list's selection, not whichever row takes focus when the dialog
// closes.
TEST_F(Window, ThePreviewFollowsTheSelectionNotTheRowThatGetsTheFocusBack) {
    AddItem(24, 16, 16, "/nowhere/a.png");
    AddItem(24, 32, 32, "/nowhere/b.png");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // CModalScript rejects the JPEG settings dialog as soon as it opens; RunCommand still returns
    // true for the cancelled dialog.
    const auto cancelDialog = [&] {
        CModalScript script;
        script.On<CJpegDialog>([](CJpegDialog& dialog) { dialog.reject(); });
        EXPECT_TRUE(window->RunCommand(ID_JPEG_SETTINGS));
        QApplication::processEvents();
    };
    // An empty drawing rect means the preview draws no item. A disabled duplicate command means no
    // item is a command target.
    const auto expectNothingShown = [&](const char* after) {
        EXPECT_EQ(List().GetSelectedCount(), 0) << after;
        EXPECT_EQ(List().GetSelectionMark(), -1) << after;
        EXPECT_EQ(window->Preview()->CurrentDrawingRect(), CRect{}) << after;
        // Enabled states are refreshed only by UpdateCommandUI, so it runs before isEnabled is
        // read.
        window->UpdateCommandUI();
        EXPECT_FALSE(window->Action(ID_DUPLICATE)->isEnabled()) << after;
    };
    // A dialog closed with nothing selected gives the list its focus back.
    cancelDialog();
    expectNothingShown("a cancelled dialog");
    // An edit of several rows rebuilds the list without a selection.
    List().OnSelectAll();
    EXPECT_TRUE(window->RunCommand(32808));
    expectNothingShown("an edit of two rows");
    cancelDialog();
    expectNothingShown("an edit of two rows and a cancelled dialog");
    // A selected row is shown, and stays shown across a dialog.
    ClickRow(1);
    cancelDialog();
    // The clicked row keeps the mark, and the preview still draws it after the dialog closes.
    EXPECT_EQ(List().GetSelectionMark(), 1);
    EXPECT_NE(window->Preview()->CurrentDrawingRect(), CRect{});
}

// With the preview fixed at 300 x 100, the 48 x 48 item is centred: left (300 - 48) / 2 = 126, top
// (100 - 48) / 2 = 26. So m_rcPreview is 126, 26, 174, 74, with the right and bottom edges
// exclusive.
TEST_F(Window, ThePreviewDrawsTheMarkedItemAndPicksItsColours) {
    window->Preview()->setFixedSize(300, 100);
    QApplication::processEvents();
    CIcoImage& added = AddItem(24, 48, 48, "/nowhere/a.png");
    (void)added;
    ClickRow(0);
    // RedrawNow lays the item out, so m_rcPreview holds its screen rectangle before it is read.
    window->Preview()->RedrawNow();
    const CIcoImage& item = window->Images().m_arrImages[0];
    EXPECT_EQ(item.m_rcPreview, (CRect{126, 26, 174, 74}));

    // Pick mode: moving over column 10, row 5 shows that pixel.
    window->RunCommand(ID_PICK_TRANSPARENT);
    ASSERT_EQ(window->Preview()->State().m_bPickMode, 1);
    // Screen point (136, 31) is column 10 and row 5, counted from the picture's top.
    QTest::mouseMove(window->Preview(), QPoint(126 + 10, 26 + 5));
    // The item's rows count from the bottom, so screen row 5 of a 48-row item is item row 48 - 1 -
    // 5 = 42.
    const kit::RgbQuad c = item.pixelColor(10, 48 - 1 - 5, false);
    EXPECT_EQ(window->MessageText(),
              QStringLiteral("x:10; y:5; r:%1; g:%2; b:%3;").arg(c.red).arg(c.green).arg(c.blue));
    const QString readOut = window->MessageText();
    // Outside the picture on any side nothing is read out or picked, and pick mode stays.
    for (const QPoint outside : {QPoint(100, 50), QPoint(174, 50), QPoint(180, 50), QPoint(150, 25),
                                 QPoint(150, 10), QPoint(150, 74)}) {
        QTest::mouseMove(window->Preview(), outside);
        EXPECT_EQ(window->MessageText(), readOut) << outside.x() << "," << outside.y();
        QTest::mouseClick(window->Preview(), Qt::LeftButton, Qt::NoModifier, outside);
        EXPECT_EQ(window->Preview()->State().m_bPickMode, 1) << outside.x() << "," << outside.y();
        // A click outside sets no transparent index and stores no undo step.
        EXPECT_EQ(window->Images().m_arrImages[0].transIndex(), -1);
        EXPECT_TRUE(window->Images().m_arrUndo.empty());
    }
    // A click on the pixel makes its colour transparent and ends pick mode.
    QTest::mouseClick(window->Preview(), Qt::LeftButton, Qt::NoModifier, QPoint(126 + 10, 26 + 5));
    EXPECT_EQ(window->Preview()->State().m_bPickMode, 0);
    const CIcoImage& picked = window->Images().m_arrImages[0];
    EXPECT_GE(picked.transIndex(), 0);
    // RgbQuad is built blue, green, red and then a fourth byte, here 0, so the expected colour is
    // the read-out pixel in that order.
    EXPECT_EQ(picked.transColor(), (kit::RgbQuad{c.blue, c.green, c.red, 0}));

    // Any key ends pick mode without picking.
    window->RunCommand(ID_PICK_TRANSPARENT);
    QTest::keyClick(window->Preview(), Qt::Key_Escape);
    EXPECT_EQ(window->Preview()->State().m_bPickMode, 0);
}

// The same preview rectangle, 126, 26, 174, 74, as in the pick test. A click on the picture sets
// the hot spot and stores exactly one undo step.
TEST_F(Window, TheHotSpotPickSetsTheSpotAsOneUndoableEdit) {
    window->Preview()->setFixedSize(300, 100);
    QApplication::processEvents();
    AddItem(24, 48, 48, "/nowhere/a.cur");
    ClickRow(0);
    window->Preview()->RedrawNow();
    ASSERT_EQ(window->Images().m_arrImages[0].m_rcPreview, (CRect{126, 26, 174, 74}));
    window->RunCommand(ID_SET_HOT_SPOT);
    ASSERT_EQ(window->Preview()->State().m_bHotSpotMode, 1);
    // A click off the picture, on any side, sets nothing and the mode stays.
    for (const QPoint outside :
         {QPoint(125, 50), QPoint(174, 50), QPoint(150, 25), QPoint(150, 74)}) {
        QTest::mouseClick(window->Preview(), Qt::LeftButton, Qt::NoModifier, outside);
        EXPECT_EQ(window->Preview()->State().m_bHotSpotMode, 1)
            << outside.x() << "," << outside.y();
        EXPECT_FALSE(window->Images().m_arrImages[0].hotSpot().has_value());
        EXPECT_TRUE(window->Images().m_arrUndo.empty());
    }
    // A click on column 30, row 7 (from the top) makes that pixel the hot spot.
    QTest::mouseClick(window->Preview(), Qt::LeftButton, Qt::NoModifier, QPoint(126 + 30, 26 + 7));
    EXPECT_EQ(window->Preview()->State().m_bHotSpotMode, 0);
    ASSERT_TRUE(window->Images().m_arrImages[0].hotSpot().has_value());
    EXPECT_EQ(*window->Images().m_arrImages[0].hotSpot(), (kit::HotSpot{30, 7}));
    EXPECT_EQ(window->Images().m_arrUndo.size(), 1u);
    // The cross is drawn through the spot's pixel: a light centre with dark beside it.
    const QImage shown = window->Preview()->grab().toImage();
    // Three pixels above the spot, on its column, the cross is white; one column to the right it
    // is black.
    EXPECT_EQ(shown.pixelColor(126 + 30, 26 + 7 - 3), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(126 + 30 + 1, 26 + 7 - 3), QColor(Qt::black));
    // Undo takes the spot away again.
    window->RunCommand(ID_EDIT_UNDO);
    EXPECT_FALSE(window->Images().m_arrImages[0].hotSpot().has_value());
    EXPECT_TRUE(window->Images().m_arrUndo.empty());
    // A key ends the mode without setting anything.
    window->RunCommand(ID_SET_HOT_SPOT);
    QTest::keyClick(window->Preview(), Qt::Key_Escape);
    EXPECT_EQ(window->Preview()->State().m_bHotSpotMode, 0);
}

// Runs once ending by a key and once by close(). The timer fires while RunCommand is still
// running, so RunCommand returns only after the preview has ended.
TEST_F(Window, TheThresholdPreviewEndsOnAKeyOrOnCloseAndAppliesTheLevel) {
    for (const bool byClose : {false, true}) {
        TearDown();
        SetUp();
        AddItem(24, 8, 8, "/nowhere/a.png");
        // The selected row gives the command its item.
        List().SelectRow(0);
        // While it runs, commands that change items are disabled.
        bool removeDisabled = false;
        QTimer::singleShot(400, window.get(), [&] {
            window->UpdateCommandUI();
            // Read inside the running preview, after UpdateCommandUI, where duplicate must be
            // disabled.
            removeDisabled = !window->Action(ID_DUPLICATE)->isEnabled();
            if (byClose)
                window->close();
            else
                QTest::keyClick(window->Preview(), Qt::Key_Space);
        });
        EXPECT_TRUE(window->RunCommand(32845));
        EXPECT_TRUE(removeDisabled);
        // Either way of ending leaves the item at 1 bit, so the level reached is applied even when
        // a close ends the preview.
        EXPECT_EQ(window->Images().m_arrImages.at(0).bpp(), 1) << byClose;
        QApplication::processEvents();
        EXPECT_EQ(window->IsDestroyed(), byClose);
    }
}

// Each key, including ones bound to commands, must end the preview and be swallowed. The zoom
// stays 2, m_bMultiPage stays 0, one row stays selected, and only the selected item becomes 1 bit.
TEST_F(Window, AnyKeyEndsTheThresholdPreviewAndRunsNoCommand) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Shift+1", Qt::Key_Exclam, Qt::ShiftModifier},
        {"Ctrl+2", Qt::Key_2, Qt::ControlModifier},
        {"F2", Qt::Key_F2, Qt::NoModifier},
        {"F5", Qt::Key_F5, Qt::NoModifier},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Shift alone", Qt::Key_Shift, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        AddItem(24, 8, 8, "/nowhere/a.png");
        AddItem(24, 16, 16, "/nowhere/b.png");
        QTest::keyClick(window.get(), Qt::Key_F6);  // the list is active: Ctrl+A would run
        List().SelectRow(0);
        // A zoom other than the default lets a key that reached a zoom command show up as a
        // changed zoom.
        window->Preview()->SetZoom(2);
        bool endedByKey = false;
        QTimer::singleShot(300, window.get(), [&] {
            QTest::keyClick(window->Preview(), c.key, c.modifiers);
            // Read right after the key, while RunCommand is still running.
            endedByKey = !window->Preview()->State().m_bThresholdRunning;
        });
        // A preview the key did not end is ended by a click, so that the test goes on.
        QTimer::singleShot(1500, window.get(), [&] {
            if (window->Preview()->State().m_bThresholdRunning)
                QTest::mouseClick(window->Preview(), Qt::LeftButton);
        });
        EXPECT_TRUE(window->RunCommand(32845));
        EXPECT_TRUE(endedByKey) << c.what;
        EXPECT_EQ(window->Preview()->GetZoom(), 2) << c.what;
        EXPECT_EQ(window->ExportOptions().m_bMultiPage, 0) << c.what;
        // Had Ctrl+A reached the list, both rows would be selected.
        EXPECT_EQ(List().GetSelectedCount(), 1) << c.what;
        // The level reached applies to the selected item alone.
        const auto& items = window->Images().m_arrImages;
        // Exactly one of the two items is 1 bit after the preview.
        EXPECT_EQ(std::count_if(items.begin(), items.end(),
                                [](const CIcoImage& item) { return item.bpp() == 1; }),
                  1)
            << c.what;
    }
}

// Six URLs mix two good files, a text file, a directory, a truncated PNG and a remote URL.
// CModalAnswerer records each message box, so the import goes on past every bad entry.
TEST_F(Window, DroppedFilesAreImportedAndBadOnesReported) {
    CTempDir dir;
    kit::Image picture;
    ASSERT_TRUE(picture.create(16, 16, 24));
    ASSERT_TRUE(kit::save(picture, dir.file("one.png"), kit::IMAGE_TYPE_PNG));
    ASSERT_TRUE(kit::save(picture, dir.file("two.bmp"), kit::IMAGE_TYPE_BMP));
    {
        FILE* text = std::fopen(dir.file("notes.txt").c_str(), "wb");
        std::fputs("text", text);
        std::fclose(text);
        // A PNG cut after its header: the decoder refuses it.
        FILE* png = std::fopen(dir.file("one.png").c_str(), "rb");
        char head[40];
        // Only the first 40 bytes of the saved PNG are kept; the assert needs the file to be at
        // least that long.
        ASSERT_EQ(std::fread(head, 1, sizeof head, png), sizeof head);
        std::fclose(png);
        FILE* cut = std::fopen(dir.file("cut.png").c_str(), "wb");
        std::fwrite(head, 1, sizeof head, cut);
        std::fclose(cut);
    }
    std::filesystem::create_directory(dir.file("folder"));
    const auto url = [&](const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString(dir.file(name)));
    };

    // Message boxes shown while it lives land in seen; the later drop queues an answer in answers.
    CModalAnswerer answerer;
    window->OnDropFiles({url("one.png"), url("notes.txt"), url("folder"), url("cut.png"),
                         QUrl(QStringLiteral("https://example.invalid/remote.png")),
                         url("two.bmp")});
    // The good files before and after the bad ones are in; each bad one was named.
    EXPECT_EQ(window->Images().m_arrImages.size(), 2u);
    EXPECT_EQ(List().GetRowCount(), 2);
    // Three messages for four bad entries: the remote URL is passed over with no message.
    ASSERT_EQ(answerer.seen.size(), 3u);
    EXPECT_EQ(answerer.seen[0].caption, "Import");
    EXPECT_EQ(answerer.seen[0].text,
              "This program cannot import:\n" + dir.file("notes.txt") + "\nUnrecognized format.");
    EXPECT_EQ(answerer.seen[1].text,
              "This program cannot import:\n" + dir.file("folder") + "\nUnrecognized format.");
    EXPECT_EQ(answerer.seen[2].caption, "Import Error");
    // rfind at position 0 tests for a prefix, since the decoder's return code follows the text.
    EXPECT_EQ(answerer.seen[2].text.rfind(
                  "Unable to decode image:\n" + dir.file("cut.png") + "\nReturn code:\n", 0),
              0u);
    // After the drop, the window's controls are enabled again and the busy flag is cleared.
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_FALSE(window->Flags().m_bBusy);

    // A second drop asks whether to replace the items; No keeps them.
    answerer.answers.push_back(QMessageBox::No);
    window->OnDropFiles({url("one.png"), url("two.bmp")});
    // With No as the answer, the count stays at 2.
    EXPECT_EQ(answerer.seen.back().text, "There are already some items in the list, remove them?");
    EXPECT_EQ(window->Images().m_arrImages.size(), 2u);
}

// Empty files are enough, since the dialog only lists names. The script checks the file dialog's
// filters and file list, then rejects it, so nothing is imported.
TEST_F(Window, TheImportDialogNamesTheTypesAsWrittenAndListsUpperCaseNames) {
    CTempDir dir;
    for (const char* name : {"lower.png", "UPPER.PNG", "notes.txt"})
        std::fclose(std::fopen(dir.file(name).c_str(), "wb"));
    const QString png = QStringLiteral("Portable Network Graphics (*.png)");
    CModalScript script;
    script.On<QFileDialog>([&](QFileDialog& dialog) {
        // The filter text must match exactly, lower-case pattern included, and no filter may carry
        // an upper-case .PNG pattern.
        EXPECT_TRUE(dialog.nameFilters().contains(png))
            << dialog.nameFilters().join('|').toStdString();
        for (const QString& filter : dialog.nameFilters())
            EXPECT_FALSE(filter.contains(QStringLiteral(".PNG"))) << filter.toStdString();
        dialog.setDirectory(QString::fromStdString(dir.path()));
        dialog.selectNameFilter(png);
        // "listView" and "fileTypeCombo" are object names of children in Qt's own file dialog,
        // which must be in use for these lookups to succeed.
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        QStringList shown;
        // The dialog's model fills its rows asynchronously, so they are polled every 20 ms, up to
        // 250 times (about 5 seconds), until two names appear.
        for (int wait = 0; wait < 250 && shown.size() < 2; ++wait) {
            QTest::qWait(20);
            shown.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                shown << view->model()->index(row, 0, root).data().toString();
        }
        // Sorted case-insensitively so the check holds in any model order. notes.txt must be
        // absent, and both PNG names present, so the filter matches either case.
        shown.sort(Qt::CaseInsensitive);
        EXPECT_EQ(shown, (QStringList{"lower.png", "UPPER.PNG"}));
        // The long "All Supported Files" entry does not widen the drop-down past half
        // the screen.
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_LE(types->width(), dialog.screen()->availableGeometry().width() / 2);
        dialog.reject();
    });
    // RunCommand returns true even though the dialog was rejected.
    EXPECT_TRUE(window->RunCommand(ID_IMPORT));
    EXPECT_TRUE(window->Images().m_arrImages.empty());
}

// The expected position is centred across the main frame using integer halves, and 1.5 dialog
// heights below the frame's centre. For a 600 x 400 frame at 0, 0 and a 300 x 100 dialog: x = 600
// - 300 - 150 = 150, y = 400 - 200 + 300 - 150 = 350.
TEST_F(Window, ProgressWindowsSitOnTheMainWindowByTheirSlot) {
    window->setGeometry(0, 0, 600, 400);
    QApplication::processEvents();
    CProgressDialog first(window.get(), window.get());
    first.show();
    QApplication::processEvents();
    const QRect main = window->frameGeometry();
    const int x = main.left() + main.width() - main.width() / 2 - first.width() / 2;
    const int y = main.top() + main.height() - main.height() / 2 + 3 * first.height() -
                  3 * (first.height() / 2);
    EXPECT_EQ(first.pos(), QPoint(x, y));
    CProgressDialog second(window.get(), &first);
    // Slot 2 puts the second dialog half the first dialog's height above the first.
    second.SetSlot(2);
    second.show();
    QApplication::processEvents();
    EXPECT_EQ(second.pos(), QPoint(x, y - first.height() / 2));
    // The desktop places the main window after the first progress window showed (files
    // named on the command line): the progress windows follow it.
    window->move(window->pos() + QPoint(150, 60));
    QApplication::processEvents();
    // Both dialogs move by the same (150, 60) offset as the main window.
    EXPECT_EQ(first.pos(), QPoint(x + 150, y + 60));
    EXPECT_EQ(second.pos(), QPoint(x + 150, y + 60 - first.height() / 2));
}

// The deep item has an alpha plane, so it shows in the top group though it sorts last in the
// collection. GetCommandItems returns on-screen order: deep, mid, low.
TEST_F(Window, CommandsTakeTheItemsInTheOrderTheListShowsThem) {
    // The deepest group shows first, though its rows come last in row order.
    AddItem(4, 16, 16, "/nowhere/low.png");
    AddItem(24, 32, 32, "/nowhere/deep.png", true);
    AddItem(8, 24, 24, "/nowhere/mid.png");
    std::vector<std::string> names;
    for (const CIcoImage* item : GetCommandItems(window->Images(), List()))
        names.push_back(item->m_strFileName);
    EXPECT_EQ(names, (std::vector<std::string>{"/nowhere/deep.png", "/nowhere/mid.png",
                                               "/nowhere/low.png"}));
    // Named after the first command item: /nowhere/deep.png gives "deep".
    EXPECT_EQ(DefaultIconSetName(GetCommandItems(window->Images(), List())), "deep");
    // Of the selected rows, the one shown first comes first.
    List().OnSelectAll();
    EXPECT_EQ(GetCommandItems(window->Images(), List()).front()->m_strFileName,
              "/nowhere/deep.png");
}

// Each pass uses a fresh dialog, once pressing Cancel and once Escape. Both must set
// CancelRequested and disable the button.
TEST_F(Window, LongWorksProgressWindowOffersCancelWhichEscapeAlsoPresses) {
    for (const bool escape : {false, true}) {
        CProgressDialog dialog(window.get(), window.get());
        dialog.show();
        // Until ShowCancel runs, the dialog has no push button at all.
        EXPECT_EQ(dialog.findChild<QPushButton*>(), nullptr);  // the import's has none
        dialog.ShowCancel();
        auto* cancel = dialog.findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_FALSE(dialog.CancelRequested());
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            cancel->click();
        EXPECT_TRUE(dialog.CancelRequested());
        EXPECT_FALSE(cancel->isEnabled());
    }
}

// A 200 x 100 preview centres the 24 x 24 item at left 88 and top (100 - 24) / 2 = 38. Item row 12
// is cleared, and since rows count from the bottom it shows on screen row 24 - 1 - 12 = 11, that
// is y 38 + 11 = 49.
TEST_F(Window, TransparentPartsShowThePatternOrTheBackgroundColour) {
    window->Preview()->setFixedSize(200, 100);
    QApplication::processEvents();
    CIcoImage& item = AddItem(24, 24, 24, "/nowhere/a.png", true);
    for (uint32_t x = 0; x < 24; ++x)
        item.setAlphaAt(x, 12, 0);  // one clear row across the middle
    List().SelectRow(0);
    window->Background().m_clrBackground = kit::MakeColor(10, 20, 30);
    const QPoint clear(100, 50 - 12 + (24 - 1 - 12));  // the clear row on screen
    // Screen row 2 of the picture, y 40, is item row 21, which keeps its opaque alpha.
    const QPoint opaque(100, 50 - 12 + 2);

    EXPECT_TRUE(window->RunCommand(ID_BACKGROUND_COLOR));
    QImage shot = window->Preview()->grab().toImage();
    // In colour mode, both the corner outside the picture and the clear row show colour 10, 20,
    // 30.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(shot.pixelColor(clear), QColor(10, 20, 30));
    EXPECT_NE(shot.pixelColor(opaque), QColor(10, 20, 30));

    EXPECT_TRUE(window->RunCommand(ID_BACKGROUND_PATTERN));
    shot = window->Preview()->grab().toImage();
    // The pattern is a checkerboard of 6-pixel squares: grey 192 where x / 6 + y / 6 is even,
    // white where it is odd. So (0,0) and (6,6) are grey and (6,0) is white.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(192, 192, 192));
    EXPECT_EQ(shot.pixelColor(6, 0), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(6, 6), QColor(192, 192, 192));
    // For the clear point (100, 49): 100 / 6 = 16 and 49 / 6 = 8, sum 24, even, so grey shows
    // through.
    const QColor behind =
        (clear.x() / 6 + clear.y() / 6) % 2 == 0 ? QColor(192, 192, 192) : QColor(255, 255, 255);
    EXPECT_EQ(shot.pixelColor(clear), behind);
    // The pattern command sets mode 0, the value the start-up test maps to an unchecked
    // background-colour action.
    EXPECT_EQ(window->Background().m_nBackgroundMode, 0);
}
