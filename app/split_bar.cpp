// The main window's splitter and its flat split bar.
#include "app/split_bar.h"

#include <QKeyEvent>
#include <QPainter>

CSplitterWndEx::CSplitterWndEx(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    // Seven pixels leave room for the flat bar that paintEvent draws, with its line in the middle.
    setHandleWidth(7);
    setChildrenCollapsible(false);
}

QSplitterHandle* CSplitterWndEx::createHandle() {
    return new CSplitBarHandle(orientation(), this);
}

bool CSplitterWndEx::StartKeyboardSplit() {
    // handle(1) is the bar between widget 0 and widget 1, so a splitter with fewer than two panes
    // has no bar to move.
    if (m_bSplitting || count() < 2)
        return false;
    m_bSplitting = true;
    // Kept so that Escape can put the bar back where it started.
    m_nStartHeight = TopHeight();
    QSplitterHandle* bar = handle(1);
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setFocus(Qt::OtherFocusReason);
    // The grab sends every key to the bar until EndKeyboardSplit releases it.
    bar->grabKeyboard();
    return true;
}

void CSplitterWndEx::EndKeyboardSplit(bool bKeep) {
    // The guard also stops re-entry: the focus change at the end of this method fires the bar's
    // focusOutEvent, which calls here again and returns at once.
    if (!m_bSplitting)
        return;
    m_bSplitting = false;
    QSplitterHandle* bar = handle(1);
    bar->releaseKeyboard();
    // Back to NoFocus, so Tab does not stop on the bar outside a keyboard move.
    bar->setFocusPolicy(Qt::NoFocus);
    if (!bKeep)
        moveSplitter(m_nStartHeight, 1);
    if (QWidget* top = widget(0))
        top->setFocus(Qt::OtherFocusReason);
}

void CSplitterWndEx::MoveBar(int delta) {
    // For handle 1 the position is the top pane's height; for example, a top pane of 300 pixels
    // and Down gives moveSplitter(308, 1).
    moveSplitter(TopHeight() + delta, 1);
}

CSplitBarHandle::CSplitBarHandle(Qt::Orientation orientation, CSplitterWndEx* parent)
    : QSplitterHandle(orientation, parent), m_pSplitter(parent) {}

void CSplitBarHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, palette().color(QPalette::Base));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    // For a 7-pixel-high bar at top 0, y is 3, the middle row.
    const int y = r.top() + r.height() / 2;
    painter.drawLine(r.left(), y, r.right(), y);
}

void CSplitBarHandle::keyPressEvent(QKeyEvent* event) {
    // Outside a keyboard move the keys get the handle's default handling.
    if (!m_pSplitter->IsSplitting()) {
        QSplitterHandle::keyPressEvent(event);
        return;
    }
    // Ctrl gives a fine step of 1 pixel; otherwise each press moves 8.
    const int step = event->modifiers() & Qt::ControlModifier ? 1 : 8;
    switch (event->key()) {
        case Qt::Key_Up:
            m_pSplitter->MoveBar(-step);
            break;
        case Qt::Key_Down:
            m_pSplitter->MoveBar(step);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_pSplitter->EndKeyboardSplit(true);
            break;
        case Qt::Key_Escape:
            m_pSplitter->EndKeyboardSplit(false);
            break;
        default:
            break;
    }
}

void CSplitBarHandle::focusOutEvent(QFocusEvent* event) {
    QSplitterHandle::focusOutEvent(event);
    // Losing focus, for example to a click elsewhere, keeps the bar where it is, as Enter does.
    m_pSplitter->EndKeyboardSplit(true);
}
