// CRowSelection: what the core reads from the item list view: its rows, which of
// them are selected, each row's item data, and the row holding the selection mark.
// CRowSelectionState is a plain implementation for velmora-cli and the tests.
#pragma once

#include <vector>

class CRowSelection {
public:
    virtual ~CRowSelection() = default;

    virtual int GetRowCount() const = 0;
    virtual int GetSelectedCount() const = 0;
    // Selected rows in ascending row order.
    virtual std::vector<int> GetSelectedRows() const = 0;
    // The row's item data: the collection index of its item at the last rebuild.
    virtual int GetItemData(int row) const = 0;
    // The row holding the selection mark, -1 when there is none.
    virtual int GetSelectionMark() const = 0;
    // Every row in the order the person sees them (the window shows the depth groups
    // deepest first); row order where the rows are not shown.
    virtual std::vector<int> GetRowsOnScreen() const {
        std::vector<int> rows;
        for (int row = 0; row < GetRowCount(); ++row)
            rows.push_back(row);
        return rows;
    }
};

class CRowSelectionState : public CRowSelection {
public:
    // Rows 0..count-1 whose item data is the row index, with nothing selected.
    explicit CRowSelectionState(int rowCount = 0);

    int GetRowCount() const override { return static_cast<int>(m_arrItemData.size()); }
    int GetSelectedCount() const override;
    std::vector<int> GetSelectedRows() const override;
    int GetItemData(int row) const override;
    int GetSelectionMark() const override { return m_nSelectionMark; }

    void SetRowCount(int rowCount);
    void Select(int row, bool selected = true);
    void SelectAll();
    void SetSelectionMark(int row) { m_nSelectionMark = row; }
    void SetItemData(int row, int data);

private:
    std::vector<int> m_arrItemData;
    std::vector<bool> m_arrSelected;
    int m_nSelectionMark = -1;
};
