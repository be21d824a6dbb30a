// Loading the metafile renderer module on first use, and turning what it draws into
// an image.
#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/codecs/metafile.h"
#include "kit/codecs/metafile_renderer.h"
#include "kit/codecs/raster_util.h"
#include "kit/file_io.h"

namespace kit::codecs::metafile {

namespace {

struct LoadedRenderer {
    const VelmoraMetafileRenderer* renderer = nullptr;
    std::string error;
};

LoadedRenderer loadRenderer() {
    LoadedRenderer loaded;
    // Beside the program first, then where the build put it (tests and tools run from
    // folders of their own).
    std::vector<std::string> candidates{kit::programFolder() + "/" + kMetafileRendererModule};
#ifdef VELMORA_METAFILE_MODULE
    candidates.push_back(VELMORA_METAFILE_MODULE);
#endif
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            loaded.error = why ? why : "cannot be loaded";
            return loaded;
        }
        auto entry =
            reinterpret_cast<VelmoraMetafileRendererFn>(::dlsym(module, kMetafileRendererSymbol));
        const VelmoraMetafileRenderer* renderer = entry ? entry() : nullptr;
        if (!renderer || renderer->version != kMetafileRendererVersion) {
            loaded.error = path + " is not a matching metafile renderer";
            return loaded;
        }
        loaded.renderer = renderer;  // kept loaded for the life of the program
        return loaded;
    }
    loaded.error = std::string(kMetafileRendererModule) + " is not installed beside the program";
    return loaded;
}

const LoadedRenderer& renderer() {
    static const LoadedRenderer loaded = loadRenderer();  // thread-safe, once
    return loaded;
}

}  // namespace

const VelmoraMetafileRenderer* loadedRenderer(std::string& error) {
    const LoadedRenderer& loaded = renderer();
    if (!loaded.renderer)
        error = loaded.error;
    return loaded.renderer;
}

std::string rendererLibraries(std::string& error) {
    const LoadedRenderer& loaded = renderer();
    if (!loaded.renderer) {
        error = loaded.error;
        return {};
    }
    return loaded.renderer->libraries();
}

bool renderMetafile(const uint8_t* data, size_t size, bool emf, Image& out, std::string& error) {
    const char* name = emf ? "EMF" : "WMF";
    const LoadedRenderer& loaded = renderer();
    if (!loaded.renderer) {
        error = std::string(name) + ": cannot draw metafiles: " + loaded.error;
        return false;
    }
    uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    char message[512] = {};
    if (!loaded.renderer->render(data, size, emf ? 1 : 0, &pixels, &width, &height, message,
                                 sizeof message)) {
        error = message[0] ? message : std::string(name) + ": the metafile cannot be drawn";
        return false;
    }
    std::unique_ptr<uint8_t, void (*)(uint8_t*)> owned(pixels, loaded.renderer->release);
    if (!out.create(width, height, 24) || !out.alphaCreate()) {
        error = std::string(name) + ": " + out.lastError();
        return false;
    }
    bool opaque = true;
    for (uint32_t j = 0; j < height; ++j) {
        const uint8_t* src = pixels + static_cast<size_t>(j) * width * 4;
        const uint32_t y = height - 1 - j;  // kit rows count from the bottom
        opaque = splitBgraRow(src, width, out.mutableRow(y), out.mutableAlphaRow(y)) && opaque;
    }
    // A drawing that covers every pixel needs no alpha plane.
    if (opaque)
        out.alphaDelete();
    return true;
}

}  // namespace kit::codecs::metafile
