// TIFF decoding: every directory is a page. Palette, grey, RGB(A) and CMYK pages in strips
// or tiles are read sample by sample (integer samples up to 32 bits, floating point taken
// as 0..1), keeping palettes and depths; other layouts go through libtiff's RGBA reader.
// An ICC profile (TIFFTAG_ICCPROFILE) converts the colours to sRGB (color_profile.h): CMYK
// through the profile row by row, else the finished page; CMYK without one is converted
// plainly.

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/codec_module/formats.h"
#include "kit/codec_module/tiff_io.h"
#include "kit/codec_module/tiff_samples.h"
#include "kit/codecs/signatures.h"
#include "kit/codecs/work_limits.h"
#include "kit/color_profile.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

// Largest buffer of strips or tiles held at once while decoding.
constexpr uint64_t kMaxBandBytes = uint64_t{256} << 20;

// What one directory holds, as far as the sample-by-sample reader needs it.
struct Layout {
    // The stored size of the directory, before any Orientation turn; decodeTiff refuses zero or
    // oversized values before anything else reads this struct.
    uint32_t width = 0;
    uint32_t height = 0;
    // Stored width and kind of each sample, built by directLayout; samplesSupported decides which
    // widths the unpacker takes.
    SampleKind samples;
    uint16_t bps = 1;  // bits of the unpacked values (samples.valueBits())
    uint16_t spp = 1;
    // May be rewritten from YCbCr to RGB when the data is JPEG-compressed, because libjpeg then
    // hands back RGB.
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    int colorSamples = 1;  // 1 grey or palette, 3 RGB or CIE L*a*b*, 4 CMYK
    int alphaSample = -1;  // index of the alpha sample, -1 without alpha
    // Set by readRows: planesUsed for separate planes, so that unread extra planes take no room,
    // else spp. For example, contiguous RGBA gives 4.
    int stride = 1;        // samples a pixel takes in the unpacked rows
    // True when the colour is premultiplied by alpha, so storeRow divides it back with
    // unpremultiply.
    bool associated = false;
    // 1, 4, 8 or 24. It stays 24 for RGB, L*a*b* and CMYK, and directLayout lowers it for palette
    // and grey.
    int outBpp = 24;
    // Not owned: decodeTiff's unique_ptr keeps the transform alive. Set only for CMYK without
    // premultiplied alpha, and when null storeRow converts CMYK plainly.
    const color::RowTransform* cmykToSrgb = nullptr;  // CMYK through the file's profile
};

// Scales a value of bps bits linearly onto 0..255. For example, with bps 4, 15 gives 255 and 7
// gives 7 * 255 / 15 = 119.
uint8_t scaleTo8(uint32_t v, int bps) {
    if (bps == 8)
        return static_cast<uint8_t>(v);
    if (bps == 16)
        return static_cast<uint8_t>(v / 257);  // the exact v * 255 / 65535, rounded down
    return static_cast<uint8_t>(v * 255 / ((1u << bps) - 1));
}

// Divides premultiplied colour back by alpha, rounding to nearest and capping at 255. For example,
// c 64 and a 128 give (16320 + 64) / 128 = 128.
uint8_t unpremultiply(uint8_t c, uint8_t a) {
    // A fully transparent pixel keeps no colour, and the test also keeps the division below from
    // dividing by zero.
    if (a == 0)
        return 0;
    return static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2u) / a));
}

