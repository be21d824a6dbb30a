// JPEG XL: pictures read as djxl reads them (lossless exactly as encoded, lossy too, with
// and without alpha), animation frames as pages composed as the GIF they came from shows,
// the probe telling what the decode gives, and bad input failing with its reason.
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

namespace {

// Runs cjxl as input, output, then options, and folds its error output into the captured text so a
// failed encode shows cjxl's own message.
void Cjxl(const std::string& in, const std::string& options, const std::string& out) {
    std::string said;
    ASSERT_EQ(RunCommand("cjxl " + Quoted(in) + " " + Quoted(out) + " " + options + " 2>&1", &said),
              0)
        << said;
}

// Decodes one page as JPEG XL. EXPECT rather than ASSERT lets the test go on, so the checks after
// a failed load still report what came back.
Image Load(const std::string& path, int page = 0) {
    Image image;
    EXPECT_TRUE(load(image, path, IMAGE_TYPE_JXL, page)) << path << ": " << image.lastError();
    return image;
}

}  // namespace

TEST(JxlRead, PicturesReadAsDjxlReadsThem) {
    CTempDir dir;
    struct Case {
        const char* name;
        bool alpha;
        const char* options;
        bool lossless;
    };
    // cjxl distance 0 is lossless and distance 1 is lossy. Each is tried with and without alpha,
    // giving four files.
    const Case cases[] = {
        {"lossless", false, "-d 0", true},
        {"lossless_alpha", true, "-d 0", true},
        {"lossy", false, "-d 1", false},
        {"lossy_alpha", true, "-d 1", false},
    };
    for (const Case& c : cases) {
        const std::string png = dir.file(std::string(c.name) + ".png");
        Image source = picturetest::Pattern(41, 23, c.alpha);
        ASSERT_TRUE(save(source, png, IMAGE_TYPE_PNG));
        const std::string jxl = dir.file(std::string(c.name) + ".jxl");
        Cjxl(png, c.options, jxl);
        const Image ours = Load(jxl);
        // Whatever the source, the decoder gives 24 bpp; alpha appears as a separate channel only
        // when the source had one.
        EXPECT_EQ(ours.bpp(), 24) << c.name;
        EXPECT_EQ(ours.alphaIsValid(), c.alpha) << c.name;
        EXPECT_EQ(ours.numFrames(), 1) << c.name;
        const std::string out = dir.file(std::string(c.name) + "_djxl.png");
        ASSERT_EQ(RunCommand("djxl " + Quoted(jxl) + " " + Quoted(out) + " 2>/dev/null"), 0);
        Image theirs;
        ASSERT_TRUE(load(theirs, out, IMAGE_TYPE_PNG)) << theirs.lastError();
        // Agreement with djxl's own PNG must be exact for lossless files and may be looser for
        // lossy ones, where the two decoders can round differently.
        EXPECT_EQ(picturetest::Differences(ours, theirs, c.name, c.lossless ? 0 : 1), 0u) << c.name;
        if (c.lossless) {
            // Lossless files must also reproduce the source pattern, so a fault shared with djxl
            // would still show.
            EXPECT_EQ(picturetest::Differences(ours, source, c.name), 0u) << c.name;
        }

        PageInfo info;
        std::string error;
        // With IMAGE_TYPE_UNKNOWN the probe has to recognise the format from the file's content.
        ASSERT_TRUE(probe(info, jxl, IMAGE_TYPE_UNKNOWN, 0, error)) << error;
        EXPECT_EQ(info.type, IMAGE_TYPE_JXL) << c.name;
        PageInfo decoded = PageInfo::of(ours);
        // Type and frame are taken from the decoded image, so the comparison holds every other
        // field the probe reports to what a full decode gives.
        info.type = decoded.type, info.frame = decoded.frame;
        EXPECT_EQ(info, decoded) << c.name;
    }
}

TEST(JxlRead, AnimationFramesArePagesComposedAsTheGifShowsThem) {
    CTempDir dir;
    // No frame is restored to the background: cjxl keeps such a frame on the canvas.
    const std::string gif = dir.file("moving.gif");
    // A 30x20 red canvas, then blue, green and yellow patches at their offsets and a 4x4 white
    // patch at the corner. The green patch's previous disposal takes it away before yellow is
    // drawn, so later pages check that its area reverts.
    ASSERT_EQ(RunCommand("convert -delay 10 -dispose none -page 30x20+0+0 -size 30x20 xc:red "
                         "-dispose none -page +5+5 -size 10x8 xc:blue "
                         "-dispose previous -page +12+3 -size 6x6 xc:green "
                         "-dispose none -page +20+12 -size 9x7 xc:yellow "
                         "-page +0+0 -size 4x4 xc:white " +
                         Quoted(gif)),
              0);
    const std::string jxl = dir.file("moving.jxl");
    Cjxl(gif, "-d 0", jxl);
    // Each of the five pages must match, exactly, the same page as our GIF reader composes it.
    for (int page = 0; page < 5; ++page) {
        const std::string label = "page " + std::to_string(page);
        Image theirs;
        ASSERT_TRUE(load(theirs, gif, IMAGE_TYPE_GIF, page)) << theirs.lastError();
        const Image ours = Load(jxl, page);
        EXPECT_EQ(ours.numFrames(), 5) << label;
        EXPECT_EQ(picturetest::Differences(ours, theirs, label), 0u) << label;
    }
    Image beyond;
    // Page 5 is one past the last page, and the error must name both the page asked for and the
    // page count.
    EXPECT_FALSE(load(beyond, jxl, IMAGE_TYPE_JXL, 5));
    EXPECT_NE(beyond.lastError().find("page 5 does not exist: the file has 5 pages"),
              std::string::npos)
        << beyond.lastError();
}

TEST(JxlRead, BadInputFailsWithItsReason) {
    CTempDir dir;
    const std::string png = dir.file("bad.png");
    Image source = picturetest::Pattern(64, 48, false);
    ASSERT_TRUE(save(source, png, IMAGE_TYPE_PNG));
    const std::string jxl = dir.file("bad.jxl");
    Cjxl(png, "-d 0", jxl);
    const std::vector<uint8_t> good = ReadBytes(jxl);
    ASSERT_GT(good.size(), 100u);
    std::vector<uint8_t> corrupt = good;
    // Every other byte from offset 20 is flipped. The first 20 stay whole, so the file is still
    // taken for JPEG XL and must fail as corrupt.
    for (size_t i = 20; i < corrupt.size(); i += 2)
        corrupt[i] ^= 0xA5;
    // Each case gives a name, the bytes, the page asked for and text the error must contain.
    picturetest::ExpectRefused(
        {
            {"empty", {}, 0, "JPEG XL: the file is empty"},
            {"not JPEG XL", {0xFF, 0xD8, 0xFF, 0xE0}, 0, "not a JPEG XL file"},
            {"cut short",
             {good.begin(), good.begin() + static_cast<long>(good.size() / 2)},
             0,
             "the file is truncated"},
            {"corrupt", corrupt, 0, "corrupt"},
            {"second page of a still picture", good, 1, "page 1 does not exist"},
        },
        IMAGE_TYPE_JXL);
}
