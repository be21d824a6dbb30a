// The JPEG codec on libjpeg(-turbo) through the IJG interface, from and to memory.
//
// Decoding: colour to 24 bits, grey to 8 bits with a grey palette, CMYK and YCCK to
// 24 bits (Adobe files store CMYK inverted), density to dpi. An ICC profile (APP2
// markers, possibly several) converts the colours to sRGB (color_profile.h): CMYK
// through the profile row by row, else the finished image; CMYK without one is
// converted plainly. Damaged data decodes as far as libjpeg takes it (the rest is its
// grey fill) and the image keeps libjpeg's first warning as its lastError() text; only
// data that ends before a single row is complete fails.
// Encoding: quality from the image, option bit 8 optimized Huffman tables, bit 16 a
// progressive scan script, density from the image's dpi. Palette images are written
// through their palette colours (a grey palette as a grey JPEG); alpha is not stored.
//
// libjpeg reports errors by longjmp. The functions that call setjmp hold no object with
// a destructor and the library's callbacks hold none either; buffers are made outside.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "kit/codec_module/formats.h"
#include "kit/codecs/codec_table.h"
#include "kit/codecs/signatures.h"
#include "kit/codecs/work_limits.h"
#include "kit/color_profile.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr uint32_t kOptimize = 8;
constexpr uint32_t kProgressive = 16;
// A progressive file with more scans than this is refused rather than decoded for ages.
constexpr int kMaxScans = 1000;
// Most memory libjpeg may take for one decode. A progressive file keeps two bytes per
// sample of every component until its last scan: 384 MB for the largest image the kit
// takes with 4:2:0 chroma, so that only giant full-chroma progressive files (or a few
// bytes claiming to be one) are refused.
constexpr long kMaxDecoderMemory = 512L << 20;
// Most samples one byte of a file stands for: the tightest coding spends two bits on an
// 8x8 block (a one-bit DC difference and a one-bit end of block), and a file cut short
// has the rest filled in, so a file is taken up to sixteen times what it can code. Far
// above any real file, yet a few bytes cannot claim a giant picture.
constexpr uint64_t kRatioJpeg = 64 * 4 * 16;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];  // the first warning, empty when none
    bool noRow;  // the data ended before the first scan's first row of blocks was complete
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Keeps the first warning's text, and notes when the entropy data runs out (libjpeg then
// fills the rest in) before any row of pixels is complete. A file that merely ends early
// (JWRN_JPEG_EOF) may still hold every pixel: that warning comes from reading ahead.
// Trace messages are ignored.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return;
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    if (e->warning[0] == '\0')
        (*cinfo->err->format_message)(cinfo, e->warning);
    if (cinfo->err->msg_code == JWRN_HIT_MARKER && cinfo->is_decompressor) {
        const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number <= 1 && d->input_iMCU_row == 0) {
            // Nothing to show: stop rather than decode the (maybe huge) rest as grey.
            (*cinfo->err->format_message)(cinfo, e->message);
            e->noRow = true;
            std::longjmp(e->jump, 1);
        }
    }
}

// A reader's error manager: our handlers, nothing said yet.
jpeg_error_mgr* readerErrors(JpegError& err) {
    jpeg_error_mgr* mgr = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.emit_message = onMessage;
    err.message[0] = err.warning[0] = '\0';
    err.noRow = false;
    return mgr;
}

void onProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxScans) {
            auto* e = reinterpret_cast<JpegError*>(cinfo->err);
            std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxScans);
            std::longjmp(e->jump, 1);
        }
    }
}

struct JpegHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 0;
    int bpp = 24;  // 8 for grey
    bool cmyk = false;
    bool adobeInverted = false;
    int xDpi = 0;
    int yDpi = 0;
};

