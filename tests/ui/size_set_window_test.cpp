// Create Icon Sizes from the main window: the dialog as it opens (the stored preset,
// the check boxes), what OK refuses, the new items in one undo step, Cancel, the
// stored choice and when the command is enabled.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <tuple>

#include "app/command_table.h"
#include "app/window_fixture.h"
#include "settings/setting_keys.h"
#include "support/modal_script.h"
#include "ui/dialog_helpers.h"
#include "ui/dialogs/size_set_dialog.h"
#include "ui/list/icon_view.h"

namespace {

// File name, page and width of every item, in list order.
std::vector<std::tuple<std::string, int, uint32_t>> Items(CMWnd& window) {
    // The file, page and width of each item tell new items apart from the ones there before.
    std::vector<std::tuple<std::string, int, uint32_t>> out;
    for (const CIcoImage& item : window.Images().m_arrImages)
        out.emplace_back(item.m_strFileName, item.frame(), item.width());
    return out;
}

}  // namespace

using SizeSetWindow = WindowTest;

// a.png (64) and b.png (40) are added, and the row selected is the one every new item must come
// from. Each case chooses a preset, checks what is made and stored, then checks that one undo
// removes everything the command added.
TEST_F(SizeSetWindow, TheDialogMakesTheChosenSizesAsNewItemsThatOneUndoTakesAway) {
    struct Case {
        const char* choice;  // the radio button's object name
        const char* custom;  // typed into the custom list
        bool lowDepth;
        bool ok;
        std::vector<uint32_t> madeWidths;  // ascending
        int storedPreset;
        std::vector<std::string> messages;
    };
    // A preset is stored only on OK: the cancelled favicon case and the refused custom list both
    // leave 0. 2000 is refused because sizes must lie from 1 to 1024.
    const Case cases[] = {
        {"windows", "", false, true, {16, 24, 32, 48, 256}, 0, {}},
        {"classic", "", true, true, {16, 16, 16, 24, 32, 32, 32, 48, 48, 48}, 2, {}},
        {"custom", "20, 40", false, true, {20, 40}, 4, {}},
        {"favicon", "", false, false, {}, 0, {}},
        {"custom",
         "20, 2000",
         false,
         false,
         {},
         0,
         {"Velmora: Please enter sizes from 1 to 1024 separated by commas."}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        AddItem(24, 64, 64, "/nowhere/a.png", true);
        AddItem(24, 40, 40, "/nowhere/b.png", true);
        ClickRow(0);
        const auto before = Items(*window);
        CModalScript script;
        script.On<CSizeSetDialog>([&c](CSizeSetDialog& dialog) {
            EXPECT_TRUE(Child<QRadioButton>(dialog, "windows").isChecked());
            EXPECT_TRUE(Child<QCheckBox>(dialog, "sharpen").isChecked());
            EXPECT_FALSE(Child<QCheckBox>(dialog, "lowDepth").isChecked());
            // The custom list stays disabled until the custom button is chosen, so the click comes
            // before the typing.
            EXPECT_FALSE(Child<QLineEdit>(dialog, "customSizes").isEnabled());
            Child<QRadioButton>(dialog, c.choice).click();
            // Only a non-empty custom list is typed.
            if (*c.custom)
                Type(Child<QLineEdit>(dialog, "customSizes"), QString::fromLatin1(c.custom));
            if (c.lowDepth)
                Toggle(Child<QCheckBox>(dialog, "lowDepth"));
            // Return is pressed for a refused list too, so that its message appears. Escape then
            // closes the dialog that stays open.
            if (c.ok || !c.messages.empty())
                QTest::keyClick(&dialog, Qt::Key_Return);
            if (!c.ok)
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        if (!c.messages.empty())
            script.Answer();
        EXPECT_TRUE(window->RunCommand(ID_CREATE_ICON_SIZES));
        EXPECT_EQ(script.messages, c.messages) << c.choice;
        EXPECT_EQ(ReadSetting(settings_keys::kSizePreset), c.storedPreset) << c.choice;

        // The new items come from a.png only, one list row each.
        std::vector<uint32_t> made;
        // A new item is any (file, page, width) that was not in the list before.
        for (const auto& [file, page, width] : Items(*window))
            if (std::find(before.begin(), before.end(), std::make_tuple(file, page, width)) ==
                before.end()) {
                EXPECT_EQ(file, "/nowhere/a.png");
                made.push_back(width);
            }
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, c.madeWidths) << c.choice;
        // Every item, old or new, must have exactly one list row.
        EXPECT_EQ(List().GetRowCount(), static_cast<int>(window->Images().m_arrImages.size()));
        // Undo is possible only when OK made items, and the Undo action's enabled state must
        // agree.
        EXPECT_EQ(window->Images().CanUndo(), c.ok) << c.choice;
        window->UpdateCommandUI();
        EXPECT_EQ(window->Action(ID_EDIT_UNDO)->isEnabled(), c.ok) << c.choice;
        if (!c.ok)
            continue;
        EXPECT_TRUE(window->RunCommand(ID_EDIT_UNDO));
        // One undo removes all the new items together and leaves the two items as they were.
        EXPECT_EQ(Items(*window), before) << c.choice;
        EXPECT_EQ(List().GetRowCount(), 2);
        EXPECT_FALSE(window->Images().CanUndo());
    }
}

// A stored preset of 1 opens the dialog on "windows11". The command stays disabled until a row is
// selected.
TEST_F(SizeSetWindow, TheDialogOpensOnTheStoredChoiceAndTheCommandNeedsASelection) {
    WriteSetting(settings_keys::kSizePreset, 1);
    AddItem(24, 64, 64, "/nowhere/a.png", true);
    window->UpdateCommandUI();
    EXPECT_FALSE(window->Action(ID_CREATE_ICON_SIZES)->isEnabled());
    ClickRow(0);
    window->UpdateCommandUI();
    EXPECT_TRUE(window->Action(ID_CREATE_ICON_SIZES)->isEnabled());
    CModalScript script;
    script.On<CSizeSetDialog>([](CSizeSetDialog& dialog) {
        EXPECT_TRUE(Child<QRadioButton>(dialog, "windows11").isChecked());
        EXPECT_TRUE(Child<QRadioButton>(dialog, "windows11").text().contains("30, 32, 36"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(window->RunCommand(ID_CREATE_ICON_SIZES));
    // The handler must have run, so the dialog did open.
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(window->Images().m_arrImages.size(), 1u);
}

TEST_F(SizeSetWindow, TogetherIsStoredAndMakesOneSetNamedAfterTheFirstSelectedRowShown) {
    // Rows go by depth ascending, the list shows the deepest group first: b.png is seen first.
    AddItem(8, 64, 64, "/nowhere/a.png");
    AddItem(24, 40, 40, "/nowhere/b.png", true);
    ClickRow(0);
    // Ctrl-click adds the second row to the selection instead of replacing it.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::ControlModifier,
                      List().RowRect(1).center());
    const auto before = Items(*window);
    CModalScript script;
    script.On<CSizeSetDialog>([](CSizeSetDialog& dialog) {
        EXPECT_FALSE(Child<QCheckBox>(dialog, "together").isChecked());
        Child<QRadioButton>(dialog, "favicon").click();
        Toggle(Child<QCheckBox>(dialog, "together"));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(window->RunCommand(ID_CREATE_ICON_SIZES));
    EXPECT_TRUE(script.Done());
    // Ticking together is stored as 1 on OK.
    EXPECT_EQ(ReadSetting(settings_keys::kSizeTogether), 1);
    std::vector<uint32_t> made;
    for (const auto& [file, page, width] : Items(*window))
        if (std::find(before.begin(), before.end(), std::make_tuple(file, page, width)) ==
            before.end()) {
            EXPECT_EQ(file, "/nowhere/b.png");
            made.push_back(width);
        }
    std::sort(made.begin(), made.end());
    // Two rows are selected but only three sizes are made, all from b.png: together makes one set,
    // not one per row.
    EXPECT_EQ(made, (std::vector<uint32_t>{16, 32, 48}));

    // The dialog opens on it the next time.
    script.On<CSizeSetDialog>([](CSizeSetDialog& dialog) {
        EXPECT_TRUE(Child<QCheckBox>(dialog, "together").isChecked());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(window->RunCommand(ID_CREATE_ICON_SIZES));
    EXPECT_TRUE(script.Done());
}
