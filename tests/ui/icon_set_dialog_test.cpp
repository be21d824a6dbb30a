// The icon set dialog: it shows the values, its colour button and Browse reach the seam's
// colour dialog and folder chooser, OK refuses what cannot make a set and gives back what
// it shows; Cancel leaves the values. The Store target, the macOS grid and the web
// manifest's fields follow. The dialog of text to copy is read-only.
#include "ui/dialogs/icon_set_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "forms/icon_set_values.h"
#include "support/modal_answerer.h"
#include "support/scripted_ui.h"
#include "ui/dialog_helpers.h"

// The scripted interface hands back the colour and folder prepared here; the test checks what the
// dialog opens those dialogs with and what it shows after they return. It then checks that
// accept() copies every changed control into values.
TEST(IconSetDialog, ShowsTheValuesAndGivesBackWhatItShowsOnOk) {
    CIconSetValues values;
    values.name = "logo";
    values.folder = "/old";
    CScriptedUserInterface ui;
    // 0, 128 and 255 are 00, 80 and ff in hex, so once this colour is chosen the button must read
    // "#0080ff".
    ui.colors = {kit::MakeColor(0, 128, 255)};
    ui.folderAnswer = CScriptedUserInterface::FolderAnswer{1, "/chosen"};
    CIconSetDialog dialog(values, ui, nullptr);
    // With only name and folder set, the favicon target starts ticked and the three desktop
    // targets start unticked.
    EXPECT_TRUE(Child<QCheckBox>(dialog, "favicon").isChecked());
    for (const char* name : {"windows", "macos", "linux"})
        EXPECT_FALSE(Child<QCheckBox>(dialog, name).isChecked()) << name;
    EXPECT_EQ(Child<QLineEdit>(dialog, "name").text(), "logo");
    EXPECT_EQ(Child<QPushButton>(dialog, "background").text(), "#ffffff");

    Child<QPushButton>(dialog, "background").click();
    // One click must open the colour dialog exactly once, preset with the colour the button showed
    // before the click: white.
    ASSERT_EQ(ui.colorPresets.size(), 1u);
    EXPECT_EQ(ui.colorPresets[0], kit::MakeColor(255, 255, 255));
    EXPECT_EQ(Child<QPushButton>(dialog, "background").text(), "#0080ff");
    Child<QPushButton>(dialog, "browse").click();
    ASSERT_EQ(ui.folderDialogs.size(), 1u);
    // The chooser must start in the folder the values hold, "/old", not in some default place.
    EXPECT_EQ(ui.folderDialogs[0].second, "/old");
    // The chosen folder replaces the old one in the text box at once, before any OK.
    EXPECT_EQ(Child<QLineEdit>(dialog, "folder").text(), "/chosen");
    Child<QCheckBox>(dialog, "favicon").setChecked(false);
    Child<QCheckBox>(dialog, "macos").setChecked(true);
    Child<QCheckBox>(dialog, "linux").setChecked(true);
    Child<QLineEdit>(dialog, "name").setText("app");
    // Name, folder and at least one target are all set, so accept() passes its checks and closes
    // the dialog as accepted.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(values.favicon);
    EXPECT_FALSE(values.windows);
    EXPECT_TRUE(values.macos);
    // The "linux" check box is given back in the linuxTheme field.
    EXPECT_TRUE(values.linuxTheme);
    EXPECT_EQ(values.name, "app");
    EXPECT_EQ(values.folder, "/chosen");
    EXPECT_EQ(values.background, kit::MakeColor(0, 128, 255));
}

