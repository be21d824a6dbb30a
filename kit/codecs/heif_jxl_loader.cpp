// Loading the HEIF and JPEG XL decoder module on first use, and turning the RGBA rows it
// decodes into an image, converted to sRGB as its colour description says.
#include <memory>
#include <string>

#include "kit/codecs/failure.h"
#include "kit/codecs/heif_jxl.h"
#include "kit/codecs/module_loader.h"
#include "kit/codecs/rgba_rows.h"
#include "kit/color_profile.h"

#ifndef VELMORA_HEIF_JXL_MODULE
// Builds that do not define the module path pass nullptr in its place to loadModule.
#define VELMORA_HEIF_JXL_MODULE nullptr
#endif

namespace kit::codecs::heif_jxl {

const VelmoraHeifJxlDecoder* loadedDecoder(std::string& error) {
    // A function-local static, so the module is loaded by the first call only and later calls read
    // the same result.
    static const auto loaded = loadModule<VelmoraHeifJxlDecoder>(
        {kHeifJxlDecoderModule, VELMORA_HEIF_JXL_MODULE, kHeifJxlDecoderSymbol,
         kHeifJxlDecoderVersion, "HEIF and JPEG XL decoder"});  // thread-safe, once
    return loaded.get(error);
}

bool decodePage(VelmoraDecodePageFn VelmoraHeifJxlDecoder::*decoder, const uint8_t* data,
                size_t size, int page, const char* format, Image& out, std::string& error) {
    std::string why;
    const VelmoraHeifJxlDecoder* module = loadedDecoder(why);
    // The loader's reason is wrapped twice over, e.g. "AVIF: cannot read AVIF files: <why>".
    if (!module)
        return fail(error, format, std::string("cannot read ") + format + " files: " + why);
    VelmoraDecodedPage decoded{};
    char message[1024] = {};
    // Calls the chosen decoder through the member pointer, e.g.
    // &VelmoraHeifJxlDecoder::decodeHeif. An empty message falls back to a generic text, so error
    // is never left empty on failure.
    if (!(module->*decoder)(data, size, page, format, &decoded, message, sizeof message)) {
        error = message[0] ? message : std::string(format) + ": the file cannot be decoded";
        return false;
    }
    // From here the module's pixels and ICC bytes go back through release on every return, a
    // failed conversion included, so decoded must not be used after this function.
    const std::unique_ptr<VelmoraDecodedPage, void (*)(VelmoraDecodedPage*)> owned(&decoded,
                                                                                   module->release);
    if (!imageFromRgba(decoded.rgba, decoded.width, decoded.height, decoded.stride,
                       decoded.alpha != 0, format, out, error))
        return false;
    out.setNumFrames(decoded.pages);
    color::Description description;
    if (decoded.icc && decoded.iccSize > 0)
        description.icc.assign(decoded.icc, decoded.icc + decoded.iccSize);
    description.hasPrimaries = decoded.hasPrimaries != 0;
    const double* p = decoded.primaries;
    // All eight values are copied whatever hasPrimaries says; the flag travels with them.
    description.primaries = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
    static constexpr color::Curve kCurves[] = {color::Curve::None, color::Curve::Srgb,
                                               color::Curve::Bt709, color::Curve::Power};
    // Curve codes outside 0..3 map to None, as 0 does, instead of indexing past kCurves.
    description.curve =
        decoded.curve >= 0 && decoded.curve <= 3 ? kCurves[decoded.curve] : color::Curve::None;
    description.exponent = decoded.exponent;
    color::toSrgb(out, description, format);
    return true;
}

}  // namespace kit::codecs::heif_jxl
