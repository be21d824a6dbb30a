// JPEG XL: a still picture is one page, each shown frame of an animation a page (composed
// on the canvas). Pages are 24-bit, with an alpha plane when the file has an alpha channel
// (straight, not premultiplied), turned as the file asks. The decoder is in the module
// loaded on first use (heif_jxl.h); the signatures are recognised here.
#include <cstring>
#include <string>

#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/failure.h"
#include "kit/codecs/heif_jxl.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kFormat = "JPEG XL";

// A bare codestream starts with FF 0A; the container with its signature box.
bool sniffJxl(const uint8_t* d, size_t n) {
    static constexpr uint8_t kContainer[12] = {0,   0,   0,    12,   'J',  'X',
                                               'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    return (n >= 2 && d[0] == 0xFF && d[1] == 0x0A) ||
           (n >= sizeof kContainer && std::memcmp(d, kContainer, sizeof kContainer) == 0);
}

bool decodeJxl(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (size == 0)
        return fail(error, kFormat, "the file is empty");
    if (!sniffJxl(data, size))
        return fail(error, kFormat, "not a JPEG XL file (no codestream or container signature)");
    return heif_jxl::decodePage(&VelmoraHeifJxlDecoder::decodeJxl, data, size, page, kFormat, out,
                                error);
}

// The header tells a still picture's extent and alpha; an animation's page count needs
// the frame headers.
Probed probeJxl(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (page != 0 || !sniffJxl(data, size))
        return Probed::Unknown;
    std::string error;
    const VelmoraHeifJxlDecoder* decoder = heif_jxl::loadedDecoder(error);
    if (!decoder)
        return Probed::Unknown;  // decoding says why
    VelmoraJxlHeader header{};
    const int read = decoder->readJxlHeader(data, size, size == fileSize, &header);
    if (read == 0 && size < fileSize)
        return Probed::NeedWholeFile;
    if (read != 1 || header.animated || !withinLimits(header.width, header.height))
        return Probed::Unknown;
    out.width = header.width;
    out.height = header.height;
    out.bpp = 24;
    out.alpha = header.alpha != 0;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec jxlCodec() {
    return {IMAGE_TYPE_JXL, "JPEG XL", sniffJxl, decodeJxl, nullptr, false, probeJxl};
}

}  // namespace kit::codecs
