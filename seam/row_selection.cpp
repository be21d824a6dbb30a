// The plain row-selection state used by velmora-cli and the tests.
#include "seam/row_selection.h"

#include <algorithm>
#include <stdexcept>

CRowSelectionState::CRowSelectionState(int rowCount) {
    SetRowCount(rowCount);
}

void CRowSelectionState::SetRowCount(int rowCount) {
    // A negative count is taken as zero rows.
    const auto n = static_cast<size_t>(std::max(rowCount, 0));
    m_arrItemData.resize(n);
    // Item data goes back to the row index, so rows 0, 1, 2 carry 0, 1, 2 whatever SetItemData
    // stored before.
    for (size_t i = 0; i < n; ++i)
        m_arrItemData[i] = static_cast<int>(i);
    // Every selection is cleared, old rows included; the mark is dropped only when it falls past
    // the new last row, so a mark of 4 becomes -1 for three rows while a mark of 1 stays.
    m_arrSelected.assign(n, false);
    if (m_nSelectionMark >= static_cast<int>(n))
        m_nSelectionMark = -1;
}

int CRowSelectionState::GetSelectedCount() const {
    return static_cast<int>(std::count(m_arrSelected.begin(), m_arrSelected.end(), true));
}

std::vector<int> CRowSelectionState::GetSelectedRows() const {
    std::vector<int> rows;
    // Walking the indices upward gives the ascending row order the base class promises.
    for (size_t i = 0; i < m_arrSelected.size(); ++i)
        if (m_arrSelected[i])
            rows.push_back(static_cast<int>(i));
    return rows;
}

int CRowSelectionState::GetItemData(int row) const {
    // Rows outside 0..count-1 throw std::out_of_range; with three rows, row 3 or row -1 throws.
    if (row < 0 || row >= GetRowCount())
        throw std::out_of_range("list row " + std::to_string(row) + " does not exist");
    return m_arrItemData[static_cast<size_t>(row)];
}

void CRowSelectionState::Select(int row, bool selected) {
    if (row < 0 || row >= GetRowCount())
        throw std::out_of_range("list row " + std::to_string(row) + " does not exist");
    m_arrSelected[static_cast<size_t>(row)] = selected;
}

void CRowSelectionState::SelectAll() {
    std::fill(m_arrSelected.begin(), m_arrSelected.end(), true);
}

void CRowSelectionState::SetItemData(int row, int data) {
    if (row < 0 || row >= GetRowCount())
        throw std::out_of_range("list row " + std::to_string(row) + " does not exist");
    m_arrItemData[static_cast<size_t>(row)] = data;
}