// CIE L*a*b* samples (L unsigned, a* and b* signed) to sRGB, with the D65 white point.
void labToRgb(const uint16_t* px, int bps, uint8_t& r, uint8_t& g, uint8_t& b) {
    // At 8 bits, L runs 0..255 onto 0..100 and a*, b* are signed bytes taken as they are. At 16
    // bits, a* and b* come in 1/256 steps. For example, an 8-bit L of 255 gives 100.
    double L, A, B;
    if (bps == 8) {
        L = px[0] * 100.0 / 255.0;
        A = static_cast<int8_t>(px[1]);
        B = static_cast<int8_t>(px[2]);
    } else {
        L = px[0] * 100.0 / 65535.0;
        A = static_cast<int16_t>(px[1]) / 256.0;
        B = static_cast<int16_t>(px[2]) / 256.0;
    }
    // The CIE constants that split the cubic part of the L*a*b* curve from its linear part.
    constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;
    const double fy = (L + 16.0) / 116.0, fx = fy + A / 500.0, fz = fy - B / 200.0;
    auto inverse = [&](double f) {
        return f * f * f > kEpsilon ? f * f * f : (116.0 * f - 16.0) / kKappa;
    };
    // X and Z are scaled by the D65 white point; Y's white is 1.
    const double x = 0.95047 * inverse(fx);
    // Y is found from L directly: cubic above kappa * epsilon (which is 8), linear below.
    const double y = L > kKappa * kEpsilon ? fy * fy * fy : L / kKappa;
    const double z = 1.08883 * inverse(fz);
    // Applies the sRGB transfer curve and clamps colours outside the gamut before rounding to 8
    // bits.
    auto encode = [](double v) {
        v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    // XYZ to linear sRGB. Each channel is stored in B, G, R order by the caller.
    r = encode(3.2404542 * x - 1.5371385 * y - 0.4985314 * z);
    g = encode(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z);
    b = encode(0.0556434 * x - 0.2040259 * y + 1.0572252 * z);
}

// Reads the directory's tags. Returns false when the sample-by-sample reader cannot
// take this layout (the RGBA reader may still can).
bool directLayout(TIFF* tif, Layout& lay) {
    // Tags that are absent take libtiff's defaults; the stored bits are kept apart from lay.bps,
    // which is the unpacked width.
    uint16_t compression = COMPRESSION_NONE, sampleFormat = SAMPLEFORMAT_UINT, storedBits = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &storedBits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &lay.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &lay.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &lay.orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    // Photometric has no default, so a directory without it goes to the RGBA reader.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &lay.photometric))
        return false;
    // Old-style JPEG data is left entirely to the RGBA reader.
    if (compression == COMPRESSION_OJPEG)
        return false;
    // Signed integers are read as grey of 32 bits only.
    const bool signedGrey =
        sampleFormat == SAMPLEFORMAT_INT && storedBits == 32 &&
        (lay.photometric == PHOTOMETRIC_MINISBLACK || lay.photometric == PHOTOMETRIC_MINISWHITE);
    // Any other sample format, such as complex values, goes to the RGBA reader.
    if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID &&
        sampleFormat != SAMPLEFORMAT_IEEEFP && !signedGrey)
        return false;
    lay.samples = SampleKind{storedBits, sampleFormat == SAMPLEFORMAT_IEEEFP, signedGrey};
    if (!samplesSupported(lay.samples))
        return false;
    lay.bps = static_cast<uint16_t>(lay.samples.valueBits());
    // Setting JPEGCOLORMODE changes what later strip and tile reads return, so it must come before
    // any pixels are read.
    if (lay.photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
        // libjpeg converts to RGB for us.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        lay.photometric = PHOTOMETRIC_RGB;
    }
    // Colour needs 8 bits or more; palette indexes and L*a*b* values are read as stored.
    const bool lowBits = lay.bps == 1 || lay.bps == 2 || lay.bps == 4;
    const bool plainInteger = !lay.samples.floating && lay.bps == storedBits;
    switch (lay.photometric) {
        case PHOTOMETRIC_PALETTE:
            // Palette indexes must be plain integers of 1, 2, 4 or 8 bits. Outputs: 1 bit stays 1,
            // 8 stays 8, and 2 or 4 become a 4-bit image.
            if (!plainInteger || (!lowBits && lay.bps != 8))
                return false;
            lay.colorSamples = 1;
            lay.outBpp = lay.bps == 1 ? 1 : lay.bps == 8 ? 8 : 4;
            break;
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            lay.colorSamples = 1;
            // Grey of 1 bit stays 1, 2 or 4 bits become 4, and wider grey (16 bits, floating
            // point) is scaled down to 8.
            lay.outBpp = lay.bps == 1 ? 1 : lowBits ? 4 : 8;
            break;
        case PHOTOMETRIC_RGB:
            // RGB of 1, 2 or 4 bits goes to the RGBA reader.
            if (lowBits)
                return false;
            lay.colorSamples = 3;
            break;
        case PHOTOMETRIC_CIELAB:
            // a* and b* are signed values of the stored width.
            if (!plainInteger || (lay.bps != 8 && lay.bps != 16))
                return false;
            lay.colorSamples = 3;
            break;
        case PHOTOMETRIC_SEPARATED: {
            uint16_t inkSet = INKSET_CMYK;
            TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
            // Only four-ink CMYK of 8 bits or more is read here; other ink sets go to the RGBA
            // reader.
            if (inkSet != INKSET_CMYK || lowBits)
                return false;
            lay.colorSamples = 4;
            break;
        }
        default:
            return false;
    }
    // Fewer samples than the colour needs cannot be read as this photometric.
    if (lay.spp < lay.colorSamples)
        return false;

    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    // Only the first extra sample is considered, and when it is alpha it must sit right after the
    // colour samples.
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (lay.spp > lay.colorSamples) {
        if (extraCount > 0 && extraTypes &&
            (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
            lay.alphaSample = lay.colorSamples;
            lay.associated = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
        } else if (extraCount == 0 && lay.photometric == PHOTOMETRIC_RGB && lay.spp == 4) {
            lay.alphaSample =
                3;  // RGB plus an undeclared fourth sample: alpha, as libtiff reads it
            lay.associated = true;
        }
    }
    // Palette indexes cannot be divided by alpha, so alpha is kept but colour is left as indexed.
    if (lay.photometric == PHOTOMETRIC_PALETTE)
        lay.associated = false;
    return true;
}

// Stores one row of unpacked samples (top-based row y) into the image.
void storeRow(const Layout& lay, const uint16_t* s, uint32_t y, Image& out) {
    // Image rows run bottom-up, so top row y 0 goes to row height - 1.
    const uint32_t outY = lay.height - 1 - y;
    uint8_t* dst = out.mutableRow(outY);
    uint8_t* alpha = lay.alphaSample >= 0 ? out.mutableAlphaRow(outY) : nullptr;
    const uint32_t maxValue = (1u << lay.bps) - 1;
    const bool white = lay.photometric == PHOTOMETRIC_MINISWHITE;
    // Inks are gathered as four bytes a pixel for the profile's transform. Alpha is copied as it
    // is, since the transform is only set when alpha is not premultiplied.
    if (lay.cmykToSrgb) {
        std::vector<uint8_t> inks(size_t{lay.width} * 4);
        for (uint32_t x = 0; x < lay.width; ++x) {
            const uint16_t* px = s + static_cast<size_t>(x) * lay.stride;
            for (int i = 0; i < 4; ++i)
                inks[4 * x + i] = scaleTo8(px[i], lay.bps);
            if (alpha)
                alpha[x] = scaleTo8(px[lay.alphaSample], lay.bps);
        }
        lay.cmykToSrgb->apply(inks.data(), dst, lay.width);
        return;
    }
    for (uint32_t x = 0; x < lay.width; ++x) {
        const uint16_t* px = s + static_cast<size_t>(x) * lay.stride;
        // Opaque by default, so a pixel without alpha is never changed by unpremultiply.
        uint8_t a = 255;
        if (alpha)
            alpha[x] = a = scaleTo8(px[lay.alphaSample], lay.bps);
        auto colour = [&](int i) {
            const uint8_t c = scaleTo8(px[i], lay.bps);
            return lay.associated ? unpremultiply(c, a) : c;
        };
        if (lay.outBpp == 24) {
            uint8_t r, g, b;
            if (lay.photometric == PHOTOMETRIC_CIELAB) {
                labToRgb(px, lay.bps, r, g, b);
            } else if (lay.colorSamples == 4) {
                // Plain CMYK: each channel is (255 - ink) * (255 - K) / 255, rounded. For example,
                // ink 0 with K 128 gives (255 * 127 + 127) / 255 = 127.
                const unsigned k = 255u - scaleTo8(px[3], lay.bps);
                r = static_cast<uint8_t>(((255u - scaleTo8(px[0], lay.bps)) * k + 127) / 255);
                g = static_cast<uint8_t>(((255u - scaleTo8(px[1], lay.bps)) * k + 127) / 255);
                b = static_cast<uint8_t>(((255u - scaleTo8(px[2], lay.bps)) * k + 127) / 255);
            } else {
                r = colour(0);
                g = colour(1);
                b = colour(2);
            }
            // 24-bit rows are stored B, G, R.
            dst[3 * x] = b;
            dst[3 * x + 1] = g;
            dst[3 * x + 2] = r;
            continue;
        }
        uint32_t v = px[0];
        // Palette indexes and 1-bit values stay as stored. For 1-bit MINISWHITE, setPalette
        // reverses the two entries instead.
        if (lay.photometric != PHOTOMETRIC_PALETTE && lay.bps > 1) {
            if (white)
                v = maxValue - v;
            if (lay.bps == 2)
                v *= 5;  // 0..3 onto the 16-step grey ramp
        }
        if (lay.outBpp == 8) {
            // Palette indexes of 8 bits go in unchanged; 8-bit grey is scaled from lay.bps and
            // divided back by alpha when premultiplied.
            uint8_t g = lay.photometric == PHOTOMETRIC_PALETTE ? static_cast<uint8_t>(v)
                                                               : scaleTo8(v, lay.bps);
            if (lay.associated)
                g = unpremultiply(g, a);
            dst[x] = g;
        } else if (lay.outBpp == 4) {
            // Two pixels a byte, the left one in the high nibble. Bits are ORed in, so each byte
            // must start at zero.
            dst[x >> 1] |= static_cast<uint8_t>((v & 15) << ((x & 1) ? 0 : 4));
        } else {
            // Eight pixels a byte, the leftmost in the highest bit.
            dst[x >> 3] |= static_cast<uint8_t>((v & 1) << (7 - (x & 7)));
        }
    }
}

// Gives the image its colour table: the file's colour map, black and white for 1-bit grey, or a
// grey ramp. 24-bit images need none.
bool setPalette(TIFF* tif, const Layout& lay, Image& out, std::string& error) {
    std::vector<RgbQuad> entries;
    if (lay.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) {
            error = "TIFF: palette image without a colour map";
            return false;
        }
        // One entry for each possible index: 2, 4, 16 or 256.
        const size_t n = size_t{1} << lay.bps;
        // Some old writers store 8-bit values in the 16-bit colour map.
        bool eightBit = true;
        // A single value above 255 marks the map as 16-bit. A map whose values all stay at 255 or
        // below is taken as 8-bit, even if it was written as dark 16-bit colours.
        for (size_t i = 0; i < n; ++i)
            if (r[i] > 255 || g[i] > 255 || b[i] > 255)
                eightBit = false;
        auto cvt = [eightBit](uint16_t v) {
            return eightBit ? static_cast<uint8_t>(v) : scaleTo8(v, 16);
        };
        for (size_t i = 0; i < n; ++i)
            entries.push_back(RgbQuad{cvt(b[i]), cvt(g[i]), cvt(r[i]), 0});
        out.setPalette(entries);
    } else if (lay.outBpp == 1) {
        const RgbQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
        if (lay.photometric == PHOTOMETRIC_MINISWHITE)
            out.setPalette({white, black});
        else
            out.setPalette({black, white});
    } else if (lay.outBpp != 24) {
        // 4- and 8-bit grey use a grey ramp; storeRow multiplies 2-bit values by 5 to land on the
        // 16-step ramp.
        out.setGreyPalette();
    }
    return true;
}

