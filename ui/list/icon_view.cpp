// The item list pane.
#include "ui/list/icon_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <map>
#include <new>

#include "io/list_rows.h"
#include "kit/file_name.h"
#include "seam/user_interface.h"
#include "ui/list/icon_row_delegate.h"
#include "ui/pictures/artwork.h"

CIconView::CIconView(CImageCollection& images, CFrameFlags& flags, QWidget* parent)
    : QListView(parent), m_images(images), m_flags(flags), m_model(this) {
    // The model is a member with this view as its parent, and the delegate is a child of the view.
    // Both live exactly as long as the view.
    setModel(&m_model);
    m_pDelegate = new CIconRowDelegate(m_model, m_images, this);
    setItemDelegate(m_pDelegate);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(false);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                OnSelectionChanged(selected);
            });
    // Keeps the preview drawn with the current item of the moment.
    m_previewTimer.setInterval(50);
    connect(&m_previewTimer, &QTimer::timeout, this, [this] {
        if (m_redrawPreview)
            m_redrawPreview();
    });
}

int CIconView::GetRowCount() const {
    return m_model.RowCount();
}

int CIconView::GetSelectedCount() const {
    // Counts selected indexes. The list has one column and headers can't be selected, so this
    // equals the number of selected rows.
    return static_cast<int>(selectionModel()->selectedIndexes().size());
}

std::vector<int> CIconView::GetSelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        const int row = m_model.RowOfEntry(index);
        if (row >= 0)
            rows.push_back(row);
    }
    // Rows come back in ascending collection order, not in screen order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CIconView::GetItemData(int row) const {
    return m_model.ItemData(row);
}

int CIconView::GetSelectionMark() const {
    // The mark is on a selected row or nowhere: a row that only has the focus (given
    // back to the list after a dialog, say) is not the current item.
    if (m_nSelectionMark >= 0 && m_nSelectionMark < m_model.RowCount() &&
        selectionModel()->isSelected(m_model.IndexOfRow(m_nSelectionMark)))
        return m_nSelectionMark;
    const std::vector<int> selected = GetSelectedRows();
    // When the mark is not on a selected row, falls back to the lowest selected row, or -1 when
    // nothing is selected.
    return selected.empty() ? -1 : selected.front();
}

// The rows in the order shown under their headers. With groups [1,0,1] this is [1,0,2].
std::vector<int> CIconView::GetRowsOnScreen() const {
    std::vector<int> rows;
    for (int entry = 0; entry < m_model.rowCount(); ++entry)
        if (const int row = m_model.RowOfEntry(m_model.index(entry)); row >= 0)
            rows.push_back(row);
    return rows;
}

QString CIconView::ColumnText(int row, int column) const {
    if (row < 0 || row >= m_model.RowCount())
        return {};
    const CRowTexts& texts = m_model.Texts(row);
    // Column 0 is the name, 1 the size and 2 the colours. Any other column gives the format.
    const std::string& text = column == 0   ? texts.name
                              : column == 1 ? texts.size
                              : column == 2 ? texts.colors
                                            : texts.format;
    return QString::fromStdString(text);
}

QRect CIconView::RowRect(int row) const {
    return visualRect(m_model.IndexOfRow(row));
}

void CIconView::DeleteAllRows() {
    m_nSelectionMark = -1;
    m_model.Clear();
}

void CIconView::RepaintNow() {
    viewport()->repaint();
}

