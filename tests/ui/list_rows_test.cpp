// The list rows' readability: the grey detail lines against each row background in a
// light and a dark theme, and long file names cut with an ellipsis.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

#include "ui/list/icon_row_delegate.h"
#include "ui/list/readable_color.h"

namespace {

// A dark palette for the dark case. Roles not set here keep the values of a default-constructed
// QPalette.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(90, 90, 90));
    return dark;
}

}  // namespace

// Each detail colour is measured against the background its state paints: Base for an unselected
// row, Highlight for a selected row with focus, and Button for a selected row without focus. Each
// must reach a contrast of at least 4.5.
TEST(ListRows, DetailLinesReachTheContrastOnEveryRowBackgroundInLightAndDarkThemes) {
    // Fusion's standardPalette gives a light theme that does not depend on the desktop's. The
    // unique_ptr deletes the style at the end.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    struct Theme {
        const char* name;
        QPalette palette;
    };
    const Theme themes[] = {{"light", fusion->standardPalette()}, {"dark", DarkPalette()}};
    struct State {
        bool selected, focused;
        QPalette::ColorRole background;
    };
    const State states[] = {{false, false, QPalette::Base},
                            {true, true, QPalette::Highlight},
                            {true, false, QPalette::Button}};
    for (const Theme& theme : themes)
        for (const State& state : states) {
            const QColor detail =
                CIconRowDelegate::DetailColor(theme.palette, state.selected, state.focused);
            EXPECT_GE(ContrastRatio(detail, theme.palette.color(state.background)), 4.5)
                << theme.name << " selected " << state.selected << " focused " << state.focused;
        }
}

TEST(ListRows, AGreyThatReadsWellStaysAndAPaleOneIsDarkenedOnlySoFar) {
    // The reference desktop's grey on white already reads: it is kept.
    EXPECT_EQ(ReadableGrey(QColor(0x6D, 0x6D, 0x6D), Qt::black, Qt::white),
              QColor(0x6D, 0x6D, 0x6D));
    // 0xBE grey on white falls short of 4.5, so it is moved toward the text colour only until it
    // passes.
    const QColor pale = ReadableGrey(QColor(0xBE, 0xBE, 0xBE), Qt::black, Qt::white);
    EXPECT_GE(ContrastRatio(pale, Qt::white), 4.5);
    EXPECT_LT(ContrastRatio(pale, Qt::white), 6.0);  // still a grey, not the text's black
    // A half-transparent grey counts as laid over the background.
    const QColor faint = ReadableGrey(QColor(0, 0, 0, 60), Qt::black, Qt::white);
    EXPECT_GE(ContrastRatio(faint, Qt::white), 4.5);
    // The result is opaque: the alpha 60 grey is first blended over white, then given back with
    // alpha 255.
    EXPECT_EQ(faint.alpha(), 255);
}

// 300 is the pixel width the line must fit. The 96 trailing blanks must vanish from the result, so
// a padded name is not cut for its padding.
TEST(ListRows, ALongNameIsCutWithAnEllipsisAShortOneIsWhole) {
    const QFontMetrics metrics(QApplication::font());
    const std::string blanks(96, ' ');
    EXPECT_EQ(CIconRowDelegate::NameLine(metrics, "a.png" + blanks, 300),
              QStringLiteral("Name: a.png"));
    const QString cut =
        CIconRowDelegate::NameLine(metrics, std::string(120, 'W') + ".png" + blanks, 300);
    // 120 W's cannot fit in 300 pixels, so the start is kept and the end gives way to the ellipsis
    // U+2026. The whole cut line, with "Name: ", must still fit.
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Name: WWW"))) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), 300);
}
