// The table of codecs the kit dispatches to. Each format's file provides a Codec
// entry; registry.cpp lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/page_info.h"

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

// What a probe found.
enum class Probed {
    Done,           // every field of out is what decoding the page gives
    NeedWholeFile,  // the bytes given end before what the probe needs
    Unknown,        // only decoding tells (or the header is damaged: the decoder says how)
};
// Reads what the header tells of page `page` into out (its width, height, bpp, alpha,
// transIndex and numFrames; the caller sets type and frame). data holds the file's first
// size bytes, fileSize is the whole file's length.
using ProbeFn = Probed (*)(const uint8_t* data, size_t size, size_t fileSize, int page,
                           PageInfo& out);

struct Codec {
    int type;
    const char* name;
    SniffFn sniff;            // nullptr: never recognised by content
    DecodeFn decode;          // nullptr: cannot read
    EncodeFn encode;          // nullptr: cannot write
    bool multiPage;           // encode takes more than one page
    ProbeFn probe = nullptr;  // nullptr: probing decodes the page
};

// Width and height within the limits Image::create() sets (a probe leaves larger ones to
// the decoder, whose error names the limit).
inline bool withinLimits(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           width * height <= kMaxPixelCount;
}

const std::vector<Codec>& allCodecs();
const Codec* findCodec(int type);

}  // namespace kit::codecs
