// CSplitterWndEx: the main window's two-row splitter (the preview above, the list
// below) with a flat split bar: the window colour with a thin line along its middle.
// View > Split moves the bar with the keyboard: the arrow keys move it, Enter keeps
// the new place, Escape puts it back.
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

class CSplitterWndEx : public QSplitter {
    Q_OBJECT

public:
    explicit CSplitterWndEx(QWidget* parent = nullptr);

    // Starts moving the bar with the keyboard; false when a move already runs.
    bool StartKeyboardSplit();
    bool IsSplitting() const { return m_bSplitting; }
    // Ends a keyboard move: kept (true) or put back.
    void EndKeyboardSplit(bool bKeep);
    // Moves the bar by delta pixels during a keyboard move.
    void MoveBar(int delta);
    // The top pane's height.
    int TopHeight() const { return sizes().value(0); }

protected:
    QSplitterHandle* createHandle() override;

private:
    bool m_bSplitting = false;
    int m_nStartHeight = 0;
};

class CSplitBarHandle : public QSplitterHandle {
    Q_OBJECT

public:
    CSplitBarHandle(Qt::Orientation orientation, CSplitterWndEx* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CSplitterWndEx* m_pSplitter;
};
