// The image item and its size rules.
#include "model/ico_image.h"

#include <utility>

// Self-assignment returns at once; the move version below needs this check more, since moving a
// string into itself leaves it in an unspecified state.
CIcoImage& CIcoImage::operator=(const CIcoImage& other) {
    if (this == &other)
        return *this;
    // The base image is copied first and then the item's own fields; m_nSizeStatus is left out on
    // purpose.
    kit::Image::operator=(other);
    m_strFileName = other.m_strFileName;
    m_rcPreview = other.m_rcPreview;
    m_nListKey = other.m_nListKey;
    m_pVectorSource = other.m_pVectorSource;
    return *this;
}

CIcoImage& CIcoImage::operator=(CIcoImage&& other) noexcept {
    if (this == &other)
        return *this;
    kit::Image::operator=(std::move(other));
    m_strFileName = std::move(other.m_strFileName);
    m_rcPreview = other.m_rcPreview;
    m_nListKey = other.m_nListKey;
    m_pVectorSource = std::move(other.m_pVectorSource);
    return *this;
}

// m_nSizeStatus is not exchanged, so SwapImages leaves each status at its position.
void CIcoImage::ExchangeContent(CIcoImage& other) noexcept {
    kit::Image::swap(other);
    m_strFileName.swap(other.m_strFileName);
    std::swap(m_rcPreview, other.m_rcPreview);
    std::swap(m_nListKey, other.m_nListKey);
    m_pVectorSource.swap(other.m_pVectorSource);
}

// The size limit is tested before squareness: 64x64 gives LARGE, 48x48 OK, 32x16 INVALID.
int ComputeSizeStatus(int64_t width, int64_t height) {
    if (width > 48 || height > 48)
        return ICON_SIZE_LARGE;
    if (width == height)
        return ICON_SIZE_OK;
    return ICON_SIZE_INVALID;
}

// No 48 limit applies here, so a 64x64 item passes.
bool IsValidIconSize(const CIcoImage& item) {
    return item.width() == item.height();
}

// Duplicates get a fresh page index, so a copy and its original never compare equal.
bool IsSameImage(const CIcoImage& a, const CIcoImage& b) {
    return a.m_strFileName == b.m_strFileName && a.frame() == b.frame();
}
