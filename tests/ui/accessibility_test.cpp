// Velmora for a person with a screen reader or only a keyboard: every control that takes
// the focus has a name, labels name their fields and their access keys move the focus
// there, no two entries of a menu or a dialog share an access key, F1 opens each
// dialog's help page, the list's rows and the preview tell what they show, the preview
// shows when it has the focus, and the hot spot is set with the arrow keys and Return.
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <map>

#include "app/command_table.h"
#include "app/window_fixture.h"
#include "ui/each_dialog.h"
#include "ui/help/chm_browser.h"
#include "ui/help/help_requests.h"
#include "ui/help/help_window.h"
#include "ui/list/icon_row_delegate.h"
#include "ui/preview/icon_editor.h"

namespace {

QString AccessibleText(QObject* object, QAccessible::Text which) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(which) : QString();
}

// The controls of the window a person can Tab to that have no accessible name.
QStringList UnnamedControls(QWidget& window) {
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    QStringList unnamed;
    for (QWidget* widget : widgets) {
        if (widget->window() != &window || !widget->isVisibleTo(&window) ||
            !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (AccessibleText(widget, QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 \"%2\"")
                           .arg(QString::fromLatin1(widget->metaObject()->className()),
                                widget->objectName());
    }
    return unnamed;
}

// The access key of a text ("E&xit" gives 'x'), 0 for none ("&&" is a plain '&').
QChar AccessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Texts of the group that share an access key: "x: E&xit, E&xport".
QStringList Clashes(const QStringList& texts) {
    std::map<QChar, QStringList> byKey;
    for (const QString& text : texts)
        if (const QChar key = AccessKey(text); !key.isNull())
            byKey[key] << text;
    QStringList clashes;
    for (const auto& [key, users] : byKey)
        if (users.size() > 1)
            clashes << QStringLiteral("%1: %2").arg(QString(key), users.join(QStringLiteral(", ")));
    return clashes;
}

// Every menu under the entries, each with its path, submenus included.
void CollectMenus(const QList<QAction*>& actions, const QString& path,
                  std::vector<std::pair<QString, QList<QAction*>>>& menus) {
    menus.emplace_back(path, actions);
    for (QAction* action : actions)
        if (action->menu())
            CollectMenus(action->menu()->actions(), path + QLatin1Char('|') + action->text(),
                         menus);
}

// The texts that carry access keys in a dialog: buttons, labels, group titles.
QStringList KeyedTexts(QWidget& dialog) {
    QStringList texts;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&dialog))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
    }
    return texts;
}

// Whether screen readers are told the label is the field's label, or (lists, whose
// interface reads no label) the field is named as its label says.
bool IsLabelledBy(QWidget* field, QLabel* label) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    if (!iface)
        return false;
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        if (other && other->object() == label)
            return true;
    QString text = label->text().remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return iface->text(QAccessible::Name) == text;
}

void CloseHelpWindows() {
    for (const char* type : {"wnd_main", "wnd_context"})
        delete FindHelpWindow(type);
    QApplication::processEvents();
}

}  // namespace

TEST(Accessibility, EachDialogNamesItsControlsAndItsLabelsLeadToTheirFields) {
    CEachDialog each;
    for (const CDialogMaker& maker : each.Makers()) {
        SCOPED_TRACE(maker.name);
        const std::unique_ptr<QWidget> dialog = maker.make();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        EXPECT_EQ(UnnamedControls(*dialog), QStringList());

        // A label with an access key is its field's label for screen readers, and the key
        // puts the focus there.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            const QChar key = AccessKey(label->text());
            if (key.isNull())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            QWidget* field = label->buddy();
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(IsLabelledBy(field, label));
            dialog->setFocus();
            QTest::keyClick(dialog.get(), key.toLatin1(), Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(),
                      field->focusProxy() ? field->focusProxy() : field);
        }
    }
}

TEST(Accessibility, NoTwoEntriesOfADialogShareAnAccessKeyAndEveryChoiceHasOne) {
    CEachDialog each;
    for (const CDialogMaker& maker : each.Makers()) {
        SCOPED_TRACE(maker.name);
        const std::unique_ptr<QWidget> dialog = maker.make();
        dialog->show();
        EXPECT_EQ(Clashes(KeyedTexts(*dialog)), QStringList());
        // Check boxes and radio buttons (the sizes' presets, the icon set's targets).
        for (QAbstractButton* choice : dialog->findChildren<QAbstractButton*>())
            if (qobject_cast<QCheckBox*>(choice) || qobject_cast<QRadioButton*>(choice)) {
                EXPECT_FALSE(AccessKey(choice->text()).isNull()) << choice->text().toStdString();
            }
    }
}

