// The View menu's commands, the pane keys and the help entries.
#include <QStatusBar>
#include <QToolBar>

#include "app/main_window.h"
#include "app/split_bar.h"
#include "ui/console/console_window.h"
#include "ui/help/about_dialog.h"
#include "ui/help/help_requests.h"
#include "ui/list/icon_view.h"
#include "ui/seam/qt_user_interface.h"
#include "ui/test_icon/test_icon_window.h"

void CMWnd::OnViewToolbar() {
    m_pToolBar->setVisible(m_pToolBar->isHidden());
}

void CMWnd::OnViewStatusBar() {
    statusBar()->setVisible(statusBar()->isHidden());
}

void CMWnd::OnWindowSplit() {
    m_pSplitter->StartKeyboardSplit();
}

void CMWnd::OnConsole() {
    // A minimised console comes back in its normal state.
    m_pConsole->setWindowState(m_pConsole->windowState() & ~Qt::WindowMinimized);
    m_pConsole->show();
    m_pConsole->raise();
    m_pConsole->activateWindow();
}

void CMWnd::OnTestIcon() {
    if (!m_pTestIcon) {
        // It follows every rebuild of the list, every change of the selection and every
        // redraw of the preview (the threshold preview changes pixels as it runs).
        m_pTestIcon = new CTestIconWindow(m_images, *m_pList, this);
        connect(m_pList->model(), &QAbstractItemModel::modelReset, m_pTestIcon,
                &CTestIconWindow::Refresh);
        connect(m_pPreview, &CIconEditor::RedrawnNow, m_pTestIcon, &CTestIconWindow::Refresh);
        connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, m_pTestIcon,
                &CTestIconWindow::Refresh);
    }
    // Each time it opens it comes beside the window, wholly on the screen.
    if (!m_pTestIcon->isVisible())
        m_pTestIcon->PlaceBeside(*this);
    m_pTestIcon->show();
    m_pTestIcon->raise();
    m_pTestIcon->Refresh();
}

void CMWnd::OnBackgroundPattern() {
    m_background.m_nBackgroundMode = 0;
    m_pPreview->RedrawNow();
}

void CMWnd::OnBackgroundColor() {
    m_background.m_nBackgroundMode = 1;
    m_pPreview->RedrawNow();
}

void CMWnd::OnBackgroundEdit() {
    kit::Color chosen = 0;
    if (!m_pUi->ChooseColor(m_background.m_clrBackground, chosen))
        return;
    m_background.m_clrBackground = chosen;
    m_pPreview->RedrawNow();
}

void CMWnd::OnFileNew() {
    // A new empty document: the views start again, the items stay.
    m_pPreview->OnInitialUpdate();
}

void CMWnd::OnNextPane() {
    SetListActive(!m_bListActive);
    if (m_bListActive)
        m_pList->setFocus(Qt::TabFocusReason);
    else
        m_pPreview->setFocus(Qt::TabFocusReason);
}

void CMWnd::OnPrevPane() {
    OnNextPane();
}

void CMWnd::OnHelpFinder() {
    ShowHelpContents(this);
}
void CMWnd::OnHelpBitDepth() {
    ShowContextHelp(this, HELP_COLOR_MODES);
}
void CMWnd::OnHelpTransparent() {
    ShowContextHelp(this, HELP_TRANSPARENT_COLOR);
}
void CMWnd::OnHelpThreshold() {
    ShowContextHelp(this, HELP_THRESHOLD);
}

void CMWnd::OnAppAbout() {
    CAppAbout about(this);
    about.exec();
}
