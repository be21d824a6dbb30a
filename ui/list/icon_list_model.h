// CIconListModel: the item list's rows for Qt's view. Row indexes follow the
// collection (row i shows item i after a rebuild); on screen the rows stand in their
// depth groups, deepest first, each group under a header entry. The model's entries
// are that screen order: group headers (not selectable) and rows. For screen readers a
// row's name is the item's name and its description the lines drawn under it.
#pragma once

#include <QAbstractListModel>
#include <vector>

#include "io/list_rows.h"

class CIconListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Roles of the entries beyond Qt's own.
    enum Role { RowRole = Qt::UserRole + 1, GroupRole, IsHeaderRole };

    // Replaces every row; rows[i] is row i with item data itemData[i].
    void SetRows(std::vector<CRowTexts> rows, std::vector<int> itemData);
    void Clear();

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const CRowTexts& Texts(int row) const { return m_rows[static_cast<size_t>(row)]; }
    // The lines under a row's name: format, size and palette.
    static QString DetailLines(const CRowTexts& texts);
    int ItemData(int row) const;
    // The entry showing the row, and the row an entry shows (-1 for a header).
    QModelIndex IndexOfRow(int row) const;
    int RowOfEntry(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Entry {
        bool bHeader;
        int nValue;  // the group of a header, the row of a row
    };
    void Layout();

    std::vector<CRowTexts> m_rows;
    std::vector<int> m_itemData;
    std::vector<Entry> m_entries;
    std::vector<int> m_entryOfRow;
};
