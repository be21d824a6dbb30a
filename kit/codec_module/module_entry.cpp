// The codec module's table: the format files' functions and the libraries' versions.
#include <cstdio>
#include <iterator>
#include <new>
#include <string>
#include <utility>

// jpeglib.h (libmng.h includes it too) needs the standard types declared first.
#include <gif_lib.h>
#include <jpeglib.h>
#include <libmng.h>
#include <openjpeg.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "kit/codec_module/formats.h"
#include "kit/codecs/codec_table.h"
#include "kit/codecs/failure.h"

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

constexpr size_t kFormatCount = 7;

// The formats as their files give them.
const ModuleFormat* unguarded() {
    static const ModuleFormat formats[] = {tiffFormat(), jpegFormat(), gifFormat(), jp2Format(),
                                           jpcFormat(),  mngFormat(),  webpFormat()};
    static_assert(std::size(formats) == kFormatCount);
    return formats;
}

const char* formatName(int type) {
    const Codec* codec = findCodec(type);
    return codec ? codec->name : "image";
}

// No exception leaves the module: the program may run a C++ runtime of its own
// (velmora-cli links it statically), so running out of memory becomes the format's
// failure here, as the kit makes it for its own codecs.
template <size_t I>
bool decode(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    try {
        return unguarded()[I].decode(data, size, page, out, error);
    } catch (const std::bad_alloc&) {
        return fail(error, formatName(unguarded()[I].type), "out of memory");
    }
}

template <size_t I>
bool encode(const std::vector<const Image*>& pages, const std::string& extension,
            std::vector<uint8_t>& out, std::string& error) {
    try {
        return unguarded()[I].encode(pages, extension, out, error);
    } catch (const std::bad_alloc&) {
        return fail(error, formatName(unguarded()[I].type), "out of memory");
    }
}

// Decoding tells what a probe could not.
template <size_t I>
Probed probe(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    try {
        return unguarded()[I].probe(data, size, fileSize, page, out);
    } catch (const std::bad_alloc&) {
        return Probed::Unknown;
    }
}

template <size_t I>
ModuleFormat guarded() {
    const ModuleFormat& format = unguarded()[I];
    return {format.type, format.decode ? decode<I> : nullptr, format.encode ? encode<I> : nullptr,
            format.probe ? probe<I> : nullptr};
}

template <size_t... I>
const ModuleFormat* guardedFormats(std::index_sequence<I...>) {
    static const ModuleFormat formats[] = {guarded<I>()...};
    return formats;
}

}  // namespace

}  // namespace kit::codecs

extern "C" __attribute__((visibility("default"))) const kit::codecs::codec_module::Table*
velmora_codec_module() {
    using namespace kit::codecs;
    static const codec_module::Table table{codec_module::kVersion,
                                           guardedFormats(std::make_index_sequence<kFormatCount>()),
                                           kFormatCount, libraries};
    return &table;
}