// Caps the buffers for strips, tiles or bands at kMaxBandBytes. A size of zero is refused as well,
// so no empty buffer is read into.
bool checkedSize(uint64_t bytes, std::string& error) {
    if (bytes == 0 || bytes > kMaxBandBytes) {
        error = "TIFF: strips or tiles of " + std::to_string(bytes) + " bytes are not supported";
        return false;
    }
    return true;
}

// Most bytes one byte of the directory's compressed data decodes to.
uint64_t compressionRatio(TIFF* tif) {
    // The ratios come from the work limits. Every compression not listed, JPEG included, takes
    // kRatioOther.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
        case COMPRESSION_NONE:
            return kRatioRaw;
        case COMPRESSION_PACKBITS:
            return kRatioPackBits;
        case COMPRESSION_LZW:
            return kRatioLzw;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            return kRatioDeflate;
        default:
            return kRatioOther;
    }
}

// Refuses a directory whose strips or tiles (of the planes that are read) decode to more
// bytes than their stored bytes can hold, before any buffer for them is made.
bool fileCanHold(TIFF* tif, uint32_t height, uint64_t fileSize, int planesRead,
                 std::string& error) {
    // Works from the directory's tags alone, before any strip or tile is decoded.
    uint16_t planar = PLANARCONFIG_CONTIG, spp = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    const bool tiled = TIFFIsTiled(tif);
    const uint64_t chunks = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    // With separate planes only the planes that are read count; contiguous data counts as one
    // plane.
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE && spp > 1
                                ? std::min<uint64_t>(static_cast<uint64_t>(planesRead), spp)
                                : 1;
    // Strips or tiles of one plane; for separate planes they are numbered plane by plane.
    const uint64_t perPlane = planar == PLANARCONFIG_SEPARATE && spp > 1 ? chunks / spp : chunks;
    // Tiles are stored whole; strips hold the plane's rows.
    const uint64_t planeBytes =
        tiled ? perPlane * TIFFTileSize64(tif) : TIFFVStripSize64(tif, height);
    uint64_t stored = 0;
    // Sums the stored byte counts of the first planes' chunks in order, and stops once the sum
    // reaches the file size, so that huge counts cannot run the sum past it.
    for (uint64_t i = 0; i < perPlane * planes && i < chunks && stored < fileSize; ++i)
        stored += TIFFGetStrileByteCount(tif, static_cast<uint32_t>(i));
    // The stored bytes are capped at the file size, because counts can claim more than the file
    // holds.
    return checkFill(planeBytes * planes, std::min(stored, fileSize), compressionRatio(tif), "TIFF",
                     tiled ? "decoded tiles" : "decoded strips", error);
}

