// The .icns writer: header, chunk types, lengths and PNG payloads, byte by byte; sizes it
// has no entry for. Qt's reader reads the files back in tests/readers/.
#include "kit/codecs/icns.h"

#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

namespace {

uint32_t U32be(const std::vector<uint8_t>& b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

}  // namespace

TEST(IcnsWriter, ChunksOfEverySizeInOrderWithTheirLengths) {
    std::vector<Image> images;
    for (uint32_t size : {1024u, 16u, 512u, 32u, 64u, 256u, 128u})
        images.push_back(TrueColorPicture(size, size, true));
    std::vector<const Image*> pointers;
    for (const Image& image : images)
        pointers.push_back(&image);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(codecs::encodeIcns(pointers, file, error)) << error;
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "icns");
    EXPECT_EQ(U32be(file, 4), file.size());

    const std::pair<const char*, uint32_t> expected[] = {
        {"ic04", 16},  {"ic05", 32},  {"ic11", 32},  {"ic12", 64},  {"ic07", 128},
        {"ic08", 256}, {"ic13", 256}, {"ic09", 512}, {"ic14", 512}, {"ic10", 1024}};
    size_t at = 8;
    for (const auto& [type, size] : expected) {
        SCOPED_TRACE(type);
        ASSERT_LE(at + 8, file.size());
        EXPECT_EQ(std::string(file.begin() + at, file.begin() + at + 4), type);
        const uint32_t length = U32be(file, at + 4);
        ASSERT_LE(at + length, file.size());
        Image png;
        ASSERT_TRUE(decode(png, file.data() + at + 8, length - 8, IMAGE_TYPE_PNG, 0))
            << png.lastError();
        EXPECT_EQ(png.width(), size);
        for (const Image& image : images) {
            if (image.width() == size) {
                EXPECT_EQ(MaxDifference(png, image), 0);
            }
        }
        at += length;
    }
    EXPECT_EQ(at, file.size());
}

TEST(IcnsWriter, WritesOnlyTheSizesGivenAndRefusesOthers) {
    const Image small = TrueColorPicture(16, 16, false);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(codecs::encodeIcns({&small}, file, error)) << error;
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "ic04");
    EXPECT_EQ(U32be(file, 12) + 8, file.size());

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