// Each source box lists "(same as the icon)" first and then values.sourceNames, so a box index is
// the source index plus one. For example, darkSource 1 shows at index 2, and index 0 is given back
// as -1.
TEST(IconSetDialog, ThePhoneTargetsOptionsShowTheValuesAndGiveBackWhatTheyShow) {
    CIconSetValues values;
    values.name = "logo";
    values.folder = "/f";
    values.ios = true;
    values.androidScale = 90;
    values.sourceNames = {"1: a.png (16 x 16)", "2: b.png (32 x 32)"};
    values.darkSource = 1;
    CScriptedUserInterface ui;
    ui.colors = {kit::MakeColor(18, 52, 86)};
    CIconSetDialog dialog(values, ui, nullptr);
    EXPECT_FALSE(Child<QCheckBox>(dialog, "android").isChecked());
    EXPECT_TRUE(Child<QCheckBox>(dialog, "ios").isChecked());
    EXPECT_EQ(Child<QSpinBox>(dialog, "androidScale").value(), 90);
    // The Android background has its own colour, white here, apart from the favicon's background.
    EXPECT_EQ(Child<QPushButton>(dialog, "androidBackground").text(), "#ffffff");
    QComboBox& dark = Child<QComboBox>(dialog, "darkSource");
    // Two source names plus the leading "(same as the icon)" entry make three items.
    ASSERT_EQ(dark.count(), 3);
    EXPECT_EQ(dark.itemText(0), "(same as the icon)");
    EXPECT_EQ(dark.itemText(2), "2: b.png (32 x 32)");
    EXPECT_EQ(dark.currentIndex(), 2);
    // Sources left at their defaults show the first entry, which OK gives back as -1.
    for (const char* name : {"foregroundSource", "monochromeSource", "tintedSource"})
        EXPECT_EQ(Child<QComboBox>(dialog, name).currentIndex(), 0) << name;

    Child<QCheckBox>(dialog, "android").setChecked(true);
    Child<QSpinBox>(dialog, "androidScale").setValue(120);
    // Only one colour is scripted, and this button takes it, so the favicon background must keep
    // its white.
    Child<QPushButton>(dialog, "androidBackground").click();
    EXPECT_EQ(Child<QPushButton>(dialog, "androidBackground").text(), "#123456");
    // Index 1 is the first source name, which OK gives back as foregroundSource 0.
    Child<QComboBox>(dialog, "foregroundSource").setCurrentIndex(1);
    // Going back to "(same as the icon)" must give darkSource -1, even though it started at 1.
    dark.setCurrentIndex(0);
    Child<QCheckBox>(dialog, "iosLegacy").setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(values.android);
    EXPECT_EQ(values.androidScale, 120);
    EXPECT_EQ(values.androidBackground, kit::MakeColor(18, 52, 86));
    EXPECT_EQ(values.background, kit::MakeColor(255, 255, 255));  // the favicon's unchanged
    EXPECT_EQ(values.foregroundSource, 0);
    EXPECT_EQ(values.darkSource, -1);
    EXPECT_EQ(values.monochromeSource, -1);
    EXPECT_TRUE(values.iosLegacy);
}

// White text must sit on dark colours and black text on light ones. The style sheet is checked
// before each click, so the checks see the default white, then dark blue (0, 0, 128), then yellow
// (255, 230, 0).
TEST(IconSetDialog, TheColourButtonsTextReadsOnItsColour) {
    CIconSetValues values;
    CScriptedUserInterface ui;
    ui.colors = {kit::MakeColor(0, 0, 128), kit::MakeColor(255, 230, 0)};
    CIconSetDialog dialog(values, ui, nullptr);
    QPushButton& button = Child<QPushButton>(dialog, "background");
    for (const char* text : {"color: #000000", "color: #ffffff", "color: #000000"}) {
        EXPECT_TRUE(button.styleSheet().contains(text)) << button.styleSheet().toStdString();
        button.click();  // the next colour: white, dark blue, yellow
    }
}

// Each case breaks one rule and meets the other two, so the one message shown must name the broken
// rule.
TEST(IconSetDialog, OkRefusesNoTargetNoNameAndNoFolderAndLeavesTheValues) {
    struct Case {
        bool target;
        const char* name;
        const char* folder;
        const char* message;
    };
    const Case cases[] = {
        {false, "app", "/f", "Please choose at least one target."},
        {true, "", "/f", "Please enter a name."},
        {true, "app", "", "Please choose a folder."},
    };
    for (const Case& c : cases) {
        CIconSetValues values;
        values.name = "before";
        CScriptedUserInterface ui;
        CIconSetDialog dialog(values, ui, nullptr);
        // The dialog is shown so that the end of each case can check that a refused OK leaves it
        // open.
        dialog.show();
        Child<QCheckBox>(dialog, "favicon").setChecked(c.target);
        Child<QLineEdit>(dialog, "name").setText(c.name);
        Child<QLineEdit>(dialog, "folder").setText(c.folder);
        // The answerer is made just before accept(), so seen holds the message box that this
        // accept() opens.
        CModalAnswerer answerer;
        dialog.accept();
        ASSERT_EQ(answerer.seen.size(), 1u) << c.message;
        EXPECT_EQ(answerer.seen[0].text, c.message);
        EXPECT_TRUE(dialog.isVisible()) << c.message;
        // The name stays "before" and favicon stays set even where the name or target was valid,
        // so a refused OK writes nothing back.
        EXPECT_EQ(values.name, "before") << c.message;
        EXPECT_TRUE(values.favicon) << c.message;
    }
}

