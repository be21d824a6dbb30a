// The PNG codec: read with libpng, every colour type and bit depth in (the pixels of 8-bit
// RGBA files that pack well by png_quick_read.h); written by our own writer (png_write.h)
// with palette and alpha kept out.
//
// Decoded forms: palette images stay paletted (1, 4 and 8 bits; 2-bit becomes 4-bit),
// with tRNS as a transparent index when exactly one entry is fully transparent and the
// rest opaque, else as palette alpha. Grey becomes 8-bit with a grey palette (1-bit grey
// stays 1-bit black and white); a grey tRNS value becomes the transparent index of that
// level. A 16-bit grey tRNS value and an RGB tRNS colour become an alpha plane (0 on that
// exact colour, 255 elsewhere), which is exact at every bit depth. Grey+alpha and RGBA
// give an alpha plane. 16-bit samples are scaled to 8 bits with rounding. A colour
// profile (iCCP), or primaries and gamma (cHRM, gAMA) without an sRGB chunk, convert the
// colours to sRGB (color_profile.h); gamma 1/2.2 with sRGB's primaries (or none) counts
// as sRGB.
//
// libpng reports errors by longjmp. Every function that calls setjmp below holds no
// object with a destructor, and the callbacks that can jump hold none either; buffers
// are made by the callers, outside the jump's reach.
#include "kit/codecs/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "kit/codec.h"
#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/png_quick_read.h"
#include "kit/codecs/png_write.h"
#include "kit/codecs/raster_util.h"
#include "kit/codecs/work_limits.h"
#include "kit/color_profile.h"
#include "kit/convert.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

// Shared by the callbacks: the input bytes or the output buffer, and libpng's message.
struct PngIo {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    char message[200] = {};
};

void onError(png_structp png, png_const_charp text) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->message, sizeof io->message, "%s", text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep dst, size_t count) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (count > io->size - io->pos)
        png_error(png, "the file is truncated");
    std::memcpy(dst, io->data + io->pos, count);
    io->pos += count;
}

// How the rows libpng delivers go into the image.
enum class Layout {
    Direct,     // straight into the image rows (palette 1/4/8, grey 1/8, RGB as BGR)
    Indices2,   // one palette index per byte, packed into 4-bit rows
    GreyAlpha,  // grey and alpha bytes: grey to the pixels, alpha to the plane
    Bgra,       // blue, green, red, alpha: colour to the pixels, alpha to the plane
};

struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int bpp = 0;
    Layout layout = Layout::Direct;
    int passes = 1;
    size_t rowBytes = 0;
    uint64_t storedBytes = 0;  // the filtered rows as the compressed data holds them
    bool paletted = false;     // the file's own palette (else a grey ramp)
    int paletteSize = 0;
    RgbQuad palette[256] = {};
    int transCount = 0;  // tRNS entries of a palette file
    uint8_t transAlpha[256] = {};
    int transIndex = -1;  // grey level or index named by a grey tRNS
    int xDpi = 0;
    int yDpi = 0;
    bool rgba8 = false;  // 8-bit RGBA without interlacing: the quick reader's kind
};

