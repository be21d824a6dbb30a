// Colour descriptions: pictures that carry an ICC profile (PNG, JPEG, TIFF, WebP, JPEG XL,
// CMYK JPEG and TIFF) or PNG primaries and gamma read as sRGB, within one level of what
// Little CMS's transicc makes of their stored pixels, alpha untouched; with the conversion
// turned off they read as stored. Descriptions that say sRGB leave the pixels alone, and a
// damaged profile leaves them with a warning.
#include "kit/color_profile.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "magick_pixels.h"
#include "picture_codec_test_util.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

constexpr uint32_t kWidth = 64;  // eight 8x8 blocks a row, two rows of blocks
constexpr uint32_t kHeight = 16;

// The colour of each 8x8 block (flat blocks survive JPEG at quality 100 exactly): the
// primaries, where Display P3 and Adobe RGB reach outside sRGB, and mixed tones.
const uint8_t kBlocks[16][3] = {
    {255, 0, 0},     {0, 255, 0},   {0, 0, 255},     {255, 255, 0},  {0, 255, 255},  {255, 0, 255},
    {255, 255, 255}, {0, 0, 0},     {128, 128, 128}, {200, 100, 50}, {30, 160, 220}, {90, 200, 120},
    {240, 200, 180}, {60, 40, 120}, {16, 16, 16},    {250, 128, 10},
};

// Red, green, blue (and alpha) rows, top first.
std::vector<uint8_t> Pixels(int channels) {
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* c = kBlocks[(y / 8) * 8 + x / 8];
            rows.insert(rows.end(), c, c + 3);
            if (channels == 4)
                rows.push_back(static_cast<uint8_t>(40 + x * 3));
        }
    return rows;
}

// Cyan, magenta, yellow and black ink (0 none) of each block, from its colour.
std::vector<uint8_t> Inks() {
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* c = kBlocks[(y / 8) * 8 + x / 8];
            const uint8_t k = static_cast<uint8_t>(255 - std::max({c[0], c[1], c[2]}) / 2);
            rows.insert(rows.end(),
                        {static_cast<uint8_t>(255 - c[0]), static_cast<uint8_t>(255 - c[1]),
                         static_cast<uint8_t>(255 - c[2]), k});
        }
    return rows;
}

std::vector<uint8_t> Saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    return bytes;
}