bool readHeader(jpeg_decompress_struct& cinfo, JpegError& err, const uint8_t* data, size_t size,
                JpegHeader& h) {
    if (setjmp(err.jump))
        return false;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);  // the ICC profile's pieces
    jpeg_read_header(&cinfo, TRUE);
    h.width = cinfo.image_width;
    h.height = cinfo.image_height;
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo.out_color_space = JCS_GRAYSCALE;
            h.bpp = 8;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo.out_color_space = JCS_CMYK;
            h.cmyk = true;
            h.adobeInverted = cinfo.saw_Adobe_marker != 0;
            break;
        default:
            cinfo.out_color_space = JCS_EXT_BGR;
            break;
    }
    if (cinfo.density_unit == 1 || cinfo.density_unit == 2) {
        const double scale = cinfo.density_unit == 2 ? 2.54 : 1.0;
        h.xDpi = static_cast<int>(cinfo.X_density * scale + 0.5);
        h.yDpi = static_cast<int>(cinfo.Y_density * scale + 0.5);
    }
    return true;
}

// The ICC profile the APP2 markers hold, joined; empty when there is none or its pieces
// do not fit together.
bool readProfile(jpeg_decompress_struct& cinfo, JpegError& err, std::vector<uint8_t>& icc) {
    if (setjmp(err.jump))
        return false;
    JOCTET* bytes = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&cinfo, &bytes, &length) && bytes)
        icc.assign(bytes, bytes + length);
    std::free(bytes);
    return true;
}

// Refuses a file whose blocks of samples (of every component) are far more than its bytes
// can code, before libjpeg makes its buffers.
bool fileCanHold(const jpeg_decompress_struct& cinfo, size_t size, std::string& error) {
    uint64_t samples = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        samples +=
            uint64_t{cinfo.comp_info[c].width_in_blocks} * cinfo.comp_info[c].height_in_blocks * 64;
    return checkFill(samples, size, kRatioJpeg, "JPEG", "the samples", error);
}

// Starts decompressing: libjpeg sets up its buffers, and reads a file of several scans
// whole. False when libjpeg fails or the data ends before the first row.
bool startPixels(jpeg_decompress_struct& cinfo, JpegError& err) {
    if (setjmp(err.jump))
        return false;
    jpeg_start_decompress(&cinfo);
    return true;
}