// Reads the header chunks and sets up libpng's transforms. Jumps back here on error.
bool readHeader(png_structp png, png_infop info, PngHeader& h) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 w = 0, hgt = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &hgt, &depth, &colorType, &interlace, nullptr, nullptr);
    h.width = w;
    h.height = hgt;
    h.storedBytes =
        uint64_t{hgt} * ((uint64_t{w} * png_get_channels(png, info) * depth + 7) / 8 + 1);
    if (w > kMaxDimension || hgt > kMaxDimension ||
        static_cast<uint64_t>(w) * hgt > kMaxPixelCount) {
        h.bpp = 24;  // the caller's create() refuses it with the limit's text
        return true;
    }
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16)
        png_set_scale_16(png);

    switch (colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
            h.paletted = true;
            png_colorp entries = nullptr;
            int count = 0;
            if (!png_get_PLTE(png, info, &entries, &count))
                png_error(png, "the palette is missing");
            h.paletteSize = std::min(count, 256);
            for (int i = 0; i < h.paletteSize; ++i)
                h.palette[i] = RgbQuad{entries[i].blue, entries[i].green, entries[i].red, 0};
            if (hasTrns) {
                png_bytep alpha = nullptr;
                int n = 0;
                png_get_tRNS(png, info, &alpha, &n, nullptr);
                h.transCount = std::clamp(n, 0, 256);
                for (int i = 0; i < h.transCount; ++i)
                    h.transAlpha[i] = alpha[i];
            }
            if (depth == 2) {
                png_set_packing(png);
                h.layout = Layout::Indices2;
                h.bpp = 4;
            } else {
                h.bpp = depth;
            }
            break;
        }
        case PNG_COLOR_TYPE_GRAY: {
            png_color_16p trans = nullptr;
            if (hasTrns)
                png_get_tRNS(png, info, nullptr, nullptr, &trans);
            if (depth == 16 && trans) {
                png_set_tRNS_to_alpha(png);
                h.layout = Layout::GreyAlpha;
                h.bpp = 8;
            } else if (depth == 1) {
                h.bpp = 1;
                if (trans)
                    h.transIndex = trans->gray & 1;
            } else {
                if (depth < 8)
                    png_set_expand_gray_1_2_4_to_8(png);
                h.bpp = 8;
                if (trans) {
                    const int maxLevel = (1 << depth) - 1;
                    h.transIndex = std::min<int>(trans->gray, maxLevel) * 255 / maxLevel;
                }
            }
            break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            h.layout = Layout::GreyAlpha;
            h.bpp = 8;
            break;
        case PNG_COLOR_TYPE_RGB:
            png_set_bgr(png);
            h.bpp = 24;
            if (hasTrns) {
                png_set_tRNS_to_alpha(png);
                h.layout = Layout::Bgra;
            }
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            png_set_bgr(png);
            h.bpp = 24;
            h.layout = Layout::Bgra;
            h.rgba8 = depth == 8 && interlace == PNG_INTERLACE_NONE;
            break;
        default:
            png_error(png, "unknown colour type");
    }
    h.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    h.rowBytes = png_get_rowbytes(png, info);

    png_uint_32 xPpm = 0, yPpm = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xPpm, &yPpm, &unit) && unit == PNG_RESOLUTION_METER) {
        h.xDpi = static_cast<int>(std::lround(std::min<double>(xPpm, 1e7) * 0.0254));
        h.yDpi = static_cast<int>(std::lround(std::min<double>(yPpm, 1e7) * 0.0254));
    }
    return true;
}

// Moves one delivered row (top-down row index y) into the image.
void storeRow(const PngHeader& h, const uint8_t* src, uint32_t y, Image& out) {
    const uint32_t row = h.height - 1 - y;
    uint8_t* dst = out.mutableRow(row);
    const uint32_t w = h.width;
    switch (h.layout) {
        case Layout::Direct:
            std::memcpy(dst, src, std::min(h.rowBytes, out.stride()));
            break;
        case Layout::Indices2:
            for (uint32_t x = 0; x < w; x += 2) {
                const uint8_t hi = src[x] & 0x0F;
                const uint8_t lo = x + 1 < w ? src[x + 1] & 0x0F : 0;
                dst[x / 2] = static_cast<uint8_t>((hi << 4) | lo);
            }
            break;
        case Layout::GreyAlpha: {
            uint8_t* alpha = out.mutableAlphaRow(row);
            for (uint32_t x = 0; x < w; ++x) {
                dst[x] = src[2 * x];
                alpha[x] = src[2 * x + 1];
            }
            break;
        }
        case Layout::Bgra:
            splitBgraRow(src, w, dst, out.mutableAlphaRow(row));
            break;
    }
}

// Reads the pixel rows. rows: one pointer per top-down row (Direct, or any layout of an
// interlaced file, into `buffer`); single: one row buffer for non-interlaced files.
bool readPixels(png_structp png, png_infop info, const PngHeader& h, png_bytepp rows,
                uint8_t* single, Image& out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (rows) {
        png_read_image(png, rows);
        if (h.layout != Layout::Direct)
            for (uint32_t y = 0; y < h.height; ++y)
                storeRow(h, rows[y], y, out);
    } else {
        for (uint32_t y = 0; y < h.height; ++y) {
            png_read_row(png, single, nullptr);
            storeRow(h, single, y, out);
        }
    }
    png_read_end(png, info);
    return true;
}

// How a palette file's tRNS is kept: true when as palette alpha (some entry partly
// transparent, or more than one clear); else clearIndex is the one clear entry, or -1.
bool paletteAlpha(const PngHeader& h, int& clearIndex) {
    int clear = 0, partial = 0;
    clearIndex = -1;
    for (int i = 0; i < h.transCount; ++i) {
        if (h.transAlpha[i] == 0) {
            ++clear;
            clearIndex = i;
        } else if (h.transAlpha[i] != 255) {
            ++partial;
        }
    }
    if (partial > 0 || clear > 1) {
        clearIndex = -1;
        return true;
    }
    return false;
}

