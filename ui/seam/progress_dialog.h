// CProgressDialog: the "Please wait..." window: a one-line label over a progress bar
// (and, for long work that can stop early, a Cancel button), a top-most tool window
// without a close button, placed on the main window by its
// slot each time it is activated or deactivated, when first shown and when the main
// window moves.
#pragma once

#include <QDialog>

#include "seam/progress_window.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDialog : public QDialog, public CProgressWindow {
    Q_OBJECT

public:
    // mainWindow: the window it is placed on; owner: the window it belongs to.
    CProgressDialog(QWidget* mainWindow, QWidget* owner);

    void SetSlot(int nSlot) override { m_nSlot = nSlot; }
    void SetRange(int nLower, int nUpper) override;
    void SetPos(int nPos) override;
    int GetPos() const override;
    void SetStatusText(const std::string& text) override;
    void ShowCancel() override;
    bool CancelRequested() const override { return m_bCancelRequested; }

    int Slot() const { return m_nSlot; }
    QString StatusText() const;
    // Moves the window where its slot puts it on the main window.
    void Place();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A progress window cannot be closed by the person; with a Cancel button, Escape
    // and the close request press Cancel.
    void reject() override;

private:
    QWidget* m_pMainWindow;
    QLabel* m_pLabel;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel = nullptr;
    bool m_bCancelRequested = false;
    int m_nSlot = 1;
};
