// HEIC and AVIF: pictures read as heif-convert reads them (with and without alpha), every
// top-level image a page with the primary first, recognition of each by content, and bad
// input failing with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "magick_pixels.h"
#include "picture_codec_test_util.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

// Writes the pictures as PNG files and encodes them into one file with heif-enc.
void Encode(const CTempDir& dir, const std::vector<Image>& pictures, const std::string& options,
            const std::string& out) {
    // Each PNG path is added after a space, so heif-enc gets the pictures in the order given; the
    // tests expect page i to match picture i.
    std::string inputs;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string png = dir.file("heif_in" + std::to_string(i) + ".png");
        Image copy = pictures[i];
        ASSERT_TRUE(save(copy, png, IMAGE_TYPE_PNG));
        inputs += " " + Quoted(png);
    }
    std::string said;
    // 2>&1 folds heif-enc's error output into `said`, which is printed when the exit status is not
    // 0. ASSERT_ in a void helper returns only from Encode, so the caller goes on and fails later.
    ASSERT_EQ(RunCommand("heif-enc " + options + inputs + " -o " + Quoted(out) + " 2>&1", &said), 0)
        << said;
}

// What heif-convert decodes: one PNG per top-level image, read back with our PNG reader.
std::vector<Image> HeifConvert(const CTempDir& dir, const std::string& file, size_t count) {
    const std::string out = dir.file("converted.png");
    std::string said;
    EXPECT_EQ(RunCommand("heif-convert " + Quoted(file) + " " + Quoted(out) + " 2>&1", &said), 0)
        << said;
    // The vector is sized before any read, so a PNG that fails to load leaves a default Image in
    // its slot and the EXPECT records the failure.
    std::vector<Image> pages(count);
    for (size_t i = 0; i < count; ++i) {
        // One image is written to the name given; for several, page i is read from
        // converted-(i+1).png, numbered from 1.
        const std::string name =
            count == 1 ? out : dir.file("converted-" + std::to_string(i + 1) + ".png");
        EXPECT_TRUE(load(pages[i], name, IMAGE_TYPE_PNG)) << name;
    }
    return pages;
}

}  // namespace

TEST(HeifRead, PicturesReadAsHeifConvertReadsThem) {
    CTempDir dir;
    const Image opaque = picturetest::Pattern(40, 26, false);
    const Image clear = picturetest::Pattern(33, 20, true);
    struct Case {
        const char* file;
        std::vector<Image> pictures;
        const char* options;
        int type;
    };
    // Each format is covered with and without alpha, and with two images that hold the alpha
    // picture first and then second; -A makes heif-enc write AVIF.
    const Case cases[] = {
        {"opaque.heic", {opaque}, "-q 70", IMAGE_TYPE_HEIC},
        {"alpha.heic", {clear}, "-q 70", IMAGE_TYPE_HEIC},
        {"opaque.avif", {opaque}, "-A -q 70", IMAGE_TYPE_AVIF},
        {"alpha.avif", {clear}, "-A -q 70", IMAGE_TYPE_AVIF},
        {"two.heic", {opaque, clear}, "-q 70", IMAGE_TYPE_HEIC},
        {"two.avif", {clear, opaque}, "-A -q 70", IMAGE_TYPE_AVIF},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.file);
        Encode(dir, c.pictures, c.options, path);
        const std::vector<Image> theirs = HeifConvert(dir, path, c.pictures.size());
        for (size_t page = 0; page < c.pictures.size(); ++page) {
            const std::string label = std::string(c.file) + " page " + std::to_string(page);
            // By content: the type given is the other HEIF format's.
            Image ours;
            // Loading under the wrong type requires the decoder to tell the format from the bytes,
            // and the type() check below shows which one it settled on.
            ASSERT_TRUE(load(ours, path,
                             c.type == IMAGE_TYPE_HEIC ? IMAGE_TYPE_AVIF : IMAGE_TYPE_HEIC,
                             static_cast<int>(page)))
                << label << ": " << ours.lastError();
            EXPECT_EQ(ours.type(), c.type) << label;
            EXPECT_EQ(ours.numFrames(), static_cast<int>(c.pictures.size())) << label;
            // Alpha does not change bpp, which stays 24; alphaIsValid alone tells whether the page
            // kept its alpha.
            EXPECT_EQ(ours.bpp(), 24) << label;
            EXPECT_EQ(ours.alphaIsValid(), c.pictures[page].alphaIsValid()) << label;
            EXPECT_EQ(picturetest::Differences(ours, theirs[page], label), 0u) << label;
        }
    }
}

TEST(HeifRead, BadInputFailsWithItsReason) {
    CTempDir dir;
    const std::string path = dir.file("bad.heic");
    Encode(dir, {picturetest::Pattern(24, 24, false)}, "-q 50", path);
    const std::vector<uint8_t> good = ReadBytes(path);
    ASSERT_GT(good.size(), 300u);
    // The ftyp box, then bytes that are no box.
    std::vector<uint8_t> corrupt(good.begin(), good.begin() + good[3]);
    corrupt.insert(corrupt.end(), 64, 0xEE);
    // For the file cut to a third, only the "HEIC: " prefix is required, not any particular
    // reason.
    picturetest::ExpectRefused(
        {
            {"empty", {}, 0, "HEIC: the file is empty"},
            {"no ftyp box",
             {0, 0, 0, 16, 'm', 'o', 'o', 'v', 'h', 'e', 'i', 'c', 0, 0, 0, 0},
             0,
             "no leading ftyp box"},
            {"cut short",
             {good.begin(), good.begin() + static_cast<long>(good.size() / 3)},
             0,
             "HEIC: "},
            {"second page of one image", good, 1, "page 1 does not exist: the file has 1 page"},
            {"boxes damaged", corrupt, 0, "HEIC: cannot read the file's boxes"},
        },
        IMAGE_TYPE_HEIC);
}
