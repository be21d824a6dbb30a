// The libraries the kit's codecs use, each with its version as the running program
// finds it, for the About box.
#pragma once

#include <string>
#include <vector>

namespace kit {

struct LibraryVersion {
    std::string name;     // "libpng"
    std::string version;  // "1.6.39"; "unknown" when it cannot be found
};

// In this order: libjpeg-turbo, libpng, libtiff, libmng, openjpeg, giflib, zlib,
// libdeflate, libwebp, then libheif and libjxl (the HEIF and JPEG XL decoder module is
// loaded for them), then the metafile stack libwmf, libemf2svg, librsvg (the metafile
// module is loaded for them). Each version is the one the library reports when the
// program runs, except where a library has no call for it: libjpeg-turbo (whose libjpeg
// interface reports the version of the interface it emulates), giflib, libdeflate and
// libwmf give the version of the headers the program was built with, and libemf2svg the
// release in the name of the file loaded.
std::vector<LibraryVersion> libraryVersions();

}  // namespace kit