// The colour description of the chunks before the image data; empty for sRGB.
color::Description colourDescription(png_structp png, png_infop info) {
    color::Description d;
    if (png_get_valid(png, info, PNG_INFO_sRGB))
        return d;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length) {
        d.icc.assign(profile, profile + length);
        return d;
    }
    color::Chromaticities& c = d.primaries;
    d.hasPrimaries = png_get_cHRM(png, info, &c.whiteX, &c.whiteY, &c.redX, &c.redY, &c.greenX,
                                  &c.greenY, &c.blueX, &c.blueY) != 0;
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma) && gamma > 0) {
        d.curve = color::Curve::Power;
        d.exponent = 1 / gamma;
    }
    // gAMA's 1/2.2 with sRGB's primaries stands for sRGB, as viewers take it.
    const bool srgbCurve = d.curve == color::Curve::None || std::abs(gamma - 0.45455) < 0.0005;
    const color::Chromaticities& s = color::kSrgbPrimaries;
    const bool srgbPrimaries =
        !d.hasPrimaries ||
        std::max({std::abs(c.whiteX - s.whiteX), std::abs(c.whiteY - s.whiteY),
                  std::abs(c.redX - s.redX), std::abs(c.redY - s.redY),
                  std::abs(c.greenX - s.greenX), std::abs(c.greenY - s.greenY),
                  std::abs(c.blueX - s.blueX), std::abs(c.blueY - s.blueY)}) < 0.0011;
    if (srgbCurve && srgbPrimaries)
        return {};
    // Other primaries with gamma take the gamma as it is; without gamma, sRGB's curve.
    if (d.curve == color::Curve::None)
        d.curve = color::Curve::Srgb;
    return d;
}

// What the chunks before the image data tell beyond the pixels, once the pixels are read.
void finishPage(png_structp png, png_infop info, const PngHeader& h, Image& out) {
    if (h.xDpi > 0 && h.yDpi > 0) {
        out.setXDpi(h.xDpi);
        out.setYDpi(h.yDpi);
    }
    out.setNumFrames(1);
    color::toSrgb(out, colourDescription(png, info), "PNG");
}

bool decodeWith(png_structp png, png_infop info, PngIo& io, Image& out, std::string& error) {
    PngHeader h;
    if (!readHeader(png, info, h)) {
        error = std::string("PNG: ") + io.message;
        return false;
    }
    // The image data that follows must be able to inflate to every row.
    if (!checkExtent(h.width, h.height, "PNG", error) ||
        !checkFill(h.storedBytes, io.size - io.pos, kRatioDeflate, "PNG", "the rows", error))
        return false;
    // libpng has read the first IDAT chunk's length and type.
    if (h.rgba8 && io.pos >= 8 && std::memcmp(io.data + io.pos - 4, "IDAT", 4) == 0 &&
        readRgbaQuickly(io.data, io.size, io.pos - 8, h.width, h.height, out)) {
        finishPage(png, info, h, out);
        return true;
    }
    if (!out.create(h.width, h.height, h.bpp)) {
        error = "PNG: " + out.lastError();
        return false;
    }
    if (h.paletted) {
        std::vector<RgbQuad> palette(h.palette, h.palette + h.paletteSize);
        int clearIndex = -1;
        if (paletteAlpha(h, clearIndex)) {
            palette.resize(256);
            for (int i = 0; i < 256; ++i)
                palette[static_cast<size_t>(i)].reserved = i < h.transCount ? h.transAlpha[i] : 255;
            out.setPalette(palette);
            out.setPaletteHasAlpha(true);
        } else {
            out.setPalette(palette);
            if (clearIndex >= 0)
                out.setTransIndex(clearIndex);
        }
    } else if (h.transIndex >= 0) {
        out.setTransIndex(h.transIndex);
    }
    if (h.layout == Layout::GreyAlpha || h.layout == Layout::Bgra) {
        if (!out.alphaCreate()) {
            error = "PNG: " + out.lastError();
            return false;
        }
    }

    std::vector<uint8_t> buffer;
    std::vector<png_bytep> rows;
    if (h.layout == Layout::Direct) {
        rows.resize(h.height);
        for (uint32_t y = 0; y < h.height; ++y)
            rows[y] = out.mutableRow(h.height - 1 - y);
    } else if (h.passes > 1) {
        buffer.resize(h.rowBytes * h.height);
        rows.resize(h.height);
        for (uint32_t y = 0; y < h.height; ++y)
            rows[y] = buffer.data() + h.rowBytes * y;
    } else {
        buffer.resize(h.rowBytes);
    }
    if (!readPixels(png, info, h, rows.empty() ? nullptr : rows.data(), buffer.data(), out)) {
        out.destroy();
        error = std::string("PNG: ") + io.message;
        return false;
    }
    finishPage(png, info, h, out);
    return true;
}

