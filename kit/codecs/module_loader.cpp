// Finding and opening a module of the kit.
#include "kit/codecs/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "kit/file_io.h"

namespace kit::codecs {

void* findModuleEntry(const ModuleFile& module, std::string& path, std::string& error) {
    // Candidates are tried in order, beside the program first; the first file that exists is the
    // only one opened, so one that exists but fails to load does not fall through to the build
    // path.
    std::vector<std::string> candidates{kit::programFolder() + "/" + module.fileName};
    if (module.buildPath)
        candidates.push_back(module.buildPath);
    for (const std::string& candidate : candidates) {
        if (::access(candidate.c_str(), F_OK) != 0)
            continue;
        path = candidate;
        // RTLD_NOW resolves every symbol at open, so a missing dependency fails here instead of at
        // a later call; the handle is never closed.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            error = why ? why : "cannot be loaded";
            return nullptr;
        }
        void* entry = ::dlsym(handle, module.symbol);
        if (!entry)
            error = path + " is not a matching " + module.what;
        return entry;
    }
    error = std::string(module.fileName) + " is not installed beside the program";
    return nullptr;
}

}  // namespace kit::codecs
