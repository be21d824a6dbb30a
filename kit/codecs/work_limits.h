// Bounds on a decoder's working memory (strips, tiles, rows, planes, screens), checked
// before anything is allocated: no buffer may exceed what the largest image needs, nor
// what the bytes of the file can decode to at the format's best compression ratio.
#pragma once

#include <cstdint>
#include <string>

#include "kit/image.h"

namespace kit::codecs {

// Largest working buffer a decoder holds at once besides the image: as many bytes as the
// largest image takes at four bytes a pixel.
inline constexpr uint64_t kMaxWorkBytes = kMaxPixelCount * 4;

// Most bytes one input byte decodes to, by coding (a little above the true ceiling).
inline constexpr uint64_t kRatioRaw = 1;
inline constexpr uint64_t kRatioPackBits = 64;   // 2 bytes give 128
inline constexpr uint64_t kRatioDeflate = 1032;  // a 258-byte match in about 2 bits
inline constexpr uint64_t kRatioLzw = 2731;      // a 4096-byte string in a 12-bit code
// Codings whose ceiling is higher or unknown (fax, JPEG, LZMA, Zstandard...).
inline constexpr uint64_t kRatioOther = 32768;
// Picture codings that code a flat area in next to nothing whatever its size (WebP, HEIF,
// AVIF, JPEG XL): decoded RGBA bytes a file byte may stand for. A flat 4000x4000 picture
// takes under 700 bytes of lossless WebP and 2.3 KB of JPEG XL, a ratio under 100,000.
inline constexpr uint64_t kRatioPicture = 262144;

// Most bytes `input` bytes coded at `ratio` can give: raw data exactly its size, coded
// data with a little room for the headers and padding every coding adds.
inline uint64_t decodableBytes(uint64_t input, uint64_t ratio) {
    const uint64_t slack = ratio > 1 ? 4096 : 0;
    return input > (UINT64_MAX - slack) / ratio ? UINT64_MAX : input * ratio + slack;
}

// Whether a working buffer of `count` items of `itemBytes` bytes may be made: at most
// kMaxWorkBytes. On failure error is "<format>: <what>: N bytes, more than the limit...".
bool checkWork(uint64_t count, uint64_t itemBytes, const char* format, const char* what,
               std::string& error);

// Whether `input` bytes coded at `ratio` can give `decoded` bytes. On failure error is
// "<format>: <what>: N bytes, more than M bytes of the file can hold".
bool checkFill(uint64_t decoded, uint64_t input, uint64_t ratio, const char* format,
               const char* what, std::string& error);

// Whether an image or screen extent is allowed: within kMaxDimension a side and
// kMaxPixelCount in all. On failure error is "<format>: image too large: WxH ...".
bool checkExtent(uint64_t width, uint64_t height, const char* format, std::string& error);

}  // namespace kit::codecs
