// Lossless WebP encoding through libwebp's advanced interface (exact colours under clear
// pixels, which the simple one may change).
#include <webp/encode.h>

#include "kit/codec_module/webp.h"

namespace kit::codecs {

namespace {

// Maps libwebp's encoder error codes to the message text after "WebP: ". Both out-of-memory codes
// share one message, and any code not listed gets the general one.
const char* encodeErrorText(WebPEncodingError code) {
    switch (code) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return "the image is larger than WebP's 16383 pixels a side";
        case VP8_ENC_ERROR_FILE_TOO_BIG:
            return "the file would be larger than 4 GiB";
        default:
            return "libwebp cannot encode the image";
    }
}

// The opacity a pixel is written with.
uint8_t opacity(const Image& img, uint32_t x, uint32_t y, RgbQuad c) {
    // The transparent index or colour counts only when the image has no valid alpha plane. When it
    // has one, or when no pixel matches, the colour's own reserved byte, as pixelColor gave it, is
    // the opacity.
    const int trans = img.transIndex();
    if (trans >= 0 && !img.alphaIsValid()) {
        // At palette depths the pixel's index is compared with the transparent index. At 24 bits
        // the transparent colour's red, green and blue are compared, and its reserved byte is
        // ignored.
        if (img.bpp() != 24 && img.pixelIndex(x, y) == trans)
            return 0;
        const RgbQuad t = img.transColor();
        if (img.bpp() == 24 && c.red == t.red && c.green == t.green && c.blue == t.blue)
            return 0;
    }
    return c.reserved;
}

// Holds the WebPPicture so that WebPPictureFree runs on every return after WebPPictureAlloc.
// Copying is deleted so the buffer is never freed twice.
struct Picture {
    WebPPicture pic;
    Picture() { WebPPictureInit(&pic); }
    ~Picture() { WebPPictureFree(&pic); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

}  // namespace

bool encodeWebp(const std::vector<const Image*>& pages, const std::string&,
                std::vector<uint8_t>& out, std::string& error) {
    // pages must hold at least one image. Only the first is encoded, and the extension is not
    // used.
    const Image& img = *pages.front();
    if (!img.isValid()) {
        error = "WebP: the image holds no pixels";
        return false;
    }
    // Checked before any allocation, so an oversized image gets the dimension message rather than
    // a failure from the encoder.
    if (img.width() > WEBP_MAX_DIMENSION || img.height() > WEBP_MAX_DIMENSION) {
        error = std::string("WebP: ") + encodeErrorText(VP8_ENC_ERROR_BAD_DIMENSION);
        return false;
    }
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        error = "WebP: libwebp's encoder does not match its header";
        return false;
    }
    config.lossless = 1;
    // exact keeps the red, green and blue under pixels of opacity 0. In lossless mode, method and
    // quality set only how hard libwebp works to shrink the file.
    config.exact = 1;
    config.method = 4;
    config.quality = 75;
    Picture p;
    p.pic.use_argb = 1;
    p.pic.width = static_cast<int>(img.width());
    p.pic.height = static_cast<int>(img.height());
    if (!WebPPictureAlloc(&p.pic)) {
        error = "WebP: out of memory";
        return false;
    }
    // The picture's rows run in reverse of the image's. With a height of 3, picture row 0 takes
    // image row 2 and picture row 2 takes image row 0.
    for (uint32_t row = 0; row < img.height(); ++row) {
        const uint32_t y = img.height() - 1 - row;
        uint32_t* dst = p.pic.argb + size_t{row} * static_cast<size_t>(p.pic.argb_stride);
        for (uint32_t x = 0; x < img.width(); ++x) {
            const RgbQuad c = img.pixelColor(x, y, true);
            dst[x] = uint32_t{opacity(img, x, y, c)} << 24 | uint32_t{c.red} << 16 |
                     uint32_t{c.green} << 8 | c.blue;
        }
    }
    // libwebp hands its output to WebPMemoryWrite, which gathers it in the writer. The writer is
    // cleared on success and on failure alike.
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    p.pic.writer = WebPMemoryWrite;
    p.pic.custom_ptr = &writer;
    const bool ok = WebPEncode(&config, &p.pic) != 0;
    // The file is appended to out, so any bytes out already holds stay in front of it.
    if (ok)
        out.insert(out.end(), writer.mem, writer.mem + writer.size);
    else
        error = std::string("WebP: ") + encodeErrorText(p.pic.error_code);
    WebPMemoryWriterClear(&writer);
    return ok;
}

}  // namespace kit::codecs