// Decodes every row; false when libjpeg fails or the data ends before the first row.
// CMYK goes through the profile's conversion when there is one.
bool readPixels(jpeg_decompress_struct& cinfo, JpegError& err, const JpegHeader& h,
                uint8_t* cmykRow, const color::RowTransform* cmykToSrgb, Image& out) {
    if (setjmp(err.jump))
        return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        const uint32_t y = h.height - 1 - cinfo.output_scanline;
        uint8_t* dst = out.mutableRow(y);
        JSAMPROW row = h.cmyk ? cmykRow : dst;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmykToSrgb) {
            cmykToSrgb->apply(cmykRow, dst, h.width);
        } else if (h.cmyk) {
            for (uint32_t x = 0; x < h.width; ++x) {
                unsigned c = cmykRow[4 * x], m = cmykRow[4 * x + 1], ye = cmykRow[4 * x + 2],
                         k = cmykRow[4 * x + 3];
                if (!h.adobeInverted)
                    c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
                // Stored inverted, each value is the amount of white left: colour = value · k.
                dst[3 * x] = static_cast<uint8_t>((ye * k + 127) / 255);
                dst[3 * x + 1] = static_cast<uint8_t>((m * k + 127) / 255);
                dst[3 * x + 2] = static_cast<uint8_t>((c * k + 127) / 255);
            }
        }
    }
    // jpeg_finish_decompress() is left out: it only reads past the pixels, where damage
    // must not spoil them; jpeg_destroy_decompress() frees everything.
    return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    if (page != 0) {
        error = "JPEG: page " + std::to_string(page) + " does not exist (the file has 1 page)";
        return false;
    }
    if (!sniffJpeg(data, size)) {
        error = size == 0 ? "JPEG: the file is empty"
                          : "JPEG: not a JPEG file (no start-of-image marker)";
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = readerErrors(err);
    jpeg_progress_mgr progress{};
    progress.progress_monitor = onProgress;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;

    // Why libjpeg stopped.
    auto libraryError = [&err]() {
        if (err.noRow)
            return std::string("JPEG: no row of pixels before the data ends (") + err.message + ")";
        if (err.mgr.msg_code == JERR_NO_BACKING_STORE)
            return "JPEG: decoding needs more than " + std::to_string(kMaxDecoderMemory >> 20) +
                   " MB";
        return std::string("JPEG: ") + err.message;
    };
    bool ok = false;
    JpegHeader h;
    Image probe;
    std::vector<uint8_t> icc;
    std::unique_ptr<color::RowTransform> cmykToSrgb;
    std::string colourWarning;
    if (!readHeader(cinfo, err, data, size, h)) {
        error = std::string("JPEG: ") + err.message;
    } else if (cinfo.num_components != 1 && cinfo.num_components != 3 &&
               cinfo.num_components != 4) {
        error = "JPEG: unsupported number of colour components";
    } else if (h.width > kMaxDimension || h.height > kMaxDimension ||
               uint64_t{h.width} * h.height > kMaxPixelCount) {
        probe.create(h.width, h.height, h.bpp);  // fails, naming the limit
        error = "JPEG: " + probe.lastError();
    } else if (!fileCanHold(cinfo, size, error)) {
    } else if (!readProfile(cinfo, err, icc)) {
        error = libraryError();
    } else if (!startPixels(cinfo, err)) {
        // Before the image is made, so that a refused file costs no pixel buffer.
        error = libraryError();
    } else if (!out.create(h.width, h.height, h.bpp)) {
        error = "JPEG: " + out.lastError();
    } else {
        try {
            std::vector<uint8_t> cmykRow(h.cmyk ? static_cast<size_t>(h.width) * 4 : 0);
            if (h.cmyk)
                cmykToSrgb = color::rowsToSrgb(
                    icc, h.adobeInverted ? color::Samples::CmykInverted : color::Samples::Cmyk,
                    "JPEG", colourWarning);
            ok = readPixels(cinfo, err, h, cmykRow.data(), cmykToSrgb.get(), out);
            if (!ok)
                error = libraryError();
        } catch (const std::bad_alloc&) {
            error = "JPEG: out of memory";
        }
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        out.destroy();
        return false;
    }
    if (h.xDpi > 0 && h.yDpi > 0) {
        out.setXDpi(h.xDpi);
        out.setYDpi(h.yDpi);
    }
    out.setNumFrames(1);
    if (err.warning[0] != '\0')
        out.setLastError(std::string("JPEG: ") + err.warning);
    else if (!colourWarning.empty())
        out.setLastError(colourWarning);
    if (!h.cmyk) {
        color::Description description;
        description.icc = std::move(icc);
        color::toSrgb(out, description, "JPEG");
    }
    return true;
}

// The frame header tells everything listed: size and whether the file is grey.
Probed probeJpeg(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (page != 0 || !sniffJpeg(data, size))
        return Probed::Unknown;
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = readerErrors(err);
    jpeg_create_decompress(&cinfo);
    JpegHeader h;
    const bool read = readHeader(cinfo, err, data, size, h);
    const int components = cinfo.num_components;
    jpeg_destroy_decompress(&cinfo);
    // A header cut short by the end of the bytes read ends in an error or a warning.
    if ((!read || err.warning[0] != '\0') && size < fileSize)
        return Probed::NeedWholeFile;
    if (!read || (components != 1 && components != 3 && components != 4) ||
        !withinLimits(h.width, h.height))
        return Probed::Unknown;
    out.width = h.width;
    out.height = h.height;
    out.bpp = h.bpp;
    out.numFrames = 1;
    return Probed::Done;
}

// The encoder's output: one growing malloc'd buffer that is valid (or null) whatever
// happens, so it can always be freed once after the library is done.
struct MemoryDestination {
    jpeg_destination_mgr mgr{};
    unsigned char* buffer = nullptr;
    size_t capacity = 0;
    size_t used = 0;