// Reads every row of the directory in order and stores it into out.
bool readRows(TiffHandle& h, Layout& lay, Image& out, std::string& error) {
    TIFF* tif = h.tif();
    // Planes that carry colour or alpha; further planes are not read, nor unpacked.
    const int planesUsed = std::max(lay.colorSamples, lay.alphaSample + 1);
    const bool separate = lay.planar == PLANARCONFIG_SEPARATE && lay.spp > 1;
    // For example, separate RGB planes plus an extra plane that is not alpha give planesUsed 3 and
    // stride 3.
    lay.stride = separate ? planesUsed : lay.spp;
    const size_t rowSamples = static_cast<size_t>(lay.width) * static_cast<size_t>(lay.stride);
    // checkWork bounds the unpacked row buffer of 16-bit samples before it is made.
    if (!checkWork(rowSamples, sizeof(uint16_t), "TIFF", "a row of samples", error))
        return false;
    auto failed = [&](const char* what, uint32_t where) {
        error = h.error(std::string("cannot read ") + what + " " + std::to_string(where));
        return false;
    };

    if (TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        if (tw == 0 || th == 0) {
            error = "TIFF: tiles without a size";
            return false;
        }
        const uint64_t tileBytes = TIFFTileSize64(tif);
        const uint64_t tileRow = TIFFTileRowSize64(tif);
        // The band holds one row of tiles across the whole width, so each image row is stored only
        // once, whole.
        const uint32_t bandRows = std::min(th, lay.height);
        // The band costs two bytes a sample: one row of tiles times its row length.
        if (!checkedSize(tileBytes, error) ||
            !checkedSize(uint64_t{bandRows} * rowSamples * 2, error))
            return false;
        std::vector<uint8_t> tile(tileBytes);
        std::vector<uint16_t> band(bandRows * rowSamples);
        for (uint32_t y0 = 0; y0 < lay.height; y0 += th) {
            const uint32_t rows = std::min(th, lay.height - y0);
            // Zeroed for each row of tiles, so that anything a tile leaves unwritten reads as
            // zero.
            std::fill(band.begin(), band.end(), 0);
            for (uint32_t x0 = 0; x0 < lay.width; x0 += tw) {
                // Tiles at the right edge are clipped: their rows are full tile width (tileRow
                // bytes), but only cols pixels are unpacked.
                const uint32_t cols = std::min(tw, lay.width - x0);
                // Separate planes: one tile per plane at the same spot, each written into every
                // stride-th sample from offset p.
                for (int p = 0; p < (separate ? planesUsed : 1); ++p) {
                    const ttile_t index = TIFFComputeTile(tif, x0, y0, 0, static_cast<uint16_t>(p));
                    if (TIFFReadEncodedTile(tif, index, tile.data(),
                                            static_cast<tmsize_t>(tileBytes)) < 0)
                        return failed("tile", index);
                    for (uint32_t i = 0; i < rows; ++i) {
                        const uint8_t* src = tile.data() + i * tileRow;
                        uint16_t* dst =
                            band.data() + i * rowSamples + static_cast<size_t>(x0) * lay.stride;
                        if (separate)
                            unpackSamples(src, cols, lay.samples, dst + p, lay.stride);
                        else
                            unpackSamples(src, static_cast<size_t>(cols) * lay.spp, lay.samples,
                                          dst, 1);
                    }
                }
            }
            // Stored only after every tile and plane of the band is in.
            for (uint32_t i = 0; i < rows; ++i)
                storeRow(lay, band.data() + i * rowSamples, y0 + i, out);
        }
        return true;
    }

    // Strips are read one row at a time here; each scanline holds all samples of a pixel together.
    const uint64_t lineBytes = TIFFScanlineSize64(tif);
    std::vector<uint16_t> samples(rowSamples);
    if (!separate) {
        if (!checkedSize(lineBytes, error))
            return false;
        // The row must hold all its samples before they are unpacked. For example, width 10 with 3
        // samples of 16 bits needs 480 bits, which is 60 bytes.
        if (lineBytes * 8 < rowSamples * static_cast<uint64_t>(lay.samples.storedBits)) {
            error = "TIFF: rows shorter than their samples";
            return false;
        }
        std::vector<uint8_t> line(lineBytes);
        for (uint32_t y = 0; y < lay.height; ++y) {
            // Rows are asked for in increasing order, one after another.
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0)
                return failed("row", y);
            unpackSamples(line.data(), rowSamples, lay.samples, samples.data(), 1);
            storeRow(lay, samples.data(), y, out);
        }
        return true;
    }

    // Rows per strip is clamped to 1..height, so a huge or zero tag still gives a usable strip
    // height.
    uint32_t rowsPerStrip = lay.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, lay.height);
    // lineBytes is one plane's row here, so each plane's buffer holds one strip.
    const uint64_t planeBytes = uint64_t{rowsPerStrip} * lineBytes;
    if (!checkedSize(planeBytes * static_cast<uint64_t>(planesUsed), error))
        return false;
    std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(planesUsed),
                                             std::vector<uint8_t>(planeBytes));
    for (uint32_t y0 = 0; y0 < lay.height; y0 += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, lay.height - y0);
        for (int p = 0; p < planesUsed; ++p) {
            const tstrip_t strip = TIFFComputeStrip(tif, y0, static_cast<uint16_t>(p));
            // Zeroed so that a short strip leaves zeros rather than the previous strip's data.
            std::fill(planes[p].begin(), planes[p].end(), 0);
            // Only the strip's own rows are asked for, which is fewer for the last strip.
            if (TIFFReadEncodedStrip(tif, strip, planes[p].data(),
                                     static_cast<tmsize_t>(rows * lineBytes)) < 0)
                return failed("strip", strip);
        }
        // Planes are interleaved into one row: plane p goes to every stride-th sample from offset
        // p.
        for (uint32_t i = 0; i < rows; ++i) {
            for (int p = 0; p < planesUsed; ++p)
                unpackSamples(planes[p].data() + i * lineBytes, lay.width, lay.samples,
                              samples.data() + p, lay.stride);
            storeRow(lay, samples.data(), y0 + i, out);
        }
    }
    return true;
}

