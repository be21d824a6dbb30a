// View > Test Icon: the selected items at their size on the three backgrounds, the
// small ones magnified without smoothing, following the selection and the items; the
// columns' headings and the sizes beside the pictures, the hint when nothing is
// selected, where it opens, Escape.
#include "ui/test_icon/test_icon_window.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/command_table.h"
#include "app/window_fixture.h"
#include "ui/help/chm_browser.h"
#include "ui/help/help_requests.h"
#include "ui/help/help_window.h"
#include "ui/list/icon_view.h"

namespace {

// The item's opaque pixel as drawn, y counted from the top (the kit's rows run from the
// bottom; the fixture's items are opaque colour ramps).
QRgb ItemPixel(const CIcoImage& item, int x, int y) {
    const kit::RgbQuad c =
        item.pixelColor(static_cast<uint32_t>(x), item.height() - 1 - static_cast<uint32_t>(y));
    return qRgb(c.red, c.green, c.blue);
}

}  // namespace

using TestIconWindow = WindowTest;

TEST_F(TestIconWindow, ShowsEachSelectedItemOnEveryBackgroundAndTheSmallOnesMagnified) {
    AddItem(24, 48, 48, "/nowhere/big.png", true);
    AddItem(24, 16, 16, "/nowhere/small.png", true);
    AddItem(24, 24, 24, "/nowhere/left-out.png", true);
    // Nothing selected: nothing shown, not even empty backgrounds.
    EXPECT_TRUE(window->RunCommand(ID_TEST_ICON));
    CTestIconWindow* test = window->TestIcon();
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(test->isVisible());
    EXPECT_EQ(test->ShownCount(), 0);
    EXPECT_EQ(test->Grab().width(), 0);
    ClickRow(0);  // a single selection
    EXPECT_EQ(test->ShownCount(), 1);

    // Two rows selected with Ctrl: the window follows.
    const int smallRow = [&] {
        for (int row = 0; row < List().GetRowCount(); ++row)
            if (window->Images()
                    .m_arrImages[static_cast<size_t>(List().GetItemData(row))]
                    .m_strFileName == "/nowhere/small.png")
                return row;
        return -1;
    }();
    ASSERT_GE(smallRow, 0);
    const QRect rect = List().RowRect(smallRow);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    QApplication::processEvents();
    ASSERT_EQ(test->ShownCount(), 2);

    const QImage canvas = test->Grab();
    const std::vector<int> rows = List().GetSelectedRows();
    ASSERT_EQ(rows.size(), 2u);
    for (int index = 0; index < 2; ++index) {
        const CIcoImage& item =
            window->Images().m_arrImages[static_cast<size_t>(List().GetItemData(rows[index]))];
        const bool small = item.width() == 16;
        for (int panel = 0; panel < CTestIconWindow::kPanels; ++panel) {
            const QRect at = test->ItemRect(index, panel);
            EXPECT_EQ(at.size(),
                      QSize(static_cast<int>(item.width()), static_cast<int>(item.height())));
            for (const QPoint p : {QPoint(0, 0), QPoint(5, 3), QPoint(15, 15)})
                EXPECT_EQ(canvas.pixel(at.topLeft() + p), ItemPixel(item, p.x(), p.y()))
                    << index << " " << panel;
            // The background around the item is the panel's.
            EXPECT_EQ(canvas.pixel(at.topLeft() - QPoint(2, 2)),
                      CTestIconWindow::PanelColor(panel).rgb());
            const QRect big = test->MagnifiedRect(index, panel);
            EXPECT_EQ(big.isEmpty(), !small);
            if (!small)
                continue;
            EXPECT_EQ(big.size(), QSize(64, 64));
            // Each source pixel is a sharp 4x4 square: no smoothing between neighbours.
            for (const QPoint p : {QPoint(0, 0), QPoint(5, 3), QPoint(15, 15)})
                for (const QPoint d : {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(3, 3)})
                    EXPECT_EQ(canvas.pixel(big.topLeft() + p * 4 + d),
                              ItemPixel(item, p.x(), p.y()));
        }
    }

    // The item changes (a new size, same file and page) and the list is rebuilt: the
    // window shows it as it is now.
    ClickRow(smallRow);
    ASSERT_EQ(test->ShownCount(), 1);
    CIcoImage& item =
        window->Images().m_arrImages[static_cast<size_t>(List().GetItemData(smallRow))];
    ASSERT_EQ(item.m_strFileName, "/nowhere/small.png");
    ASSERT_TRUE(item.create(32, 32, 24));
    window->RefreshList();
    QApplication::processEvents();
    ASSERT_EQ(test->ShownCount(), 1);
    EXPECT_EQ(test->ItemRect(0, 0).size(), QSize(32, 32));
    EXPECT_EQ(test->MagnifiedRect(0, 2).size(), QSize(128, 128));

    // Pixels changed with only a redraw of the preview (as the threshold preview does at
    // each step): the window shows them too.
    CIcoImage& shown = window->Images().m_arrImages[static_cast<size_t>(
        List().GetItemData(List().GetSelectedRows().at(0)))];  // the rebuild moved the items
    ASSERT_EQ(shown.m_strFileName, "/nowhere/small.png");
    shown.setPixelColor(0, 31, kit::RgbQuad{10, 200, 30, 0});  // the top left pixel
    window->Preview()->RedrawNow();
    EXPECT_EQ(test->Grab().pixel(test->ItemRect(0, 1).topLeft()), qRgb(30, 200, 10));
}

