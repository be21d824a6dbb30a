// The metafile renderer module: WMF through libwmf's SVG device, EMF through
// libemf2svg, and the SVG through librsvg onto a transparent cairo surface. Built as a
// shared module the kit loads on first use (see kit/codecs/metafile_renderer.h).
#include <cairo.h>
#include <dlfcn.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <limits.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/metafile.h"
#include "kit/codecs/metafile_renderer.h"

namespace kit::codecs::metafile {

// Metafile to SVG text, whose size is the render size.
bool wmfToSvg(const uint8_t* data, size_t size, std::string& svg, uint32_t& width, uint32_t& height,
              std::string& error);
bool emfToSvg(const uint8_t* data, size_t size, std::string& svg, uint32_t& width, uint32_t& height,
              std::string& error);
bool renderSvgPixels(const std::string& svg, uint32_t width, uint32_t height, uint8_t*& pixelsOut,
                     std::string& error);

namespace {

// libwmf writes the SVG through this stream into a string.
int appendToString(char* text, void* context) {
    try {  // no exception may cross libwmf's C frames
        static_cast<std::string*>(context)->append(text);
    } catch (...) {
        return EOF;
    }
    return 0;
}
int resetString(void* context) {
    static_cast<std::string*>(context)->clear();
    return 0;
}

struct WmfApiCloser {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

// The declared size of an EMF in pixels at kRenderDpi: the frame (0.01 mm), else the
// bounds (device pixels, inclusive).
bool emfDeclaredSize(const uint8_t* data, size_t size, double& width, double& height) {
    ByteReader r(data, size);
    r.seek(8);
    const int32_t bl = r.i32le(), bt = r.i32le(), br = r.i32le(), bb = r.i32le();
    const int32_t fl = r.i32le(), ft = r.i32le(), fr = r.i32le(), fb = r.i32le();
    if (r.failed())
        return false;
    const double fw = (double(fr) - fl) * kRenderDpi / 2540.0;
    const double fh = (double(fb) - ft) * kRenderDpi / 2540.0;
    if (fw >= 0.5 && fh >= 0.5) {
        width = fw;
        height = fh;
        return true;
    }
    width = double(br) - bl + 1;
    height = double(bb) - bt + 1;
    return width >= 1 && height >= 1;
}

// Sets the width and height attributes of the SVG's root element.
bool setRootSize(std::string& svg, double width, double height) {
    const size_t start = svg.find("<svg");
    const size_t end = start == std::string::npos ? start : svg.find('>', start);
    if (end == std::string::npos)
        return false;
    std::string root = svg.substr(start, end - start);
    for (const auto& [name, value] :
         {std::pair{" width=\"", width}, std::pair{" height=\"", height}}) {
        const std::string text = std::to_string(value);
        const size_t at = root.find(name);
        if (at == std::string::npos) {
            root += std::string(name) + text + "\"";
            continue;
        }
        const size_t valueStart = at + std::strlen(name);
        const size_t valueEnd = root.find('"', valueStart);
        if (valueEnd == std::string::npos)
            return false;
        root.replace(valueStart, valueEnd - valueStart, text);
    }
    svg.replace(start, end - start, root);
    return true;
}

}  // namespace

bool wmfToSvg(const uint8_t* data, size_t size, std::string& svg, uint32_t& width, uint32_t& height,
              std::string& error) {
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* rawApi = nullptr;
    if (wmf_api_create(&rawApi, flags, &options) != wmf_E_None) {
        if (rawApi)
            wmf_api_destroy(rawApi);
        error = "WMF: cannot start the metafile reader";
        return false;
    }
    std::unique_ptr<wmfAPI, WmfApiCloser> api(rawApi);
    // libwmf takes a writable buffer.
    std::vector<unsigned char> bytes(data, data + size);
    if (wmf_mem_open(api.get(), bytes.data(), static_cast<long>(bytes.size())) != wmf_E_None) {
        error = "WMF: cannot read the metafile";
        return false;
    }
    wmfD_Rect bbox{};
    if (wmf_scan(api.get(), 0, &bbox) != wmf_E_None) {
        error = "WMF: the metafile is damaged";
        return false;
    }
    unsigned int declaredW = 0;
    unsigned int declaredH = 0;
    if (wmf_display_size(api.get(), &declaredW, &declaredH, kRenderDpi, kRenderDpi) != wmf_E_None ||
        declaredW == 0 || declaredH == 0) {
        error = "WMF: the metafile declares no picture size";
        return false;
    }
    fitRenderSize(declaredW, declaredH, width, height);

    svg.clear();
    wmfStream stream{&svg, appendToString, resetString};
    wmf_svg_t* device = WMF_SVG_GetData(api.get());
    device->out = &stream;
    device->Description = const_cast<char*>("velmora");
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    device->flags |= WMF_SVG_INLINE_IMAGES;
    if (wmf_play(api.get(), 0, &bbox) != wmf_E_None || svg.empty()) {
        error = "WMF: the metafile cannot be drawn";
        return false;
    }
    // libwmf's root element declares neither the SVG namespace nor the xlink prefix its
    // images use; an XML parser needs both.
    const size_t root = svg.find("<svg");
    if (root == std::string::npos) {
        error = "WMF: the metafile cannot be drawn";
        return false;
    }
    std::string namespaces;
    if (svg.find("xmlns=\"") == std::string::npos)
        namespaces += " xmlns=\"http://www.w3.org/2000/svg\"";
    if (svg.find("xmlns:xlink") == std::string::npos)
        namespaces += " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
    svg.insert(root + 4, namespaces);
    return true;
}

bool emfToSvg(const uint8_t* data, size_t size, std::string& svg, uint32_t& width, uint32_t& height,
              std::string& error) {
    double declaredW = 0;
    double declaredH = 0;
    if (!emfDeclaredSize(data, size, declaredW, declaredH)) {
        error = "EMF: the header declares no picture size";
        return false;
    }
    fitRenderSize(declaredW, declaredH, width, height);
    // libemf2svg scales the bounds' extent (right - left) to the size asked for, while
    // the bounds are inclusive: the picture is one device unit wider and taller. Ask for
    // the extent itself (scale 1) and give the document the picture's full size.
    ByteReader r(data, size);
    r.seek(8);
    const int64_t left = r.i32le(), top = r.i32le(), right = r.i32le(), bottom = r.i32le();
    if (r.failed() || right <= left || bottom <= top) {
        error = "EMF: the header declares an empty picture";
        return false;
    }
    generatorOptions options{};
    options.nameSpace = nullptr;  // plain SVG elements (a prefix would be leaked by the library)
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = static_cast<double>(right - left);
    options.imgHeight = static_cast<double>(bottom - top);
    // libemf2svg takes a writable buffer.
    std::vector<char> bytes(data, data + size);
    char* out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(bytes.data(), bytes.size(), &out, &outLength, &options);
    std::unique_ptr<char, decltype(&std::free)> owned(out, &std::free);
    if (!ok || !out || outLength == 0) {
        error = "EMF: the metafile cannot be drawn";
        return false;
    }
    svg.assign(out, outLength);
    if (!setRootSize(svg, static_cast<double>(right - left + 1),
                     static_cast<double>(bottom - top + 1))) {
        error = "EMF: the metafile cannot be drawn";
        return false;
    }
    return true;
}

// Draws the SVG at the size into a malloc'd buffer of unpremultiplied blue, green, red
// and alpha bytes, top row first.
bool renderSvgPixels(const std::string& svg, uint32_t width, uint32_t height, uint8_t*& pixelsOut,
                     std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        error =
            "cannot read the drawing: " + std::string(gerror ? gerror->message : "unknown error");
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> handleOwner(handle, &g_object_unref);
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surfaceOwner(
        surface, &cairo_surface_destroy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "cannot make a drawing surface";
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    if (!drawn) {
        error = "cannot draw: " + std::string(gerror ? gerror->message : "unknown error");
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    cairo_surface_flush(surface);

    const size_t count = static_cast<size_t>(width) * height;
    auto* buffer = static_cast<uint8_t*>(std::malloc(count * 4));
    if (!buffer) {
        error = "out of memory";
        return false;
    }
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t j = 0; j < height; ++j) {
        const auto* src =
            reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(j) * stride);
        uint8_t* dst = buffer + static_cast<size_t>(j) * width * 4;
        for (uint32_t i = 0; i < width; ++i) {
            // Premultiplied 0xAARRGGBB in native order.
            const uint32_t p = src[i];
            const uint32_t a = p >> 24;
            const auto unpremultiply = [a](uint32_t c) {
                return static_cast<uint8_t>(
                    a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            dst[4 * i] = unpremultiply(p & 0xFF);
            dst[4 * i + 1] = unpremultiply((p >> 8) & 0xFF);
            dst[4 * i + 2] = unpremultiply((p >> 16) & 0xFF);
            dst[4 * i + 3] = static_cast<uint8_t>(a);
        }
    }
    pixelsOut = buffer;
    return true;
}

}  // namespace kit::codecs::metafile

namespace {

int render(const uint8_t* data, size_t size, int emf, uint8_t** pixels, uint32_t* width,
           uint32_t* height, char* error, size_t errorSize) {
    using namespace kit::codecs::metafile;
    std::string message;
    bool ok = false;
    try {  // no exception may leave the module
        std::string svg;
        uint32_t w = 0;
        uint32_t h = 0;
        ok = (emf ? emfToSvg(data, size, svg, w, h, message)
                  : wmfToSvg(data, size, svg, w, h, message)) &&
             renderSvgPixels(svg, w, h, *pixels, message);
        if (ok) {
            *width = w;
            *height = h;
        } else if (message.find(emf ? "EMF: " : "WMF: ") != 0) {
            message = std::string(emf ? "EMF: " : "WMF: ") + message;
        }
    } catch (const std::bad_alloc&) {
        message = std::string(emf ? "EMF" : "WMF") + ": out of memory";
    }
    if (!ok && error && errorSize > 0)
        std::snprintf(error, errorSize, "%s", message.c_str());
    return ok ? 1 : 0;
}

void release(uint8_t* pixels) {
    std::free(pixels);
}

// libwmf has no version call: the version of the headers built against stands for it.
// libemf2svg has none either: its file name carries the release, so the loaded file's
// name gives it.
std::string loadedFileVersion(const void* symbol) {
    Dl_info info{};
    if (!::dladdr(symbol, &info) || !info.dli_fname)
        return "unknown";
    char resolved[PATH_MAX];
    const std::string path = ::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    const size_t so = path.rfind(".so.");
    return so == std::string::npos ? "unknown" : path.substr(so + 4);
}

const char* libraries() {
    static const std::string text = [] {
        char rsvg[32];
        std::snprintf(rsvg, sizeof rsvg, "%u.%u.%u", rsvg_major_version, rsvg_minor_version,
                      rsvg_micro_version);
        return std::string("libwmf\t") + VELMORA_LIBWMF_VERSION + "\nlibemf2svg\t" +
               loadedFileVersion(reinterpret_cast<const void*>(&emf2svg)) + "\nlibrsvg\t" + rsvg +
               "\n";
    }();
    return text.c_str();
}

const VelmoraMetafileRenderer kRenderer{kMetafileRendererVersion, render, release, libraries};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VelmoraMetafileRenderer*
velmora_metafile_renderer(void) {
    return &kRenderer;
}
