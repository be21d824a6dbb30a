// The renderer module's SVG side: a document's own size and its drawing at a given
// size, through librsvg onto a cairo surface over a buffer of our own. The document
// gets no base location, so librsvg resolves no reference to a file or the network
// (only data: URLs load), and librsvg's own limits on elements and nesting stay on.
#include "kit/metafile_renderer/svg_document.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "kit/codecs/svg.h"

namespace kit::codecs::metafile {

namespace {

constexpr double kDpi = 96;

using HandleOwner = std::unique_ptr<RsvgHandle, decltype(&g_object_unref)>;

// librsvg's message on one line, without the line break it may end with.
std::string takeMessage(GError* gerror, const char* fallback) {
    std::string text = gerror && gerror->message ? gerror->message : fallback;
    if (gerror)
        g_error_free(gerror);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

HandleOwner openDocument(const uint8_t* data, size_t size, std::string& error) {
    GError* gerror = nullptr;
    // From data: the handle has no base file or URI.
    RsvgHandle* handle = rsvg_handle_new_from_data(data, size, &gerror);
    if (!handle) {
        error = "SVG: cannot read the drawing: " + takeMessage(gerror, "unknown error");
        return HandleOwner(nullptr, &g_object_unref);
    }
    rsvg_handle_set_dpi(handle, kDpi);
    return HandleOwner(handle, &g_object_unref);
}

// A length in pixels at kDpi; false for a percentage, whose base only a viewport gives.
bool absolutePixels(const RsvgLength& length, double& pixels) {
    double factor = 0;
    switch (length.unit) {
        case RSVG_UNIT_PX:
            factor = 1;
            break;
        case RSVG_UNIT_IN:
            factor = kDpi;
            break;
        case RSVG_UNIT_CM:
            factor = kDpi / 2.54;
            break;
        case RSVG_UNIT_MM:
            factor = kDpi / 25.4;
            break;
        case RSVG_UNIT_PT:
            factor = kDpi / 72;
            break;
        case RSVG_UNIT_PC:
            factor = kDpi / 6;
            break;
        case RSVG_UNIT_EM:
            factor = 12;  // librsvg's default font size
            break;
        case RSVG_UNIT_EX:
            factor = 6;
            break;
        default:
            return false;
    }
    pixels = length.length * factor;
    return true;
}

bool ownSize(RsvgHandle* handle, double& width, double& height, std::string& error) {
    gboolean hasWidth = FALSE;
    gboolean hasHeight = FALSE;
    gboolean hasViewBox = FALSE;
    RsvgLength w{};
    RsvgLength h{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &box);
    const bool boxUsable = hasViewBox && box.width > 0 && box.height > 0 &&
                           std::isfinite(box.width) && std::isfinite(box.height);
    double pw = 0;
    double ph = 0;
    const bool knowsWidth = hasWidth && absolutePixels(w, pw);
    const bool knowsHeight = hasHeight && absolutePixels(h, ph);
    if (knowsWidth && knowsHeight) {
        width = pw;
        height = ph;
    } else if (knowsWidth) {
        width = pw;
        height = boxUsable ? pw * box.height / box.width : svg::kDefaultSide;
    } else if (knowsHeight) {
        height = ph;
        width = boxUsable ? ph * box.width / box.height : svg::kDefaultSide;
    } else if (boxUsable) {
        width = box.width;
        height = box.height;
    } else {
        width = svg::kDefaultSide;
        height = svg::kDefaultSide;
    }
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0)) {
        error = "SVG: the drawing has no size";
        return false;
    }
    return true;
}

void unpremultiplyInPlace(uint8_t* pixels, size_t count) {
    auto* words = reinterpret_cast<uint32_t*>(pixels);
    for (size_t i = 0; i < count; ++i) {
        // Premultiplied 0xAARRGGBB in native order becomes blue, green, red, alpha bytes.
        const uint32_t p = words[i];
        const uint32_t a = p >> 24;
        const auto channel = [a](uint32_t c) {
            return static_cast<uint8_t>(a == 0 ? 0
                                               : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
        };
        uint8_t* out = pixels + 4 * i;
        out[0] = channel(p & 0xFF);
        out[1] = channel((p >> 8) & 0xFF);
        out[2] = channel((p >> 16) & 0xFF);
        out[3] = static_cast<uint8_t>(a);
    }
}

}  // namespace

bool measureSvgDocument(const uint8_t* data, size_t size, double& width, double& height,
                        std::string& error) {
    HandleOwner handle = openDocument(data, size, error);
    return handle && ownSize(handle.get(), width, height, error);
}

bool renderSvgDocument(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                       uint8_t*& pixelsOut, std::string& error) {
    HandleOwner handle = openDocument(data, size, error);
    double ownWidth = 0;
    double ownHeight = 0;
    if (!handle || !ownSize(handle.get(), ownWidth, ownHeight, error))
        return false;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width));
    if (width == 0 || height == 0 || width > svg::kMaxDrawSide || height > svg::kMaxDrawSide ||
        stride != static_cast<int>(width) * 4) {
        error = "SVG: cannot draw at " + std::to_string(width) + "x" + std::to_string(height) +
                ": at most " + std::to_string(svg::kMaxDrawSide) + " pixels a side";
        return false;
    }
    const size_t count = static_cast<size_t>(width) * height;
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
        static_cast<uint8_t*>(std::calloc(count, 4)), &std::free);
    if (!buffer) {
        error = "SVG: out of memory for a " + std::to_string(width) + "x" + std::to_string(height) +
                " drawing";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        buffer.get(), CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height),
        stride);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surfaceOwner(
        surface, &cairo_surface_destroy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "SVG: cannot make a drawing surface";
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // The document's own size stretched to the size asked for, as a resample would.
    cairo_scale(cr, width / ownWidth, height / ownHeight);
    const RsvgRectangle viewport{0, 0, ownWidth, ownHeight};
    GError* gerror = nullptr;
    const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &gerror);
    cairo_destroy(cr);
    if (!drawn) {
        error = "SVG: cannot draw: " + takeMessage(gerror, "unknown error");
        return false;
    }
    cairo_surface_flush(surface);
    surfaceOwner.reset();
    unpremultiplyInPlace(buffer.get(), count);
    pixelsOut = buffer.release();
    return true;
}

}  // namespace kit::codecs::metafile
