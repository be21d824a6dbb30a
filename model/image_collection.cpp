// The item collection, its order and the undo store.
#include "model/image_collection.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

CIcoImage* CImageCollection::GetCurrentImage(const CRowSelection& rows) {
    const int mark = rows.GetSelectionMark();
    if (mark < 0 || mark >= rows.GetRowCount())
        return nullptr;
    if (static_cast<size_t>(rows.GetRowCount()) != m_arrImages.size())
        return nullptr;
    const int data = rows.GetItemData(mark);
    if (data < 0 || static_cast<size_t>(data) >= m_arrImages.size())
        return nullptr;
    return &m_arrImages[static_cast<size_t>(data)];
}

size_t CImageCollection::AddImage(ImageArray& array, const CIcoImage& item) {
    // Copy first: the item may live in the array that is about to grow.
    CIcoImage copy;
    copy = item;
    array.push_back(std::move(copy));
    return array.size() - 1;
}

void CImageCollection::RemoveAllImages(ImageArray& array) {
    array.clear();
}

void CImageCollection::SwapImages(size_t i, size_t j) {
    if (i >= m_arrImages.size() || j >= m_arrImages.size())
        throw std::out_of_range("item index outside the collection");
    if (i != j)
        m_arrImages[i].ExchangeContent(m_arrImages[j]);
}

namespace {

// What the sort compares; index is the item's position before the sort.
struct SortKey {
    int bpp;
    uint32_t width;
    size_t index;
};

}  // namespace

void CImageCollection::SortImages() {
    const size_t n = m_arrImages.size();
    if (n < 2)
        return;

    // The keys are sorted alone; the items move once at the end, so no pixels are copied.
    // Ties keep their positions: a rebuild never reorders rows of one size.
    std::vector<SortKey> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const CIcoImage& item = m_arrImages[i];
        keys[i] = SortKey{item.bpp(), item.width(), i};
    }
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        return a.bpp != b.bpp ? a.bpp < b.bpp : a.width > b.width;
    });

    // Move the items into their new positions; size statuses stay with positions.
    std::vector<int32_t> statuses(n);
    for (size_t i = 0; i < n; ++i)
        statuses[i] = m_arrImages[i].m_nSizeStatus;
    ImageArray sorted;
    sorted.reserve(n);
    for (size_t p = 0; p < n; ++p) {
        sorted.push_back(std::move(m_arrImages[keys[p].index]));
        sorted.back().m_nSizeStatus = statuses[p];
    }
    m_arrImages = std::move(sorted);
}

void CImageCollection::SortAndRenumber() {
    SortImages();
    for (size_t i = 0; i < m_arrImages.size(); ++i) {
        CIcoImage& item = m_arrImages[i];
        item.m_nSizeStatus = ComputeSizeStatus(item.width(), item.height());
        item.m_nListKey = static_cast<int32_t>(i);
    }
}

void CImageCollection::DuplicateImage(const CIcoImage& item) {
    // One more than the largest page index among the file's items: no other item holds
    // it, even after copies were removed, so undo, revert and removal find the right item.
    int largest = item.frame();
    for (const CIcoImage& other : m_arrImages)
        if (other.m_strFileName == item.m_strFileName)
            largest = std::max(largest, other.frame());
    // The item may live in the collection, which may move as it grows: look no further.
    const size_t index = AddImage(m_arrImages, item);
    m_arrImages[index].setFrame(largest + 1);
}

void CImageCollection::AppendItemsAsOneStep(std::vector<CIcoImage> items) {
    CAddStep step;
    step.nUndoDepth = m_arrUndo.size();
    for (CIcoImage& item : items) {
        step.items.emplace_back(item.m_strFileName, item.frame());
        AddImage(m_arrImages, item);
    }
    m_addSteps.push_back(std::move(step));
}

bool CImageCollection::UndoLast() {
    // Snapshots dropped with removed items may leave the step deeper than the store.
    if (!m_addSteps.empty() && m_addSteps.back().nUndoDepth >= m_arrUndo.size()) {
        const CAddStep& step = m_addSteps.back();
        std::erase_if(m_arrImages, [&](const CIcoImage& item) {
            return std::find(step.items.begin(), step.items.end(),
                             std::make_pair(item.m_strFileName, item.frame())) != step.items.end();
        });
        m_addSteps.pop_back();
        return true;
    }
    if (m_arrUndo.empty())
        throw std::out_of_range("the undo store is empty");
    const CIcoImage& snapshot = m_arrUndo.back();
    for (CIcoImage& item : m_arrImages) {
        if (IsSameImage(item, snapshot)) {
            item = snapshot;
            m_arrUndo.pop_back();
            return true;
        }
    }
    return false;
}

void CImageCollection::RevertImage(CIcoImage& item) {
    bool restored = false;
    for (;;) {
        auto it = std::find_if(m_arrUndo.begin(), m_arrUndo.end(), [&](const CIcoImage& snapshot) {
            return IsSameImage(snapshot, item);
        });
        if (it == m_arrUndo.end())
            return;
        if (!restored) {
            item = *it;
            restored = true;
        }
        m_arrUndo.erase(it);
    }
}

void CImageCollection::DropSnapshots(const CIcoImage& item) {
    std::erase_if(m_arrUndo,
                  [&](const CIcoImage& snapshot) { return IsSameImage(snapshot, item); });
}

void CImageCollection::RemoveItems(const CRowSelection& rows) {
    for (int row : rows.GetSelectedRows()) {
        const int key = rows.GetItemData(row);
        auto it = std::find_if(m_arrImages.begin(), m_arrImages.end(),
                               [&](const CIcoImage& item) { return item.m_nListKey == key; });
        if (it == m_arrImages.end())
            throw std::invalid_argument("list row " + std::to_string(row) + " names no item");
        DropSnapshots(*it);
        m_arrImages.erase(it);
    }
}
