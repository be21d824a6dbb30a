// Loading the HEIF and JPEG XL decoder module on first use, and turning the RGBA rows it
// decodes into an image.
#include <memory>
#include <string>

#include "kit/codecs/failure.h"
#include "kit/codecs/heif_jxl.h"
#include "kit/codecs/module_loader.h"
#include "kit/codecs/rgba_rows.h"

#ifndef VELMORA_HEIF_JXL_MODULE
#define VELMORA_HEIF_JXL_MODULE nullptr
#endif

namespace kit::codecs::heif_jxl {

const VelmoraHeifJxlDecoder* loadedDecoder(std::string& error) {
    static const auto loaded = loadModule<VelmoraHeifJxlDecoder>(
        {kHeifJxlDecoderModule, VELMORA_HEIF_JXL_MODULE, kHeifJxlDecoderSymbol,
         kHeifJxlDecoderVersion, "HEIF and JPEG XL decoder"});  // thread-safe, once
    return loaded.get(error);
}

bool decodePage(VelmoraDecodePageFn VelmoraHeifJxlDecoder::*decoder, const uint8_t* data,
                size_t size, int page, const char* format, Image& out, std::string& error) {
    std::string why;
    const VelmoraHeifJxlDecoder* module = loadedDecoder(why);
    if (!module)
        return fail(error, format, std::string("cannot read ") + format + " files: " + why);
    VelmoraDecodedPage decoded{};
    char message[1024] = {};
    if (!(module->*decoder)(data, size, page, format, &decoded, message, sizeof message)) {
        error = message[0] ? message : std::string(format) + ": the file cannot be decoded";
        return false;
    }
    const std::unique_ptr<VelmoraDecodedPage, void (*)(VelmoraDecodedPage*)> owned(&decoded,
                                                                                   module->release);
    if (!imageFromRgba(decoded.rgba, decoded.width, decoded.height, decoded.stride,
                       decoded.alpha != 0, format, out, error))
        return false;
    out.setNumFrames(decoded.pages);
    return true;
}

}  // namespace kit::codecs::heif_jxl
