// The codec module's table: the format files' functions and the libraries' versions.
#include <cstdio>
#include <iterator>
#include <string>

// jpeglib.h (libmng.h includes it too) needs the standard types declared first.
#include <gif_lib.h>
#include <jpeglib.h>
#include <libmng.h>
#include <openjpeg.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "kit/codec_module/formats.h"

namespace kit::codecs {

namespace {

std::string text(const char* value) {
    return value && *value ? std::string(value) : std::string("unknown");
}

// "LIBTIFF, Version 4.5.0\nCopyright ..." gives "4.5.0".
std::string tiffVersion() {
    const std::string all = text(TIFFGetVersion());
    const size_t at = all.find("Version ");
    if (at == std::string::npos)
        return "unknown";
    const size_t start = at + 8;
    return all.substr(start, all.find_first_of(" \n", start) - start);
}

std::string jpegTurboVersion() {
    const int number = LIBJPEG_TURBO_VERSION_NUMBER;  // 2001005 for 2.1.5
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d.%d", number / 1000000, number / 1000 % 1000,
                  number % 1000);
    return version;
}

// libwebp packs its version as 0xMMmmpp.
std::string webpVersion() {
    const int number = WebPGetDecoderVersion();
    return std::to_string(number >> 16) + "." + std::to_string((number >> 8) & 0xFF) + "." +
           std::to_string(number & 0xFF);
}

const char* libraries() {
    static const std::string lines =
        "libjpeg-turbo\t" + jpegTurboVersion() + "\nlibtiff\t" + tiffVersion() + "\nlibmng\t" +
        text(mng_version_text()) + "\nopenjpeg\t" + text(opj_version()) + "\ngiflib\t" +
        std::to_string(GIFLIB_MAJOR) + "." + std::to_string(GIFLIB_MINOR) + "." +
        std::to_string(GIFLIB_RELEASE) + "\nlibwebp\t" + webpVersion() + "\n";
    return lines.c_str();
}

}  // namespace

}  // namespace kit::codecs

extern "C" __attribute__((visibility("default"))) const kit::codecs::codec_module::Table*
velmora_codec_module() {
    using namespace kit::codecs;
    static const ModuleFormat formats[] = {tiffFormat(), jpegFormat(), gifFormat(), jp2Format(),
                                           jpcFormat(),  mngFormat(),  webpFormat()};
    static const codec_module::Table table{codec_module::kVersion, formats, std::size(formats),
                                           libraries};
    return &table;
}
