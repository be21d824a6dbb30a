// Asking each codec library for its version.
#include "kit/library_versions.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <initializer_list>

#include "kit/codecs/codec_module.h"
#include "kit/codecs/heif_jxl.h"
#include "kit/codecs/metafile.h"
#include "kit/codecs/metafile_renderer.h"

namespace kit {

namespace {

// A null or empty string from a library becomes "unknown".
std::string Text(const char* text) {
    return text && *text ? std::string(text) : std::string("unknown");
}

// The version a module gives for one of its libraries in its "NAME\tVERSION" lines;
// "unknown" for a library it does not name (or when the module cannot be loaded).
std::string moduleVersion(const std::string& lines, const char* name) {
    // The tab is part of the key, so that one name cannot match the start of a longer one. For
    // example, "libjpeg\t" does not match a "libjpeg-turbo\t" line.
    const std::string key = std::string(name) + "\t";
    const size_t at = lines.find(key);
    if (at == std::string::npos)
        return "unknown";
    const size_t start = at + key.size();
    // If the last line has no newline, find() returns npos and the huge count makes substr take
    // the rest of the text.
    return lines.substr(start, lines.find('\n', start) - start);
}

void addModuleVersions(const std::string& lines, std::initializer_list<const char*> names,
                       std::vector<LibraryVersion>& versions) {
    for (const char* name : names)
        versions.push_back({name, moduleVersion(lines, name)});
}

}  // namespace

// Versions are pushed in the order the header promises. Both module loaders are asked; their error
// text is not used. A module that cannot be loaded gives empty lines, so each of its libraries
// reads "unknown".
std::vector<LibraryVersion> libraryVersions() {
    const std::string moduleLines = codecs::codec_module::moduleLibraries();
    std::vector<LibraryVersion> versions{
        {"libjpeg-turbo", moduleVersion(moduleLines, "libjpeg-turbo")},
        {"libpng", Text(png_get_libpng_ver(nullptr))},
        {"libtiff", moduleVersion(moduleLines, "libtiff")},
        {"libmng", moduleVersion(moduleLines, "libmng")},
        {"openjpeg", moduleVersion(moduleLines, "openjpeg")},
        {"giflib", moduleVersion(moduleLines, "giflib")},
        {"zlib", Text(zlibVersion())},
        {"libdeflate", LIBDEFLATE_VERSION_STRING},
        {"libwebp", moduleVersion(moduleLines, "libwebp")},
    };
    std::string error;
    const VelmoraHeifJxlDecoder* decoder = codecs::heif_jxl::loadedDecoder(error);
    // When the decoder module is absent, an empty string goes in, so libheif and libjxl both
    // become "unknown".
    addModuleVersions(decoder ? decoder->libraries() : "", {"libheif", "libjxl"}, versions);
    const VelmoraMetafileRenderer* renderer = codecs::metafile::loadedRenderer(error);
    addModuleVersions(renderer ? renderer->libraries() : "", {"libwmf", "libemf2svg", "librsvg"},
                      versions);
    return versions;
}

}  // namespace kit
