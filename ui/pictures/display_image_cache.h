// CDisplayImage: an item's picture converted for drawing, made again only when the
// item changed. It keeps a copy of the kit image it was made from: the copy shares
// the item's pixel and alpha storage, so any later write to the item unshares it
// (copy-on-write) and the change shows as different storage; palette and
// transparency are compared by value. The scaled picture of the last size asked for
// is kept too, so repainting an unchanged item at an unchanged size costs one copy.
#pragma once

#include <QImage>
#include <QSize>

#include "kit/image.h"

class CDisplayImage {
public:
    // The item's picture at its own size (null for an invalid image).
    const QImage& Picture(const kit::Image& item);
    // The item's picture scaled to size: smooth averages when shrinking and
    // interpolates when enlarging, otherwise the nearest picture pixel.
    const QImage& Scaled(const kit::Image& item, QSize size, bool smooth);

    // Forgets everything (the kit image copy included).
    void Clear();

private:
    bool IsCurrent(const kit::Image& item) const;

    kit::Image m_source;
    QImage m_picture;
    QImage m_scaled;
    bool m_bScaledSmooth = false;
};
