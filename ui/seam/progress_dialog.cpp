// The progress window.
#include "ui/seam/progress_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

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
}
