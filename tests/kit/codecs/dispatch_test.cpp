// Load and save dispatch: errors that do not depend on a format, and atomic writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "support/temp_dir.h"

using namespace kit;

// Covers a missing path, a folder, an empty file and bytes of no known format. Each error must
// name its own cause.
TEST(CodecDispatch, FilesThatCannotBeDecodedGiveAClearError) {
    CTempDir dir;
    std::ofstream(dir.file("empty.png")).close();
    std::ofstream(dir.file("text.png")) << "hello, this is not a picture";
    struct Case {
        std::string path;
        int type;
        const char* needle;
    };
    // The last two cases pass an unknown type, so the `.png` name does not decide the format and
    // detection by content runs.
    for (const Case& c : {Case{dir.file("missing.png"), IMAGE_TYPE_PNG, "cannot open"},
                          Case{dir.path(), IMAGE_TYPE_PNG, "folder"},
                          Case{dir.file("empty.png"), IMAGE_TYPE_UNKNOWN, "empty"},
                          Case{dir.file("text.png"), IMAGE_TYPE_UNKNOWN, "unrecognised"}}) {
        Image image;
        // The image starts valid, so the check below shows that a failed load leaves it invalid.
        ASSERT_TRUE(image.create(2, 2, 24));
        EXPECT_FALSE(load(image, c.path, c.type));
        EXPECT_FALSE(image.isValid()) << c.path;
        EXPECT_NE(image.lastError().find(c.needle), std::string::npos)
            << c.path << ": " << image.lastError();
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
    // Neither failed save left any file behind, partial or temporary.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The second, shorter write must leave exactly its own byte, with nothing of the 3-byte file after
// it.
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
    // The target is a non-empty folder, so the rename onto it cannot happen.
    EXPECT_FALSE(writeFileAtomic(dir.file("taken"), first, 3, error));
    EXPECT_FALSE(error.empty());
    // The parent folder does not exist.
    EXPECT_FALSE(writeFileAtomic(dir.file("no/such/folder/out.bin"), first, 3, error));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // Only these two entries means the failed writes left no temporary file.
    EXPECT_EQ(entries, 2u);  // out.bin and taken

    // The limit is the largest size read, and 0 is below the 1-byte file.
    EXPECT_FALSE(readFile(target, 0, back, error));
    EXPECT_NE(error.find("too large"), std::string::npos);
}

// Whatever readFileKept holds between calls, each read must match the disk after a same-size
// rewrite in place, an atomic replace and a truncation.
TEST(KeptRead, GivesTheBytesOnDiskAfterEveryKindOfChange) {
    CTempDir dir;
    const std::string path = dir.file("data.bin");
    std::string error;
    auto expectReads = [&](const std::vector<uint8_t>& want, const char* label) {
        std::shared_ptr<const BulkBytes> kept;
        ASSERT_TRUE(readFileKept(path, 1000, kept, error)) << label << ": " << error;
        ASSERT_TRUE(kept) << label;
        EXPECT_EQ(std::vector<uint8_t>(kept->begin(), kept->end()), want) << label;
    };
    const std::vector<uint8_t> first{1, 2, 3, 4, 5}, second{6, 7, 8, 9, 10}, shorter{6, 7};
    ASSERT_TRUE(writeFileAtomic(path, first.data(), first.size(), error)) << error;
    expectReads(first, "written");
    // A second read of the unchanged file must give the same bytes.
    expectReads(first, "read again");
    {
        // Opening with both in and out overwrites without truncating, so the size stays 5 and only
        // the content changes.
        std::ofstream inPlace(path, std::ios::binary | std::ios::in | std::ios::out);
        inPlace.write(reinterpret_cast<const char*>(second.data()), 5);
    }
    expectReads(second, "rewritten in place, same size");
    ASSERT_TRUE(writeFileAtomic(path, first.data(), first.size(), error)) << error;
    expectReads(first, "replaced by another file");
    // The file becomes {1, 2} and then {6, 7}, so both its size and its bytes differ from the last
    // read.
    std::filesystem::resize_file(path, 2);
    {
        std::ofstream inPlace(path, std::ios::binary | std::ios::in | std::ios::out);
        inPlace.write(reinterpret_cast<const char*>(shorter.data()), 2);
    }
    expectReads(shorter, "shrunk");

    // The errors are those of readFile, and a failed read hands out nothing.
    std::shared_ptr<const BulkBytes> none;
    // A 1-byte limit against the 2-byte file.
    EXPECT_FALSE(readFileKept(path, 1, none, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_FALSE(none);
    EXPECT_FALSE(readFileKept(dir.file("missing"), 1000, none, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}