// What the encoder writes: colour type, depth, palette and tRNS, prepared in C++ land.
struct PngPlan {
    const Image* image = nullptr;  // the image (or a 24-bit copy) whose rows are written
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool rgba = false;
    png_color palette[256] = {};
    int paletteSize = 0;
    png_byte trans[256] = {};
    int transCount = 0;
    bool transRgb = false;
    png_color_16 transColor = {};
    int xDpi = 0;
    int yDpi = 0;
};

// The image's rows as PNG stores them: top row first, red before blue, alpha last.
PngRowReader pngRows(const PngPlan& p, size_t rowBytes) {
    return [&img = *p.image, rgba = p.rgba, rowBytes](uint32_t y, uint8_t* to) {
        const uint32_t from = img.height() - 1 - y;
        const uint8_t* src = img.row(from);
        if (img.bpp() != 24) {
            std::memcpy(to, src, rowBytes);
            return;
        }
        const uint8_t* alpha = rgba ? img.alphaRow(from) : nullptr;
        const size_t step = rgba ? 4 : 3;
        for (uint32_t x = 0; x < img.width(); ++x) {
            to[step * x] = src[3 * x + 2];
            to[step * x + 1] = src[3 * x + 1];
            to[step * x + 2] = src[3 * x];
            if (alpha)
                to[step * x + 3] = alpha[x];
        }
    };
}

// For a paletted image with an alpha plane: the alpha of each palette index, when every
// pixel of one index has the same alpha (then palette+tRNS holds it exactly).
bool alphaPerIndex(const Image& img, uint8_t (&alpha)[256]) {
    bool seen[256] = {};
    std::fill(std::begin(alpha), std::end(alpha), uint8_t{255});
    for (uint32_t y = 0; y < img.height(); ++y) {
        const uint8_t* a = img.alphaRow(y);
        for (uint32_t x = 0; x < img.width(); ++x) {
            const uint8_t i = img.pixelIndex(x, y);
            if (!seen[i]) {
                seen[i] = true;
                alpha[i] = a[x];
            } else if (alpha[i] != a[x]) {
                return false;
            }
        }
    }
    return true;
}

bool sniffPng(const uint8_t* data, size_t size) {
    return isPng(data, size);
}

// A reader of io's bytes with the decoder's limits; nullptr when memory runs out.
png_structp openReader(PngIo& io, png_infop& info) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, onError, onWarning);
    info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &io, readBytes);
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_set_chunk_malloc_max(png, 16u << 20);  // ancillary chunks (profiles, texts) stay small
    // Texts and suggested palettes are never used: skip them unread, so a chunk length
    // that lies cannot make the reader allocate for it.
    static const png_byte kUnused[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused, 5);
    return png;
}

// The chunks before the first IDAT tell everything listed.
Probed probePng(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (page != 0 || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return Probed::Unknown;
    PngIo io;
    io.data = data;
    io.size = size;
    png_infop info = nullptr;
    png_structp png = openReader(io, info);
    if (!png)
        return Probed::Unknown;
    auto h = std::make_unique<PngHeader>();
    const bool ok = readHeader(png, info, *h);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return size < fileSize ? Probed::NeedWholeFile : Probed::Unknown;
    if (!withinLimits(h->width, h->height))
        return Probed::Unknown;
    out.width = h->width;
    out.height = h->height;
    out.bpp = h->bpp;
    int clearIndex = -1;
    out.alpha = h->layout == Layout::GreyAlpha || h->layout == Layout::Bgra ||
                (h->paletted && paletteAlpha(*h, clearIndex));
    out.transIndex = h->paletted ? clearIndex : h->transIndex;
    out.numFrames = 1;
    return Probed::Done;
}

bool decodePngPage(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (page != 0) {
        error = "PNG: page " + std::to_string(page) + " does not exist (the file has 1 page)";
        return false;
    }
    return decodePng(data, size, out, error);
}

bool encodePngFile(const std::vector<const Image*>& pages, const std::string&,
                   std::vector<uint8_t>& out, std::string& error) {
    return encodePng(*pages.front(), out, error);
}

}  // namespace

