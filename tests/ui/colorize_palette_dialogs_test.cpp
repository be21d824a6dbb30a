// The colorize dialog (sliders, swatch, the colour dialog behind "&Color...") and the
// palette editor (the hit rule through real clicks, the selection frame, a colour
// written by a double-click, the undo entry it leaves), each run from the window.
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "app/command_table.h"
#include "app/window_fixture.h"
#include "forms/colorize_values.h"
#include "support/modal_script.h"
#include "ui/dialog_helpers.h"
#include "ui/dialogs/colorize_dialog.h"
#include "ui/dialogs/palette_editor_dialog.h"

namespace {

// Passed to RunCommand to open the colorize dialog, which the script below waits for as CColorize.
constexpr int kColorize = 32788;

// Grabs a fresh rendering on each call, so a read after a change sees the repainted widget. The
// point is in the widget's own pixels.
QColor PixelOf(QWidget& widget, QPoint at) {
    return widget.grab().toImage().pixelColor(at);
}

}  // namespace

TEST(ColorizeDialog, SlidersAndTheColourDialogSetTheValuesOkReturns) {
    // The same steps run twice and only the closing key differs, so the values are checked both
    // for being written and for being left alone.
    for (const bool ok : {true, false}) {
        CColorizeValues values;
        CColorize dialog(values, nullptr);
        dialog.show();
        auto& hue = Child<QSlider>(dialog, "hue");
        auto& saturation = Child<QSlider>(dialog, "saturation");
        auto& blend = Child<QSlider>(dialog, "blend");
        EXPECT_EQ(std::make_tuple(hue.maximum(), saturation.maximum(), blend.maximum()),
                  std::make_tuple(255, 255, 100));
        EXPECT_EQ(hue.tickInterval(), 5);
        // The dialog opens at hue 255, saturation 0 and blend 50, and with saturation 0 the swatch
        // is grey (128, 128, 128).
        EXPECT_EQ(std::make_tuple(hue.value(), saturation.value(), blend.value()),
                  std::make_tuple(255, 0, 50));
        auto& swatch = Child<QWidget>(dialog, "swatch");
        EXPECT_EQ(PixelOf(swatch, swatch.rect().center()), QColor(128, 128, 128));

        // Pure red from the colour dialog: hue 0, saturation 255.
        CModalScript script;
        // Runs when the colour dialog opens from the "color" button. It expects the swatch's grey
        // as the starting colour, then picks pure red.
        script.On<QColorDialog>([](QColorDialog& colors) {
            EXPECT_EQ(colors.currentColor(), QColor(128, 128, 128));
            colors.setCurrentColor(QColor(255, 0, 0));
            colors.accept();
        });
        QTest::mouseClick(&Child<QPushButton>(dialog, "color"), Qt::LeftButton);
        // Red becomes hue 0 and saturation 255. Blend is not touched by the colour dialog and
        // stays at 50.
        EXPECT_EQ(std::make_tuple(hue.value(), saturation.value(), blend.value()),
                  std::make_tuple(0, 255, 50));
        EXPECT_EQ(PixelOf(swatch, swatch.rect().center()), dialog.SwatchColor());
        EXPECT_GT(dialog.SwatchColor().red(), 240);
        EXPECT_LT(dialog.SwatchColor().green(), 16);

        // Keys move the sliders; the swatch follows hue and saturation.
        saturation.setFocus();
        // Home moves saturation to 0, so the swatch turns grey again: red equals green.
        QTest::keyClick(&saturation, Qt::Key_Home);
        EXPECT_EQ(PixelOf(swatch, swatch.rect().center()), dialog.SwatchColor());
        EXPECT_EQ(dialog.SwatchColor().red(), dialog.SwatchColor().green());
        // End moves blend to its maximum of 100. Hue stays at 0 from the red.
        QTest::keyClick(&blend, Qt::Key_End);
        QTest::keyClick(&dialog, ok ? Qt::Key_Return : Qt::Key_Escape);
        // Return writes (0, 0, 100). Escape leaves the values at (0, 0, 0), with none of the
        // sliders' moves copied back.
        EXPECT_EQ(std::make_tuple(values.hue, values.saturation, values.blend),
                  ok ? std::make_tuple(0, 0, 100) : std::make_tuple(0, 0, 0));
    }
}

using DialogWindow = WindowTest;

