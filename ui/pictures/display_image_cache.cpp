// The display cache of one item's picture.
#include "ui/pictures/display_image_cache.h"

#include "ui/pictures/image_conversion.h"

// Caches one item's converted picture and one scaled copy of it. Picture converts again only when
// IsCurrent finds that the kept kit image no longer shares the item's pixel or alpha storage, or
// differs in size, depth, transparency or palette. Scaled goes through Picture first and rescales
// only when the size or the smoothing asked for has changed.
bool CDisplayImage::IsCurrent(const kit::Image& item) const {
    return m_source.isValid() && m_source.sharesPixelsWith(item) &&
           m_source.sharesAlphaWith(item) && m_source.width() == item.width() &&
           m_source.height() == item.height() && m_source.bpp() == item.bpp() &&
           m_source.transIndex() == item.transIndex() &&
           m_source.transColor() == item.transColor() &&
           m_source.paletteHasAlpha() == item.paletteHasAlpha() &&
           m_source.palette() == item.palette();
}

const QImage& CDisplayImage::Picture(const kit::Image& item) {
    if (!IsCurrent(item)) {
        m_source = item;
        m_picture = ToDisplayImage(item);
        // A new picture drops the old scaled copy, which was made from the previous pixels.
        m_scaled = QImage();
    }
    return m_picture;
}

const QImage& CDisplayImage::Scaled(const kit::Image& item, QSize size, bool smooth) {
    const QImage& picture = Picture(item);
    if (picture.isNull() || size.isEmpty()) {
        m_scaled = QImage();
        return m_scaled;
    }
    // At the picture's own size nothing is scaled; the picture itself is returned and the earlier
    // scaled copy stays.
    if (size == picture.size())
        return picture;
    if (m_scaled.size() != size || m_bScaledSmooth != smooth) {
        m_scaled = picture.scaled(size, Qt::IgnoreAspectRatio,
                                  smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
        m_bScaledSmooth = smooth;
    }
    return m_scaled;
}

void CDisplayImage::Clear() {
    m_source = kit::Image();
    m_picture = QImage();
    m_scaled = QImage();
}
