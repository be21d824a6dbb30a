// The header probe: for files of every format and their variants, each page's probed
// fields equal those of the decoded page, and the format's own probe answers (without
// decoding) where its header tells; damaged files fall back to the decoder's error.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "kit/codecs/codec_table.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

namespace {

const std::string kPlasma = "-seed 3 -size 40x30 plasma:";
// Starts with a space, unlike the ramp in the PNG test, so it can be appended straight after
// kPlasma.
const std::string kAlphaRamp =
    " \\( -size 40x30 gradient: -rotate 90 -resize 40x30! \\) -alpha off -compose copy_opacity "
    "-composite";
const std::string kFew =
    "-size 9x5 xc:red -fill blue -draw 'point 1,1' -fill lime -draw 'point 2,2' -fill yellow "
    "-draw 'point 3,3'";

struct ProbeCase {
    const char* file;
    std::string convert;  // ImageMagick arguments before the output file
    // False for the formats whose own probe is not required to answer Done here.
    bool headerTells;     // the format's probe answers every page without decoding
};

// What the format's own probe says of the page, without the decoder behind it.
codecs::Probed OwnProbe(const std::vector<uint8_t>& bytes, int type, int page, PageInfo& info) {
    // Returns Unknown when the type has no codec or its codec has no probe, so such formats fail
    // the Done check.
    const codecs::Codec* codec = codecs::findCodec(type);
    if (!codec || !codec->probe)
        return codecs::Probed::Unknown;
    // Passes the byte count for both size arguments.
    return codec->probe(bytes.data(), bytes.size(), bytes.size(), page, info);
}

}  // namespace

namespace kit {
// gtest finds PrintTo by argument-dependent lookup, so it must sit in namespace kit to print
// PageInfo values in failure messages.
void PrintTo(const PageInfo& p, std::ostream* os) {
    *os << "type " << p.type << " page " << p.frame << "/" << p.numFrames << " " << p.width << "x"
        << p.height << " " << p.bpp << "-bit alpha " << p.alpha << " transparent " << p.transIndex;
}
}  // namespace kit

TEST(Probe, EqualsTheDecodedPageForEveryFormat) {
    const ProbeCase cases[] = {
        {"grey.pgm", kPlasma + " -colorspace gray -depth 8", true},
        {"deep.pgm", kPlasma + " -colorspace gray -depth 16", true},
        {"rgb.ppm", kPlasma + " -depth 8", true},
        {"text.ppm", kPlasma + " -depth 8 -compress none", true},
        {"mono.pbm", kPlasma + " -monochrome", true},
        {"rgba.pam", kPlasma + kAlphaRamp + " -depth 8", true},
        {"palette2.png", "-size 9x5 xc:red -fill blue -draw 'point 1,1'", true},
        {"trns.png", kFew + " -fill none -draw 'color 0,4 point'", true},
        {"grey16.png", kPlasma + " -colorspace gray -depth 16", true},
        {"greyalpha.png", kPlasma + " -colorspace gray" + kAlphaRamp + " -depth 8", true},
        {"rgba.png", kPlasma + kAlphaRamp + " -depth 8 -interlace PNG", true},
        {"bilevel.png", "-size 9x5 xc:black -fill white -draw 'point 1,1' -type bilevel", true},
        {"grey.jpg", kPlasma + " -colorspace gray", true},
        {"rgb.jpg", kPlasma, true},
        {"cmyk.jpg", kPlasma + " -colorspace cmyk", true},
        {"palette.bmp", "rose: -colors 200 -type palette -compress none -define bmp:format=bmp3",
         true},
        {"rle.bmp", "rose: -colors 200 -type palette -compress RLE", true},
        {"rgb.bmp", "rose: -type truecolor -define bmp:format=bmp3", true},
        {"565.bmp", "rose: -define bmp:subtype=RGB565", true},
        {"alpha.bmp", kPlasma + kAlphaRamp, false},
        {"pages.tif", "rose: -colors 16 " + kPlasma + kAlphaRamp + " \\( rose: -orient LeftTop \\)",
         true},
        {"grey.tif", kPlasma + " -colorspace gray -depth 16", true},
        {"anim.gif", kFew + " \\( rose: -colors 64 \\)", false},
        {"icons.ico", "rose: \\( rose: -resize 16x16 \\)", false},
        {"rgb.tga", "rose: -compress RLE", true},
        {"palette.tga", "rose: -type palette", true},
        {"rgba.tga", kPlasma + kAlphaRamp, false},
        {"rgb.pcx", "rose:", true},
        {"palette.pcx", "rose: -type palette", true},
        {"rgb.ras", "rose:", true},
        {"palette.ras", "rose: -type palette", true},
        {"a.wbmp", "rose:", true},
        {"grey.pgx", "rose: -colorspace gray", true},
        {"a.jp2", "rose:", false},
        {"a.mng", "rose:", false},
    };
    CTempDir dir;
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        Shell("convert " + c.convert + " " + Quote(path));
        const std::vector<uint8_t> bytes = ReadBytes(path);
        const int type = kit::detectType(bytes.data(), bytes.size());
        Image first;
        // Page 0 is loaded first only to learn how many pages the file has. Each page is then
        // loaded and probed on its own.
        ASSERT_TRUE(kit::load(first, path, type, 0)) << first.lastError();
        for (int page = 0; page < first.numFrames(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            Image image;
            ASSERT_TRUE(kit::load(image, path, type, page)) << image.lastError();
            PageInfo info;
            std::string error;
            // The probe goes through kit::probe, so it may fall back to decoding. Only the
            // headerTells check below calls the format's probe alone.
            ASSERT_TRUE(kit::probe(info, path, type, page, error)) << error;
            EXPECT_EQ(info, PageInfo::of(image));
            // The colour count is compared as well as the PageInfo fields.
            EXPECT_EQ(info.numColors(), image.numColors());
            if (c.headerTells) {
                PageInfo own;
                EXPECT_EQ(OwnProbe(bytes, type, page, own), codecs::Probed::Done);
            }
        }
    }
}

