// Helpers of the dialog tests: a dialog's control by its object name, and typing,
// clicking and double-clicking as a person does.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

template <class T>
T& Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

// Replaces the field's text by typing (the field has the focus, its text selected).
inline void Type(QLineEdit& edit, const QString& text) {
    edit.setFocus(Qt::TabFocusReason);
    edit.selectAll();
    if (text.isEmpty())
        QTest::keyClick(&edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(&edit, text);
}

// A double-click as a window receives it: press, release, press, double-click, release.
inline void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// A click, or a double-click, on a list entry.
inline void ClickEntry(QListWidget& list, int row, bool twice = false) {
    const QPoint at = list.visualItemRect(list.item(row)).center();
    if (twice)
        DoubleClick(list.viewport(), at);
    else
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Ticks or clears a check box with the space bar.
inline void Toggle(QAbstractButton& box) {
    box.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&box, Qt::Key_Space);
}
