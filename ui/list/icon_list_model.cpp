// The item list's model.
#include "ui/list/icon_list_model.h"

// Layout runs between beginResetModel and endResetModel, so views only see the new entry count
// once the reset ends. rows[i] pairs with itemData[i].
void CIconListModel::SetRows(std::vector<CRowTexts> rows, std::vector<int> itemData) {
    beginResetModel();
    m_rows = std::move(rows);
    m_itemData = std::move(itemData);
    Layout();
    endResetModel();
}

void CIconListModel::Clear() {
    SetRows({}, {});
}

// Builds the screen order group by group, from 0 up. Each group's header goes before its first
// row, and empty groups get no header. For example, rows in groups [1,0,1] give entries H0, r1,
// H1, r0, r2 and m_entryOfRow [3,1,4]. A row whose group is outside 0..kRowGroupCount-1 keeps -1
// and is not shown.
void CIconListModel::Layout() {
    m_entries.clear();
    m_entryOfRow.assign(m_rows.size(), -1);
    for (int group = 0; group < kRowGroupCount; ++group) {
        bool headerPlaced = false;
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row].group != group)
                continue;
            if (!headerPlaced) {
                m_entries.push_back({true, group});
                headerPlaced = true;
            }
            m_entryOfRow[row] = static_cast<int>(m_entries.size());
            m_entries.push_back({false, static_cast<int>(row)});
        }
    }
}

int CIconListModel::ItemData(int row) const {
    // Rows outside the model give -1, the same value RowOfEntry uses for headers.
    return row >= 0 && row < RowCount() ? m_itemData[static_cast<size_t>(row)] : -1;
}

QModelIndex CIconListModel::IndexOfRow(int row) const {
    if (row < 0 || row >= RowCount())
        return {};
    return index(m_entryOfRow[static_cast<size_t>(row)]);
}

int CIconListModel::RowOfEntry(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_entries.size()))
        return -1;
    const Entry& entry = m_entries[static_cast<size_t>(index.row())];
    // Headers give -1, so callers such as GetSelectedRows can skip them.
    return entry.bHeader ? -1 : entry.nValue;
}

int CIconListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QString CIconListModel::DetailLines(const CRowTexts& texts) {
    return QStringLiteral("%1\nSize: %2\nPalette: %3 Colors")
        .arg(QString::fromStdString(texts.format), QString::fromStdString(texts.size),
             QString::fromStdString(texts.colors));
}

QVariant CIconListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_entries.size()))
        return {};
    const Entry& entry = m_entries[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return entry.bHeader
                       ? QString::fromUtf8(GetRowGroupHeader(entry.nValue))
                       : QString::fromStdString(m_rows[static_cast<size_t>(entry.nValue)].name);
        case Qt::AccessibleTextRole:
            // The name column's text ends in blanks, which a reader would speak.
            return entry.bHeader
                       ? QString::fromUtf8(GetRowGroupHeader(entry.nValue))
                       : QString::fromStdString(m_rows[static_cast<size_t>(entry.nValue)].name)
                             .trimmed();
        case Qt::AccessibleDescriptionRole:
            return entry.bHeader ? QString()
                                 : DetailLines(m_rows[static_cast<size_t>(entry.nValue)]);
        // The delegate paints from these roles alone, without reaching into the entries. RowRole
        // is -1 for a header.
        case RowRole:
            return entry.bHeader ? -1 : entry.nValue;
        case GroupRole:
            return entry.bHeader
                       ? entry.nValue
                       : static_cast<int>(m_rows[static_cast<size_t>(entry.nValue)].group);
        case IsHeaderRole:
            return entry.bHeader;
        default:
            return {};
    }
}

Qt::ItemFlags CIconListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Entry& entry = m_entries[static_cast<size_t>(index.row())];
    // Headers are neither enabled nor selectable, so selection and the keys pass over them.
    return entry.bHeader ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
