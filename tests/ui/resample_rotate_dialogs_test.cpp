// The resample and rotate dialogs: the four size fields as a person types into them,
// the presets, what OK refuses and where it puts the focus, and both commands run
// from the main window with what the dialogs show and return.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "app/command_table.h"
#include "app/window_fixture.h"
#include "forms/resample_fields.h"
#include "support/modal_script.h"
#include "ui/dialog_helpers.h"
#include "ui/dialogs/resample_dialog.h"
#include "ui/dialogs/rotate_dialog.h"
#include "ui/list/icon_view.h"

namespace {

// The four size boxes' texts. operator== is there for EXPECT_EQ, and operator<< makes a failure
// print like "40 x 20, 100% x 100%".
struct ResampleTexts {
    QString width, height, widthPercent, heightPercent;
    friend bool operator==(const ResampleTexts&, const ResampleTexts&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ResampleTexts& t) {
        return out << t.width.toStdString() << " x " << t.height.toStdString() << ", "
                   << t.widthPercent.toStdString() << "% x " << t.heightPercent.toStdString()
                   << "%";
    }
};

// The texts are read by each box's object name.
ResampleTexts Shown(QWidget& dialog) {
    return {Child<QLineEdit>(dialog, "width").text(), Child<QLineEdit>(dialog, "height").text(),
            Child<QLineEdit>(dialog, "widthPercent").text(),
            Child<QLineEdit>(dialog, "heightPercent").text()};
}

}  // namespace

// A second CResampleFields, copied before the dialog is made, is driven through the same handlers
// with the text the key filter should let through. The dialog must then show the same four texts
// as that copy.
TEST(ResampleDialog, EachBoxPassesWhatItAcceptsToTheFieldsAndShowsTheirTexts) {
    // The arithmetic is the fields' own (tested with them); here each box, the aspect
    // box and the key filters must reach it, and the dialog must show what it gives.
    struct Case {
        const char* field;
        bool keepAspect;
        const char* typed;
        const char* accepted;  // what the box's key filter lets through
    };
    const Case cases[] = {
        {"width", true, "20", "20"},
        {"height", true, "30", "30"},
        {"widthPercent", true, "25", "25"},
        {"heightPercent", true, "50", "50"},
        {"width", false, "20", "20"},
        // Digits only in the sizes, two decimals in percent.
        {"width", true, "-7", "7"},
        {"widthPercent", true, "1a2.345", "12.34"},
    };
    for (const Case& c : cases) {
        CResampleFields fields;
        fields.width = 40;
        fields.height = 20;
        CResampleFields expected = fields;
        CResample dialog(fields, nullptr);
        dialog.show();
        // Before any edit the percentages read "100", without the two decimals that computed
        // percentages get.
        EXPECT_EQ(Shown(dialog), (ResampleTexts{"40", "20", "100", "100"}));
        // The copy goes through OnInitDialog so that it starts from the same state as the shown
        // dialog.
        expected.OnInitDialog();
        if (!c.keepAspect) {
            // Keep aspect starts ticked, so this toggle unticks it, and the copy is told the same.
            Toggle(Child<QCheckBox>(dialog, "keepAspect"));
            expected.OnKeepAspectChanged(false);
        }
        // The text is typed, so the box's key filter drops what it refuses. The last check of the
        // case compares the box with the accepted text.
        Type(Child<QLineEdit>(dialog, c.field), QString::fromLatin1(c.typed));
        const std::string field = c.field;
        if (field == "width")
            expected.OnWidthEdited(c.accepted);
        else if (field == "height")
            expected.OnHeightEdited(c.accepted);
        else if (field == "widthPercent")
            expected.OnWidthPercentEdited(c.accepted);
        else
            expected.OnHeightPercentEdited(c.accepted);
        const ResampleTexts want{QString::fromStdString(expected.m_strWidth),
                                 QString::fromStdString(expected.m_strHeight),
                                 QString::fromStdString(expected.m_strWidthPercent),
                                 QString::fromStdString(expected.m_strHeightPercent)};
        EXPECT_EQ(Shown(dialog), want) << c.field << " " << c.typed;
        EXPECT_EQ(Child<QLineEdit>(dialog, c.field).text(), QString::fromLatin1(c.accepted));
    }
}

