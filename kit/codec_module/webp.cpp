// WebP on libwebp: a still picture is one page, each frame of an animation a page,
// composed on the canvas as a viewer shows the animation at that frame (libwebpdemux's
// animation decoder, on a transparent canvas). Pages are 24-bit with an alpha plane when
// the file has alpha (an animation also when its canvas shows through). An ICC profile
// (the ICCP chunk) converts the colours to sRGB (color_profile.h).
// Encoding (lossless, alpha kept) is in webp_encode.cpp.
#include "kit/codec_module/webp.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kit/codec_module/formats.h"
#include "kit/codecs/codec_table.h"
#include "kit/codecs/raster_util.h"
#include "kit/codecs/rgba_rows.h"
#include "kit/codecs/signatures.h"
#include "kit/codecs/work_limits.h"
#include "kit/color_profile.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr const char* kFormat = "WebP";

// Most canvas pixels one call composes, summed over the frames up to the page: each frame
// costs a pass over the whole canvas.
constexpr uint64_t kMaxComposedPixels = uint64_t{1} << 31;

const char* statusText(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_STATUS_INVALID_PARAM:
            return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR:
            return "the data is corrupt";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "a feature this libwebp does not support";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "the file is truncated";
        default:
            return "cannot decode the data";
    }
}

// The header's features, and the checks every page passes before any pixel is made: the
// canvas within the image limit, its RGBA buffer within the work limit and within what
// the file's bytes can hold.
bool readFeatures(const uint8_t* data, size_t size, WebPBitstreamFeatures& f, std::string& error) {
    if (size == 0)
        return fail(error, kFormat, "the file is empty");
    if (!sniffWebp(data, size))
        return fail(error, kFormat, "not a WebP file (no RIFF WEBP header)");
    const VP8StatusCode status = WebPGetFeatures(data, size, &f);
    if (status != VP8_STATUS_OK)
        return fail(error, kFormat, std::string("cannot read the header: ") + statusText(status));
    const uint64_t pixels = uint64_t(f.width) * uint64_t(f.height);
    return checkExtent(f.width, f.height, kFormat, error) &&
           checkWork(pixels, f.has_animation ? 8 : 4, kFormat, "the canvas", error) &&
           checkFill(pixels * 4, size, kRatioPicture, kFormat, "the pixels", error);
}

bool decodeStill(const uint8_t* data, size_t size, const WebPBitstreamFeatures& f, Image& out,
                 std::string& error) {
    const auto w = static_cast<uint32_t>(f.width), h = static_cast<uint32_t>(f.height);
    const size_t stride = size_t{w} * 4;
    std::vector<uint8_t> rgba(stride * h);
    if (!WebPDecodeRGBAInto(data, size, rgba.data(), rgba.size(), static_cast<int>(stride))) {
        // Tell a cut file from damaged data: an incremental decoder stops short of the end.
        WebPDecoderConfig config;
        WebPInitDecoderConfig(&config);
        return fail(error, kFormat,
                    WebPGetFeatures(data, size, &config.input) == VP8_STATUS_OK &&
                            WebPDecode(data, size, &config) == VP8_STATUS_NOT_ENOUGH_DATA
                        ? "the file is truncated"
                        : "the image data is corrupt");
    }
    return imageFromRgba(rgba.data(), w, h, stride, f.has_alpha != 0, kFormat, out, error);
}

struct AnimDecoderDelete {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

bool decodeFrame(const uint8_t* data, size_t size, int page, Image& out, int& frames,
                 std::string& error) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return fail(error, kFormat, "libwebp's animation decoder does not match its header");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData bytes{data, size};
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(
        WebPAnimDecoderNew(&bytes, &options));
    if (!decoder)
        return fail(error, kFormat, "the animation's chunks are damaged or cut short");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info))
        return fail(error, kFormat, "cannot read the animation's header");
    frames = static_cast<int>(info.frame_count);
    if (page >= frames) {
        return fail(error, kFormat,
                    "page " + std::to_string(page) + " does not exist: the file has " +
                        std::to_string(frames) + (frames == 1 ? " page" : " pages"));
    }
    const uint64_t canvas = uint64_t{info.canvas_width} * info.canvas_height;
    if (canvas * static_cast<uint64_t>(page + 1) > kMaxComposedPixels) {
        return fail(error, kFormat,
                    "frames 0 to " + std::to_string(page) + " hold more than " +
                        std::to_string(kMaxComposedPixels) + " canvas pixels in all");
    }
    uint8_t* pixels = nullptr;
    for (int i = 0; i <= page; ++i) {
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp))
            return fail(error, kFormat,
                        "cannot decode frame " + std::to_string(i) + ": the data is corrupt");
    }
    const size_t stride = size_t{info.canvas_width} * 4;
    const bool alpha = anyTranslucent(pixels, info.canvas_width, info.canvas_height, stride);
    return imageFromRgba(pixels, info.canvas_width, info.canvas_height, stride, alpha, kFormat, out,
                         error);
}

// The ICCP chunk's profile; empty when there is none or the chunks cannot be read.
std::vector<uint8_t> iccProfile(const uint8_t* data, size_t size) {
    const WebPData bytes{data, size};
    std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&bytes), WebPDemuxDelete);
    std::vector<uint8_t> icc;
    WebPChunkIterator chunk;
    if (demux && (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) &&
        WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
        icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    return icc;
}

bool decodeWebp(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    WebPBitstreamFeatures f;
    if (!readFeatures(data, size, f, error))
        return false;
    int frames = 1;
    if (f.has_animation) {
        if (!decodeFrame(data, size, page, out, frames, error))
            return false;
    } else {
        if (!checkSinglePage(page, kFormat, error) || !decodeStill(data, size, f, out, error))
            return false;
    }
    out.setNumFrames(frames);
    color::Description description;
    description.icc = iccProfile(data, size);
    color::toSrgb(out, description, kFormat);
    return true;
}

// A still picture's header tells everything; an animation's page count and alpha need
// the frames.
Probed probeWebp(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (page != 0 || !sniffWebp(data, size))
        return Probed::Unknown;
    WebPBitstreamFeatures f;
    const VP8StatusCode status = WebPGetFeatures(data, size, &f);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA && size < fileSize)
        return Probed::NeedWholeFile;
    if (status != VP8_STATUS_OK || f.has_animation || !withinLimits(f.width, f.height))
        return Probed::Unknown;
    out.width = static_cast<uint32_t>(f.width);
    out.height = static_cast<uint32_t>(f.height);
    out.bpp = 24;
    out.alpha = f.has_alpha != 0;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

ModuleFormat webpFormat() {
    return {IMAGE_TYPE_WEBP, decodeWebp, encodeWebp, probeWebp};
}

}  // namespace kit::codecs
