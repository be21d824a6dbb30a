// The SVG drawing child's work: a document parsed by librsvg, measured or drawn onto
// cairo surfaces over the shared memory. The document gets no base location, so librsvg
// resolves no reference to a file or the network (only data: URLs load), and librsvg's
// own limits on elements and nesting stay on.
#include "kit/svg_child/svg_child.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "kit/codecs/svg.h"

namespace kit::svg_child {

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
        height = boxUsable ? pw * box.height / box.width : codecs::svg::kDefaultSide;
    } else if (knowsHeight) {
        height = ph;
        width = boxUsable ? ph * box.width / box.height : codecs::svg::kDefaultSide;
    } else if (boxUsable) {
        width = box.width;
        height = box.height;
    } else {
        width = codecs::svg::kDefaultSide;
        height = codecs::svg::kDefaultSide;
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

// Draws the parsed document (own size ownWidth x ownHeight) stretched to the size into
// buffer (width * height * 4 bytes, zeroed): blue, green, red and alpha, not
// premultiplied, top row first.
bool drawInto(RsvgHandle* handle, double ownWidth, double ownHeight, PixelSize size,
              uint8_t* buffer, std::string& error) {
    const int stride = static_cast<int>(size.width) * 4;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        buffer, CAIRO_FORMAT_ARGB32, static_cast<int>(size.width), static_cast<int>(size.height),
        stride);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surfaceOwner(
        surface, &cairo_surface_destroy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "SVG: cannot make a drawing surface";
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // The document's own size stretched to the size asked for, as a resample would.
    cairo_scale(cr, size.width / ownWidth, size.height / ownHeight);
    const RsvgRectangle viewport{0, 0, ownWidth, ownHeight};
    GError* gerror = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    if (!drawn) {
        error = "SVG: cannot draw: " + takeMessage(gerror, "unknown error");
        return false;
    }
    cairo_surface_flush(surface);
    surfaceOwner.reset();
    unpremultiplyInPlace(buffer, size_t{size.width} * size.height);
    return true;
}

// Draws the sizes whose indices are listed, each at its offset in the shared pixels.
bool drawSizes(RsvgHandle* handle, double ownWidth, double ownHeight,
               const std::vector<PixelSize>& sizes, const std::vector<size_t>& offsets,
               const std::vector<size_t>& which, uint8_t* pixels, std::string& error) {
    for (size_t i : which)
        if (!drawInto(handle, ownWidth, ownHeight, sizes[i], pixels + offsets[i], error))
            return false;
    return true;
}

}  // namespace

// Parses the document once, then draws the sizes, the larger half of the work in a forked
// process when there are several sizes, so that both processors draw (this process has
// one thread, so the fork is safe).
[[noreturn]] void drawInChild(const uint8_t* data, size_t size, const std::vector<PixelSize>& sizes,
                              const std::vector<size_t>& offsets, uint8_t* pixels, int pipe) {
    std::string error;
    bool ok = false;
    try {
        HandleOwner handle = openDocument(data, size, error);
        double ownWidth = 0;
        double ownHeight = 0;
        if (handle && ownSize(handle.get(), ownWidth, ownHeight, error)) {
            // Largest first, each to the share with less area so far.
            std::vector<size_t> order(sizes.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            const auto area = [&sizes](size_t i) {
                return uint64_t{sizes[i].width} * sizes[i].height;
            };
            std::stable_sort(order.begin(), order.end(),
                             [&area](size_t a, size_t b) { return area(a) > area(b); });
            std::vector<size_t> mine;
            std::vector<size_t> other;
            uint64_t mineArea = 0;
            uint64_t otherArea = 0;
            for (size_t i : order) {
                const bool toOther = !mine.empty() && otherArea < mineArea;
                (toOther ? other : mine).push_back(i);
                (toOther ? otherArea : mineArea) += area(i);
            }
            pid_t helper = -1;
            if (!other.empty()) {
                helper = ::fork();
                if (helper == 0) {
                    const bool drawn = drawSizes(handle.get(), ownWidth, ownHeight, sizes, offsets,
                                                 other, pixels, error);
                    if (!drawn && !error.empty()) [[maybe_unused]]
                        const ssize_t written = ::write(pipe, error.data(), error.size());
                    ::_exit(drawn ? 0 : 1);
                }
                if (helper < 0)  // no second process: this one draws everything
                    mine.insert(mine.end(), other.begin(), other.end());
            }
            ok = drawSizes(handle.get(), ownWidth, ownHeight, sizes, offsets, mine, pixels, error);
            if (helper > 0) {
                int status = 0;
                while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
                }
                if (WIFSIGNALED(status)) {
                    ok = false;
                    error = kLibraryFailed;
                } else if (WEXITSTATUS(status) != 0) {
                    ok = false;
                    error.clear();  // the helper wrote its message: one is enough
                }
            }
        }
    } catch (...) {
        error = "SVG: out of memory";
    }
    if (!ok && !error.empty()) [[maybe_unused]]
        const ssize_t written = ::write(pipe, error.data(), error.size());
    ::_exit(ok ? 0 : 1);
}

[[noreturn]] void measureInChild(const uint8_t* data, size_t size, uint8_t* shared, int pipe) {
    std::string error;
    bool ok = false;
    try {
        HandleOwner handle = openDocument(data, size, error);
        double own[2] = {0, 0};
        ok = handle && ownSize(handle.get(), own[0], own[1], error);
        if (ok)
            std::memcpy(shared, own, sizeof own);
    } catch (...) {
        error = "SVG: out of memory";
    }
    if (!ok && !error.empty()) [[maybe_unused]]
        const ssize_t written = ::write(pipe, error.data(), error.size());
    ::_exit(ok ? 0 : 1);
}

}  // namespace kit::svg_child
