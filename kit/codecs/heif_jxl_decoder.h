// The HEIF and JPEG XL decoder's entry point. libheif (with libde265, x265, libaom and
// dav1d) and libjxl (with libhwy and brotli) take some 9 ms to load and start, which
// every run would pay; they live in a module of their own (libvelmora_heif_jxl.so) that
// the kit loads the first time a HEIC, AVIF or JPEG XL file is decoded or probed.
// Recognising those files by their bytes stays in the kit and never loads it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

inline constexpr int kHeifJxlDecoderVersion = 2;

// A decoded page: rows of red, green, blue and alpha bytes (alpha not premultiplied,
// meaningless when the picture has none), top row first, turned as the file asks.
struct VelmoraDecodedPage {
    const uint8_t* rgba;
    uint32_t width;
    uint32_t height;
    size_t stride;  // bytes from one row to the next
    int alpha;      // 1 when the picture has an alpha channel
    int pages;      // the file's page count
    void* owner;    // holds the pixels until given back through release
    // The pixels' colour description: an ICC profile (iccSize bytes, owned like the
    // pixels), else primaries (white x, y, red x, y, green x, y, blue x, y) when
    // hasPrimaries, and a curve: 0 not told, 1 sRGB's, 2 BT.709's, 3 a power of exponent.
    // Nothing is told for sRGB.
    const uint8_t* icc;
    size_t iccSize;
    int hasPrimaries;
    double primaries[8];
    int curve;
    double exponent;
};

// What a JPEG XL header tells.
struct VelmoraJxlHeader {
    uint32_t width;  // as shown: turned as the file asks
    uint32_t height;
    int alpha;     // 1 when the picture has an alpha channel
    int animated;  // 1 for an animation (its page count needs the frame headers)
};

// Decodes page `page`, within the kit's work limits. On success returns 1 with out
// filled, to be given back through release. On failure returns 0 with a message
// "<format>: <reason>" in error (zero-terminated, at most errorSize bytes); format names
// the file's format in it.
typedef int (*VelmoraDecodePageFn)(const uint8_t* data, size_t size, int page, const char* format,
                                   VelmoraDecodedPage* out, char* error, size_t errorSize);

struct VelmoraHeifJxlDecoder {
    int version;  // kHeifJxlDecoderVersion
    // HEIC and AVIF (the file starts with an ftyp box): the top-level images are the
    // pages, the primary image first.
    VelmoraDecodePageFn decodeHeif;
    // JPEG XL (the file starts with a signature): each shown frame is a page.
    VelmoraDecodePageFn decodeJxl;
    void (*release)(VelmoraDecodedPage* page);
    // Reads the header of a JPEG XL file from its first `size` bytes (`complete`: the
    // whole file). Returns 1 with out filled, 0 when the bytes end before the header, -1
    // when it cannot be read.
    int (*readJxlHeader)(const uint8_t* data, size_t size, int complete, VelmoraJxlHeader* out);
    // The module's libraries with the versions they report, one "NAME\tVERSION" line
    // each: libheif, libjxl (zero-terminated, owned by the module).
    const char* (*libraries)(void);
};

// The module's one exported symbol.
typedef const VelmoraHeifJxlDecoder* (*VelmoraHeifJxlDecoderFn)(void);
inline constexpr const char* kHeifJxlDecoderSymbol = "velmora_heif_jxl_decoder";
inline constexpr const char* kHeifJxlDecoderModule = "libvelmora_heif_jxl.so";
}
