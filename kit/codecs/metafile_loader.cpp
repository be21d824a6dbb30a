// Loading the metafile renderer module on first use, and turning what it draws into
// an image.
#include <memory>
#include <string>

#include "kit/codecs/metafile.h"
#include "kit/codecs/metafile_renderer.h"
#include "kit/codecs/module_loader.h"
#include "kit/codecs/raster_util.h"

#ifndef VELMORA_METAFILE_MODULE
#define VELMORA_METAFILE_MODULE nullptr
#endif

namespace kit::codecs::metafile {

namespace {

const LoadedModule<VelmoraMetafileRenderer>& renderer() {
    // As a function-local static, the module is loaded on the first call only, and every later
    // call gets that same result, a failed load included.
    static const auto loaded = loadModule<VelmoraMetafileRenderer>(
        {kMetafileRendererModule, VELMORA_METAFILE_MODULE, kMetafileRendererSymbol,
         kMetafileRendererVersion, "metafile renderer"});  // thread-safe, once
    return loaded;
}

}  // namespace

const VelmoraMetafileRenderer* loadedRenderer(std::string& error) {
    return renderer().get(error);
}

bool renderMetafile(const uint8_t* data, size_t size, bool emf, Image& out, std::string& error) {
    const char* name = emf ? "EMF" : "WMF";
    std::string why;
    const VelmoraMetafileRenderer* drawer = loadedRenderer(why);
    if (!drawer) {
        error = std::string(name) + ": cannot draw metafiles: " + why;
        return false;
    }
    uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    // Zeroed, so if render fails without writing a message, message[0] stays 0 and the generic
    // text below is used.
    char message[512] = {};
    if (!drawer->render(data, size, emf ? 1 : 0, &pixels, &width, &height, message,
                        sizeof message)) {
        error = message[0] ? message : std::string(name) + ": the metafile cannot be drawn";
        return false;
    }
    // From here on, every return hands the module's pixel buffer back through its own release
    // function, including the failure of out.create.
    std::unique_ptr<uint8_t, void (*)(uint8_t*)> owned(pixels, drawer->release);
    if (!out.create(width, height, 24) || !out.alphaCreate()) {
        error = std::string(name) + ": " + out.lastError();
        return false;
    }
    bool opaque = true;
    for (uint32_t j = 0; j < height; ++j) {
        // The cast makes the offset arithmetic size_t: at width 40000 and row 30000, 30000 * 40000
        // * 4 = 4.8e9 would overflow 32 bits.
        const uint8_t* src = pixels + static_cast<size_t>(j) * width * 4;
        const uint32_t y = height - 1 - j;  // kit rows count from the bottom
        // The call sits before && so that every row is still converted after opaque has become
        // false.
        opaque = splitBgraRow(src, width, out.mutableRow(y), out.mutableAlphaRow(y)) && opaque;
    }
    // A drawing that covers every pixel needs no alpha plane.
    if (opaque)
        out.alphaDelete();
    return true;
}

}  // namespace kit::codecs::metafile