TEST(Accessibility, F1InEachDialogOpensItsHelpPage) {
    SetHelpPath(VELMORA_HELP_FILE);
    CEachDialog each;
    for (const CDialogMaker& maker : each.Makers()) {
        SCOPED_TRACE(maker.name);
        CloseHelpWindows();
        const std::unique_ptr<QWidget> dialog = maker.make();
        dialog->show();
        // Pressed where the focus is: the dialog's first control the key passes through.
        QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog->nextInFocusChain();
        QTest::keyClick(focus, Qt::Key_F1);
        CHelpWindow* page = FindHelpWindow(maker.helpWindow);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Browser()->CurrentTopic().toStdString(), maker.helpTopic);
        EXPECT_EQ(page->parentWidget(), dialog.get());
        CloseHelpWindows();
    }
    SetHelpPath({});
}

using AccessibleWindow = WindowTest;

TEST_F(AccessibleWindow, EveryControlHasANameAndNoMenuSharesAnAccessKey) {
    AddItem(24, 32, 32, "/nowhere/logo.png", true);
    AddItem(8, 16, 16, "/nowhere/small.png");
    ClickRow(0);
    EXPECT_EQ(UnnamedControls(*window), QStringList());
    ASSERT_TRUE(window->RunCommand(ID_TEST_ICON));
    EXPECT_EQ(UnnamedControls(*window->TestIcon()), QStringList());

    // The menu bar, every menu and submenu, and both context menus of the list.
    std::vector<std::pair<QString, QList<QAction*>>> menus;
    CollectMenus(window->menuBar()->actions(), QStringLiteral("menu bar"), menus);
    const auto withItems = window->MakeContextMenu(true);
    const auto withoutItems = window->MakeContextMenu(false);
    CollectMenus(withItems->actions(), QStringLiteral("context menu with items"), menus);
    CollectMenus(withoutItems->actions(), QStringLiteral("context menu without items"), menus);
    EXPECT_GT(menus.size(), 20u);
    for (const auto& [path, actions] : menus) {
        QStringList texts;
        for (const QAction* action : actions)
            if (!action->isSeparator())
                texts << action->text().section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(Clashes(texts), QStringList()) << path.toStdString();
    }
}

TEST_F(AccessibleWindow, ListRowsReadAsTheItemsNameAndDetailLines) {
    AddItem(24, 32, 32, "/nowhere/logo.png", true);
    AddItem(8, 16, 16, "/nowhere/small.png");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&List());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), "Images");
    // The list's children are its entries: the group headers and the rows.
    std::map<QString, QString> descriptions;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* entry = list->child(i);
        ASSERT_NE(entry, nullptr);
        descriptions[entry->text(QAccessible::Name)] = entry->text(QAccessible::Description);
    }
    ASSERT_EQ(List().GetRowCount(), 2);
    for (int row = 0; row < List().GetRowCount(); ++row) {
        const QString name = List().ColumnText(row, 0).trimmed();
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(descriptions.count(name), 1u);
        EXPECT_EQ(descriptions[name], QStringLiteral("%1\nSize: %2\nPalette: %3 Colors")
                                          .arg(List().ColumnText(row, 3), List().ColumnText(row, 1),
                                               List().ColumnText(row, 2)));
    }
    EXPECT_EQ(descriptions.count(QString::fromUtf8(GetRowGroupHeader(ROW_GROUP_ALPHA))), 1u);
}

