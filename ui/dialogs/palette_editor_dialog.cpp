// The palette editor dialog and its grid.
#include "ui/dialogs/palette_editor_dialog.h"

#include <qdrawutil.h>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"

namespace {

// Treats CRect's right and bottom as one past the last pixel, while QRect built from two points
// takes the last pixel inclusively, hence the minus one. For example, left 10 and right 22 give a
// QRect 12 pixels wide.
QRect ToQRect(const CRect& rect) {
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

}  // namespace

CPaletteGridView::CPaletteGridView(CPaletteEdGrid& grid, QWidget* parent)
    : QWidget(parent), m_grid(grid) {
    // Fixed at its 210 by 210 hint, the view does not grow or shrink with the dialog's layout.
    setFixedSize(sizeHint());
}

void CPaletteGridView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Squares are painted only for a count the grid accepts and an attached image. Otherwise only
    // the shaded edge is drawn, and showEvent reports the bad count.
    if (CPaletteEdGrid::IsShownCountValid(m_grid.shownCount) && m_grid.palette) {
        // The red selection rectangle is painted first and the entry squares over it, so only the
        // red around the selected square stays visible.
        painter.fillRect(ToQRect(CPaletteEdGrid::SelectionRect(m_grid.selectedIndex)),
                         QColor(255, 0, 0));
        for (int i = 0; i < m_grid.shownCount; ++i) {
            const kit::RgbQuad entry = m_grid.palette->paletteColor(i);
            painter.fillRect(ToQRect(CPaletteEdGrid::EntryRect(i)),
                             QColor(entry.red, entry.green, entry.blue));
        }
    }
    // The edge is drawn last, in every case, so it stays on top of the squares.
    qDrawShadeRect(&painter, ToQRect(CPaletteEdGrid::EdgeRect()), palette(), false);
}

void CPaletteGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // A true result from OnLButtonDown is the only case that repaints the view and lets the dialog
    // refresh its text and changed flag.
    if (m_grid.OnLButtonDown(at.x(), at.y())) {
        update();
        emit SelectionShown();
    }
}

void CPaletteGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // A double-click first selects and shows the entry under the cursor, so the selection is
    // visible while the colour dialog is open.
    if (!m_grid.OnLButtonDblClk(at.x(), at.y()))
        return;
    update();
    emit SelectionShown();
    kit::Color chosen = 0;
    // If the colour dialog is cancelled, the palette keeps its colours and the placeholder 0 in
    // chosen is never used.
    if (!ChooseColorFull(this, m_grid.SelectedColor(), chosen))
        return;
    // The colour goes into the image's palette right here, not on Close. The signal after it makes
    // the dialog compare the palette against its opening snapshot again.
    m_grid.OnColorChosen(at.x(), at.y(), chosen);
    update();
    emit SelectionShown();
}

CPaletteEd::CPaletteEd(kit::Image& item, int shownCount, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Palette Editor"));
    // The grid points at the caller's image, so the image must outlive the dialog.
    m_grid.palette = &item;
    m_grid.shownCount = shownCount;
    // A snapshot of the palette on opening. Because each refresh compares against it, writing a
    // colour and then its old value back leaves IsChanged false.
    const std::vector<kit::RgbQuad> before = item.palette();

    auto* view = new CPaletteGridView(m_grid, this);
    view->setObjectName(QStringLiteral("grid"));
    view->setAccessibleName(QStringLiteral("Palette"));
    m_pInfo = new QLabel(this);
    m_pInfo->setObjectName(QStringLiteral("info"));
    m_pInfo->setTextFormat(Qt::PlainText);
    m_pInfo->setMinimumWidth(view->width());
    m_pInfo->setMinimumHeight(m_pInfo->fontMetrics().height());  // room before a click
    connect(view, &CPaletteGridView::SelectionShown, this, [this, before] {
        m_pInfo->setText(QString::fromStdString(m_grid.m_strInfo));
        m_bChanged = m_grid.palette->palette() != before;
    });

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    // Close is the only accepting button. Colour edits are already in the image, so closing undoes
    // nothing.
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    close->setObjectName(QStringLiteral("close"));
    QPushButton* help = buttons->addButton(QStringLiteral("&Help..."), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowContextHelp(this, HELP_PALETTE_EDITOR); });
    SetHelpKey(this, HELP_PALETTE_EDITOR);

    auto* grid = new QVBoxLayout;
    grid->addWidget(view);
    grid->addWidget(m_pInfo);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CPaletteEd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A count the grid cannot show gets the message instead of squares.
    if (!CPaletteEdGrid::IsShownCountValid(m_grid.shownCount))
        QTimer::singleShot(0, this, [this] {
            QMessageBox::information(this, QString::fromLatin1(kPaletteErrorCaption),
                                     QString::fromLatin1(kPaletteInvalidText));
        });
}
