// The progress window.
#include "ui/seam/progress_dialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#if __has_include(<X11/Xlib.h>) && defined(VELMORA_HAVE_X11)
#include <X11/Xlib.h>
#define VELMORA_SET_WM_HINTS 1
#endif

namespace {

// How long long work runs before its progress window shows.
constexpr int kShowDelayMs = 300;

// Asks an X11 window manager for a title bar without buttons: the window can be moved,
// not minimised, maximised or closed. Qt's window flags cannot say this there (a
// window without any button flag gets all of them), so the hints are written here.
void AllowOnlyMoving(QWidget* window) {
#ifdef VELMORA_SET_WM_HINTS
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return;
    Display* display = x11->display();
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Which fields count (functions, decorations), the functions (move), the
    // decorations (border, title), the input mode, the status.
    long values[5] = {1 | 2, 4, 2 | 8, 0, 0};
    XChangeProperty(display, static_cast<::Window>(window->winId()), hints, hints, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(values), 5);
    XFlush(display);
#else
    (void)window;
#endif
}

}  // namespace

CProgressDialog::CProgressDialog(QWidget* mainWindow, QWidget* owner)
    : QDialog(owner,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_pMainWindow(mainWindow) {
    setWindowTitle(QStringLiteral("Please wait..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    m_pLabel = new QLabel(this);
    m_pLabel->setTextFormat(Qt::PlainText);
    m_pLabel->setMinimumWidth(285);
    m_pLabel->setMaximumWidth(285);
    m_pBar = new QProgressBar(this);
    m_pBar->setTextVisible(false);
    m_pBar->setFixedHeight(20);
    layout->addWidget(m_pLabel);
    layout->addWidget(m_pBar);
    setFixedSize(sizeHint());
    // The main window may still be placed by the desktop when the first progress
    // window shows (files named on the command line): follow it when it moves.
    if (m_pMainWindow)
        m_pMainWindow->installEventFilter(this);
}

bool CProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pMainWindow &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible())
        Place();
    return QDialog::eventFilter(watched, event);
}

void CProgressDialog::SetRange(int nLower, int nUpper) {
    m_pBar->setRange(nLower, nUpper);
}

void CProgressDialog::SetPos(int nPos) {
    m_pBar->setValue(nPos);
}

int CProgressDialog::GetPos() const {
    return m_pBar->value() < m_pBar->minimum() ? m_pBar->minimum() : m_pBar->value();
}

void CProgressDialog::SetStatusText(const std::string& text) {
    // One line: a long file name is elided in the middle rather than wrapped.
    const QString full = QString::fromStdString(text);
    m_pLabel->setText(
        m_pLabel->fontMetrics().elidedText(full, Qt::ElideMiddle, m_pLabel->maximumWidth()));
    m_pLabel->setToolTip(full);
}

void CProgressDialog::ShowCancel() {
    if (m_pCancel)
        return;
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_pCancel, &QPushButton::clicked, this, [this] {
        m_bCancelRequested = true;
        m_pCancel->setEnabled(false);
    });
    layout()->addWidget(m_pCancel);
    layout()->setAlignment(m_pCancel, Qt::AlignRight);
    setFixedSize(sizeHint());
    // Work that ends in a moment shows no window: it appears after a short while, so
    // quick exports do not flash one.
    hide();
    QTimer::singleShot(kShowDelayMs, this, [this] {
        if (!m_bCancelRequested)
            show();
    });
}

void CProgressDialog::reject() {
    if (m_pCancel && m_pCancel->isEnabled())
        m_pCancel->click();
}

QString CProgressDialog::StatusText() const {
    return m_pLabel->toolTip();
}

void CProgressDialog::Place() {
    if (!m_pMainWindow)
        return;
    const QRect main = m_pMainWindow->frameGeometry();
    const CProgressPlacement at =
        PlaceProgressWindow(main.left(), main.top(), main.left() + main.width(),
                            main.top() + main.height(), width(), height(), m_nSlot);
    move(at.x, at.y);
}

bool CProgressDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        Place();
    return QDialog::event(event);
}

void CProgressDialog::showEvent(QShowEvent* event) {
    Place();
    QDialog::showEvent(event);
    // After Qt has written its hints, before the window is mapped (when the window
    // manager reads them).
    AllowOnlyMoving(this);
}
