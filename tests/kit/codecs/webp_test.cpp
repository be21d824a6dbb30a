// WebP: still pictures read as dwebp reads them (lossless and lossy, with and without
// alpha), animations page by page as the GIF they came from shows, the probe telling what
// the decode gives, bad input failing with its reason, and lossless writing that dwebp
// reads back to the same pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "kit/page_info.h"
#include "magick_pixels.h"
#include "picture_codec_test_util.h"
#include "support/temp_dir.h"

using namespace kit;
using picturetest::Pattern;

namespace {

// The pixels dwebp decodes from a file, as a kit image read back from its PAM output.
Image Dwebp(const CTempDir& dir, const std::string& webp) {
    const std::string pam = dir.file("dwebp.pam");
    // PAM keeps dwebp's alpha channel, which PNG output would too, but PAM needs no decoder of its
    // own.
    EXPECT_EQ(RunCommand("dwebp -quiet -pam " + Quoted(webp) + " -o " + Quoted(pam)), 0) << webp;
    MagickPixels theirs;
    EXPECT_TRUE(ReadWithMagick(Quoted(pam), theirs)) << webp;
    Image image;
    EXPECT_TRUE(image.create(theirs.width, theirs.height, 24));
    // The picture gets an alpha channel, so transparency decoded by dwebp is kept for the
    // comparison.
    image.alphaCreate();
    for (uint32_t y = 0; y < theirs.height; ++y)
        for (uint32_t x = 0; x < theirs.width; ++x)
            image.setPixelColor(x, theirs.height - 1 - y, theirs.at(x, y), true);
    return image;
}

void ExpectSamePixels(const Image& ours, const Image& theirs, const std::string& label) {
    // Differences counts the pixels that differ, so zero means identical.
    EXPECT_EQ(picturetest::Differences(ours, theirs, label), 0u) << label;
}

Image Load(const std::string& path, int page = 0) {
    Image image;
    // On failure the loader's own error text appears in the message.
    EXPECT_TRUE(load(image, path, IMAGE_TYPE_WEBP, page)) << path << ": " << image.lastError();
    return image;
}

}  // namespace

TEST(WebpRead, StillPicturesReadAsDwebpReadsThem) {
    CTempDir dir;
    struct Case {
        const char* name;
        bool alpha;
        const char* options;  // for cwebp
    };
    // -exact keeps the colour of fully transparent pixels, so the lossless alpha case can still be
    // compared to its source pixel by pixel.
    const Case cases[] = {
        {"lossless", false, "-lossless"},
        {"lossless_alpha", true, "-lossless -exact"},
        {"lossy", false, "-q 70"},
        {"lossy_alpha", true, "-q 70 -alpha_q 80"},
    };
    for (const Case& c : cases) {
        const std::string png = dir.file(std::string(c.name) + ".png");
        Image source = Pattern(37, 21, c.alpha);
        ASSERT_TRUE(save(source, png, IMAGE_TYPE_PNG));
        const std::string webp = dir.file(std::string(c.name) + ".webp");
        ASSERT_EQ(RunCommand("cwebp -quiet " + std::string(c.options) + " " + Quoted(png) + " -o " +
                             Quoted(webp)),
                  0)
            << c.name;
        const Image ours = Load(webp);
        EXPECT_EQ(ours.bpp(), 24) << c.name;
        EXPECT_EQ(ours.alphaIsValid(), c.alpha) << c.name;
        EXPECT_EQ(ours.numFrames(), 1) << c.name;
        ExpectSamePixels(ours, Dwebp(dir, webp), c.name);
        // Only lossless files must reproduce the source; lossy ones are held to dwebp's output
        // alone.
        if (std::string(c.options).find("lossless") != std::string::npos)
            ExpectSamePixels(ours, source, std::string(c.name) + " against the source");

        // The header tells what the decode gives.
        PageInfo info;
        std::string error;
        // IMAGE_TYPE_UNKNOWN makes the probe find the type from the content.
        ASSERT_TRUE(probe(info, webp, IMAGE_TYPE_UNKNOWN, 0, error)) << error;
        PageInfo decoded = PageInfo::of(ours);
        EXPECT_EQ(info.type, IMAGE_TYPE_WEBP) << c.name;
        // The type was checked above; type and frame are taken from the decoded picture so the
        // equality compares every other field.
        info.type = decoded.type, info.frame = decoded.frame;
        EXPECT_EQ(info, decoded) << c.name;
    }
}

