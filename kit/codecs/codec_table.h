// The table of codecs the kit dispatches to. Each format's file provides a Codec
// entry; registry.cpp lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::codecs {

// True when the bytes look like this format.
using SniffFn = bool (*)(const uint8_t* data, size_t size);
// Decodes page `page` into out (a fresh Image). Sets out's numFrames(). Returns
// false with a one-line error text on any bad input; damage read past (a file cut short
// after some rows) may leave a one-line warning in out.lastError().
using DecodeFn = bool (*)(const uint8_t* data, size_t size, int page, Image& out,
                          std::string& error);
// Encodes the pages (one, unless the codec is multi-page) to bytes. extension is the
// lower-case extension of the target ("emf", "pgm"...), empty when unknown.
using EncodeFn = bool (*)(const std::vector<const Image*>& pages, const std::string& extension,
                          std::vector<uint8_t>& out, std::string& error);

struct Codec {
    int type;
    const char* name;
    SniffFn sniff;    // nullptr: never recognised by content
    DecodeFn decode;  // nullptr: cannot read
    EncodeFn encode;  // nullptr: cannot write
    bool multiPage;   // encode takes more than one page
};

const std::vector<Codec>& allCodecs();
const Codec* findCodec(int type);

}  // namespace kit::codecs
