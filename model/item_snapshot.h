// CItemSnapshot: copies of items (sharing their pixels, copy-on-write) and pointers to
// them, for work that runs off the window's thread while the window may redraw, and so
// touch, the items themselves.
#pragma once

#include <vector>

#include "model/ico_image.h"

class CItemSnapshot {
public:
    explicit CItemSnapshot(const std::vector<const CIcoImage*>& items) {
        m_copies.reserve(items.size());
        for (const CIcoImage* item : items)
            m_copies.push_back(*item);
        for (const CIcoImage& copy : m_copies)
            m_items.push_back(&copy);
    }
    // The pointers name the copies: the snapshot is not copied.
    CItemSnapshot(const CItemSnapshot&) = delete;
    CItemSnapshot& operator=(const CItemSnapshot&) = delete;

    const std::vector<const CIcoImage*>& Items() const { return m_items; }

private:
    std::vector<CIcoImage> m_copies;
    std::vector<const CIcoImage*> m_items;
};
