// The renderer module's SVG side: a document's own size and its drawing at a given
// size, through librsvg onto a cairo surface over pixels shared with a child process that
// does the drawing under a time limit. The size is measured in a child process too, so
// that nothing librsvg and the libraries under it keep or leak while parsing stays in the
// program's process, and what they print (a Rust panic's backtrace) goes nowhere: the
// children's output goes to /dev/null. The document gets no base location, so librsvg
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
#include <vector>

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

namespace {

// What a child that stopped on a signal (a panic in librsvg aborts) is reported as.
constexpr const char* kLibraryFailed = "SVG: the drawing library failed on this file.";

struct PixelSize {
    uint32_t width;
    uint32_t height;
};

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

struct SharedPixels {
    void* address = MAP_FAILED;
    size_t bytes = 0;
    ~SharedPixels() {
        if (address != MAP_FAILED)
            ::munmap(address, bytes);
    }
};

// Draws the sizes whose indices are listed, each at its offset in the shared pixels.
bool drawSizes(RsvgHandle* handle, double ownWidth, double ownHeight,
               const std::vector<PixelSize>& sizes, const std::vector<size_t>& offsets,
               const std::vector<size_t>& which, uint8_t* pixels, std::string& error) {
    for (size_t i : which)
        if (!drawInto(handle, ownWidth, ownHeight, sizes[i], pixels + offsets[i], error))
            return false;
    return true;
}

// The child: parses the document once, then draws the sizes, the larger half of the work
// in a process of its own when there are several sizes, so that both processors draw.
// Error texts go to the pipe; the child ends without running the parent's exit handlers.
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

// The child that measures: the document's own size into the shared memory (two doubles).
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

// Runs child (which ends with _exit, its error text written to the pipe it is given) in a
// process of its own over shared.bytes of memory shared with it, and waits for its end for
// at most `seconds`. The child's standard output and error go to /dev/null. False with an
// "SVG: ..." error when it fails, stops on a signal or takes longer.
template <typename Child>
bool runChild(SharedPixels& shared, double seconds, const Child& child, std::string& error) {
    shared.address =
        ::mmap(nullptr, shared.bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int fds[2] = {-1, -1};
    if (shared.address == MAP_FAILED || ::pipe2(fds, O_CLOEXEC) != 0) {
        error = "SVG: out of memory";
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A group of its own, so that a drawing past its time is ended with its helper.
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        child(static_cast<uint8_t*>(shared.address), fds[1]);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        error = "SVG: cannot start drawing";
        return false;
    }
    ::setpgid(pid, pid);  // as the child does, whichever runs first
    // Wait for the children's end of the pipe to close (they end), or for the time to pass.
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
    if (timedOut) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", seconds);
        error = std::string("SVG: the drawing takes longer than ") + limit + " s";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = !message.empty()      ? message
                : WIFSIGNALED(status) ? std::string(kLibraryFailed)
                                      : std::string("SVG: the drawing cannot be drawn");
        return false;
    }
    return true;
}

}  // namespace

bool measureSvgDocument(const uint8_t* data, size_t size, double& width, double& height,
                        std::string& error) {
    SharedPixels shared;
    shared.bytes = 2 * sizeof(double);
    const auto child = [&](uint8_t* memory, int pipe) { measureInChild(data, size, memory, pipe); };
    if (!runChild(shared, svg::kDrawSeconds, child, error))
        return false;
    double measured[2];
    std::memcpy(measured, shared.address, sizeof measured);
    width = measured[0];
    height = measured[1];
    return true;
}

bool renderSvgDocument(const uint8_t* data, size_t size, const uint32_t* widths,
                       const uint32_t* heights, size_t count, double seconds,
                       std::vector<uint8_t*>& pixelsOut, std::string& error) {
    std::vector<PixelSize> sizes;
    std::vector<size_t> offsets;
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t width = widths[i];
        const uint32_t height = heights[i];
        if (width == 0 || height == 0 || width > svg::kMaxDrawSide || height > svg::kMaxDrawSide ||
            cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width)) !=
                static_cast<int>(width) * 4) {
            error = "SVG: cannot draw at " + std::to_string(width) + "x" + std::to_string(height) +
                    ": at most " + std::to_string(svg::kMaxDrawSide) + " pixels a side";
            return false;
        }
        sizes.push_back({width, height});
        offsets.push_back(total);
        total += size_t{width} * height * 4;
    }
    if (sizes.empty()) {
        error = "SVG: no size to draw at";
        return false;
    }
    const auto outOfMemory = [&] {
        error = sizes.size() == 1
                    ? "SVG: out of memory for a " + std::to_string(sizes[0].width) + "x" +
                          std::to_string(sizes[0].height) + " drawing"
                    : "SVG: out of memory for " + std::to_string(sizes.size()) + " drawings";
        return false;
    };
    // The drawing runs in child processes over pixels shared with them: a drawing that takes
    // longer than the time given is ended there, and nothing it does reaches this process
    // but the pixels and one line of text.
    SharedPixels shared;
    shared.bytes = total;
    const auto child = [&](uint8_t* pixels, int pipe) {
        drawInChild(data, size, sizes, offsets, pixels, pipe);
    };
    if (!runChild(shared, seconds, child, error)) {
        if (shared.address == MAP_FAILED)
            return outOfMemory();
        return false;
    }
    auto* pixels = static_cast<uint8_t*>(shared.address);
    std::vector<uint8_t*> buffers;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const size_t bytes = size_t{sizes[i].width} * sizes[i].height * 4;
        auto* buffer = static_cast<uint8_t*>(std::malloc(bytes));
        if (!buffer) {
            for (uint8_t* made : buffers)
                std::free(made);
            return outOfMemory();
        }
        std::memcpy(buffer, pixels + offsets[i], bytes);
        buffers.push_back(buffer);
    }
    pixelsOut = std::move(buffers);
    return true;
}

}  // namespace kit::codecs::metafile