    MemoryDestination() {
        mgr.init_destination = init;
        mgr.empty_output_buffer = grow;
        mgr.term_destination = term;
    }
    static MemoryDestination& of(j_compress_ptr cinfo) {
        return *reinterpret_cast<MemoryDestination*>(cinfo->dest);
    }
    static void init(j_compress_ptr cinfo) {
        MemoryDestination& d = of(cinfo);
        d.capacity = 65536;
        d.buffer = static_cast<unsigned char*>(std::malloc(d.capacity));
        if (!d.buffer)
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        d.mgr.next_output_byte = d.buffer;
        d.mgr.free_in_buffer = d.capacity;
    }
    // Called when the buffer is full (free_in_buffer is 0): doubles it.
    static boolean grow(j_compress_ptr cinfo) {
        MemoryDestination& d = of(cinfo);
        auto* bigger = static_cast<unsigned char*>(std::realloc(d.buffer, 2 * d.capacity));
        if (!bigger)
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        d.buffer = bigger;
        d.mgr.next_output_byte = d.buffer + d.capacity;
        d.mgr.free_in_buffer = d.capacity;
        d.capacity *= 2;
        return TRUE;
    }
    static void term(j_compress_ptr cinfo) {
        MemoryDestination& d = of(cinfo);
        d.used = d.capacity - d.mgr.free_in_buffer;
    }
};

bool isGreyPalette(const Image& img) {
    for (int i = 0; i < img.numColors(); ++i) {
        const RgbQuad c = img.paletteColor(i);
        if (c.red != c.green || c.green != c.blue)
            return false;
    }
    return true;
}

bool writeJpeg(jpeg_compress_struct& cinfo, JpegError& err, const Image& img, bool grey,
               uint8_t* rowBuffer, MemoryDestination& dest) {
    if (setjmp(err.jump))
        return false;
    cinfo.dest = &dest.mgr;
    cinfo.image_width = img.width();
    cinfo.image_height = img.height();
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::max(img.jpegQuality(), 1), TRUE);
    const uint32_t options = img.codecOption(IMAGE_TYPE_JPG);
    if (options & kOptimize)
        cinfo.optimize_coding = TRUE;
    if (options & kProgressive)
        jpeg_simple_progression(&cinfo);
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(std::clamp(img.xDpi(), 1, 65535));
    cinfo.Y_density = static_cast<UINT16>(std::clamp(img.yDpi(), 1, 65535));
    jpeg_start_compress(&cinfo, TRUE);
    const uint32_t w = img.width();
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t y = img.height() - 1 - cinfo.next_scanline;
        JSAMPROW row;
        if (img.bpp() == 24) {
            row = const_cast<JSAMPROW>(img.row(y));
        } else {
            for (uint32_t x = 0; x < w; ++x) {
                const RgbQuad c = img.paletteColor(img.pixelIndex(x, y));
                if (grey) {
                    rowBuffer[x] = c.red;
                } else {
                    rowBuffer[3 * x] = c.blue;
                    rowBuffer[3 * x + 1] = c.green;
                    rowBuffer[3 * x + 2] = c.red;
                }
            }
            row = rowBuffer;
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

bool encodeJpeg(const std::vector<const Image*>& pages, const std::string&,
                std::vector<uint8_t>& out, std::string& error) {
    const Image& img = *pages.front();
    const bool grey = img.bpp() != 24 && isGreyPalette(img);
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.message[0] = err.warning[0] = '\0';
    err.noRow = false;
    jpeg_create_compress(&cinfo);
    MemoryDestination dest;
    bool ok = false;
    try {
        std::vector<uint8_t> rowBuffer(img.bpp() == 24 ? 0 : static_cast<size_t>(img.width()) * 3);
        ok = writeJpeg(cinfo, err, img, grey, rowBuffer.data(), dest);
        if (ok)
            out.assign(dest.buffer, dest.buffer + dest.used);
        else
            error = std::string("JPEG: ") + err.message;
    } catch (const std::bad_alloc&) {
        ok = false;
        error = "JPEG: out of memory";
    }
    jpeg_destroy_compress(&cinfo);
    std::free(dest.buffer);
    return ok;
}

}  // namespace

ModuleFormat jpegFormat() {
    return {IMAGE_TYPE_JPG, decodeJpeg, encodeJpeg, probeJpeg};
}

}  // namespace kit::codecs