// An RGB profile of the primaries with a power curve (0: sRGB's curve).
std::vector<uint8_t> RgbProfile(const color::Chromaticities& c, double exponent) {
    const cmsCIExyY white{c.whiteX, c.whiteY, 1};
    const cmsCIExyYTRIPLE primaries{
        {c.redX, c.redY, 1}, {c.greenX, c.greenY, 1}, {c.blueX, c.blueY, 1}};
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = exponent > 0 ? cmsBuildGamma(nullptr, exponent)
                                       : cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

constexpr color::Chromaticities kDisplayP3{0.3127, 0.3290, 0.680, 0.320,
                                           0.265,  0.690,  0.150, 0.060};
constexpr color::Chromaticities kAdobeRgb{0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
constexpr double kAdobeGamma = 563.0 / 256;

// CMYK to L*a*b*: each ink takes its share of the light, a bit of each other colour too
// (no real press is this simple, but it is a CMYK profile as a press's is).
cmsInt32Number CmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* srgbToLab) {
    const auto share = [&](int i) { return 1 - in[i] / 65535.0; };
    const double k = share(3);
    const double rgb[3] = {(0.9 * share(0) + 0.1 * share(1)) * k,
                           (0.9 * share(1) + 0.1 * share(2)) * k,
                           (0.9 * share(2) + 0.1 * share(0)) * k};
    cmsCIELab lab;
    cmsDoTransform(srgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

std::vector<uint8_t> CmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    // Curves, table, curves: the layout an AToB tag of a v4 profile stores.
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, CmykToLab, toLab, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return Saved(profile);
}

// What a PNG file says of its colours.
struct PngColours {
    std::vector<uint8_t> icc;
    const color::Chromaticities* primaries = nullptr;
    double gamma = 0;  // gAMA's encoding exponent, 0 none
    bool srgbChunk = false;
};

void PngWrite(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// An RGB(A) PNG of the blocks, or a paletted one of their colours.
std::vector<uint8_t> MakePng(const PngColours& colours, int channels, bool paletted = false) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, nullptr);
    png_set_benign_errors(png, 1);
    std::vector<uint8_t> rows = Pixels(channels);
    if (paletted) {
        png_color palette[16];
        for (int i = 0; i < 16; ++i)
            palette[i] = {kBlocks[i][0], kBlocks[i][1], kBlocks[i][2]};
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, 16);
        rows.clear();
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                rows.push_back(static_cast<uint8_t>((y / 8) * 8 + x / 8));
        channels = 1;
    } else {
        png_set_IHDR(png, info, kWidth, kHeight, 8,
                     channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    if (!colours.icc.empty())
        png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, colours.icc.data(),
                     static_cast<png_uint_32>(colours.icc.size()));
    if (colours.primaries) {
        const color::Chromaticities& c = *colours.primaries;
        png_set_cHRM(png, info, c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX,
                     c.blueY);
    }
    if (colours.gamma > 0)
        png_set_gAMA(png, info, colours.gamma);
    if (colours.srgbChunk)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kHeight; ++y)
        png_write_row(png, rows.data() + size_t{y} * kWidth * channels);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG at quality 100 of the blocks (RGB) or of their inks (CMYK, stored inverted as
// Adobe's files hold it), with the profile in APP2 markers.
std::vector<uint8_t> MakeJpeg(const std::vector<uint8_t>& icc, bool cmyk) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!icc.empty())
        jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned>(icc.size()));
    std::vector<uint8_t> rows = cmyk ? Inks() : Pixels(3);
    if (cmyk)
        for (uint8_t& v : rows)
            v = static_cast<uint8_t>(255 - v);
    const size_t stride = size_t{kWidth} * cinfo.input_components;
    while (cinfo.next_scanline < kHeight) {
        JSAMPROW row = rows.data() + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// An RGB or CMYK TIFF of the blocks with the profile.
std::vector<uint8_t> MakeTiff(const CTempDir& dir, const std::vector<uint8_t>& icc, bool cmyk) {
    const std::string path = dir.file("made.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    const int spp = cmyk ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    if (!icc.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.data());
    std::vector<uint8_t> rows = cmyk ? Inks() : Pixels(3);
    for (uint32_t y = 0; y < kHeight; ++y)
        TIFFWriteScanline(tif, rows.data() + size_t{y} * kWidth * spp, y, 0);
    TIFFClose(tif);
    return ReadBytes(path);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutChunk(std::vector<uint8_t>& out, const char* name, const uint8_t* data, size_t size) {
    out.insert(out.end(), name, name + 4);
    PutU32(out, static_cast<uint32_t>(size));
    out.insert(out.end(), data, data + size);
    if (size % 2)
        out.push_back(0);
}

// A lossless WebP of the blocks in the extended layout, with the profile in ICCP.
std::vector<uint8_t> MakeWebp(const std::vector<uint8_t>& icc) {
    const std::vector<uint8_t> rgb = Pixels(3);
    uint8_t* coded = nullptr;
    const size_t codedSize = WebPEncodeLosslessRGB(rgb.data(), kWidth, kHeight, kWidth * 3, &coded);
    EXPECT_GT(codedSize, 20u);
    // The simple file's one chunk (after RIFF size WEBP) is the VP8L chunk.
    std::vector<uint8_t> body = {'W', 'E', 'B', 'P'};
    const uint8_t header[10] = {0x20,  // ICC profile present
                                0,    0, 0, uint8_t(kWidth - 1), 0, 0, uint8_t(kHeight - 1), 0, 0};
    PutChunk(body, "VP8X", header, sizeof header);
    PutChunk(body, "ICCP", icc.data(), icc.size());
    body.insert(body.end(), coded + 12, coded + codedSize);
    WebPFree(coded);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    PutU32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

bool HaveTool(const char* name) {
    return RunCommand(std::string("command -v ") + name + " >/dev/null") == 0;
}

Image Decode(const std::vector<uint8_t>& bytes, int type, bool convert) {
    color::setConvertToSrgb(convert);
    Image image;
    EXPECT_TRUE(decode(image, bytes.data(), bytes.size(), type)) << image.lastError();
    color::setConvertToSrgb(true);
    return image;
}

// transicc's sRGB pixels (relative colorimetric, black point compensation) for the
// samples, three or four a pixel (CMYK in 0..255 ink).
std::vector<uint8_t> Transicc(const CTempDir& dir, const std::vector<uint8_t>& icc,
                              const std::vector<uint8_t>& samples, int channels) {
    const std::string profile = dir.file("profile.icc");
    WriteBytes(profile, icc);
    std::ostringstream in;
    for (size_t i = 0; i < samples.size(); i += channels) {
        for (int c = 0; c < channels; ++c)
            in << (channels == 4 ? samples[i + c] / 2.55 : samples[i + c]) << ' ';
        in << '\n';
    }
    const std::string input = dir.file("transicc.in");
    const std::string text = in.str();
    WriteBytes(input, std::vector<uint8_t>(text.begin(), text.end()));
    std::string said;
    EXPECT_EQ(RunCommand("transicc -t1 -b -n -s -i" + Quoted(profile) + " < " + Quoted(input) +
                             " 2>/dev/null",
                         &said),
              0);
    std::istringstream out(said);
    std::vector<uint8_t> rgb;
    double v = 0;
    while (out >> v)
        rgb.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))));
    EXPECT_EQ(rgb.size(), samples.size() / channels * 3);
    return rgb;
}

