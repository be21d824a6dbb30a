// Load and save dispatch: errors that do not depend on a format, and atomic writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "support/temp_dir.h"

using namespace kit;

TEST(CodecDispatch, FilesThatCannotBeDecodedGiveAClearError) {
    CTempDir dir;
    std::ofstream(dir.file("empty.png")).close();
    std::ofstream(dir.file("text.png")) << "hello, this is not a picture";
    struct Case {
        std::string path;
        int type;
        const char* needle;
    };
    for (const Case& c : {Case{dir.file("missing.png"), IMAGE_TYPE_PNG, "cannot open"},
                          Case{dir.path(), IMAGE_TYPE_PNG, "folder"},
                          Case{dir.file("empty.png"), IMAGE_TYPE_UNKNOWN, "empty"},
                          Case{dir.file("text.png"), IMAGE_TYPE_UNKNOWN, "unrecognised"}}) {
        Image image;
        ASSERT_TRUE(image.create(2, 2, 24));
        EXPECT_FALSE(load(image, c.path, c.type));
        EXPECT_FALSE(image.isValid()) << c.path;
        EXPECT_NE(image.lastError().find(c.needle), std::string::npos) << c.path << ": " << image.lastError();
    }
}

TEST(CodecDispatch, ANegativePageIsRefused) {
    const uint8_t bytes[] = {0};
    Image image;
    EXPECT_FALSE(decode(image, bytes, 1, IMAGE_TYPE_PNG, -1));
    EXPECT_NE(image.lastError().find("page"), std::string::npos);
}

TEST(CodecDispatch, SavingAnEmptyImageOrAnUnwritableTypeWritesNothing) {
    CTempDir dir;
    Image empty;
    EXPECT_FALSE(save(empty, dir.file("a.bmp"), IMAGE_TYPE_BMP));
    EXPECT_FALSE(empty.lastError().empty());
    Image image;
    ASSERT_TRUE(image.create(2, 2, 24));
    EXPECT_FALSE(save(image, dir.file("a.xyz"), IMAGE_TYPE_UNKNOWN));
    EXPECT_NE(image.lastError().find("not supported"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(AtomicWrite, ReplacesWholeOrLeavesTheTargetAlone) {
    CTempDir dir;
    const std::string target = dir.file("out.bin");
    std::string error;
    const uint8_t first[] = {1, 2, 3};
    ASSERT_TRUE(writeFileAtomic(target, first, 3, error)) << error;
    const uint8_t second[] = {9};
    ASSERT_TRUE(writeFileAtomic(target, second, 1, error)) << error;
    std::vector<uint8_t> back;
    ASSERT_TRUE(readFile(target, 100, back, error));
    EXPECT_EQ(back, std::vector<uint8_t>{9});

    // A folder in the way of the rename: the write fails and leaves no temporary file.
    std::filesystem::create_directory(dir.file("taken"));
    std::ofstream(dir.file("taken/inner")) << "x";
    EXPECT_FALSE(writeFileAtomic(dir.file("taken"), first, 3, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writeFileAtomic(dir.file("no/such/folder/out.bin"), first, 3, error));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2u);  // out.bin and taken

    EXPECT_FALSE(readFile(target, 0, back, error));
    EXPECT_NE(error.find("too large"), std::string::npos);
}
