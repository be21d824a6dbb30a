// CPlainItemList: an item list without a window (velmora-cli, tests): rows over a
// collection, with a rebuild that sorts and renumbers like the real list and selects
// the current item again when at most one row was selected.
#pragma once

#include "model/image_collection.h"
#include "seam/item_list.h"

class CPlainItemList : public CItemList {
public:
    explicit CPlainItemList(CImageCollection& images) : m_images(images) { Rebuild(); }

    int GetRowCount() const override { return m_rows.GetRowCount(); }
    int GetSelectedCount() const override { return m_rows.GetSelectedCount(); }
    std::vector<int> GetSelectedRows() const override { return m_rows.GetSelectedRows(); }
    int GetItemData(int row) const override { return m_rows.GetItemData(row); }
    int GetSelectionMark() const override { return m_rows.GetSelectionMark(); }

    void RefreshList() override {
        ++refreshes;
        const CIcoImage* current = m_images.GetCurrentImage(*this);
        const bool single = m_rows.GetSelectedCount() <= 1;
        std::string name;
        int page = 0;
        if (current) {
            name = current->m_strFileName;
            page = current->frame();
        }
        Rebuild();
        if (!current || !single)
            return;
        for (int row = 0; row < GetRowCount(); ++row) {
            const CIcoImage& item = m_images.m_arrImages[static_cast<size_t>(row)];
            if (item.m_strFileName == name && item.frame() == page) {
                Select(row);
                return;
            }
        }
    }

    void DeleteAllRows() override {
        m_rows.SetSelectionMark(-1);
        m_rows.SetRowCount(0);
    }
    void RepaintNow() override { ++repaints; }
    void SelectRows(const std::vector<int>& rows, int markRow) override {
        m_rows.SetRowCount(m_rows.GetRowCount());  // nothing selected
        for (int row : rows)
            m_rows.Select(row);
        m_rows.SetSelectionMark(markRow);
    }

    // Rebuilds the rows with nothing selected.
    void Rebuild() {
        m_images.SortAndRenumber();
        m_rows.SetSelectionMark(-1);
        m_rows.SetRowCount(static_cast<int>(m_images.m_arrImages.size()));
    }
    // Selects the row and puts the selection mark on it.
    void Select(int row) {
        m_rows.Select(row);
        m_rows.SetSelectionMark(row);
    }
    CRowSelectionState& rows() { return m_rows; }

    int refreshes = 0;
    int repaints = 0;

private:
    CImageCollection& m_images;
    CRowSelectionState m_rows;
};