void CIconView::RefreshList() {
    const CIcoImage* current = m_images.GetCurrentImage(*this);
    setFocus(Qt::OtherFocusReason);
    // The current item is found again after the rebuild only when at most one row is selected.
    const bool single = GetSelectedCount() <= 1;
    std::string name;
    int page = 0;
    bool remembered = false;
    if (current && !current->m_strFileName.empty()) {
        name = std::string(kit::fileNamePart(current->m_strFileName));
        page = current->frame();
        remembered = true;
    }

    // The busy flag makes paintEvent show the working hint while the list is empty.
    m_flags.m_bBusy = 1;
    try {
        DeleteAllRows();
        // Sorting comes before the texts are made, so row i shows item i and its item data is i.
        m_images.SortAndRenumber();
        std::vector<CRowTexts> rows;
        std::vector<int> itemData;
        rows.reserve(m_images.m_arrImages.size());
        // The pages of one file share its size: measure each file once per rebuild.
        std::map<std::string, std::string> sizeTexts;
        for (size_t i = 0; i < m_images.m_arrImages.size(); ++i) {
            const CIcoImage& item = m_images.m_arrImages[i];
            auto found = sizeTexts.find(item.m_strFileName);
            if (found == sizeTexts.end())
                found =
                    sizeTexts.emplace(item.m_strFileName, FormatFileSizeText(item.m_strFileName))
                        .first;
            rows.push_back(MakeRowTexts(item, found->second));
            itemData.push_back(static_cast<int>(i));
        }
        // Thumbnails beyond the new item count are dropped before the model is reset.
        m_pDelegate->Trim(m_images.m_arrImages.size());
        m_model.SetRows(std::move(rows), std::move(itemData));

        // The remembered item is looked for only when every item got a row. The first row whose
        // name starts with the file name and whose frame matches becomes the only selection.
        if (GetRowCount() == static_cast<int>(m_images.m_arrImages.size()) && remembered &&
            single) {
            for (int row = 0; row < GetRowCount(); ++row) {
                const std::string& text = m_model.Texts(row).name;
                if (text.compare(0, name.size(), name) == 0 && text.size() >= name.size() &&
                    m_images.m_arrImages[static_cast<size_t>(GetItemData(row))].frame() == page) {
                    SelectRow(row);
                    break;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        m_flags.m_bBusy = 0;
        if (m_pUi)
            m_pUi->MessageBox("There is not enough memory to show the list of images.", "Error",
                              MessageIcon::Stop, MessageButtons::Ok);
    } catch (const std::exception& e) {
        m_flags.m_bBusy = 0;
        if (m_pUi)
            m_pUi->MessageBox(e.what(), "Error", MessageIcon::Stop, MessageButtons::Ok);
    }
    m_flags.m_bBusy = 0;
}

void CIconView::SelectRow(int row) {
    const QModelIndex index = m_model.IndexOfRow(row);
    if (!index.isValid())
        return;
    scrollTo(index, QAbstractItemView::EnsureVisible);
    // ClearAndSelect makes the row the only selected one as well as the current one, and the mark
    // follows it.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_nSelectionMark = row;
}

void CIconView::OnSelectAll() {
    QItemSelection all;
    for (int row = 0; row < GetRowCount(); ++row) {
        const QModelIndex index = m_model.IndexOfRow(row);
        all.select(index, index);
    }
    // Select adds to the present selection. Only row entries go in, so headers stay out.
    selectionModel()->select(all, QItemSelectionModel::Select);
}

// Rows with no entry are skipped. An invalid markRow leaves the current item, the mark and the
// preview timer as they were.
void CIconView::SelectRows(const std::vector<int>& rows, int markRow) {
    QItemSelection selection;
    for (int row : rows) {
        const QModelIndex index = m_model.IndexOfRow(row);
        if (index.isValid())
            selection.select(index, index);
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const QModelIndex mark = m_model.IndexOfRow(markRow);
    if (!mark.isValid())
        return;
    scrollTo(mark, QAbstractItemView::EnsureVisible);
    // Select, not ClearAndSelect, keeps the selection that was just built.
    selectionModel()->setCurrentIndex(mark, QItemSelectionModel::Select);
    m_nSelectionMark = markRow;
    RestartPreviewTimer();
}

void CIconView::OnCurrentChanged(const QModelIndex& current) {
    const int row = m_model.RowOfEntry(current);
    if (row < 0)
        return;
    // The preview follows the selection: a row that only gains the focus does not
    // take the selection mark.
    if (!selectionModel()->isSelected(current))
        return;
    m_nSelectionMark = row;
    RestartPreviewTimer();
}

void CIconView::OnSelectionChanged(const QItemSelection& selected) {
    if (selected.isEmpty())
        return;
    const QModelIndex current = currentIndex();
    // The mark moves only when the current entry is among the newly selected ones. The preview
    // timer restarts on any non-empty selection.
    if (selected.contains(current)) {
        const int row = m_model.RowOfEntry(current);
        if (row >= 0)
            m_nSelectionMark = row;
    }
    RestartPreviewTimer();
}

void CIconView::RestartPreviewTimer() {
    m_previewTimer.start();
}

void CIconView::paintEvent(QPaintEvent* event) {
    // The view draws its entries only when there are rows. An empty list shows a hint instead,
    // which reads "working" while RefreshList runs.
    if (m_model.RowCount() > 0) {
        QListView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    DrawHintText(painter, viewport()->rect(),
                 m_flags.m_bBusy
                     ? QStringLiteral("Working, please wait...")
                     : QStringLiteral("Use import button to insert some images to convert."),
                 logicalDpiX());
}

void CIconView::keyPressEvent(QKeyEvent* event) {
    // Select All, Remove and the clipboard keys are the window's commands (or nothing):
    // the view must not act on them by itself.
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste) ||
        event->matches(QKeySequence::Delete)) {
        // An ignored key goes on to the parent widget, where the window's shortcuts can take it.
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void CIconView::contextMenuEvent(QContextMenuEvent* event) {
    // Sends the global position and whether anything is selected; the receiver builds the menu.
    emit ContextMenuRequested(event->globalPos(), GetSelectedCount() > 0);
}