bool isPng(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
    if (!isPng(data, size)) {
        error = size == 0 ? "PNG: the file is empty" : "PNG: not a PNG file (no PNG signature)";
        return false;
    }
    PngIo io;
    io.data = data;
    io.size = size;
    png_infop info = nullptr;
    png_structp png = openReader(io, info);
    if (!png) {
        error = "PNG: out of memory";
        return false;
    }
    bool ok = false;
    try {
        ok = decodeWith(png, info, io, out, error);
    } catch (const std::bad_alloc&) {
        error = "PNG: out of memory";
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        out.destroy();
    return ok;
}

bool encodePng(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    if (!image.isValid()) {
        error = "PNG: the image holds no pixels";
        return false;
    }
    PngPlan plan;
    plan.xDpi = image.xDpi();
    plan.yDpi = image.yDpi();
    Image trueColor;  // a 24-bit copy for palette images whose alpha a palette cannot hold
    uint8_t indexAlpha[256];
    if (image.bpp() != 24 && image.alphaIsValid() && !alphaPerIndex(image, indexAlpha)) {
        trueColor = toTrueColor(image);
        if (!trueColor.isValid()) {
            error = "PNG: " + trueColor.lastError();
            return false;
        }
        plan.image = &trueColor;
    } else {
        plan.image = &image;
    }
    const Image& img = *plan.image;
    if (img.bpp() == 24) {
        plan.rgba = img.alphaIsValid();
        plan.colorType = plan.rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        if (!plan.rgba && img.transIndex() >= 0) {
            const RgbQuad c = img.transColor();
            plan.transRgb = true;
            plan.transColor.red = c.red;
            plan.transColor.green = c.green;
            plan.transColor.blue = c.blue;
        }
    } else {
        plan.colorType = PNG_COLOR_TYPE_PALETTE;
        plan.bitDepth = img.bpp();
        plan.paletteSize = img.numColors();
        uint8_t alpha[256];
        std::fill(std::begin(alpha), std::end(alpha), uint8_t{255});
        for (int i = 0; i < plan.paletteSize; ++i) {
            const RgbQuad c = img.paletteColor(i);
            plan.palette[i] = png_color{c.red, c.green, c.blue};
            if (img.paletteHasAlpha())
                alpha[i] = c.reserved;
        }
        if (img.alphaIsValid())
            std::copy(std::begin(indexAlpha), std::end(indexAlpha), alpha);
        if (img.transIndex() >= 0 && img.transIndex() < plan.paletteSize)
            alpha[img.transIndex()] = 0;
        for (int i = 0; i < plan.paletteSize; ++i)
            if (alpha[i] != 255)
                plan.transCount = i + 1;
        std::copy(alpha, alpha + plan.transCount, plan.trans);
    }

    PngLayout layout;
    layout.width = img.width();
    layout.height = img.height();
    layout.bitDepth = plan.bitDepth;
    layout.colorType = plan.colorType;
    for (int i = 0; i < plan.paletteSize; ++i)
        layout.palette.insert(layout.palette.end(),
                              {plan.palette[i].red, plan.palette[i].green, plan.palette[i].blue});
    layout.trans.assign(plan.trans, plan.trans + plan.transCount);
    if (plan.transRgb) {
        const png_color_16& c = plan.transColor;
        layout.trans = {0, static_cast<uint8_t>(c.red), 0, static_cast<uint8_t>(c.green),
                        0, static_cast<uint8_t>(c.blue)};
    }
    if (plan.xDpi > 0 && plan.yDpi > 0) {
        layout.xPerMetre = static_cast<uint32_t>(std::lround(plan.xDpi / 0.0254));
        layout.yPerMetre = static_cast<uint32_t>(std::lround(plan.yDpi / 0.0254));
    }
    const PngEffort effort = (image.codecOption(IMAGE_TYPE_PNG) & PNG_OPT_SMALLEST) != 0
                                 ? PngEffort::Smallest
                                 : PngEffort::Small;
    try {
        const int channels = plan.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                             : plan.colorType == PNG_COLOR_TYPE_RGB     ? 3
                                                                        : 1;
        const size_t rowBytes =
            (static_cast<size_t>(img.width()) * channels * plan.bitDepth + 7) / 8;
        return writePngFile(layout, pngRows(plan, rowBytes), effort, out, error);
    } catch (const std::bad_alloc&) {
        error = "PNG: out of memory";
        return false;
    }
}

Codec pngCodec() {
    return {IMAGE_TYPE_PNG, "PNG", sniffPng, decodePngPage, encodePngFile, false, probePng};
}

}  // namespace kit::codecs
