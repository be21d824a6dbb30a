// The kit's entries for the formats the codec module reads and writes: named and
// recognised here, their work handed to the module, which is loaded on first use.
#include <type_traits>

#include "kit/codecs/codec_module.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/failure.h"
#include "kit/codecs/module_loader.h"
#include "kit/codecs/signatures.h"
#include "kit/image_types.h"

#ifndef VELMORA_CODEC_MODULE
// Without a defined build path the ModuleFile gets nullptr here, so findModuleEntry looks for the
// module only in the program's folder.
#define VELMORA_CODEC_MODULE nullptr
#endif

namespace kit::codecs {

namespace codec_module {

namespace {

const Table* loadedTable(std::string& error) {
    // A function-local static, so loadModule runs on the first call only; every later call reuses
    // its result, table or error, and a module that failed to load is not tried again.
    static const auto loaded = loadModule<Table>(
        {kFileName, VELMORA_CODEC_MODULE, kSymbol, kVersion, "codec module"});  // once
    return loaded.get(error);
}

}  // namespace

const ModuleFormat* formatFunctions(int type, std::string& error) {
    const Table* table = loadedTable(error);
    if (!table)
        return nullptr;
    // Linear search over the table's count entries; the first entry whose type matches is
    // returned, so a duplicate type later in the table is never reached.
    for (size_t i = 0; i < table->count; ++i)
        if (table->formats[i].type == type)
            return &table->formats[i];
    // Reached only when the module loaded but lists no entry for the type; when loading failed,
    // loadedTable has already put its reason in error.
    error = std::string(kFileName) + " does not hold this format";
    return nullptr;
}

// The load error is dropped: with no module this gives an empty string rather than a reason.
std::string moduleLibraries() {
    std::string error;
    const Table* table = loadedTable(error);
    return table ? table->libraries() : "";
}

}  // namespace codec_module

namespace {

// Falls back to "image" when findCodec knows no codec for the type, so failure messages still read
// as a sentence.
const char* formatName(int type) {
    const Codec* codec = findCodec(type);
    return codec ? codec->name : "image";
}

// The module's function for the format, or nullptr with error set as the format's
// failure: "<format>: cannot read <format> files: <why>".
template <auto Member>
auto moduleFunction(int type, const char* doing, std::string& error) {
    using Function = std::remove_cvref_t<decltype(codec_module::ModuleFormat{}.*Member)>;
    std::string why;
    const codec_module::ModuleFormat* format = codec_module::formatFunctions(type, why);
    // Two failures are kept apart: no entry for the format (why then holds formatFunctions'
    // reason), or an entry whose slot for this job is null ("the codec module cannot do it").
    const Function function = format ? format->*Member : nullptr;
    if (!function)
        fail(error, formatName(type),
             std::string("cannot ") + doing + " " + formatName(type) +
                 " files: " + (format ? "the codec module cannot do it" : why));
    return function;
}

template <int Type>
bool decodeInModule(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    const DecodeFn decode =
        moduleFunction<&codec_module::ModuleFormat::decode>(Type, "read", error);
    // decode is called only when the lookup succeeded; otherwise false is returned with
    // moduleFunction's message already in error.
    return decode && decode(data, size, page, out, error);
}

template <int Type>
bool encodeInModule(const std::vector<const Image*>& pages, const std::string& extension,
                    std::vector<uint8_t>& out, std::string& error) {
    const EncodeFn encode =
        moduleFunction<&codec_module::ModuleFormat::encode>(Type, "write", error);
    return encode && encode(pages, extension, out, error);
}

// Without the module only decoding can tell (and say why it cannot).
template <int Type>
Probed probeInModule(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    // The reason is thrown away: a probe that cannot reach the module answers Unknown and leaves
    // the explanation to decoding.
    std::string error;
    const ProbeFn probe = moduleFunction<&codec_module::ModuleFormat::probe>(Type, "read", error);
    return probe ? probe(data, size, fileSize, page, out) : Probed::Unknown;
}

}  // namespace

// TIFF, JPEG and WebP take decode, encode and probe from the module; the GIF, JPEG 2000, code
// stream and MNG entries below pass nullptr as encoder and give no probe.
Codec tiffCodec() {
    return {IMAGE_TYPE_TIF,
            "TIFF",
            sniffTiff,
            decodeInModule<IMAGE_TYPE_TIF>,
            encodeInModule<IMAGE_TYPE_TIF>,
            true,
            probeInModule<IMAGE_TYPE_TIF>};
}

Codec jpegCodec() {
    return {IMAGE_TYPE_JPG,
            "JPEG",
            sniffJpeg,
            decodeInModule<IMAGE_TYPE_JPG>,
            encodeInModule<IMAGE_TYPE_JPG>,
            false,
            probeInModule<IMAGE_TYPE_JPG>};
}

Codec gifCodec() {
    return {IMAGE_TYPE_GIF, "GIF", sniffGif, decodeInModule<IMAGE_TYPE_GIF>, nullptr, false};
}

Codec jp2Codec() {
    return {IMAGE_TYPE_JP2, "JPEG 2000", isJp2, decodeInModule<IMAGE_TYPE_JP2>, nullptr, false};
}

Codec jpcCodec() {
    return {IMAGE_TYPE_JPC, "JPEG 2000 code stream",
            isCodeStream,   decodeInModule<IMAGE_TYPE_JPC>,
            nullptr,        false};
}

Codec mngCodec() {
    return {IMAGE_TYPE_MNG, "MNG", isMng, decodeInModule<IMAGE_TYPE_MNG>, nullptr, false};
}

Codec webpCodec() {
    return {IMAGE_TYPE_WEBP,
            "WebP",
            sniffWebp,
            decodeInModule<IMAGE_TYPE_WEBP>,
            encodeInModule<IMAGE_TYPE_WEBP>,
            false,
            probeInModule<IMAGE_TYPE_WEBP>};
}

}  // namespace kit::codecs
