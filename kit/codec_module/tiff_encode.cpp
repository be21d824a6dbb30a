// TIFF encoding: each page becomes one directory, stored as it is: 1-bit black and white
// or palette, 4- and 8-bit palette, 24-bit RGB, or RGBA with unassociated alpha.
#include <tiffio.h>

#include <algorithm>
#include <vector>

#include "kit/codec_module/formats.h"
#include "kit/codec_module/tiff_io.h"
#include "kit/codecs/tiff.h"
#include "kit/convert.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

// Compares only the red, green and blue of palette entries 0 and 1, ignoring the fourth byte;
// whiteFirst asks for white at index 0 and black at index 1, otherwise the reverse.
bool isBlackWhite(const Image& image, bool whiteFirst) {
    const RgbQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
    auto same = [](RgbQuad a, RgbQuad b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    return same(image.paletteColor(0), whiteFirst ? white : black) &&
           same(image.paletteColor(1), whiteFirst ? black : white);
}

bool writePage(TIFF* tif, const Image& image, int pageIndex, int pageCount) {
    const uint32_t w = image.width(), h = image.height();
    const int bpp = image.bpp();
    // Alpha is kept only for 24-bit pages with a valid alpha channel, giving four 8-bit samples
    // per pixel instead of three; palette pages have a single sample of bpp bits.
    const bool alpha = bpp == 24 && image.alphaIsValid();
    const uint16_t spp = bpp == 24 ? (alpha ? 4 : 3) : 1;
    const uint16_t bps = bpp == 24 ? 8 : static_cast<uint16_t>(bpp);
    uint16_t photometric = bpp == 24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_PALETTE;
    // A 1-bit palette of exactly black then white is written as MINISBLACK, and white then black
    // as MINISWHITE, so no colormap is needed; any other pair stays a palette. Both tests cannot
    // match at once.
    if (bpp == 1 && isBlackWhite(image, false))
        photometric = PHOTOMETRIC_MINISBLACK;
    if (bpp == 1 && isBlackWhite(image, true))
        photometric = PHOTOMETRIC_MINISWHITE;

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // The Deflate bit of the TIFF codec option picks Adobe Deflate; without it pages use LZW.
    const bool deflate = image.codecOption(IMAGE_TYPE_TIF) & kTiffOptionDeflate;
    TIFFSetField(tif, TIFFTAG_COMPRESSION, deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW);
    // Differencing neighbours pays off on true colour, not on palette indexes.
    if (bpp == 24)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (alpha) {
        // Marks the fourth sample as unassociated alpha, so colour values are stored without
        // premultiplication.
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        // The colormap needs 2^bpp entries per channel, for example 16 for 4-bit and 256 for 8-bit
        // pages.
        const size_t n = size_t{1} << bpp;
        std::vector<uint16_t> r(n), g(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            const RgbQuad c = image.paletteColor(static_cast<int>(i));
            // Multiplying by 257 maps 0..255 exactly onto 0..65535: 255 becomes 65535 and 128
            // becomes 32896.
            r[i] = static_cast<uint16_t>(c.red * 257);
            g[i] = static_cast<uint16_t>(c.green * 257);
            b[i] = static_cast<uint16_t>(c.blue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    // Resolution tags are written only when both densities are positive.
    if (image.xDpi() > 0 && image.yDpi() > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.xDpi()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.yDpi()));
    }
    // Page tags appear only in multi-page files; the zero-based index and total fit in 16 bits
    // because encodeTiff refuses more than 65535 pages.
    if (pageCount > 1) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(pageIndex),
                     static_cast<uint16_t>(pageCount));
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    // libtiff sizes the scanline from the tags set above; the check ensures the loop cannot
    // overrun it, e.g. w=10 at 1 bit needs (10+7)/8 = 2 bytes.
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize64(tif)));
    const size_t packedBytes = (static_cast<size_t>(w) * bpp + 7) / 8;
    if (line.size() < (bpp == 24 ? size_t{w} * spp : packedBytes))
        return false;
    for (uint32_t y = 0; y < h; ++y) {
        // TIFF row 0 is the top (ORIENTATION_TOPLEFT), so output row 0 reads source row h-1.
        const uint32_t srcY = h - 1 - y;  // the kit counts rows from the bottom
        const uint8_t* src = image.row(srcY);
        if (bpp == 24) {
            const uint8_t* a = alpha ? image.alphaRow(srcY) : nullptr;
            uint8_t* d = line.data();
            // Source pixels are blue, green, red; they are reversed to RGB, and alpha comes from
            // the separate alpha row.
            for (uint32_t x = 0; x < w; ++x) {
                *d++ = src[3 * x + 2];
                *d++ = src[3 * x + 1];
                *d++ = src[3 * x];
                if (a)
                    *d++ = a[x];
            }
        } else {
            // Palette and 1-bit rows are already packed most significant bit first, so they are
            // copied byte for byte.
            std::copy(src, src + packedBytes, line.data());
        }
        if (TIFFWriteScanline(tif, line.data(), y, 0) < 0)
            return false;
    }
    // Closes this page's directory so the next writePage call starts a new one.
    return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

bool encodeTiff(const std::vector<const Image*>& pages, const std::string&,
                std::vector<uint8_t>& out, std::string& error) {
    // TIFFTAG_PAGENUMBER stores the page count in 16 bits.
    if (pages.size() > 65535) {
        error = "TIFF: too many pages";
        return false;
    }
    TiffHandle h;
    if (!h.openForWriting()) {
        error = h.error("cannot start the file");
        return false;
    }
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
        const Image& page = *pages[static_cast<size_t>(i)];
        // A palette cannot carry alpha here: such pages are written as RGBA.
        const bool needsTrueColor =
            page.bpp() != 24 && (page.alphaIsValid() || page.paletteHasAlpha());
        // The converted image is built only when needed; otherwise the empty one is never used.
        const Image converted = needsTrueColor ? toTrueColor(page) : Image();
        const Image& source = needsTrueColor ? converted : page;
        if (!source.isValid()) {
            error = "TIFF: " + source.lastError();
            return false;
        }
        // The error prefers libtiff's first captured message over the generic page text.
        if (!writePage(h.tif(), source, i, count)) {
            error = h.error("cannot write page " + std::to_string(i));
            return false;
        }
    }
    if (!h.finish(out)) {
        error = h.error("cannot finish the file");
        return false;
    }
    return true;
}

}  // namespace kit::codecs
