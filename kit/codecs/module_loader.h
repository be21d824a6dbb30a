// The kit's modules: shared libraries holding codecs whose own libraries take long to
// load, opened the first time a file needs them. A module exports one function that
// gives a C table of function pointers, the table's version its member `version`.
#pragma once

#include <string>

namespace kit::codecs {

struct ModuleFile {
    const char* fileName;   // "libvelmora_metafile.so"
    const char* buildPath;  // where the build put it; nullptr when not known
    const char* symbol;     // the exported function that gives the table
    int version;            // the table's version this kit is built for
    const char* what;       // what the module is, for messages: "metafile renderer"
};

// Opens the module beside the program, else at its build path (tests and tools run from
// folders of their own), and finds its entry function; nullptr with the reason in error
// when it cannot. path is the file opened. The module stays loaded for the life of the
// program.
void* findModuleEntry(const ModuleFile& module, std::string& path, std::string& error);

template <typename Table>
struct LoadedModule {
    const Table* table = nullptr;  // nullptr when the module cannot be loaded
    std::string error;             // why it cannot

    // The table, else nullptr with the reason in error.
    const Table* get(std::string& why) const {
        if (!table)
            why = error;
        return table;
    }
};

// The module's table, when the module is there and its table's version is the kit's.
template <typename Table>
LoadedModule<Table> loadModule(const ModuleFile& module) {
    LoadedModule<Table> loaded;
    std::string path;
    if (void* entry = findModuleEntry(module, path, loaded.error)) {
        const Table* table = reinterpret_cast<const Table* (*)()>(entry)();
        if (table && table->version == module.version)
            loaded.table = table;
        else
            loaded.error = path + " is not a matching " + module.what;
    }
    return loaded;
}

}  // namespace kit::codecs
