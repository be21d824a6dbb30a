// JPEG XL on libjxl: a still picture is one page, each shown frame of an animation a page
// (libjxl composes the frames on the canvas), decoded to RGBA (straight alpha) turned as
// the file asks, with the colour profile of the pixels it gives (nothing told for sRGB).
#include <jxl/decode.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/codecs/failure.h"
#include "kit/codecs/work_limits.h"
#include "kit/heif_jxl_decoder/page_decoders.h"

namespace kit::heif_jxl {

using codecs::checkExtent;
using codecs::checkFill;
using codecs::checkSinglePage;
using codecs::checkWork;
using codecs::fail;

namespace {

// Bytes a pixel may cost while libjxl decodes it: its planes of 32-bit floating point
// samples (colour and alpha) and the RGBA result.
constexpr uint64_t kWorkBytesPerPixel = 20;

// Most canvas pixels one call decodes, summed over the frames up to the page.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 31;

struct DecoderDestroy {
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDestroy>;

struct JxlPixels : PixelOwner {
    std::vector<uint8_t> rgba;
};

Decoder start(const uint8_t* data, size_t size, int events, bool closed) {
    Decoder dec(JxlDecoderCreate(nullptr));
    if (!dec || JxlDecoderSubscribeEvents(dec.get(), events) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(dec.get(), data, size) != JXL_DEC_SUCCESS)
        return nullptr;
    if (closed)
        JxlDecoderCloseInput(dec.get());
    return dec;
}

// The picture's extent once turned as the file asks.
void shownSize(const JxlBasicInfo& info, uint32_t& w, uint32_t& h) {
    const bool turned = info.orientation > JXL_ORIENT_ROTATE_180;
    w = turned ? info.ysize : info.xsize;
    h = turned ? info.xsize : info.ysize;
}

// Shown frames of an animation, reading only frame headers.
int countFrames(const uint8_t* data, size_t size) {
    Decoder dec = start(data, size, JXL_DEC_FRAME, true);
    int frames = 0;
    while (dec) {
        const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
        if (s == JXL_DEC_FRAME)
            ++frames;
        else
            break;
    }
    return frames;
}

// The colour profile of the pixels libjxl gives, into owner's icc; none for sRGB.
void colourProfile(JxlDecoder* dec, PixelOwner& owner) {
    JxlColorEncoding encoding{};
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding) == JXL_DEC_SUCCESS &&
        encoding.white_point == JXL_WHITE_POINT_D65 &&
        encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB &&
        (encoding.color_space == JXL_COLOR_SPACE_GRAY ||
         (encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.primaries == JXL_PRIMARIES_SRGB)))
        return;
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0)
        return;
    owner.icc.resize(size);
    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                       owner.icc.data(), size) != JXL_DEC_SUCCESS)
        owner.icc.clear();
}

}  // namespace

bool decodeJxl(const uint8_t* data, size_t size, int page, const char* format,
               VelmoraDecodedPage& out, std::string& error) {
    // The input is closed only when libjxl asks for more: an error after that is the file's
    // end coming too soon.
    Decoder dec =
        start(data, size, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE, false);
    bool ranOut = false;
    if (!dec || JxlDecoderSetUnpremultiplyAlpha(dec.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
        return fail(error, format, "cannot start libjxl's decoder");
    const JxlPixelFormat pixelFormat{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlBasicInfo info{};
    uint32_t w = 0, h = 0;
    auto owner = std::make_unique<JxlPixels>();
    std::vector<uint8_t>& rgba = owner->rgba;
    int frame = 0;
    for (;;) {
        const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
        if (s == JXL_DEC_BASIC_INFO) {
            if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS)
                return fail(error, format, "cannot read the header");
            shownSize(info, w, h);
            const uint64_t pixels = uint64_t{w} * h;
            if (!checkExtent(w, h, format, error) ||
                !checkWork(pixels, kWorkBytesPerPixel, format, "decoding", error) ||
                !checkFill(pixels * 4, size, codecs::kRatioPicture, format, "the pixels", error))
                return false;
            if (!info.have_animation && page != 0)
                return checkSinglePage(page, format, error);
            if (pixels * static_cast<uint64_t>(page + 1) > kMaxDecodedPixels) {
                return fail(error, format,
                            "frames 0 to " + std::to_string(page) + " hold more than " +
                                std::to_string(kMaxDecodedPixels) + " pixels in all");
            }
        } else if (s == JXL_DEC_COLOR_ENCODING) {
            colourProfile(dec.get(), *owner);
        } else if (s == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t bytes = 0;
            if (JxlDecoderImageOutBufferSize(dec.get(), &pixelFormat, &bytes) != JXL_DEC_SUCCESS ||
                bytes != size_t{w} * h * 4)
                return fail(error, format, "libjxl asks for an output of an unexpected size");
            rgba.resize(bytes);
            if (JxlDecoderSetImageOutBuffer(dec.get(), &pixelFormat, rgba.data(), bytes) !=
                JXL_DEC_SUCCESS)
                return fail(error, format, "libjxl refuses the output buffer");
        } else if (s == JXL_DEC_FULL_IMAGE) {
            if (frame == page)
                break;
            ++frame;
        } else if (s == JXL_DEC_SUCCESS) {
            const std::string frames = std::to_string(frame) + (frame == 1 ? " page" : " pages");
            return fail(error, format,
                        "page " + std::to_string(page) + " does not exist: the file has " + frames);
        } else if (s == JXL_DEC_NEED_MORE_INPUT && !ranOut) {
            JxlDecoderCloseInput(dec.get());
            ranOut = true;
        } else if (s == JXL_DEC_NEED_MORE_INPUT || ranOut) {
            return fail(error, format, "the file is truncated");
        } else {
            return fail(error, format,
                        frame == 0 && rgba.empty() && w == 0
                            ? "cannot read the header: the data is corrupt"
                            : "cannot decode frame " + std::to_string(frame) +
                                  ": the data is corrupt or beyond libjxl's limits");
        }
    }
    out.rgba = rgba.data();
    out.width = w;
    out.height = h;
    out.stride = size_t{w} * 4;
    out.alpha = info.alpha_bits > 0 ? 1 : 0;
    out.pages = info.have_animation ? std::max(countFrames(data, size), page + 1) : 1;
    out.icc = owner->icc.empty() ? nullptr : owner->icc.data();
    out.iccSize = owner->icc.size();
    out.owner = owner.release();
    return true;
}

int readJxlHeader(const uint8_t* data, size_t size, bool complete, VelmoraJxlHeader& out) {
    Decoder dec = start(data, size, JXL_DEC_BASIC_INFO, complete);
    if (!dec)
        return -1;
    const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
    if (s == JXL_DEC_NEED_MORE_INPUT)
        return 0;
    JxlBasicInfo info{};
    if (s != JXL_DEC_BASIC_INFO || JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS)
        return -1;
    shownSize(info, out.width, out.height);
    out.alpha = info.alpha_bits > 0 ? 1 : 0;
    out.animated = info.have_animation ? 1 : 0;
    return 1;
}

// libjxl counts its version as MAJOR * 1000000 + MINOR * 1000 + PATCH.
std::string jxlVersion() {
    const uint32_t number = JxlDecoderVersion();
    return std::to_string(number / 1000000) + "." + std::to_string(number / 1000 % 1000) + "." +
           std::to_string(number % 1000);
}

}  // namespace kit::heif_jxl
