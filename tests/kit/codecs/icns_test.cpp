// The .icns writer: chunk types in order with their lengths, each entry read back in its
// form (PNG, 24-bit with its mask); sizes it has no entry for; what icns2png and Pillow
// read from our files. Qt's reader reads them in tests/readers/.
#include "kit/codecs/icns.h"

#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "icns_test_util.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;
using namespace icnstest;

namespace {

uint32_t U32be(const std::vector<uint8_t>& b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The test pictures by size, with alpha; the 16 px one paletted with a transparent index.
std::map<uint32_t, Image> Pictures(std::initializer_list<uint32_t> sizes) {
    std::map<uint32_t, Image> images;
    for (uint32_t size : sizes)
        images[size] = TrueColorPicture(size, size, true);
    if (images.count(16)) {
        images[16] = PalettePicture(16, 16, 8);
        images[16].setTransIndex(5);
    }
    return images;
}

std::vector<uint8_t> Encode(const std::map<uint32_t, Image>& images) {
    std::vector<const Image*> pointers;
    for (const auto& [size, image] : images)
        pointers.push_back(&image);
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(codecs::encodeIcns(pointers, file, error)) << error;
    return file;
}

}  // namespace

TEST(IcnsWriter, ChunksOfEverySizeInOrderEachReadBackAsWritten) {
    const std::map<uint32_t, Image> images = Pictures({1024, 16, 512, 32, 64, 256, 128});
    const std::vector<uint8_t> file = Encode(images);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "icns");
    EXPECT_EQ(U32be(file, 4), file.size());

    const std::pair<const char*, uint32_t> expected[] = {
        {"is32", 16},  {"s8mk", 16},  {"il32", 32},  {"l8mk", 32},  {"icp4", 16},
        {"icp5", 32},  {"ic11", 32},  {"ic12", 64},  {"ic07", 128}, {"ic08", 256},
        {"ic13", 256}, {"ic09", 512}, {"ic14", 512}, {"ic10", 1024}};
    size_t at = 8;
    for (const auto& [type, size] : expected) {
        SCOPED_TRACE(type);
        ASSERT_LE(at + 8, file.size());
        EXPECT_EQ(std::string(file.begin() + at, file.begin() + at + 4), type);
        const uint32_t length = U32be(file, at + 4);
        ASSERT_LE(at + length, file.size());
        // Masks hold a byte a pixel; PNG entries start with its signature.
        const std::string name = type;
        const std::string start(file.begin() + at + 8, file.begin() + at + 12);
        if (name.back() == 'k') {
            EXPECT_EQ(length, 8 + size * size);
        } else if (name[1] == 'c') {
            EXPECT_EQ(start, "\x89PNG");
        }
        at += length;
    }
    EXPECT_EQ(at, file.size());

    // Every entry but the masks is a page, equal to the picture written.
    for (int page = 0; page < 12; ++page) {
        Image read;
        ASSERT_TRUE(decode(read, file.data(), file.size(), IMAGE_TYPE_ICNS, page))
            << read.lastError();
        SCOPED_TRACE(read.pageLabel());
        EXPECT_EQ(read.numFrames(), 12);
        const auto source = images.find(read.width());
        ASSERT_NE(source, images.end());
        EXPECT_EQ(MaxDifference(read, source->second), 0);
    }
}

TEST(IcnsWriter, WritesOnlyTheSizesGivenAndRefusesOthers) {
    const Image small = TrueColorPicture(16, 16, false);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(codecs::encodeIcns({&small}, file, error)) << error;
    std::vector<std::string> types;
    for (size_t at = 8; at + 8 <= file.size(); at += U32be(file, at + 4))
        types.emplace_back(file.begin() + static_cast<long>(at),
                           file.begin() + static_cast<long>(at + 4));
    EXPECT_EQ(types, (std::vector<std::string>{"is32", "s8mk", "icp4"}));

    for (const Image& bad : {TrueColorPicture(48, 48, true), TrueColorPicture(32, 16, true)}) {
        EXPECT_FALSE(codecs::encodeIcns({&small, &bad}, file, error));
        EXPECT_EQ(error, "ICNS: no entry type holds a " + std::to_string(bad.width()) + "x" +
                             std::to_string(bad.height()) +
                             " image (16, 32, 64, 128, 256, 512 or 1024 square)");
        EXPECT_TRUE(file.empty());
    }
    EXPECT_FALSE(codecs::encodeIcns({}, file, error));
    EXPECT_EQ(error, "ICNS: no image to write");
}

// icns2png extracts the 24-bit entries with their masks, Pillow reads every size it lists:
// each the picture written.
TEST(IcnsWriter, OutsideReadersSeeThePicturesWritten) {
    const std::map<uint32_t, Image> images = Pictures({16, 32, 64, 128});
    CTempDir dir;
    const std::string path = dir.file("written.icns");
    WriteBytes(path, Encode(images));
    bool checked = false;
    const std::map<std::string, std::string> pngs = Icns2png(path, dir.file("icns2png"));
    for (const char* key : {"16x16x32", "32x32x32"}) {
        if (pngs.empty())
            break;
        SCOPED_TRACE(key);
        ASSERT_EQ(pngs.count(key), 1u);
        Image theirs;
        ASSERT_TRUE(load(theirs, pngs.at(key), IMAGE_TYPE_PNG, 0)) << theirs.lastError();
        EXPECT_EQ(MaxDifference(theirs, images.at(theirs.width())), 0);
        checked = true;
    }
    const std::string python = PillowPython();
    if (!python.empty()) {
        const std::map<std::string, std::string> reads = PillowReads(python, path);
        EXPECT_EQ(reads.size(), images.size());
        for (const auto& [size, image] : images) {
            const std::string key = std::to_string(size) + "x" + std::to_string(size);
            SCOPED_TRACE("Pillow " + key);
            ASSERT_EQ(reads.count(key), 1u);
            // Pillow reads a paletted PNG entry without its transparent index.
            Image seen = image;
            seen.setTransIndex(-1);
            std::string where;
            EXPECT_EQ(MaxDifference(seen, reads.at(key), &where), 0) << where;
        }
        checked = true;
    }
    if (!checked)
        GTEST_SKIP() << "neither icns2png (icnsutils) nor Pillow (python3-pil) is installed";
}