TEST(WebpRead, AnimationFramesArePagesComposedAsTheGifShowsThem) {
    CTempDir dir;
    // Frames of different extents and offsets, some with transparency, with each disposal.
    const std::string gif = dir.file("moving.gif");
    // Five frames: a red full canvas, then blue, green and a yellow circle on a transparent
    // background, each placed at an offset, and a white square at the origin; the frames cover the
    // disposals none, background and previous.
    ASSERT_EQ(RunCommand("convert -dispose none -page 30x20+0+0 -size 30x20 xc:red "
                         "-dispose background -page +5+5 -size 10x8 xc:blue "
                         "-dispose previous -page +12+3 -size 6x6 xc:green "
                         "-dispose none -page +20+12 \\( -size 9x7 xc:none -fill yellow "
                         "-draw 'circle 4,3 4,1' \\) -page +0+0 -size 4x4 xc:white " +
                         Quoted(gif)),
              0);
    const std::string webp = dir.file("moving.webp");
    ASSERT_EQ(RunCommand("gif2webp -quiet " + Quoted(gif) + " -o " + Quoted(webp)), 0);
    // The kit's own GIF reader gives the reference for each page, so the WebP pages must compose
    // the frames the same way.
    for (int page = 0; page < 5; ++page) {
        const std::string label = "page " + std::to_string(page);
        Image theirs;
        ASSERT_TRUE(load(theirs, gif, IMAGE_TYPE_GIF, page)) << theirs.lastError();
        const Image ours = Load(webp, page);
        EXPECT_EQ(ours.numFrames(), 5) << label;
        EXPECT_EQ(ours.bpp(), 24) << label;
        ExpectSamePixels(ours, theirs, label);
    }
    Image beyond;
    // Page 5 is one past the last of the five pages.
    EXPECT_FALSE(load(beyond, webp, IMAGE_TYPE_WEBP, 5));
    EXPECT_NE(beyond.lastError().find("page 5 does not exist: the file has 5 pages"),
              std::string::npos)
        << beyond.lastError();
}

TEST(WebpRead, BadInputFailsWithItsReason) {
    CTempDir dir;
    const std::string png = dir.file("bad.png");
    Image source = Pattern(64, 64, true);
    ASSERT_TRUE(save(source, png, IMAGE_TYPE_PNG));
    const std::string webp = dir.file("bad.webp");
    ASSERT_EQ(RunCommand("cwebp -quiet -lossless " + Quoted(png) + " -o " + Quoted(webp)), 0);
    const std::vector<uint8_t> good = ReadBytes(webp);
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> corrupt = good;
    // Every third byte from offset 40 on is flipped, leaving the file's start alone, so the
    // failure comes from damaged data and not from a bad signature.
    for (size_t i = 40; i < corrupt.size(); i += 3)
        corrupt[i] ^= 0x5A;
    // Each case gives a name, the bytes, the page asked for and text the error must contain. The
    // RIFF container with a WAVE form is a RIFF file but not WebP.
    picturetest::ExpectRefused(
        {
            {"empty", {}, 0, "WebP: the file is empty"},
            {"not WebP",
             {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
             0,
             "not a WebP file"},
            {"cut short",
             {good.begin(), good.begin() + static_cast<long>(good.size() / 2)},
             0,
             "the file is truncated"},
            {"corrupt", corrupt, 0, "corrupt"},
            {"second page of a still picture", good, 1, "page 1 does not exist"},
        },
        IMAGE_TYPE_WEBP);
}

TEST(WebpWrite, LosslessFilesReadBackInDwebpWithTheSamePixels) {
    CTempDir dir;
    Image palette;
    ASSERT_TRUE(palette.create(19, 13, 8));
    for (uint32_t y = 0; y < 13; ++y)
        for (uint32_t x = 0; x < 19; ++x)
            palette.setPixelIndex(x, y, static_cast<uint8_t>(x * 13 + y * 7));
    palette.setTransIndex(20);
    Image trueColour = Pattern(23, 11, false);
    trueColour.setTransIndex(0);  // no colour of the picture is the transparent colour
    trueColour.setTransColor(RgbQuad{1, 2, 3, 0});
    struct Case {
        const char* name;
        Image image;
        bool clearPixels;  // some pixels must come back fully transparent
    };
    const Case cases[] = {
        {"opaque", Pattern(31, 17, false), false},
        {"alpha", Pattern(31, 17, true), true},
        {"palette", palette, true},
        {"transparent colour unused", trueColour, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string("written_") + c.name + ".webp");
        Image image = c.image;
        // save takes a non-const image, so it gets a copy and c.image stays the reference.
        ASSERT_TRUE(save(image, path, IMAGE_TYPE_WEBP)) << c.name << ": " << image.lastError();
        const Image theirs = Dwebp(dir, path);
        ExpectSamePixels(c.image, theirs, c.name);
        // A pixel counts as clear only if dwebp gives it alpha 0.
        bool anyClear = false;
        for (uint32_t y = 0; y < theirs.height(); ++y)
            for (uint32_t x = 0; x < theirs.width(); ++x)
                anyClear = anyClear || theirs.alphaAt(x, y) == 0;
        EXPECT_EQ(anyClear, c.clearPixels) << c.name;
        // And our reader reads back what it wrote.
        ExpectSamePixels(Load(path), c.image, std::string(c.name) + " read back");
    }
}
