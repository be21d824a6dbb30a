// Asking each codec library for its version.
#include "kit/library_versions.h"

#include <gif_lib.h>
#include <libdeflate.h>
#include <libmng.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

#include "kit/codecs/heif_jxl.h"
#include "kit/codecs/metafile.h"
#include "kit/codecs/metafile_renderer.h"

namespace kit {

namespace {

std::string Text(const char* text) {
    return text && *text ? std::string(text) : std::string("unknown");
}

// "LIBTIFF, Version 4.5.0\nCopyright ..." gives "4.5.0".
std::string TiffVersion() {
    const std::string text = Text(TIFFGetVersion());
    const size_t at = text.find("Version ");
    if (at == std::string::npos)
        return "unknown";
    const size_t start = at + 8;
    return text.substr(start, text.find_first_of(" \n", start) - start);
}

std::string JpegTurboVersion() {
    const int number = LIBJPEG_TURBO_VERSION_NUMBER;  // 2001005 for 2.1.5
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d", number / 1000000, number / 1000 % 1000,
                  number % 1000);
    return text;
}

// libwebp packs its version as 0xMMmmpp.
std::string WebpVersion() {
    const int number = WebPGetDecoderVersion();
    return std::to_string(number >> 16) + "." + std::to_string((number >> 8) & 0xFF) + "." +
           std::to_string(number & 0xFF);
}

// The versions a module gives for its libraries, one "NAME\tVERSION" line each;
// "unknown" for a library it does not name (or when the module cannot be loaded).
void addModuleVersions(const std::string& lines, std::initializer_list<const char*> names,
                       std::vector<LibraryVersion>& versions) {
    for (const char* name : names) {
        std::string version = "unknown";
        const std::string key = std::string(name) + "\t";
        if (const size_t at = lines.find(key); at != std::string::npos) {
            const size_t start = at + key.size();
            version = lines.substr(start, lines.find('\n', start) - start);
        }
        versions.push_back({name, version});
    }
}

}  // namespace

std::vector<LibraryVersion> libraryVersions() {
    std::vector<LibraryVersion> versions{
        {"libjpeg-turbo", JpegTurboVersion()},
        {"libpng", Text(png_get_libpng_ver(nullptr))},
        {"libtiff", TiffVersion()},
        {"libmng", Text(mng_version_text())},
        {"openjpeg", Text(opj_version())},
        {"giflib", std::to_string(GIFLIB_MAJOR) + "." + std::to_string(GIFLIB_MINOR) + "." +
                       std::to_string(GIFLIB_RELEASE)},
        {"zlib", Text(zlibVersion())},
        {"libdeflate", LIBDEFLATE_VERSION_STRING},
        {"libwebp", WebpVersion()},
    };
    std::string error;
    const VelmoraHeifJxlDecoder* decoder = codecs::heif_jxl::loadedDecoder(error);
    addModuleVersions(decoder ? decoder->libraries() : "", {"libheif", "libjxl"}, versions);
    const VelmoraMetafileRenderer* renderer = codecs::metafile::loadedRenderer(error);
    addModuleVersions(renderer ? renderer->libraries() : "", {"libwmf", "libemf2svg", "librsvg"},
                      versions);
    return versions;
}

}  // namespace kit
