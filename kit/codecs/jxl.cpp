// JPEG XL on libjxl: a still picture is one page, each shown frame of an animation a page
// (libjxl composes the frames on the canvas). Pages are 24-bit, with an alpha plane when the
// file has an alpha channel (straight, not premultiplied), turned as the file asks.
#include <jxl/decode.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/raster_util.h"
#include "kit/codecs/rgba_rows.h"
#include "kit/codecs/work_limits.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kFormat = "JPEG XL";

// Bytes a pixel may cost while libjxl decodes it: its planes of 32-bit floating point
// samples (colour and alpha) and the RGBA result.
constexpr uint64_t kWorkBytesPerPixel = 20;

// Most canvas pixels one call decodes, summed over the frames up to the page.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 31;

bool sniffJxl(const uint8_t* d, size_t n) {
    const JxlSignature s = JxlSignatureCheck(d, n);
    return s == JXL_SIG_CODESTREAM || s == JXL_SIG_CONTAINER;
}

struct DecoderDestroy {
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDestroy>;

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

bool decodeJxl(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (size == 0)
        return fail(error, kFormat, "the file is empty");
    if (!sniffJxl(data, size))
        return fail(error, kFormat, "not a JPEG XL file (no codestream or container signature)");
    // The input is closed only when libjxl asks for more: an error after that is the file's
    // end coming too soon.
    Decoder dec = start(data, size, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE, false);
    bool ranOut = false;
    if (!dec || JxlDecoderSetUnpremultiplyAlpha(dec.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
        return fail(error, kFormat, "cannot start libjxl's decoder");
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlBasicInfo info{};
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    int frame = 0;
    for (;;) {
        const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
        if (s == JXL_DEC_BASIC_INFO) {
            if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS)
                return fail(error, kFormat, "cannot read the header");
            shownSize(info, w, h);
            const uint64_t pixels = uint64_t{w} * h;
            if (!checkExtent(w, h, kFormat, error) ||
                !checkWork(pixels, kWorkBytesPerPixel, kFormat, "decoding", error) ||
                !checkFill(pixels * 4, size, kRatioPicture, kFormat, "the pixels", error))
                return false;
            if (!info.have_animation && page != 0)
                return checkSinglePage(page, kFormat, error);
            if (pixels * static_cast<uint64_t>(page + 1) > kMaxDecodedPixels) {
                return fail(error, kFormat,
                            "frames 0 to " + std::to_string(page) + " hold more than " +
                                std::to_string(kMaxDecodedPixels) + " pixels in all");
            }
        } else if (s == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t bytes = 0;
            if (JxlDecoderImageOutBufferSize(dec.get(), &format, &bytes) != JXL_DEC_SUCCESS ||
                bytes != size_t{w} * h * 4)
                return fail(error, kFormat, "libjxl asks for an output of an unexpected size");
            rgba.resize(bytes);
            if (JxlDecoderSetImageOutBuffer(dec.get(), &format, rgba.data(), bytes) !=
                JXL_DEC_SUCCESS)
                return fail(error, kFormat, "libjxl refuses the output buffer");
        } else if (s == JXL_DEC_FULL_IMAGE) {
            if (frame == page)
                break;
            ++frame;
        } else if (s == JXL_DEC_SUCCESS) {
            const std::string frames = std::to_string(frame) + (frame == 1 ? " page" : " pages");
            return fail(error, kFormat,
                        "page " + std::to_string(page) + " does not exist: the file has " + frames);
        } else if (s == JXL_DEC_NEED_MORE_INPUT && !ranOut) {
            JxlDecoderCloseInput(dec.get());
            ranOut = true;
        } else if (s == JXL_DEC_NEED_MORE_INPUT || ranOut) {
            return fail(error, kFormat, "the file is truncated");
        } else {
            return fail(error, kFormat,
                        frame == 0 && rgba.empty() && w == 0
                            ? "cannot read the header: the data is corrupt"
                            : "cannot decode frame " + std::to_string(frame) +
                                  ": the data is corrupt or beyond libjxl's limits");
        }
    }
    if (!imageFromRgba(rgba.data(), w, h, size_t{w} * 4, info.alpha_bits > 0, kFormat, out, error))
        return false;
    out.setNumFrames(info.have_animation ? std::max(countFrames(data, size), page + 1) : 1);
    return true;
}

// The header tells a still picture's extent and alpha; an animation's page count needs
// the frame headers.
Probed probeJxl(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (page != 0 || !sniffJxl(data, size))
        return Probed::Unknown;
    Decoder dec = start(data, size, JXL_DEC_BASIC_INFO, size == fileSize);
    if (!dec)
        return Probed::Unknown;
    const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
    if (s == JXL_DEC_NEED_MORE_INPUT && size < fileSize)
        return Probed::NeedWholeFile;
    JxlBasicInfo info{};
    if (s != JXL_DEC_BASIC_INFO || JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS ||
        info.have_animation)
        return Probed::Unknown;
    uint32_t w = 0, h = 0;
    shownSize(info, w, h);
    if (!withinLimits(w, h))
        return Probed::Unknown;
    out.width = w;
    out.height = h;
    out.bpp = 24;
    out.alpha = info.alpha_bits > 0;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec jxlCodec() {
    return {IMAGE_TYPE_JXL, "JPEG XL", sniffJxl, decodeJxl, nullptr, false, probeJxl};
}

}  // namespace kit::codecs
