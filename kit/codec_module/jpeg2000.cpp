// JPEG 2000 reading through openjpeg: jp2 files and raw code streams (j2k, jpc, j2c).
// The container is told from the content, since .j2k files are usually raw code streams.
// There is no writer.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "kit/codec_module/formats.h"
#include "kit/codecs/signatures.h"
#include "kit/codecs/work_limits.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

// The bytes openjpeg reads from, with its read position.
struct MemorySource {
    // The bytes are fixed for the whole decode, and pos only moves through the three callbacks
    // below, which keep it within 0..size.
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Copies at most count bytes from pos on and advances pos. Once nothing is left it returns the
// all-ones value, which openjpeg takes as the end of the stream, instead of 0.
OPJ_SIZE_T readSource(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* src = static_cast<MemorySource*>(user);
    const size_t left = src->size - src->pos;
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    const size_t n = std::min<size_t>(count, left);
    std::memcpy(buffer, src->data + src->pos, n);
    src->pos += n;
    return n;
}

// A negative count moves back, and is refused with -1 if that would pass the start. A forward skip
// stops at the end and reports how far it really went: with pos 90, size 100 and count 50 it
// returns 10.
OPJ_OFF_T skipSource(OPJ_OFF_T count, void* user) {
    auto* src = static_cast<MemorySource*>(user);
    if (count < 0) {
        const auto back = static_cast<size_t>(-count);
        if (back > src->pos)
            return -1;
        src->pos -= back;
        return count;
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), src->size - src->pos);
    src->pos += n;
    return static_cast<OPJ_OFF_T>(n);
}

