// The HEIF and JPEG XL decoder module: the C table the kit loads on first use (see
// kit/codecs/heif_jxl_decoder.h) over the decoders of heif_decode.cpp and jxl_decode.cpp.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "kit/codecs/heif_jxl_decoder.h"
#include "kit/heif_jxl_decoder/page_decoders.h"

namespace kit::heif_jxl {

namespace {

using PageDecoder = bool (*)(const uint8_t*, size_t, int, const char*, VelmoraDecodedPage&,
                             std::string&);

// A decoder's C call: its message and result through the interface, and no exception
// leaving the module.
template <PageDecoder decode>
int decodeCall(const uint8_t* data, size_t size, int page, const char* format,
               VelmoraDecodedPage* out, char* error, size_t errorSize) {
    std::string message;
    bool ok = false;
    try {
        *out = VelmoraDecodedPage{};
        ok = decode(data, size, page, format, *out, message);
    } catch (const std::bad_alloc&) {
        message = std::string(format) + ": out of memory";
    } catch (const std::exception& e) {
        message = std::string(format) + ": " + e.what();
    }
    if (!ok && error && errorSize > 0)
        std::snprintf(error, errorSize, "%s", message.c_str());
    return ok ? 1 : 0;
}

void release(VelmoraDecodedPage* page) {
    if (!page)
        return;
    delete static_cast<PixelOwner*>(page->owner);
    page->owner = nullptr;
    page->rgba = nullptr;
}

int readHeader(const uint8_t* data, size_t size, int complete, VelmoraJxlHeader* out) {
    try {
        return readJxlHeader(data, size, complete != 0, *out);
    } catch (const std::exception&) {
        return -1;
    }
}

const char* libraries() {
    static const std::string text =
        "libheif\t" + heifVersion() + "\nlibjxl\t" + jxlVersion() + "\n";
    return text.c_str();
}

const VelmoraHeifJxlDecoder kDecoder{kHeifJxlDecoderVersion,
                                     decodeCall<decodeHeif>,
                                     decodeCall<decodeJxl>,
                                     release,
                                     readHeader,
                                     libraries};

}  // namespace

}  // namespace kit::heif_jxl

extern "C" __attribute__((visibility("default"))) const VelmoraHeifJxlDecoder*
velmora_heif_jxl_decoder(void) {
    return &kit::heif_jxl::kDecoder;
}
