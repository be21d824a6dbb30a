// The codec module: the TIFF, JPEG, JPEG 2000, GIF, MNG and WebP codecs, whose libraries
// (libtiff with its compressors, libjpeg, openjpeg, giflib, libmng, libwebp) take a few
// milliseconds to load. The kit's entries for these formats (module_codecs.cpp) name them
// and recognise their files (signatures.h) without the module; the first time such a file
// is probed, read or written the kit loads the module, which does the rest with the kit's
// own image, colour and limit functions (the programs export the kit's symbols to it).
#pragma once

#include <cstddef>
#include <string>

#include "kit/codecs/codec_table.h"

namespace kit::codecs::codec_module {

inline constexpr const char* kFileName = "libvelmora_codecs.so";
inline constexpr const char* kSymbol = "velmora_codec_module";
// Raised whenever Table or ModuleFormat changes.
inline constexpr int kVersion = 1;

// What the module does for one format; nullptr where it does not.
struct ModuleFormat {
    int type;
    DecodeFn decode;
    EncodeFn encode;
    ProbeFn probe;
};

struct Table {
    int version;
    const ModuleFormat* formats;
    size_t count;
    // The module's libraries and their versions, one "NAME\tVERSION" line each.
    const char* (*libraries)();
};

// The module's functions for the format, loading the module on the first call; nullptr
// with the reason in error when the module cannot be loaded.
const ModuleFormat* formatFunctions(int type, std::string& error);

// The module's library lines (Table::libraries), empty when it cannot be loaded.
std::string moduleLibraries();

}  // namespace kit::codecs::codec_module