TEST_F(AccessibleWindow, PreviewDescribesTheCurrentItemAndShowsItsFocus) {
    AddItem(24, 32, 32, "/nowhere/logo.svg", true);
    AddItem(8, 16, 48, "/nowhere/tall.png");
    CIconEditor& preview = *window->Preview();
    EXPECT_EQ(AccessibleText(&preview, QAccessible::Name), "Preview");
    EXPECT_EQ(AccessibleText(&preview, QAccessible::Description),
              "Nothing to show: no image is selected.");
    const struct {
        const char* file;
        const char* description;
    } cases[] = {
        {"/nowhere/logo.svg", "32 x 32, 32-bit, from logo.svg"},
        {"/nowhere/tall.png", "16 x 48, 8-bit, from tall.png"},
    };
    for (const auto& c : cases) {
        for (int row = 0; row < List().GetRowCount(); ++row)
            if (window->Images()
                    .m_arrImages[static_cast<size_t>(List().GetItemData(row))]
                    .m_strFileName == c.file)
                ClickRow(row);
        EXPECT_EQ(AccessibleText(&preview, QAccessible::Description), c.description);
    }

    // The preview with the focus has a frame the same picture without it lacks.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    List().setFocus();
    const QImage without = preview.grab().toImage();
    preview.setFocus();
    ASSERT_TRUE(preview.hasFocus());
    const QImage with = preview.grab().toImage();
    EXPECT_NE(with.pixel(1, with.height() / 2 + 1), without.pixel(1, without.height() / 2 + 1));
    EXPECT_NE(with.pixel(with.width() / 2 + 1, 1), without.pixel(without.width() / 2 + 1, 1));
}

TEST_F(AccessibleWindow, HotSpotIsSetWithArrowKeysAndReturn) {
    struct Case {
        const char* what;
        std::optional<kit::HotSpot> before;
        std::vector<Qt::Key> keys;
        CPixelPosition marker;  // before the last key
        std::optional<kit::HotSpot> after;
    };
    using enum Qt::Key;
    const Case cases[] = {
        {"from the centre",
         std::nullopt,
         {Key_Left, Key_Left, Key_Up, Key_Return},
         {2, 3},
         kit::HotSpot{2, 3}},
        {"from the hot spot",
         kit::HotSpot{1, 6},
         {Key_Right, Key_Enter},
         {2, 6},
         kit::HotSpot{2, 6}},
        {"held at the edges",
         std::nullopt,
         {Key_Left, Key_Left, Key_Left, Key_Left, Key_Left, Key_Down, Key_Down, Key_Down, Key_Down,
          Key_Return},
         {0, 7},
         kit::HotSpot{0, 7}},
        {"Escape ends the wait",
         kit::HotSpot{1, 6},
         {Key_Left, Key_Escape},
         {0, 6},
         kit::HotSpot{1, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AddItem(24, 8, 8, "/nowhere/cursor.png").setHotSpot(c.before);
        ClickRow(0);
        ASSERT_TRUE(window->RunCommand(ID_SET_HOT_SPOT));
        CIconEditor& preview = *window->Preview();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (i + 1 == c.keys.size()) {
                const std::optional<CPixelPosition> marker = preview.HotSpotMarker();
                ASSERT_TRUE(marker.has_value());
                EXPECT_EQ(marker->x, c.marker.x);
                EXPECT_EQ(marker->row, c.marker.row);
            }
            QTest::keyClick(&preview, c.keys[i]);
        }
        EXPECT_FALSE(preview.State().m_bHotSpotMode);
        EXPECT_FALSE(preview.HotSpotMarker().has_value());
        EXPECT_EQ(window->Images().m_arrImages.at(0).hotSpot(), c.after);
        // A hot spot set from the keyboard is one undoable edit, as a click's is.
        EXPECT_EQ(window->Images().m_arrUndo.size(), c.after != c.before ? 1u : 0u);
    }
}

TEST_F(AccessibleWindow, TheListsRowWithTheFocusIsFramed) {
    AddItem(24, 32, 32, "/nowhere/a.png");
    AddItem(24, 16, 16, "/nowhere/b.png");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The focus on a row that is not selected: only the frame tells it.
    List().SelectRow(0);
    List().selectionModel()->select(List().currentIndex(), QItemSelectionModel::Deselect);
    List().setFocus();
    ASSERT_TRUE(List().hasFocus());
    const QImage focused = List().viewport()->grab().toImage();
    window->Preview()->setFocus();
    const QImage unfocused = List().viewport()->grab().toImage();
    const QRect label = CIconRowDelegate::LabelRect(List().RowRect(0));
    int framed = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        framed += focused.pixel(label.left(), y) != unfocused.pixel(label.left(), y);
    EXPECT_GT(framed, label.height() / 4);
}
