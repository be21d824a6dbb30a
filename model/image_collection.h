// CImageCollection: the item collection m_arrImages and the undo store m_arrUndo,
// with the operations on them: current item, append, exchange, sort, duplicate,
// snapshots, undo, revert and removal by list key. UI-free; the main frame owns one.
// Callers redraw the preview and rebuild the list after the operations that say so.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "model/ico_image.h"
#include "seam/row_selection.h"

class CImageCollection {
public:
    using ImageArray = std::vector<CIcoImage>;

    // The item of the row holding the selection mark; nullptr when there is no mark,
    // when the row count differs from the item count, or when the row's item data
    // names no item.
    CIcoImage* GetCurrentImage(const CRowSelection& rows);

    // Appends a copy of the item (default construction, then assignment: the copy's
    // size status is 0) and returns its index.
    static size_t AddImage(ImageArray& array, const CIcoImage& item);
    static void RemoveAllImages(ImageArray& array);

    // Exchanges items i and j; the size statuses stay with the positions. Throws
    // std::out_of_range for an index outside the collection.
    void SwapImages(size_t i, size_t j);

    // Depth ascending, then width descending; items of one depth and width keep their
    // order (the order they were added), so rows never trade places on a rebuild.
    void SortImages();

    // The collection part of a list rebuild: sort, then give every item its index
    // as list key and its size status.
    void SortAndRenumber();

    // Appends a copy of the item with a page index of its own: one more than the
    // largest page index among the items from the same file.
    void DuplicateImage(const CIcoImage& item);

    void PushSnapshot(const CIcoImage& item) { AddImage(m_arrUndo, item); }
    // Appends the items as one undo step: the undo after it (once the snapshots taken
    // since are undone) removes them all together.
    void AppendItemsAsOneStep(std::vector<CIcoImage> items);
    // The undo store holds a snapshot or an append step.
    bool CanUndo() const { return !m_arrUndo.empty() || !m_addSteps.empty(); }
    // Restores the newest snapshot into the first item that is the same image and
    // removes it from the store; returns false (store unchanged) when no item
    // matches. When no snapshot was taken after the newest append step, that step is
    // undone instead: its items still present leave the collection (true). Throws
    // std::out_of_range when the store is empty and there is no append step. The caller then
    // redraws the preview and rebuilds the list.
    bool UndoLast();
    // Puts the item back to its oldest snapshot and drops all of its snapshots.
    void RevertImage(CIcoImage& item);
    void DropSnapshots(const CIcoImage& item);
    void ClearSnapshots() {
        RemoveAllImages(m_arrUndo);
        m_addSteps.clear();
    }

    // Remove Item(s): for each selected row in row order, the item whose list key is
    // the row's item data loses its snapshots and leaves the collection. Throws
    // std::invalid_argument when a row's item data names no item (the items removed
    // before it stay removed). The caller then rebuilds the list and redraws.
    void RemoveItems(const CRowSelection& rows);

    ImageArray m_arrImages;
    ImageArray m_arrUndo;

private:
    // An append step: the snapshot count when it was made, and the appended items'
    // file names and page indices.
    struct CAddStep {
        size_t nUndoDepth = 0;
        std::vector<std::pair<std::string, int>> items;
    };
    std::vector<CAddStep> m_addSteps;
};