// Reads the directory through libtiff's RGBA reader into a 24-bit image.
bool readRgba(TiffHandle& h, uint32_t width, uint32_t height, Image& out, std::string& error) {
    TIFF* tif = h.tif();
    char message[1024] = "";
    // Fails with libtiff's reason when the RGBA reader cannot take this layout either.
    if (!TIFFRGBAImageOK(tif, message)) {
        error = std::string("TIFF: ") + message;
        return false;
    }
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif, 0, message)) {
        error = std::string("TIFF: ") + message;
        return false;
    }
    // With top-left orientation requested, raster row 0 is the top of the image, so it goes to
    // image row height - 1.
    img.req_orientation = ORIENTATION_TOPLEFT;
    const bool hasAlpha = img.alpha != 0;
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    const int ok = TIFFRGBAImageGet(&img, raster.data(), width, height);
    // Ended before ok is checked, so the reader's state is released on failure too.
    TIFFRGBAImageEnd(&img);
    if (!ok) {
        error = h.error("cannot read the pixels");
        return false;
    }
    if (!out.create(width, height, 24)) {
        error = "TIFF: " + out.lastError();
        return false;
    }
    if (hasAlpha && !out.alphaCreate()) {
        error = "TIFF: " + out.lastError();
        return false;
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* src = raster.data() + static_cast<size_t>(y) * width;
        uint8_t* dst = out.mutableRow(height - 1 - y);
        uint8_t* alpha = hasAlpha ? out.mutableAlphaRow(height - 1 - y) : nullptr;
        for (uint32_t x = 0; x < width; ++x) {
            // The byte order within each 32-bit value is left to TIFFGetR, G, B and A.
            const uint8_t a = static_cast<uint8_t>(TIFFGetA(src[x]));
            // The RGBA reader premultiplies colour by alpha.
            auto c = [&](uint32_t v) {
                return alpha ? unpremultiply(static_cast<uint8_t>(v), a) : static_cast<uint8_t>(v);
            };
            dst[3 * x] = c(TIFFGetB(src[x]));
            dst[3 * x + 1] = c(TIFFGetG(src[x]));
            dst[3 * x + 2] = c(TIFFGetR(src[x]));
            if (alpha)
                alpha[x] = a;
        }
    }
    return true;
}