// setText emits textChanged but not textEdited. The dialog must not react to such text: width 10
// keeps height 20, and 300 percent leaves the sizes alone.
TEST(ResampleDialog, TextsTheDialogSetsItselfCallNoHandler) {
    CResampleFields fields;
    fields.width = 40;
    fields.height = 20;
    CResample dialog(fields, nullptr);
    dialog.show();
    Child<QLineEdit>(dialog, "width").setText(QStringLiteral("10"));
    Child<QLineEdit>(dialog, "heightPercent").setText(QStringLiteral("300"));
    EXPECT_EQ(Shown(dialog), (ResampleTexts{"10", "20", "100", "300"}));
}

// From 32 x 16 the 48 x 48 preset is 150% of 32 and 300% of 16, so the percentages read "150.00"
// and "300.00". Because 48 x 48 breaks the 2:1 shape, keep aspect is unticked, and focus goes to
// the width with its text selected.
TEST(ResampleDialog, APresetSetsBothSizesAndADoubleClickOnOneAccepts) {
    CResampleFields fields;
    fields.width = 32;
    fields.height = 16;
    CResample dialog(fields, nullptr);
    dialog.show();
    // The window must be active before its focus widget is checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto& presets = Child<QListWidget>(dialog, "presets");
    ASSERT_EQ(presets.count(), 5);
    EXPECT_EQ(presets.item(4)->text(), QStringLiteral("128 x 128"));

    ClickEntry(presets, 2);  // 48 x 48
    EXPECT_EQ(Shown(dialog), (ResampleTexts{"48", "48", "150.00", "300.00"}));
    auto& keep = Child<QCheckBox>(dialog, "keepAspect");
    EXPECT_FALSE(keep.isChecked());
    auto& width = Child<QLineEdit>(dialog, "width");
    EXPECT_EQ(QApplication::focusWidget(), &width);
    // The selection is read only after pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(width.selectedText(), QStringLiteral("48"));

    // Ticking keep aspect ratio gives the height the width's percentage.
    Toggle(keep);
    // With keep aspect ticked, the height is 16 × 150% = 24.
    EXPECT_EQ(Shown(dialog), (ResampleTexts{"48", "24", "150.00", "150.00"}));

    // A double-click on the first preset (16 x 16) accepts at once: 16 is 50% of 32 and 100% of
    // 16.
    ClickEntry(presets, 0, true);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fields.width, 16);
    EXPECT_EQ(fields.height, 16);
    EXPECT_FLOAT_EQ(fields.widthPercent, 50.0f);
    EXPECT_FLOAT_EQ(fields.heightPercent, 100.0f);
    EXPECT_EQ(fields.method, 2);
}

