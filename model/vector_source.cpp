// The item's vector source.
#include "model/vector_source.h"

#include "kit/codec.h"
#include "kit/codecs/svg.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "kit/page_info.h"

bool HasVectorSource(const CIcoImage& item) {
    return item.m_pVectorSource != nullptr;
}

bool AttachVectorSource(CIcoImage& item, const std::string& path, std::string& error) {
    // The source is cleared first: a non-SVG item loses any source it had, and a failed read
    // leaves none.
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

bool LoadVectorPageUndrawn(CIcoImage& item, const std::string& path) {
    std::shared_ptr<const kit::BulkBytes> bytes;
    std::string error;
    // The check short-circuits, so bytes is only read after a successful read, and content that is
    // not SVG is refused whatever the path says.
    if (!kit::readFileKept(path, kit::kMaxFileSize, bytes, error) ||
        kit::detectType(bytes->data(), bytes->size()) != kit::IMAGE_TYPE_SVG)
        return false;
    kit::PageInfo info;
    // The drawing is measured (page 0) without being drawn, which gives the page its own width and
    // height.
    if (!kit::probe(info, bytes->data(), bytes->size(), kit::IMAGE_TYPE_SVG, 0, error))
        return false;
    // The page is built in a fresh item and moved in only at the end, so any failure leaves item
    // untouched; only its page index is carried over.
    CIcoImage page;
    page.setFrame(item.frame());
    if (!page.create(info.width, info.height, 24, kit::IMAGE_TYPE_SVG) || !page.alphaCreate(0))
        return false;
    page.setXDpi(96);
    page.setYDpi(96);
    page.setNumFrames(1);
    page.m_pVectorSource = std::move(bytes);
    item = std::move(page);
    return true;
}

namespace {

const kit::BulkBytes* SourceOf(const CIcoImage& item, std::string& error) {
    // The error is set, but the null pointer is still returned; callers test the pointer, not the
    // text.
    if (!item.m_pVectorSource)
        error = "the image has no vector source";
    return item.m_pVectorSource.get();
}

}  // namespace

bool DrawVectorSource(const CIcoImage& item, uint32_t width, uint32_t height, kit::Image& out,
                      std::string& error) {
    const kit::BulkBytes* bytes = SourceOf(item, error);
    if (!bytes) {
        // Destroying out here makes a missing source end like a failed draw: out holds no pixels.
        out.destroy();
        return false;
    }
    return kit::codecs::svg::draw(bytes->data(), bytes->size(), width, height, out, error);
}

bool DrawVectorSourceSizes(const CIcoImage& item,
                           const std::vector<kit::codecs::svg::DrawSize>& sizes,
                           std::vector<kit::Image>& outs, std::string& error) {
    // outs is cleared before any check, so every failure, the missing source included, leaves it
    // empty.
    outs.clear();
    const kit::BulkBytes* bytes = SourceOf(item, error);
    return bytes && kit::codecs::svg::drawSizes(bytes->data(), bytes->size(), sizes, outs, error);
}

void DropVectorSource(CIcoImage& item) {
    item.m_pVectorSource.reset();
}

void DropVectorSourceIfEdited(CIcoImage& item, const kit::Image& before) {
    // Edits write through copy-on-write storage, so an edited plane gets new storage and no longer
    // shares with before; a change to either the pixels or the alpha drops the source.
    if (!item.sharesPixelsWith(before) || !item.sharesAlphaWith(before))
        DropVectorSource(item);
}