// The stored pixels turned as the Orientation tag says (2 to 8), into a new image.
Image reorient(const Image& src, uint16_t orientation) {
    const uint32_t w = src.width(), h = src.height();
    // Orientations 5 to 8 swap width and height.
    const bool transpose = orientation >= ORIENTATION_LEFTTOP;
    Image out = src;
    out.destroy();
    // On failure the returned image is not valid, and decodeTiff checks for that.
    if (!out.create(transpose ? h : w, transpose ? w : h, src.bpp()))
        return out;
    out.setPalette(src.palette());
    if (transpose) {
        // Transposing swaps the resolutions along with the axes.
        out.setXDpi(src.yDpi());
        out.setYDpi(src.xDpi());
    }
    if (src.alphaIsValid())
        out.alphaCreate();
    const uint32_t oh = out.height();
    for (uint32_t sy = 0; sy < h; ++sy) {      // stored row, from the top
        for (uint32_t sx = 0; sx < w; ++sx) {  // stored column, from the left
            // For example, orientation 6 (RIGHTTOP) with w 4 and h 2 sends stored (0, 0) to dx 1,
            // dy 0: the stored top row becomes the right-hand column.
            uint32_t dx = sx, dy = sy;         // shown position, from the top left
            switch (orientation) {
                case ORIENTATION_TOPRIGHT:
                    dx = w - 1 - sx;
                    break;
                case ORIENTATION_BOTRIGHT:
                    dx = w - 1 - sx;
                    dy = h - 1 - sy;
                    break;
                case ORIENTATION_BOTLEFT:
                    dy = h - 1 - sy;
                    break;
                case ORIENTATION_LEFTTOP:
                    dx = sy;
                    dy = sx;
                    break;
                case ORIENTATION_RIGHTTOP:
                    dx = h - 1 - sy;
                    dy = sx;
                    break;
                case ORIENTATION_RIGHTBOT:
                    dx = h - 1 - sy;
                    dy = w - 1 - sx;
                    break;
                case ORIENTATION_LEFTBOT:
                    dx = sy;
                    dy = w - 1 - sx;
                    break;
                default:
                    break;
            }
            // Both images store rows bottom-up, so the top-based rows are turned around here.
            const uint32_t srcY = h - 1 - sy, dstY = oh - 1 - dy;
            if (src.bpp() == 24) {
                const uint8_t* p = src.row(srcY) + 3 * sx;
                std::copy(p, p + 3, out.mutableRow(dstY) + 3 * dx);
            } else {
                // For 1-, 4- and 8-bit images the palette index is copied; the palette was already
                // copied above.
                out.setPixelIndex(dx, dstY, src.pixelIndex(sx, srcY));
            }
            if (src.alphaIsValid())
                out.setAlphaAt(dx, dstY, src.alphaAt(sx, srcY));
        }
    }
    return out;
}