// Red, green, blue of each pixel as shown, top row first.
std::vector<uint8_t> ShownRgb(const Image& image) {
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < image.height(); ++y)
        for (uint32_t x = 0; x < image.width(); ++x) {
            const RgbQuad c = Shown(image, x, y);
            rgb.insert(rgb.end(), {c.red, c.green, c.blue});
        }
    return rgb;
}

// Samples differing by more than one level.
size_t Beyond1(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t wrong = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        wrong += std::abs(int{a[i]} - int{b[i]}) > 1;
    return wrong + (a.size() != b.size());
}

}  // namespace

TEST(ColourProfiles, PicturesReadAsTransiccConvertsTheirPixels) {
    if (!HaveTool("transicc"))
        GTEST_SKIP() << "transicc (liblcms2-utils) is not installed";
    CTempDir dir;
    const std::vector<uint8_t> p3 = RgbProfile(kDisplayP3, 0);
    const std::vector<uint8_t> adobe = RgbProfile(kAdobeRgb, kAdobeGamma);
    const std::vector<uint8_t> cmyk = CmykProfile();
    ASSERT_GT(cmyk.size(), 128u);
    const std::vector<uint8_t> cmykTiff = MakeTiff(dir, cmyk, true);
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        int type;
        std::vector<uint8_t> profile;  // as transicc is given it
        bool inks;                     // the file holds Inks(), else RGB as read unconverted
    };
    std::vector<Case> cases = {
        {"PNG Display P3", MakePng({p3}, 3), IMAGE_TYPE_PNG, p3, false},
        {"PNG Adobe RGB with alpha", MakePng({adobe}, 4), IMAGE_TYPE_PNG, adobe, false},
        {"PNG paletted Display P3", MakePng({p3}, 3, true), IMAGE_TYPE_PNG, p3, false},
        {"PNG cHRM and gAMA", MakePng({{}, &kAdobeRgb, 1 / kAdobeGamma}, 3), IMAGE_TYPE_PNG,
         RgbProfile(kAdobeRgb, kAdobeGamma), false},
        {"PNG cHRM alone", MakePng({{}, &kDisplayP3, 0}, 3), IMAGE_TYPE_PNG, p3, false},
        {"JPEG Display P3", MakeJpeg(p3, false), IMAGE_TYPE_JPG, p3, false},
        {"JPEG CMYK", MakeJpeg(cmyk, true), IMAGE_TYPE_JPG, cmyk, true},
        {"TIFF Adobe RGB", MakeTiff(dir, adobe, false), IMAGE_TYPE_TIF, adobe, false},
        {"TIFF CMYK", cmykTiff, IMAGE_TYPE_TIF, cmyk, true},
        {"WebP Display P3", MakeWebp(p3), IMAGE_TYPE_WEBP, p3, false},
    };
    if (HaveTool("cjxl")) {
        const std::string png = dir.file("p3.png"), jxl = dir.file("p3.jxl");
        WriteBytes(png, MakePng({p3}, 3));
        ASSERT_EQ(RunCommand("cjxl -q 100 " + Quoted(png) + " " + Quoted(jxl) + " 2>/dev/null"), 0);
        cases.push_back({"JPEG XL Display P3", ReadBytes(jxl), IMAGE_TYPE_JXL, p3, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Image stored = Decode(c.bytes, c.type, false);
        const Image converted = Decode(c.bytes, c.type, true);
        ASSERT_TRUE(converted.isValid());
        EXPECT_EQ(converted.bpp(), stored.bpp());
        EXPECT_EQ(converted.lastError(), "");
        const std::vector<uint8_t> expected = c.inks
                                                  ? Transicc(dir, c.profile, Inks(), 4)
                                                  : Transicc(dir, c.profile, ShownRgb(stored), 3);
        EXPECT_EQ(Beyond1(ShownRgb(converted), expected), 0u);
        if (!c.inks) {
            // The conversion did something (the primaries move), and alpha stayed.
            EXPECT_GT(Beyond1(ShownRgb(converted), ShownRgb(stored)), 0u);
            EXPECT_EQ(converted.alphaIsValid(), stored.alphaIsValid());
            for (uint32_t y = 0; stored.alphaIsValid() && y < kHeight; ++y)
                for (uint32_t x = 0; x < kWidth; ++x)
                    ASSERT_EQ(converted.alphaAt(x, y), stored.alphaAt(x, y));
        }
    }
}

TEST(ColourProfiles, SrgbDescriptionsAndDamagedProfilesLeaveThePixelsAsStored) {
    // A profile whose header lost its signature ("acsp" at byte 36).
    std::vector<uint8_t> damaged = RgbProfile(kDisplayP3, 0);
    damaged[36] = 'x';
    const std::vector<uint8_t> cmyk = CmykProfile();
    ASSERT_GT(cmyk.size(), 128u);
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        int type;
        const char* warning;  // a piece of the warning, "" for none
    };
    const Case cases[] = {
        {"no description", MakePng({}, 3), IMAGE_TYPE_PNG, ""},
        {"gAMA 1/2.2 alone", MakePng({{}, nullptr, 0.45455}, 3), IMAGE_TYPE_PNG, ""},
        {"sRGB's cHRM and gAMA", MakePng({{}, &color::kSrgbPrimaries, 0.45455}, 3), IMAGE_TYPE_PNG,
         ""},
        {"an sRGB chunk", MakePng({{}, nullptr, 0.45455, true}, 3), IMAGE_TYPE_PNG, ""},
        {"an sRGB profile", MakePng({RgbProfile(color::kSrgbPrimaries, 0)}, 3), IMAGE_TYPE_PNG, ""},
        {"a damaged profile", MakeJpeg(damaged, false), IMAGE_TYPE_JPG,
         "JPEG: its colour profile is damaged"},
        {"a CMYK profile on RGB pixels", MakeJpeg(cmyk, false), IMAGE_TYPE_JPG,
         "JPEG: its colour profile is not one for its pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Image stored = Decode(c.bytes, c.type, false);
        const Image converted = Decode(c.bytes, c.type, true);
        EXPECT_EQ(ShownRgb(converted), ShownRgb(stored));
        EXPECT_NE(converted.lastError().find(c.warning), std::string::npos)
            << converted.lastError();
        if (*c.warning == '\0') {
            EXPECT_EQ(converted.lastError(), "");
        }
    }
    // A damaged CMYK profile: the inks are converted as without one, with a warning.
    std::vector<uint8_t> cut = cmyk;
    cut[36] = 'x';
    const std::vector<uint8_t> plain = MakeJpeg({}, true);
    const Image withCut = Decode(MakeJpeg(cut, true), IMAGE_TYPE_JPG, true);
    EXPECT_EQ(ShownRgb(withCut), ShownRgb(Decode(plain, IMAGE_TYPE_JPG, true)));
    EXPECT_NE(withCut.lastError().find("JPEG: its colour profile is damaged"), std::string::npos)
        << withCut.lastError();
}
