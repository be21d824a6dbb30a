// The encoder list.
#include "ui/dialogs/encoder_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>

#include "io/encoder_choice.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"

CEncoderDialog::CEncoderDialog(CUserInterface& ui, int nEncoder, QWidget* parent)
    : QDialog(parent), m_nEncoder(nEncoder), m_ui(ui) {
    setWindowTitle(QStringLiteral("Select Available Encoder"));
    m_listEncoders = new QListWidget(this);
    m_listEncoders->setObjectName(QStringLiteral("encoders"));
    m_listEncoders->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listEncoders->setAccessibleName(QStringLiteral("Available encoders"));
    // The list is filled here as well as in showEvent, so that the size hints below measure real
    // entries.
    for (const char* entry : GetEncoderEntries())
        m_listEncoders->addItem(QString::fromLatin1(entry));
    // Widest entry, plus the frame on both sides, plus 8 pixels. Height is one row times
    // kEncoderCount plus the frames; for example, 20-pixel rows, 12 entries and a 1-pixel frame
    // give 242.
    m_listEncoders->setMinimumWidth(m_listEncoders->sizeHintForColumn(0) +
                                    2 * m_listEncoders->frameWidth() + 8);
    m_listEncoders->setMinimumHeight(m_listEncoders->sizeHintForRow(0) * kEncoderCount +
                                     2 * m_listEncoders->frameWidth());
    // A double-click accepts only while a row is selected; accept() still asks
    // ConfirmEncoderSelection.
    connect(m_listEncoders, &QListWidget::itemDoubleClicked, this, [this] {
        if (SelectedRow() >= 0)
            accept();
    });

    // The buttons on the left: the message of an OK without a selection points to
    // the list "to the right".
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(MakeDialogButtons(this, Qt::Vertical, HELP_EXPORT_FORMATS), 0, Qt::AlignTop);
    layout->addWidget(m_listEncoders, 1);
}

void CEncoderDialog::showEvent(QShowEvent* event) {
    // Filled anew each time it is shown.
    m_listEncoders->clear();
    for (const char* entry : GetEncoderEntries())
        m_listEncoders->addItem(QString::fromLatin1(entry));
    // An index outside 0..kEncoderCount-1, such as -1, leaves no row current.
    if (m_nEncoder >= 0 && m_nEncoder < kEncoderCount) {
        m_listEncoders->setCurrentRow(m_nEncoder);
        m_listEncoders->scrollToItem(m_listEncoders->item(m_nEncoder));
    }
    m_listEncoders->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

int CEncoderDialog::SelectedRow() const {
    const QList<QListWidgetItem*> selected = m_listEncoders->selectedItems();
    // With single selection, the first selected item is the only one; -1 means nothing is
    // selected.
    return selected.isEmpty() ? -1 : m_listEncoders->row(selected.first());
}

void CEncoderDialog::accept() {
    const int selected = SelectedRow();
    // When the confirmation fails, the dialog stays open and m_nEncoder keeps its old value.
    if (!ConfirmEncoderSelection(selected, m_ui))
        return;
    m_nEncoder = selected;
    QDialog::accept();
}