TEST_F(TestIconWindow, HelpOpensItsPage) {
    SetHelpPath(VELMORA_HELP_FILE);
    EXPECT_TRUE(window->RunCommand(ID_TEST_ICON));
    auto* help = window->TestIcon()->findChild<QPushButton*>(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    help->click();
    CHelpWindow* page = FindHelpWindow("wnd_context");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Browser()->CurrentTopic().toStdString(), "/TestIcon.htm");
    delete page;
    SetHelpPath({});
}

TEST_F(TestIconWindow, NamesItsColumnsAndSizesHintsWhenEmptyAndClosesWithEscape) {
    AddItem(24, 48, 48, "/nowhere/big.png", true);
    AddItem(24, 16, 16, "/nowhere/small.png", true);
    ASSERT_TRUE(window->RunCommand(ID_TEST_ICON));
    CTestIconWindow* test = window->TestIcon();
    ASSERT_NE(test, nullptr);
    // Wholly on the screen, beside the main window where there is room.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(test->frameGeometry())) << test->frameGeometry().x();

    // Nothing selected: the hint, and no pictures.
    ASSERT_NE(test->Hint(), nullptr);
    EXPECT_TRUE(test->Hint()->isVisible());
    EXPECT_EQ(test->Hint()->text(), "Select items in the list to test them.");
    window->List()->OnSelectAll();
    QApplication::processEvents();
    ASSERT_EQ(test->ShownCount(), 2);
    EXPECT_FALSE(test->Hint()->isVisible());

    // Each column's heading above its pictures, each picture's size to its right, in a
    // colour that shows on the panel.
    const QImage canvas = test->Grab();
    const auto drawnIn = [&](const QRect& rect, int panel) {
        int differing = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                differing += canvas.pixel(x, y) != CTestIconWindow::PanelColor(panel).rgb();
        return differing;
    };
    const QStringList titles = {"Light", "Dark", "Grey"};
    for (int panel = 0; panel < CTestIconWindow::kPanels; ++panel) {
        SCOPED_TRACE(panel);
        EXPECT_EQ(CTestIconWindow::PanelTitle(panel), titles[panel]);
        const QRect title = test->TitleRect(panel);
        EXPECT_GT(drawnIn(title, panel), 10);
        for (int index = 0; index < test->ShownCount(); ++index) {
            const QRect item = test->ItemRect(index, panel);
            const QRect label = test->SizeLabelRect(index, panel, false);
            EXPECT_LT(title.bottom(), item.top());
            EXPECT_GT(label.left(), item.right());
            EXPECT_EQ(label.top(), item.top());
            EXPECT_GT(drawnIn(label, panel), 10);
            EXPECT_EQ(test->SizeLabelRect(index, panel, true).isEmpty(),
                      test->MagnifiedRect(index, panel).isEmpty());
        }
    }
    EXPECT_EQ(CTestIconWindow::SizeText(48, 16), "48 x 16");

    // Escape, wherever the focus is in the window, closes it.
    test->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(test));
    QWidget* focus = test->focusWidget() ? test->focusWidget() : test;
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(test->isVisible());
}
