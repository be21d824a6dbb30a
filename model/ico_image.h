// CIcoImage: one page of one imported file, a kit image plus the source path and
// the fields the list view and the preview keep in it; the icon size rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kit/bulk_allocator.h"
#include "kit/image.h"

// The bytes of a vector file (SVG or SVGZ) an item was drawn from, shared by the item's
// copies and snapshots and never changed.
using CVectorSource = std::shared_ptr<const kit::BulkBytes>;

// A rectangle of four signed 32-bit integers.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const CRect&, const CRect&) = default;
};

inline constexpr int ICON_SIZE_OK = 0;
inline constexpr int ICON_SIZE_LARGE = 2;
inline constexpr int ICON_SIZE_INVALID = 4;

class CIcoImage : public kit::Image {
public:
    CIcoImage() = default;
    // Copies the picture and all four fields, the size status included.
    CIcoImage(const CIcoImage& other) = default;
    CIcoImage(CIcoImage&& other) noexcept = default;
    // Copies the picture, file name, preview rectangle, list key and vector source; the
    // target keeps its own size status.
    CIcoImage& operator=(const CIcoImage& other);
    CIcoImage& operator=(CIcoImage&& other) noexcept;
    ~CIcoImage() override = default;

    // Exchanges everything but the size status with another item, copying no pixels.
    void ExchangeContent(CIcoImage& other) noexcept;

    std::string m_strFileName;
    CRect m_rcPreview;
    int32_t m_nListKey = 0;
    int32_t m_nSizeStatus = ICON_SIZE_OK;
    // The vector file the pixels were drawn from (see model/vector_source.h); empty for a
    // plain raster item.
    CVectorSource m_pVectorSource;
};

// ICON_SIZE_LARGE when either side exceeds 48, else ICON_SIZE_OK when square,
// else ICON_SIZE_INVALID.
int ComputeSizeStatus(int64_t width, int64_t height);

// An item the export may write under "Don't Export Invalid": width equals height.
bool IsValidIconSize(const CIcoImage& item);

// Same source file (exact, case-sensitive) and same page index.
bool IsSameImage(const CIcoImage& a, const CIcoImage& b);