void readResolution(TIFF* tif, Image& out) {
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Inches count as they are and centimetres are multiplied by 2.54; with no unit, perInch is 0
    // and nothing is set. For example, 118.11 pixels per cm gives 300 dpi.
    const double perInch = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0.0;
    float x = 0, y = 0;
    auto dpi = [perInch](float v) {
        return static_cast<int>(std::lround(static_cast<double>(v) * perInch));
    };
    auto usable = [perInch](float v) {
        // Values that are NaN, infinite, zero, negative or of a million dpi and above are ignored.
        return perInch > 0 && std::isfinite(v) && v > 0 && v * perInch < 1e6;
    };
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && usable(x))
        out.setXDpi(dpi(x));
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && usable(y))
        out.setYDpi(dpi(y));
}

bool decodeTiff(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    // Checks run in order: page count, page number, size, layout, then whether the file can hold
    // the data; only after those is a pixel buffer made.
    TiffHandle h;
    if (!h.openForReading(data, size)) {
        error = h.error("not a readable TIFF file");
        return false;
    }
    TIFF* tif = h.tif();
    const tdir_t pages = TIFFNumberOfDirectories(tif);
    if (pages == 0) {
        error = h.error("the file holds no image");
        return false;
    }
    if (static_cast<tdir_t>(page) >= pages) {
        error = "TIFF: page " + std::to_string(page) + " does not exist: the file has " +
                std::to_string(pages) + (pages == 1 ? " page" : " pages");
        return false;
    }
    if (!TIFFSetDirectory(tif, static_cast<tdir_t>(page))) {
        error = h.error("cannot read page " + std::to_string(page));
        return false;
    }
    Layout lay;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &lay.width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &lay.height)) {
        error = h.error("the image has no size");
        return false;
    }
    // Refuse oversized images before any pixel buffer is made.
    Image probe;
    if (lay.width == 0 || lay.height == 0 || lay.width > kMaxDimension ||
        lay.height > kMaxDimension || uint64_t{lay.width} * lay.height > kMaxPixelCount) {
        // The probe image exists only to word the size error as the Image class does.
        probe.create(lay.width, lay.height, 24);
        error = "TIFF: " + probe.lastError();
        return false;
    }
    const bool direct = directLayout(tif, lay);
    // The RGBA reader may use up to four planes (R, G, B and A), so four are counted for it.
    const int planesRead = direct ? std::max(lay.colorSamples, lay.alphaSample + 1) : 4;
    // Runs before any pixel buffer is made, so a small file claiming huge strips fails early.
    if (!fileCanHold(tif, lay.height, size, planesRead, error))
        return false;
    color::Description description;
    uint32_t profileSize = 0;
    void* profile = nullptr;
    // The profile is copied; libtiff's pointer is only valid while the handle lives.
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile && profileSize)
        description.icc.assign(static_cast<const uint8_t*>(profile),
                               static_cast<const uint8_t*>(profile) + profileSize);
    std::unique_ptr<color::RowTransform> cmykToSrgb;
    std::string colourWarning;
    const bool cmyk = lay.photometric == PHOTOMETRIC_SEPARATED;
    // CMYK with premultiplied alpha is converted plainly in storeRow, and so is CMYK without a
    // transform.
    if (direct && cmyk && !lay.associated) {
        cmykToSrgb =
            color::rowsToSrgb(description.icc, color::Samples::Cmyk, "TIFF", colourWarning);
        lay.cmykToSrgb = cmykToSrgb.get();
    }
    if (direct) {
        // Alpha is created only when directLayout found an alpha sample.
        if (!out.create(lay.width, lay.height, lay.outBpp) ||
            (lay.alphaSample >= 0 && !out.alphaCreate())) {
            error = "TIFF: " + out.lastError();
            return false;
        }
        readResolution(tif, out);
        // The palette is set before the rows, whose indexes depend on it.
        if (!setPalette(tif, lay, out, error) || !readRows(h, lay, out, error))
            return false;
        // Orientation 1 needs nothing, and values outside 1..8 are ignored.
        if (lay.orientation > ORIENTATION_TOPLEFT && lay.orientation <= ORIENTATION_LEFTBOT) {
            Image turned = reorient(out, lay.orientation);
            if (!turned.isValid()) {
                error = "TIFF: " + turned.lastError();
                return false;
            }
            out = std::move(turned);
        }
    } else {
        if (!readRgba(h, lay.width, lay.height, out, error))
            return false;
        readResolution(tif, out);
    }
    // Every directory counts as a frame, so callers learn how many pages there are.
    out.setNumFrames(static_cast<int>(pages));
    // The colour warning is kept only when no other message was set.
    if (!colourWarning.empty() && out.lastError().empty())
        out.setLastError(colourWarning);
    // CMYK pages are done (through the profile or plainly); L*a*b* holds no RGB to convert.
    if (!cmyk && lay.photometric != PHOTOMETRIC_CIELAB)
        color::toSrgb(out, description, "TIFF");
    return true;
}

