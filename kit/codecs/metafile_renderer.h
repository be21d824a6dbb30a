// The metafile renderer's entry point. Drawing WMF and EMF files takes libwmf,
// libemf2svg, librsvg and cairo, a stack of some forty shared libraries; they live in
// a module of their own (libvelmora_metafile.so) that the kit loads the first time a
// metafile is read, so that every other use of the kit starts without them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

inline constexpr int kMetafileRendererVersion = 5;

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
};

// The module's one exported symbol.
typedef const VelmoraMetafileRenderer* (*VelmoraMetafileRendererFn)(void);
inline constexpr const char* kMetafileRendererSymbol = "velmora_metafile_renderer";
inline constexpr const char* kMetafileRendererModule = "libvelmora_metafile.so";
}
