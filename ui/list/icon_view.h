// CIconView: the item list pane. Shows one row per item in its depth group, keeps the
// selection mark (the row of the current item) and implements the list as the core
// reads and rebuilds it (CItemList). Every change of the collection ends in
// RefreshList, which sorts the collection and re-creates the rows.
#pragma once

#include <QListView>
#include <QTimer>
#include <functional>
#include <vector>

#include "model/image_collection.h"
#include "seam/frame_flags.h"
#include "seam/item_list.h"
#include "ui/list/icon_list_model.h"

class CIconRowDelegate;
class CUserInterface;

class CIconView : public QListView, public CItemList {
    Q_OBJECT

public:
    CIconView(CImageCollection& images, CFrameFlags& flags, QWidget* parent = nullptr);

    // Where a rebuild reports an error, and what the 50 ms preview timer redraws.
    void SetUserInterface(CUserInterface& ui) { m_pUi = &ui; }
    void SetPreviewRedraw(std::function<void()> redraw) { m_redrawPreview = std::move(redraw); }

    // CRowSelection
    int GetRowCount() const override;
    int GetSelectedCount() const override;
    std::vector<int> GetSelectedRows() const override;
    int GetItemData(int row) const override;
    int GetSelectionMark() const override;
    std::vector<int> GetRowsOnScreen() const override;
    // CItemList
    void RefreshList() override;
    void DeleteAllRows() override;
    void RepaintNow() override;
    void SelectRows(const std::vector<int>& rows, int markRow) override;

    // Selects every row.
    void OnSelectAll();
    // Selects the row, puts the selection mark and the focus on it and shows it.
    void SelectRow(int row);
    // A row's column texts (0 name, 1 size, 2 colours, 3 format).
    QString ColumnText(int row, int column) const;
    // The screen rectangle of a row's entry (for tests and the context menu).
    QRect RowRect(int row) const;
    bool IsPreviewTimerActive() const { return m_previewTimer.isActive(); }

signals:
    // A right click: the context menu with items (rows are selected) or without.
    void ContextMenuRequested(const QPoint& globalPos, bool bWithItems);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnCurrentChanged(const QModelIndex& current);
    void OnSelectionChanged(const QItemSelection& selected);
    void RestartPreviewTimer();

    CImageCollection& m_images;
    CFrameFlags& m_flags;
    CUserInterface* m_pUi = nullptr;
    CIconListModel m_model;
    CIconRowDelegate* m_pDelegate;
    int m_nSelectionMark = -1;
    QTimer m_previewTimer;
    std::function<void()> m_redrawPreview;
};