// Offset equal to size is allowed and leaves the stream at its end; anything beyond it, or
// negative, is refused.
OPJ_BOOL seekSource(OPJ_OFF_T offset, void* user) {
    auto* src = static_cast<MemorySource*>(user);
    if (offset < 0 || static_cast<uint64_t>(offset) > src->size)
        return OPJ_FALSE;
    src->pos = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

// openjpeg's messages: errors become the error text (the first one, trimmed), the rest
// are dropped.
void keepError(const char* message, void* user) {
    auto* text = static_cast<std::string*>(user);
    // Only the first error message is kept; later ones and null messages leave the text as it is.
    if (!text->empty() || !message)
        return;
    *text = message;
    // Trailing line breaks are trimmed so the text can be appended after a colon, e.g. "bad
    // marker\n" becomes "bad marker".
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
        text->pop_back();
}
// Used for both warnings and info messages.
void dropMessage(const char*, void*) {}

// These let unique_ptr free openjpeg's codec, stream and image on every early return of
// decodeJpeg2000.
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// Reads component samples on the full image grid, scaled to 8 bits.
class ComponentSampler {
public:
    // Precision is clamped to 1..31 so the shift stays inside int64 and maxValue_ is at least 1,
    // never a zero divisor. Signed samples are shifted up by half the range: at 8 signed bits the
    // offset is 128, so -128..127 becomes 0..255.
    ComponentSampler(const opj_image_t& image, const opj_image_comp_t& comp)
        : comp_(comp), x0_(image.x0), y0_(image.y0) {
        const uint32_t prec = std::clamp<uint32_t>(comp.prec, 1, 31);
        maxValue_ = (int64_t{1} << prec) - 1;
        offset_ = comp.sgnd ? (int64_t{1} << (prec - 1)) : 0;
    }

    // Sample at grid column i and row j (0-based from the image's top-left corner).
    uint8_t at(uint32_t i, uint32_t j) const {
        // The grid position is mapped to the component's own sample through its sampling step and
        // origin.
        const uint32_t cx = index(x0_ + i, comp_.dx, comp_.x0, comp_.w);
        const uint32_t cy = index(y0_ + j, comp_.dy, comp_.y0, comp_.h);
        const int64_t v =
            static_cast<int64_t>(comp_.data[static_cast<size_t>(cy) * comp_.w + cx]) + offset_;
        const int64_t clamped = std::clamp<int64_t>(v, 0, maxValue_);
        // Scales to 0..255 with rounding, e.g. 12 bits: maxValue 4095, sample 2048 gives (522240 +
        // 2047) / 4095 = 128.
        return static_cast<uint8_t>((clamped * 255 + maxValue_ / 2) / maxValue_);
    }

private:
    // Step 0 counts as 1, positions before the origin go to the first sample and positions past
    // the end to the last. count must be nonzero, which toImage checks before any sampler is made.
    static uint32_t index(uint32_t gridPos, uint32_t step, uint32_t origin, uint32_t count) {
        const uint32_t pos = gridPos / std::max<uint32_t>(step, 1);
        const uint32_t rel = pos > origin ? pos - origin : 0;
        return std::min(rel, count - 1);
    }

    // A reference: the sampler must not outlive the opj_image_t it was built from.
    const opj_image_comp_t& comp_;
    uint32_t x0_;
    uint32_t y0_;
    int64_t maxValue_;
    int64_t offset_;
};

// Rounds to nearest and clamps, e.g. -3.2 gives 0 and 254.6 gives 255.
uint8_t clampByte(double v) {
    return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// Checks the header's extent and components against the kit's limits before decoding.
bool checkHeader(const opj_image_t& image, std::string& error) {
    if (image.x1 <= image.x0 || image.y1 <= image.y0 || image.numcomps == 0 || !image.comps) {
        error = "JPEG 2000: the header declares an empty image";
        return false;
    }
    // Width and height are widened to 64 bits so their product and the sample counts below cannot
    // overflow.
    const uint64_t w = image.x1 - image.x0;
    const uint64_t h = image.y1 - image.y0;
    if (w > kMaxDimension || h > kMaxDimension || w * h > kMaxPixelCount) {
        error = "JPEG 2000: the image is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, larger than the limit of " + std::to_string(kMaxDimension) +
                " pixels a side and " + std::to_string(kMaxPixelCount) + " pixels";
        return false;
    }
    uint64_t samples = 0;
    for (uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        // A zero step would divide by zero in the sample count below and in toImage's sampler.
        if (comp.dx == 0 || comp.dy == 0) {
            error = "JPEG 2000: a component has a zero sampling step";
            return false;
        }
        // Samples of this component are the ceiling of width and height over its steps, e.g. width
        // 1001 with dx 2 gives 501 columns.
        samples += ((w + comp.dx - 1) / comp.dx) * ((h + comp.dy - 1) / comp.dy);
    }
    // openjpeg keeps every decoded sample as a 32-bit integer.
    return checkWork(samples, 4, "JPEG 2000", "the decoded components", error);
}

// Index of the component flagged as alpha, else -1.
int alphaComponent(const opj_image_t& image, uint32_t colourComps) {
    // The first component flagged as alpha wins.
    for (uint32_t c = 0; c < image.numcomps; ++c)
        if (image.comps[c].alpha)
            return static_cast<int>(c);
    // Without a channel definition, one extra component after the colours is alpha.
    return image.numcomps == colourComps + 1 ? static_cast<int>(colourComps) : -1;
}

bool toImage(const opj_image_t& image, Image& out, std::string& error) {
    // Every component is checked before the image is made, since the samplers read comp.data and
    // rely on w and h being nonzero.
    for (uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0) {
            error = "JPEG 2000: a component holds no decoded samples";
            return false;
        }
    }
    const uint32_t w = image.x1 - image.x0;
    const uint32_t h = image.y1 - image.y0;
    // CMYK needs at least four components and is also colour. Grey gives an 8-bit image read from
    // component 0 alone. Example: two components in grey give colourComps 1, and the fallback
    // makes component 1 alpha.
    const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && image.numcomps >= 4;
    const bool colour = image.numcomps >= 3 && image.color_space != OPJ_CLRSPC_GRAY;
    const uint32_t colourComps = cmyk ? 4 : colour ? 3 : 1;
    const int alpha = alphaComponent(image, colourComps);

    if (!out.create(w, h, colour ? 24 : 8)) {
        error = "JPEG 2000: " + out.lastError();
        return false;
    }
    if (alpha >= 0 && !out.alphaCreate()) {
        error = "JPEG 2000: " + out.lastError();
        return false;
    }
    // The samplers hold references into image.comps, so the image must stay alive until the loop
    // ends.
    std::vector<ComponentSampler> samplers;
    for (uint32_t c = 0; c < image.numcomps; ++c)
        samplers.emplace_back(image, image.comps[c]);
    const bool ycc = image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC;

    for (uint32_t j = 0; j < h; ++j) {
        // openjpeg's row j counts from the top.
        const uint32_t y = h - 1 - j;  // kit rows count from the bottom
        uint8_t* dst = out.mutableRow(y);
        for (uint32_t i = 0; i < w; ++i) {
            if (!colour) {
                dst[i] = samplers[0].at(i, j);
                continue;
            }
            // The first three components are taken in order as R, G, B, or as Y, Cb, Cr, or as C,
            // M, Y.
            const double a = samplers[0].at(i, j);
            const double b = samplers[1].at(i, j);
            const double c = samplers[2].at(i, j);
            double red = a, green = b, blue = c;
            // E.g. Y 128, Cb 128, Cr 255 gives red 128 + 1.402 · 127 ≈ 306, clamped to 255.
            if (ycc) {
                // ITU-R BT.601 full-range YCbCr, as sYCC defines it.
                red = a + 1.402 * (c - 128.0);
                green = a - 0.344136 * (b - 128.0) - 0.714136 * (c - 128.0);
                blue = a + 1.772 * (b - 128.0);
            } else if (cmyk) {
                const double k = 1.0 - samplers[3].at(i, j) / 255.0;
                red = (255.0 - a) * k;
                green = (255.0 - b) * k;
                blue = (255.0 - c) * k;
            }
            // Kit rows store blue, green, red.
            dst[3 * i] = clampByte(blue);
            dst[3 * i + 1] = clampByte(green);
            dst[3 * i + 2] = clampByte(red);
        }
        if (alpha >= 0) {
            uint8_t* a = out.mutableAlphaRow(y);
            for (uint32_t i = 0; i < w; ++i)
                a[i] = samplers[static_cast<size_t>(alpha)].at(i, j);
        }
    }
    return true;
}

bool decodeJpeg2000(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    OPJ_CODEC_FORMAT format;
    // The container is chosen from the bytes alone, whatever the file's name.
    if (isJp2(data, size)) {
        format = OPJ_CODEC_JP2;
    } else if (isCodeStream(data, size)) {
        format = OPJ_CODEC_J2K;
    } else {
        error = size == 0 ? "JPEG 2000: the file is empty" : "JPEG 2000: not a JPEG 2000 file";
        return false;
    }
    // The type is checked first, so that data which is not JPEG 2000 reports that rather than a
    // page error.
    if (page != 0) {
        error = "JPEG 2000: page " + std::to_string(page) + " does not exist; the file has 1 page";
        return false;
    }

    // Filled by keepError during openjpeg calls. It is declared before codec so that it outlives
    // the codec that points to it.
    std::string message;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!codec) {
        error = "JPEG 2000: cannot start the decoder";
        return false;
    }
    opj_set_error_handler(codec.get(), keepError, &message);
    opj_set_warning_handler(codec.get(), dropMessage, nullptr);
    opj_set_info_handler(codec.get(), dropMessage, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec.get(), &params)) {
        error = "JPEG 2000: cannot set up the decoder";
        return false;
    }
    // A cut code stream is an error, not a partly grey picture.
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);

    // The stream points at this object with no free function. It is declared before stream so that
    // it is destroyed after it.
    MemorySource source{data, size, 0};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(
        opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream) {
        error = "JPEG 2000: cannot make the input stream";
        return false;
    }
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    // Gives openjpeg the total length, which seekSource also enforces.
    opj_stream_set_user_data_length(stream.get(), size);
    opj_stream_set_read_function(stream.get(), readSource);
    opj_stream_set_skip_function(stream.get(), skipSource);
    opj_stream_set_seek_function(stream.get(), seekSource);

    auto fail = [&](const char* what) {
        error = std::string("JPEG 2000: ") + what;
        if (!message.empty())
            error += ": " + message;
        return false;
    };

    opj_image_t* rawImage = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &rawImage);
    // Wrapped before the check so that an image openjpeg returned with a failed header is still
    // freed.
    std::unique_ptr<opj_image_t, ImageDeleter> image(rawImage);
    if (!headerRead || !image)
        return fail("cannot read the header");
    // Refuses an oversized or degenerate header before opj_decode allocates the samples.
    if (!checkHeader(*image, error))
        return false;
    if (!opj_decode(codec.get(), stream.get(), image.get()))
        return fail("cannot decode the image");
    if (!opj_end_decompress(codec.get(), stream.get()))
        return fail("the code stream is damaged");
    // Checked again on the decoded image, since toImage divides by its steps and relies on its
    // extent.
    if (!checkHeader(*image, error))
        return false;
    if (!toImage(*image, out, error))
        return false;
    out.setNumFrames(1);
    return true;
}

}  // namespace

// Both formats share the one decoder; nullptr leaves them with no writer and no probe.
ModuleFormat jp2Format() {
    return {IMAGE_TYPE_JP2, decodeJpeg2000, nullptr, nullptr};
}

ModuleFormat jpcFormat() {
    return {IMAGE_TYPE_JPC, decodeJpeg2000, nullptr, nullptr};
}

}  // namespace kit::codecs
