// The renderer module's SVG side: a document's own size and its drawing at a given
// size, through librsvg onto a cairo surface over pixels shared with a child process that
// does the drawing under a time limit. The document gets no base location, so librsvg
// resolves no reference to a file or the network (only data: URLs load), and librsvg's
// own limits on elements and nesting stay on.
#include "kit/metafile_renderer/svg_document.h"

#include <cairo.h>
#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

// Draws the document stretched to width x height into buffer (width * height * 4 bytes,
// zeroed): blue, green, red and alpha, not premultiplied, top row first.
bool drawInto(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint8_t* buffer,
              std::string& error) {
    HandleOwner handle = openDocument(data, size, error);
    double ownWidth = 0;
    double ownHeight = 0;
    if (!handle || !ownSize(handle.get(), ownWidth, ownHeight, error))
        return false;
    const int stride = static_cast<int>(width) * 4;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        buffer, CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height), stride);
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
    unpremultiplyInPlace(buffer, size_t{width} * height);
    return true;
}

struct SharedPixels {
    void* address = MAP_FAILED;
    size_t bytes = 0;
    ~SharedPixels() {
        if (address != MAP_FAILED)
            ::munmap(address, bytes);
    }
};

// The child: draws into the shared pixels, writes its error text (if any) to the pipe and
// ends without running the parent's exit handlers.
[[noreturn]] void drawInChild(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                              uint8_t* pixels, int pipe) {
    std::string error;
    bool ok = false;
    try {
        ok = drawInto(data, size, width, height, pixels, error);
    } catch (...) {
        error = "SVG: out of memory";
    }
    if (!ok && !error.empty()) [[maybe_unused]]
        const ssize_t written = ::write(pipe, error.data(), error.size());
    ::_exit(ok ? 0 : 1);
}

}  // namespace

bool renderSvgDocument(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                       double seconds, uint8_t*& pixelsOut, std::string& error) {
    if (width == 0 || height == 0 || width > svg::kMaxDrawSide || height > svg::kMaxDrawSide ||
        cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width)) !=
            static_cast<int>(width) * 4) {
        error = "SVG: cannot draw at " + std::to_string(width) + "x" + std::to_string(height) +
                ": at most " + std::to_string(svg::kMaxDrawSide) + " pixels a side";
        return false;
    }
    // The drawing runs in a child process over pixels shared with it: a drawing that takes
    // longer than the time given is ended there, and nothing it does reaches this process
    // but the pixels and one line of text.
    SharedPixels shared;
    shared.bytes = size_t{width} * height * 4;
    shared.address =
        ::mmap(nullptr, shared.bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int fds[2] = {-1, -1};
    if (shared.address == MAP_FAILED || ::pipe2(fds, O_CLOEXEC) != 0) {
        error = "SVG: out of memory for a " + std::to_string(width) + "x" + std::to_string(height) +
                " drawing";
        return false;
    }
    auto* pixels = static_cast<uint8_t*>(shared.address);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        drawInChild(data, size, width, height, pixels, fds[1]);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        error = "SVG: cannot start drawing";
        return false;
    }
    // Wait for the child's end of the pipe to close (it ends), or for the time to pass.
    std::string message;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd watch{fds[0], POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char chunk[256];
        const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
        if (got > 0 && message.size() < 4096)
            message.append(chunk, static_cast<size_t>(got));
        else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            break;
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", seconds);
        error = std::string("SVG: the drawing takes longer than ") + limit + " s";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = !message.empty()      ? message
                : WIFSIGNALED(status) ? "SVG: the drawing library stopped with signal " +
                                            std::to_string(WTERMSIG(status))
                                      : std::string("SVG: the drawing cannot be drawn");
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(std::malloc(shared.bytes));
    if (!buffer) {
        error = "SVG: out of memory for a " + std::to_string(width) + "x" + std::to_string(height) +
                " drawing";
        return false;
    }
    std::memcpy(buffer, pixels, shared.bytes);
    pixelsOut = buffer;
    return true;
}

}  // namespace kit::codecs::metafile
