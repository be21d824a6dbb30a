// HEIC and AVIF on libheif: every top-level image of the file is a page, the primary
// image first and the others in the file's order (a thumbnail, an alpha or a depth image
// belongs to its image and is no page), decoded to RGBA turned and mirrored as the file
// asks, with the image's colour profile or its nclx primaries and transfer curve.
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/codecs/failure.h"
#include "kit/codecs/work_limits.h"
#include "kit/heif_jxl_decoder/page_decoders.h"

namespace kit::heif_jxl {

using codecs::checkExtent;
using codecs::checkFill;
using codecs::checkWork;
using codecs::fail;

namespace {

// Bytes a pixel may cost while it is decoded: the coded planes (up to 16 bits a sample,
// colour and alpha) and the RGBA result.
constexpr uint64_t kWorkBytesPerPixel = 12;

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

struct HeifPixels : PixelOwner {
    std::unique_ptr<heif_image, ImageRelease> image;
};

// Whether libheif has a decoder of this id for the coding.
bool hasDecoder(heif_compression_format coding, const char* id) {
    const heif_decoder_descriptor* list[16];
    const int n = heif_get_decoder_descriptors(coding, list, 16);
    for (int i = 0; i < n; ++i)
        if (std::strcmp(heif_decoder_descriptor_get_id_name(list[i]), id) == 0)
            return true;
    return false;
}

bool libraryFailure(const heif_error& e, const char* format, const std::string& what,
                    std::string& error) {
    std::string text = what;
    if (e.code == heif_error_Memory_allocation_error)
        text += ": out of memory";
    else if (e.code == heif_error_Unsupported_feature || e.code == heif_error_Unsupported_filetype)
        text += std::string(": not supported (") + (e.message ? e.message : "") + ")";
    else if (e.subcode == heif_suberror_End_of_data)
        text += ": the file is truncated";
    else if (e.subcode == heif_suberror_Security_limit_exceeded)
        text += std::string(": beyond libheif's limits (") + (e.message ? e.message : "") + ")";
    else
        text += std::string(": ") + (e.message && *e.message ? e.message : "the data is damaged");
    return fail(error, format, text);
}

// The image's colour description into out: its ICC profile (kept by owner), else the
// primaries and curve of its nclx box.
void colourDescription(const heif_image_handle* handle, PixelOwner& owner,
                       VelmoraDecodedPage& out) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        owner.icc.resize(size);
        if (size == 0 ||
            heif_image_handle_get_raw_color_profile(handle, owner.icc.data()).code != heif_error_Ok)
            owner.icc.clear();
        out.icc = owner.icc.empty() ? nullptr : owner.icc.data();
        out.iccSize = owner.icc.size();
        return;
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (type != heif_color_profile_type_nclx ||
        heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return;
    // Unspecified primaries (2) are taken as sRGB's, as libheif reads them.
    if (nclx->color_primaries != heif_color_primaries_unspecified &&
        nclx->color_primaries != heif_color_primaries_ITU_R_BT_709_5) {
        const double p[8] = {nclx->color_primary_white_x, nclx->color_primary_white_y,
                             nclx->color_primary_red_x,   nclx->color_primary_red_y,
                             nclx->color_primary_green_x, nclx->color_primary_green_y,
                             nclx->color_primary_blue_x,  nclx->color_primary_blue_y};
        out.hasPrimaries = 1;
        std::copy(std::begin(p), std::end(p), out.primaries);
    }
    switch (nclx->transfer_characteristics) {
        case heif_transfer_characteristic_ITU_R_BT_709_5:
        case heif_transfer_characteristic_ITU_R_BT_601_6:
        case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
        case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
            // With BT.709's (sRGB's) primaries the pixels are shown as sRGB, as encoders
            // that write this pair for sRGB pictures mean them.
            out.curve = out.hasPrimaries ? 2 : 0;
            break;
        case heif_transfer_characteristic_linear:
            out.curve = 3;
            out.exponent = 1;
            break;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
            out.curve = 3;
            out.exponent = 2.2;
            break;
        case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
            out.curve = 3;
            out.exponent = 2.8;
            break;
        default:  // sRGB's, unspecified, or one no tone curve describes (PQ, HLG)
            out.curve = out.hasPrimaries ? 1 : 0;
            break;
    }
    heif_nclx_color_profile_free(nclx);
}

}  // namespace

bool decodeHeif(const uint8_t* data, size_t size, int page, const char* format,
                VelmoraDecodedPage& out, std::string& error) {
    std::unique_ptr<heif_context, ContextFree> ctx(heif_context_alloc());
    if (!ctx)
        return fail(error, format, "out of memory");
    heif_context_set_maximum_image_size_limit(ctx.get(), static_cast<int>(kMaxDimension));
    heif_context_set_max_decoding_threads(ctx.get(), 0);
    heif_error e = heif_context_read_from_memory_without_copy(ctx.get(), data, size, nullptr);
    if (e.code != heif_error_Ok)
        return libraryFailure(e, format, "cannot read the file's boxes", error);

    const int count = heif_context_get_number_of_top_level_images(ctx.get());
    if (count <= 0)
        return fail(error, format, "the file holds no image");
    if (page < 0 || page >= count) {
        return fail(error, format,
                    "page " + std::to_string(page) + " does not exist: the file has " +
                        std::to_string(count) + (count == 1 ? " page" : " pages"));
    }
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_context_get_list_of_top_level_image_IDs(ctx.get(), ids.data(), count);
    heif_item_id primary = 0;
    if (heif_context_get_primary_image_ID(ctx.get(), &primary).code == heif_error_Ok) {
        // The primary image is page 0; the others keep their order.
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == primary) {
                ids.erase(ids.begin() + static_cast<long>(i));
                ids.insert(ids.begin(), primary);
                break;
            }
        }
    }
    heif_image_handle* rawHandle = nullptr;
    e = heif_context_get_image_handle(ctx.get(), ids[static_cast<size_t>(page)], &rawHandle);
    std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
    if (e.code != heif_error_Ok)
        return libraryFailure(e, format, "cannot read image " + std::to_string(page), error);

    const int w = heif_image_handle_get_width(handle.get());
    const int h = heif_image_handle_get_height(handle.get());
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const uint64_t pixels = uint64_t(std::max(w, 0)) * uint64_t(std::max(h, 0));
    if (!checkExtent(uint64_t(std::max(w, 0)), uint64_t(std::max(h, 0)), format, error) ||
        !checkWork(pixels, kWorkBytesPerPixel, format, "decoding", error) ||
        !checkFill(pixels * 4, size, codecs::kRatioPicture, format, "the pixels", error))
        return false;

    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    // AV1 through libaom when libheif has it: libdav1d 1.0 leaks on damaged streams (the
    // fuzzer's findings in tests/data/crashers/avif). AV1 decoding is exact, so either
    // decoder gives the same pixels.
    if (options && options->version >= 4 && hasDecoder(heif_compression_AV1, "aom"))
        options->decoder_id = "aom";
    heif_image* rawImage = nullptr;
    e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, options.get());
    auto owner = std::make_unique<HeifPixels>();
    owner->image.reset(rawImage);
    if (e.code != heif_error_Ok)
        return libraryFailure(e, format, "cannot decode image " + std::to_string(page), error);
    int stride = 0;
    const uint8_t* rgba =
        heif_image_get_plane_readonly(owner->image.get(), heif_channel_interleaved, &stride);
    const int outW = heif_image_get_width(owner->image.get(), heif_channel_interleaved);
    const int outH = heif_image_get_height(owner->image.get(), heif_channel_interleaved);
    if (!rgba || outW <= 0 || outH <= 0 || stride < outW * 4)
        return fail(error, format, "libheif gave no pixels for image " + std::to_string(page));
    // A grid whose tiles make a larger picture than the image's own header says is damaged
    // (and a way to claim a huge picture past the checks above).
    if (!((outW == w && outH == h) || (outW == h && outH == w))) {
        return fail(error, format,
                    "image " + std::to_string(page) + " decodes to " + std::to_string(outW) + "x" +
                        std::to_string(outH) + ", not the " + std::to_string(w) + "x" +
                        std::to_string(h) + " its header says");
    }
    out.rgba = rgba;
    out.width = static_cast<uint32_t>(outW);
    out.height = static_cast<uint32_t>(outH);
    out.stride = static_cast<size_t>(stride);
    out.alpha = alpha ? 1 : 0;
    out.pages = count;
    colourDescription(handle.get(), *owner, out);
    out.owner = owner.release();
    return true;
}

std::string heifVersion() {
    const char* text = heif_get_version();
    return text && *text ? text : "unknown";
}

}  // namespace kit::heif_jxl