TEST_F(DialogWindow, ColorizeAppliesTheDialogsValuesOrNothingOnCancel) {
    for (const bool ok : {false, true}) {
        // A fresh window on each pass, so the undo count starts at zero both times.
        TearDown();
        SetUp();
        AddItem(24, 8, 8, "/nowhere/a.png");
        ClickRow(0);
        // The first 8 * 3 bytes: one row of 8 pixels at 3 bytes each for this 24-bit image.
        const std::vector<uint8_t> before(window->Images().m_arrImages[0].bits(),
                                          window->Images().m_arrImages[0].bits() + 8 * 3);
        CModalScript script;
        script.On<CColorize>([ok](CColorize& dialog) {
            // Saturation at its maximum makes an applied colorize change the pixels.
            QTest::keyClick(&Child<QSlider>(dialog, "saturation"), Qt::Key_End);
            QTest::keyClick(&dialog, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_TRUE(window->RunCommand(kColorize));
        const CIcoImage& item = window->Images().m_arrImages[0];
        const std::vector<uint8_t> after(item.bits(), item.bits() + 8 * 3);
        // Pixels change and one undo entry is left only when the dialog is accepted.
        EXPECT_EQ(after != before, ok);
        EXPECT_EQ(window->Images().m_arrUndo.size(), ok ? 1u : 0u);
    }
}

TEST_F(DialogWindow, ThePaletteEditorSelectsByItsHitRuleAndWritesAChosenColour) {
    CIcoImage& added = AddItem(8, 8, 8, "/nowhere/p.bmp");
    std::vector<kit::RgbQuad> palette(256);  // black after entry 3: not shown
    palette[1] = {255, 255, 255, 0};
    palette[3] = {0, 0, 255, 0};  // red after a black entry: counted, yet not reachable
    added.setPalette(palette);
    ClickRow(0);

    CModalScript script;
    script.On<CPaletteEd>([](CPaletteEd& dialog) {
        auto& grid = Child<QWidget>(dialog, "grid");
        auto& info = Child<QLabel>(dialog, "info");
        // Three entries are shown: 0, 1 and 2.
        EXPECT_EQ(dialog.Grid().shownCount, 3);
        struct Click {
            QPoint at;
            const char* info;
        };
        // The info label numbers entries from 1 ("#2" is entry 1). A click that hits no shown
        // entry keeps the last selection, so entry 2 stays as "#3" for the last three clicks.
        const Click clicks[] = {
            {{21, 10}, ""},                         // not below the top edge
            {{21, 11}, "#1\tR:0\tG:0\tB:0"},        // entry 0
            {{22, 11}, "#2\tR:255\tG:255\tB:255"},  // entry 1
            {{45, 11}, "#3\tR:0\tG:0\tB:0"},        // a gap: entry 2, left of it
            {{46, 11}, "#3\tR:0\tG:0\tB:0"},        // entry 3 is not shown
            {{22, 23}, "#3\tR:0\tG:0\tB:0"},        // second row: none shown
        };
        for (const Click& click : clicks) {
            QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, click.at);
            EXPECT_EQ(info.text().toStdString(), click.info) << click.at.x() << "," << click.at.y();
        }
        // The red frame around the selected entry, entry 2 (black) inside it.
        EXPECT_EQ(PixelOf(grid, {32, 8}), QColor(255, 0, 0));
        EXPECT_EQ(PixelOf(grid, {36, 12}), QColor(0, 0, 0));
        // (3, 100) is taken as plain background, so entry 3 is drawn as nothing.
        EXPECT_EQ(PixelOf(grid, {47, 12}), PixelOf(grid, {3, 100}));  // entry 3: background
        // Double-clicking entry 1 opens the colour dialog handled below, and its chosen colour is
        // written into the entry.
        DoubleClick(&grid, {25, 15});
        EXPECT_EQ(info.text().toStdString(), "#2\tR:1\tG:2\tB:3");
        EXPECT_EQ(PixelOf(grid, {25, 15}), QColor(1, 2, 3));
        EXPECT_TRUE(dialog.IsChanged());
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    script.On<QColorDialog>([](QColorDialog& colors) {
        // The colour dialog starts at entry 1's current white.
        EXPECT_EQ(colors.currentColor(), QColor(255, 255, 255));
        colors.setCurrentColor(QColor(1, 2, 3));
        colors.accept();
    });
    EXPECT_TRUE(window->RunCommand(ID_PALETTE));
    // QColor(1, 2, 3) is stored as {3, 2, 1, 0}, so the quad's fields run blue, green, red, the
    // same order that makes palette[3] red.
    EXPECT_EQ(window->Images().m_arrImages[0].paletteColor(1), (kit::RgbQuad{3, 2, 1, 0}));
    ASSERT_EQ(window->Images().m_arrUndo.size(), 1u);
    // The single undo entry brings back entry 1's white.
    EXPECT_TRUE(window->RunCommand(ID_EDIT_UNDO));
    EXPECT_EQ(window->Images().m_arrImages[0].paletteColor(1), (kit::RgbQuad{255, 255, 255, 0}));
}

TEST_F(DialogWindow, ThePaletteCommandOnAnItemWithoutPaletteSaysSo) {
    AddItem(24, 8, 8, "/nowhere/a.png");
    ClickRow(0);
    CModalScript script;
    // Answers the message box, which the script records in `messages`. A 24-bit item has no
    // palette, so nothing is edited and no undo entry is left.
    script.Answer();
    EXPECT_TRUE(window->RunCommand(ID_PALETTE));
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Error: Palette for selected image does not exist."});
    EXPECT_TRUE(window->Images().m_arrUndo.empty());
}

TEST(PaletteEditor, ACountItCannotDrawGetsTheInvalidMessage) {
    kit::Image item;
    item.create(4, 4, 8);
    // Neither 0 nor 257 can be drawn. Showing the dialog raises the message, and the wait allows
    // up to 5000 ms for the script to answer it.
    for (const int count : {0, 257}) {
        CPaletteEd dialog(item, count, nullptr);
        CModalScript script;
        script.Answer();
        dialog.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 5000));
        EXPECT_EQ(script.messages,
                  std::vector<std::string>{"Error: Palette for selected image is invalid."});
    }
}
