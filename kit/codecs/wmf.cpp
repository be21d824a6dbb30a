// The metafile codec: WMF and EMF share one type id and are told apart by content;
// the extension ("wmf" or "emf") picks what is written.
#include "kit/codecs/codecs.h"
#include "kit/codecs/metafile.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

bool sniffMetafile(const uint8_t* data, size_t size) {
    return metafile::isWmf(data, size) || metafile::isEmf(data, size);
}

bool decodeMetafile(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    // EMF is tested first so that its name is used in every later message; input that is neither
    // EMF nor WMF is rejected, and empty input gets its own message.
    const bool emf = metafile::isEmf(data, size);
    const char* name = emf ? "EMF" : "WMF";
    if (!emf && !metafile::isWmf(data, size)) {
        error = size == 0 ? "WMF: the file is empty" : "WMF: not a WMF or EMF file";
        return false;
    }
    // A metafile holds one page, so any page other than 0 fails with a message naming the format.
    if (page != 0) {
        error = std::string(name) + ": page " + std::to_string(page) +
                " does not exist; the file has 1 page";
        return false;
    }
    // The structure is checked before rendering. The image then gets the render resolution as both
    // DPI values and a frame count of 1.
    if (!(emf ? metafile::checkEmf(data, size, error) : metafile::checkWmf(data, size, error)))
        return false;
    if (!metafile::renderMetafile(data, size, emf, out, error))
        return false;
    out.setXDpi(metafile::kRenderDpi);
    out.setYDpi(metafile::kRenderDpi);
    out.setNumFrames(1);
    return true;
}

bool encodeMetafile(const std::vector<const Image*>& pages, const std::string& extension,
                    std::vector<uint8_t>& out, std::string& error) {
    // Only the first page is written, and any extension other than "emf" gives a WMF file.
    if (extension == "emf")
        return metafile::writeEmf(*pages.front(), out, error);
    return metafile::writeWmf(*pages.front(), out, error);
}

}  // namespace

Codec wmfCodec() {
    return {IMAGE_TYPE_WMF, "WMF", sniffMetafile, decodeMetafile, encodeMetafile, false};
}

}  // namespace kit::codecs