// The shadow box is enabled only while the grid is ticked, and the theme colour button only while
// themeColorSet is ticked. The manifest fields start at "/" and "standalone".
TEST(IconSetDialog, TheStoreGridAndManifestControlsGiveBackWhatTheyShow) {
    CIconSetValues values;
    values.name = "app";
    values.folder = "/f";
    CScriptedUserInterface ui;
    ui.colors = {kit::MakeColor(0x33, 0x66, 0x99)};
    CIconSetDialog dialog(values, ui, nullptr);
    dialog.show();
    auto& store = Child<QCheckBox>(dialog, "store");
    auto& grid = Child<QCheckBox>(dialog, "macosGrid");
    auto& shadow = Child<QCheckBox>(dialog, "macosShadow");
    auto& startUrl = Child<QLineEdit>(dialog, "startUrl");
    auto& display = Child<QComboBox>(dialog, "display");
    auto& themeSet = Child<QCheckBox>(dialog, "themeColorSet");
    auto& theme = Child<QPushButton>(dialog, "themeColor");
    EXPECT_FALSE(store.isChecked());
    EXPECT_FALSE(grid.isChecked());
    EXPECT_FALSE(shadow.isEnabled());  // a shadow only with the grid
    EXPECT_EQ(startUrl.text(), "/");
    EXPECT_EQ(display.currentText(), "standalone");
    EXPECT_FALSE(themeSet.isChecked());
    EXPECT_FALSE(theme.isEnabled());

    // The Store alone is a target; an empty start URL is refused.
    Child<QCheckBox>(dialog, "favicon").setChecked(false);
    store.setChecked(true);
    // Ticking the grid is what enables the shadow box.
    grid.setChecked(true);
    EXPECT_TRUE(shadow.isEnabled());
    shadow.setChecked(true);
    display.setCurrentText("minimal-ui");
    themeSet.setChecked(true);
    ASSERT_TRUE(theme.isEnabled());
    theme.click();
    EXPECT_EQ(theme.text(), "#336699");
    // A single blank counts as no start URL.
    startUrl.setText(" ");
    {
        // The answerer is kept inside this block, so it watches only the refused accept().
        CModalAnswerer answerer;
        dialog.accept();
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].text, "Please enter a start URL for the web manifest.");
    }
    // The refused OK left the default "/" in values.
    EXPECT_EQ(values.startUrl, "/");
    startUrl.setText("/app/");
    // With "/app/" every check passes, and the Store alone counts as a target since favicon is
    // unticked.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(values.favicon);
    EXPECT_TRUE(values.store);
    EXPECT_TRUE(values.macosGrid);
    EXPECT_TRUE(values.macosShadow);
    EXPECT_EQ(values.startUrl, "/app/");
    EXPECT_EQ(values.display, "minimal-ui");
    EXPECT_TRUE(values.themeColorSet);
    EXPECT_EQ(values.themeColor, kit::MakeColor(0x33, 0x66, 0x99));
}

// The text-to-copy dialog shows its text read-only and fully selected, ready to copy.
TEST(IconSetDialog, TheLinksAreShownReadOnlyAndSelected) {
    CTextToCopyDialog dialog("Links", "<link a>\n<link b>\n", nullptr);
    auto& text = Child<QPlainTextEdit>(dialog, "text");
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_EQ(text.toPlainText(), "<link a>\n<link b>\n");
    // selectedText() gives the paragraph separator U+2029 in place of each newline, so the lengths
    // are compared, not the strings.
    EXPECT_EQ(text.textCursor().selectedText().size(), QString("<link a>\n<link b>\n").size());
}
