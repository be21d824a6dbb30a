// CLockIndicators: the status bar's CAP, NUM and SCRL panes, lit from the keyboard's
// lock state where the platform tells it (X11); elsewhere they stay unlit.
#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class QStatusBar;

class CLockIndicators : public QObject {
    Q_OBJECT

public:
    explicit CLockIndicators(QStatusBar* statusBar);

    // Reads the lock state and lights the panes.
    void Update();
    // Caps, Num and Scroll Lock as last read (bits 0, 1, 2).
    unsigned State() const { return m_nState; }

    // The platform's lock state (bits 0 Caps, 1 Num, 2 Scroll); false when unknown.
    static bool ReadLockState(unsigned& state);

private:
    QLabel* m_panes[3];
    QTimer m_timer;
    unsigned m_nState = 0;
};
