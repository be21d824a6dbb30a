// The item's vector source.
#include "model/vector_source.h"

#include "kit/codec.h"
#include "kit/codecs/svg.h"
#include "kit/file_io.h"
#include "kit/image_types.h"

bool HasVectorSource(const CIcoImage& item) {
    return item.m_pVectorSource != nullptr;
}

bool AttachVectorSource(CIcoImage& item, const std::string& path, std::string& error) {
    item.m_pVectorSource.reset();
    if (item.type() != kit::IMAGE_TYPE_SVG)
        return true;
    // The file was just decoded: the kept bytes are handed out without a second read.
    std::shared_ptr<const kit::BulkBytes> bytes;
    if (!kit::readFileKept(path, kit::kMaxFileSize, bytes, error))
        return false;
    item.m_pVectorSource = std::move(bytes);
    return true;
}

bool DrawVectorSource(const CIcoImage& item, uint32_t width, uint32_t height, kit::Image& out,
                      std::string& error) {
    if (!item.m_pVectorSource) {
        out.destroy();
        error = "the image has no vector source";
        return false;
    }
    const kit::BulkBytes& bytes = *item.m_pVectorSource;
    return kit::codecs::svg::draw(bytes.data(), bytes.size(), width, height, out, error);
}

void DropVectorSource(CIcoImage& item) {
    item.m_pVectorSource.reset();
}

void DropVectorSourceIfEdited(CIcoImage& item, const kit::Image& before) {
    if (!item.sharesPixelsWith(before) || !item.sharesAlphaWith(before))
        DropVectorSource(item);
}