TEST(Probe, FindsTheFormatByContentAndReportsTheDecodersErrors) {
    CTempDir dir;
    // A PNG saved under a .bmp name and probed with a BMP type hint: the format must come from the
    // content.
    const std::string png = dir.file("named.bmp");
    Shell("convert " + kPlasma + " png:" + Quote(png));
    PageInfo info;
    std::string error;
    ASSERT_TRUE(kit::probe(info, png, IMAGE_TYPE_BMP, 0, error)) << error;
    EXPECT_EQ(info.type, IMAGE_TYPE_PNG);
    EXPECT_EQ(info.width, 40u);

    // Pixel data cut short: the probe leaves it to the decoder, whose error is returned.
    for (const char* name : {"cut.ppm", "cut.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        Shell("convert rose: -type truecolor " + Quote(path));
        std::vector<uint8_t> bytes = ReadBytes(path);
        // Cutting 10 bytes leaves the header whole, so only the pixel data is short.
        bytes.resize(bytes.size() - 10);
        WriteBytes(path, bytes);
        Image image;
        EXPECT_FALSE(kit::load(image, path, IMAGE_TYPE_UNKNOWN, 0));
        EXPECT_FALSE(kit::probe(info, path, IMAGE_TYPE_UNKNOWN, 0, error));
        // The probe must return the same error text the loader sets.
        EXPECT_EQ(error, image.lastError());
    }
    EXPECT_FALSE(kit::probe(info, dir.file("missing.png"), IMAGE_TYPE_PNG, 0, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(Probe, ReadsOnWhenTheHeaderRunsPastTheFirstBytes) {
    // PNM headers whose width is cut at about 64 KiB, where the probe's first read ends.
    CTempDir dir;
    const std::string path = dir.file("long.pgm");
    // "P5\n#" is 4 bytes and the newline after the comment 1 more, so the width starts at offset
    // comment + 5. That runs from 65532 to 65537, putting the 64 KiB mark (65536) before, inside
    // and just after "3000". For example, comment 65529 puts the digits at 65534 to 65537.
    for (size_t comment = 65527; comment <= 65532; ++comment) {
        SCOPED_TRACE(comment);
        const std::string header = "P5\n#" + std::string(comment, 'x') + "\n3000 2\n255\n";
        std::vector<uint8_t> bytes(header.begin(), header.end());
        // 3000 × 2 pixels of one byte each, so the file also holds its full pixel data.
        bytes.resize(bytes.size() + 6000, 7);
        WriteBytes(path, bytes);
        PageInfo info;
        std::string error;
        ASSERT_TRUE(kit::probe(info, path, IMAGE_TYPE_PNM, 0, error)) << error;
        EXPECT_EQ(info.width, 3000u);
        EXPECT_EQ(info.height, 2u);
    }
}
