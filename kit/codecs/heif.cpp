// HEIC and AVIF: every top-level image of the file is a page, the primary image first
// and the others in the file's order (a thumbnail, an alpha or a depth image belongs to
// its image and is no page). Pages are 24-bit with an alpha plane when the image has
// alpha, turned and mirrored as the file asks. The two formats share the decoder, in the
// module loaded on first use (heif_jxl.h); the file's brands, read here, tell them apart.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/failure.h"
#include "kit/codecs/heif_jxl.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

// The brands of an ISO media file's leading "ftyp" box: major brand first; empty when the
// file does not start with one.
std::vector<std::string> brands(const uint8_t* d, size_t n) {
    std::vector<std::string> out;
    if (n < 16 || std::memcmp(d + 4, "ftyp", 4) != 0)
        return out;
    const size_t boxSize = size_t{d[0]} << 24 | size_t{d[1]} << 16 | size_t{d[2]} << 8 | d[3];
    const size_t end = std::min(n, boxSize);
    out.emplace_back(reinterpret_cast<const char*>(d + 8), 4);
    for (size_t at = 16; at + 4 <= end; at += 4)
        out.emplace_back(reinterpret_cast<const char*>(d + at), 4);
    return out;
}

bool hasBrand(const std::vector<std::string>& list, std::initializer_list<const char*> wanted) {
    for (const std::string& b : list)
        for (const char* w : wanted)
            if (b == w)
                return true;
    return false;
}

bool sniffAvif(const uint8_t* d, size_t n) {
    const std::vector<std::string> b = brands(d, n);
    return !b.empty() && hasBrand(b, {"avif", "avis"});
}

bool sniffHeic(const uint8_t* d, size_t n) {
    const std::vector<std::string> b = brands(d, n);
    return !b.empty() && !sniffAvif(d, n) &&
           hasBrand(b, {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"});
}

bool decodeHeifPage(const uint8_t* data, size_t size, int page, const char* format, Image& out,
                    std::string& error) {
    if (size == 0)
        return fail(error, format, "the file is empty");
    if (brands(data, size).empty())
        return fail(error, format, "not a HEIF file (no leading ftyp box)");
    return heif_jxl::decodePage(&VelmoraHeifJxlDecoder::decodeHeif, data, size, page, format, out,
                                error);
}

// A HEIF file of the other kind is refused, so that recognition by content names it.
bool decodeAvif(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (sniffHeic(data, size))
        return fail(error, "AVIF", "not an AVIF file (its brands say HEIC)");
    return decodeHeifPage(data, size, page, "AVIF", out, error);
}

bool decodeHeic(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (sniffAvif(data, size))
        return fail(error, "HEIC", "not a HEIC file (its brands say AVIF)");
    return decodeHeifPage(data, size, page, "HEIC", out, error);
}

}  // namespace

Codec avifCodec() {
    return {IMAGE_TYPE_AVIF, "AVIF", sniffAvif, decodeAvif, nullptr, false};
}

Codec heicCodec() {
    return {IMAGE_TYPE_HEIC, "HEIC", sniffHeic, decodeHeic, nullptr, false};
}

}  // namespace kit::codecs
