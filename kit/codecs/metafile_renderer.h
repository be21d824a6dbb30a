// The metafile renderer's entry point. Drawing WMF and EMF files takes libwmf,
// libemf2svg, librsvg and cairo, a stack of some forty shared libraries; they live in
// a module of their own (libvelmora_metafile.so) that the kit loads the first time a
// metafile or an SVG drawing is read, so that every other use of the kit starts without
// them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

inline constexpr int kMetafileRendererVersion = 4;

struct VelmoraMetafileRenderer {
    int version;  // kMetafileRendererVersion
    // Draws a WMF (emf == 0) or EMF (emf == 1) whose records have been checked. On
    // success returns 1 and *pixels holds width * height * 4 bytes (blue, green, red,
    // alpha, not premultiplied; top row first) to be given back through release. On
    // failure returns 0 with a message in error (zero-terminated, at most errorSize bytes).
    int (*render)(const uint8_t* data, size_t size, int emf, uint8_t** pixels, uint32_t* width,
                  uint32_t* height, char* error, size_t errorSize);
    void (*release)(uint8_t* pixels);
    // The module's libraries with the versions they report, one "NAME\tVERSION" line
    // each: libwmf, libemf2svg, librsvg (zero-terminated, owned by the module).
    const char* (*libraries)(void);
    // SVG documents (plain text, never compressed), read without a base location, so
    // that no reference to a file or the network resolves; only data: URLs load.
    // measureSvg gives the drawing's own size in pixels at 96 dpi: its width and height,
    // else its view box, else 256 for what neither tells. renderSvgSizes draws the
    // document stretched to each of count sizes (widths[i] x heights[i]) into pixels[i],
    // pixels as render gives them, in child processes (two at once when there are several
    // sizes) that are ended after `seconds` in all. Both return 1 on success, else 0 with
    // a message in error (renderSvgSizes then hands out no pixels).
    int (*measureSvg)(const uint8_t* data, size_t size, double* width, double* height, char* error,
                      size_t errorSize);
    int (*renderSvgSizes)(const uint8_t* data, size_t size, size_t count, const uint32_t* widths,
                          const uint32_t* heights, double seconds, uint8_t** pixels, char* error,
                          size_t errorSize);
};

// The module's one exported symbol.
typedef const VelmoraMetafileRenderer* (*VelmoraMetafileRendererFn)(void);
inline constexpr const char* kMetafileRendererSymbol = "velmora_metafile_renderer";
inline constexpr const char* kMetafileRendererModule = "libvelmora_metafile.so";
}
