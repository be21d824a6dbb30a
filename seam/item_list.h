// CItemList: the item list view as the core uses it: its rows and selection, and
// the rebuild that sorts the collection and re-creates every row.
#pragma once

#include <vector>

#include "seam/row_selection.h"

class CItemList : public CRowSelection {
public:
    // Sorts the collection, gives every item its list key and size status, and
    // re-creates the rows.
    virtual void RefreshList() = 0;
    // Deletes every row (the collection is not touched).
    virtual void DeleteAllRows() = 0;
    // Repaints the list at once.
    virtual void RepaintNow() = 0;
    // Selects exactly these rows and puts the selection mark (the item the preview
    // shows) on markRow, which is one of them.
    virtual void SelectRows(const std::vector<int>& rows, int markRow) = 0;
};