// The directory count and the page's directory tell everything listed, for the layouts
// read sample by sample; the directories may lie anywhere, so the whole file is needed.
Probed probeTiff(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    // Directories may sit anywhere in the file, so a partial buffer is refused.
    if (size < fileSize)
        return Probed::NeedWholeFile;
    TiffHandle h;
    if (!h.openForReading(data, size))
        return Probed::Unknown;
    TIFF* tif = h.tif();
    const tdir_t pages = TIFFNumberOfDirectories(tif);
    if (static_cast<tdir_t>(page) >= pages || !TIFFSetDirectory(tif, static_cast<tdir_t>(page)))
        return Probed::Unknown;
    Layout lay;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &lay.width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &lay.height) ||
        !withinLimits(lay.width, lay.height) || !directLayout(tif, lay))
        return Probed::Unknown;
    // Orientations 5 to 8 swap the reported width and height, as reorient does.
    const bool transpose =
        lay.orientation >= ORIENTATION_LEFTTOP && lay.orientation <= ORIENTATION_LEFTBOT;
    out.width = transpose ? lay.height : lay.width;
    out.height = transpose ? lay.width : lay.height;
    // The same bit depth that decodeTiff would produce for this layout.
    out.bpp = lay.outBpp;
    out.alpha = lay.alphaSample >= 0;
    out.numFrames = static_cast<int>(pages);
    return Probed::Done;
}

}  // namespace

// The TIFF entry of the module's table: type, decoder, encoder and probe.
ModuleFormat tiffFormat() {
    return {IMAGE_TYPE_TIF, decodeTiff, encodeTiff, probeTiff};
}

}  // namespace kit::codecs