// Size boxes that are empty ask for an integer, percent boxes ask for a number, and a zero size
// gets the Resample message. In each case the dialog stays open and focus goes back to the box at
// fault.
TEST(ResampleDialog, OkRefusesAnEmptyOrZeroFieldAndFocusesIt) {
    struct Case {
        const char* field;
        bool keepAspect;
        const char* typed;
        const char* message;
        const char* focused;
    };
    const Case cases[] = {
        {"width", true, "", "Velmora: Please enter an integer.", "width"},
        {"height", false, "", "Velmora: Please enter an integer.", "height"},
        {"width", true, "0",
         "Resample: You must enter valid values, width or height cannot be zero.", "width"},
        {"height", false, "0",
         "Resample: You must enter valid values, width or height cannot be zero.", "height"},
        {"widthPercent", true, ".", "Velmora: Please enter a number.", "widthPercent"},
        {"heightPercent", false, "", "Velmora: Please enter a number.", "heightPercent"},
    };
    for (const Case& c : cases) {
        CResampleFields fields;
        fields.width = 40;
        fields.height = 20;
        CResample dialog(fields, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        if (!c.keepAspect)
            Toggle(Child<QCheckBox>(dialog, "keepAspect"));
        Type(Child<QLineEdit>(dialog, c.field), QString::fromLatin1(c.typed));
        CModalScript script;
        // The next message box is answered and its text recorded in messages.
        script.Answer();
        // A real mouse click moves focus to OK, so the focus check proves the dialog moved it back
        // to the box at fault.
        QTest::mouseClick(&Child<QPushButton>(dialog, "ok"), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << c.field;
        EXPECT_EQ(script.messages, std::vector<std::string>{c.message}) << c.field;
        EXPECT_EQ(dialog.focusWidget(), &Child<QLineEdit>(dialog, c.focused)) << c.field;
    }
}

using ResampleRotateWindow = WindowTest;

// The case is run once with Escape and once with Return. With keep aspect ticked, width 20 on 40 x
// 20 gives 20 x 10. Only OK may change the item, add an undo step and update the list's size
// column.
TEST_F(ResampleRotateWindow, ResizeShowsTheItemsSizeAndResamplesWithWhatWasTyped) {
    for (const bool ok : {false, true}) {
        TearDown();
        SetUp();
        AddItem(24, 40, 20, "/nowhere/a.png");
        // The selected row is the item the command works on.
        ClickRow(0);
        CModalScript script;
        script.On<CResample>([ok](CResample& dialog) {
            EXPECT_EQ(Shown(dialog), (ResampleTexts{"40", "20", "100", "100"}));
            EXPECT_TRUE(Child<QCheckBox>(dialog, "keepAspect").isChecked());
            EXPECT_EQ(Child<QComboBox>(dialog, "method").currentText(), QStringLiteral("Bilinear"));
            Type(Child<QLineEdit>(dialog, "width"), QStringLiteral("20"));
            if (ok)
                QTest::keyClick(&dialog, Qt::Key_Return);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // RunCommand returns once the scripted dialog has closed.
        EXPECT_TRUE(window->RunCommand(ID_RESIZE));
        const CIcoImage& item = window->Images().m_arrImages.at(0);
        EXPECT_EQ(item.width(), ok ? 20u : 40u);
        EXPECT_EQ(item.height(), ok ? 10u : 20u);
        EXPECT_EQ(window->Images().m_arrUndo.size(), ok ? 1u : 0u);
        EXPECT_TRUE(List().ColumnText(0, 1).startsWith(ok ? "20 x 10" : "40 x 20"));
    }
}

// Starting from 40 x 20, ±90 swaps the sides, and keep size holds 40 x 20. Without keep size, 45
// degrees gives a square of side (40 + 20) × 0.7071 ≈ 42.4, which the expected 43 x 43 rounds up.
TEST_F(ResampleRotateWindow, RotateTurnsByTheTypedAngleOrRefusesIt) {
    struct Case {
        const char* angle;
        bool keepSize;
        int methodSteps;  // Down keys in the method box
        bool ok;
        uint32_t width, height;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"90", false, 0, true, 20, 40, {}},
        {"-90", false, 0, true, 20, 40, {}},
        {"45", true, 2, true, 40, 20, {}},
        {"45", false, 0, true, 43, 43, {}},
        {"90", false, 0, false, 40, 20, {}},
        {"-", false, 0, false, 40, 20, {"Velmora: Please enter a number."}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        AddItem(24, 40, 20, "/nowhere/a.png");
        ClickRow(0);
        CModalScript script;
        script.On<CRotate>([&c](CRotate& dialog) {
            auto& angle = Child<QLineEdit>(dialog, "angle");
            auto& method = Child<QComboBox>(dialog, "method");
            EXPECT_EQ(angle.text(), QStringLiteral("0"));
            EXPECT_FALSE(Child<QCheckBox>(dialog, "keepSize").isChecked());
            EXPECT_EQ(method.currentText(), QStringLiteral("No Antialias"));
            Type(angle, QString::fromLatin1(c.angle));
            if (c.keepSize)
                Toggle(Child<QCheckBox>(dialog, "keepSize"));
            for (int i = 0; i < c.methodSteps; ++i)
                QTest::keyClick(&method, Qt::Key_Down);
            // Return is pressed for a refused angle too, so that its message appears. OK then
            // stays open, and the Escape that follows closes the dialog.
            if (c.ok || !c.messages.empty())
                QTest::keyClick(&dialog, Qt::Key_Return);
            if (!c.ok)
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        if (!c.messages.empty())
            script.Answer();
        EXPECT_TRUE(window->RunCommand(ID_ROTATE));
        const CIcoImage& item = window->Images().m_arrImages.at(0);
        EXPECT_EQ(item.width(), c.width) << c.angle;
        EXPECT_EQ(item.height(), c.height) << c.angle;
        EXPECT_EQ(window->Images().m_arrUndo.size(), c.ok ? 1u : 0u) << c.angle;
        // Only the "-" case may open a message box, and it opens exactly one.
        EXPECT_EQ(script.messages, c.messages) << c.angle;
    }
}
