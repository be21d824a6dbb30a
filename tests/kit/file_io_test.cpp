// Writes in steps through a temporary file: creation failures, replacement, and
// placement that never replaces an existing name.
#include "kit/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/file_permissions.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

// Sorted so each listing can be compared with a fixed vector whatever order the directory iterator
// yields. While a PendingFile is alive, its temporary file shows up here too.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Uses EXPECT rather than ASSERT because the helper must return a value. On a failed read the test
// is marked failed and whatever bytes were read come back.
std::string Contents(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(readFile(path, 1000, bytes, error)) << error;
    return {bytes.begin(), bytes.end()};
}

// Every pending file written below holds these three bytes, so reading "new" rather than "old"
// shows whether a target was changed.
const uint8_t kBytes[] = {'n', 'e', 'w'};

// Three paths where nothing can be created: a missing parent, a parent that is a regular file, and
// a name that is itself a directory. The final listing and the empty folder show that no temporary
// file is left behind in any case.
TEST(PendingFile, CreationFailsWhereNoFileCanBeMade) {
    CTempDir dir;
    std::ofstream(dir.file("plain")) << "x";
    std::filesystem::create_directory(dir.file("folder"));
    for (const std::string& path :
         {dir.file("missing/out.bin"), dir.file("plain/out.bin"), dir.file("folder")}) {
        PendingFile file;
        std::string error;
        EXPECT_FALSE(file.create(path, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

TEST(PendingFile, PlaceNewNeverReplacesAndKeepsTheFileForTheNextName) {
    CTempDir dir;
    std::ofstream(dir.file("taken.bin")) << "old";
    // The link points at a name that does not exist, so a check that follows links would find
    // nothing there; placeNew still has to treat the link's own name as taken.
    ASSERT_EQ(::symlink("nowhere", dir.file("link.bin").c_str()), 0);
    std::string error;
    PendingFile file;
    // The file is created for taken.bin but placed under other names, so one pending file survives
    // two refusals and ends up at free.bin.
    ASSERT_TRUE(file.create(dir.file("taken.bin"), error)) << error;
    ASSERT_TRUE(file.write(kBytes, sizeof kBytes, error)) << error;
    // The name exists already (as the race leaves it): nothing there changes.
    EXPECT_EQ(file.placeNew(dir.file("taken.bin"), error), PendingFile::Placed::NameTaken);
    EXPECT_EQ(file.placeNew(dir.file("link.bin"), error), PendingFile::Placed::NameTaken);
    EXPECT_EQ(Contents(dir.file("taken.bin")), "old");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.bin")));
    EXPECT_EQ(file.placeNew(dir.file("free.bin"), error), PendingFile::Placed::Done) << error;
    EXPECT_EQ(Contents(dir.file("free.bin")), "new");
    // Only three names remain, so placing used up the temporary file rather than leaving a second
    // copy beside it.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"free.bin", "link.bin", "taken.bin"}));
    // The placed file must at least be readable by its owner.
    EXPECT_EQ(std::filesystem::status(dir.file("free.bin")).permissions() &
                  std::filesystem::perms::owner_read,
              std::filesystem::perms::owner_read);
}

TEST(PendingFile, ReplaceOverwritesAndAnUnplacedFileIsRemoved) {
    CTempDir dir;
    std::ofstream(dir.file("out.bin")) << "old";
    std::string error;
    {
        PendingFile file;
        ASSERT_TRUE(file.create(dir.file("out.bin"), error)) << error;
        ASSERT_TRUE(file.write(kBytes, sizeof kBytes, error)) << error;
        EXPECT_EQ(Names(dir.path()).size(), 2u);  // the target and the temporary file
    }
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.bin"});
    EXPECT_EQ(Contents(dir.file("out.bin")), "old");

    PendingFile file;
    ASSERT_TRUE(file.create(dir.file("out.bin"), error)) << error;
    // Replacing before any write fails, and the later write and replace still succeed on the same
    // object.
    EXPECT_FALSE(file.replace(error));  // nothing written yet
    ASSERT_TRUE(file.write(kBytes, sizeof kBytes, error)) << error;
    ASSERT_TRUE(file.replace(error)) << error;
    EXPECT_EQ(Contents(dir.file("out.bin")), "new");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.bin"});
}

// create and replace follow symbolic links: each link stays a link and the bytes land in its
// target, and a dangling link gets its missing target made.
TEST(PendingFile, ReplaceWritesThroughLinksAndRefusesAFileThatCannotBeOpenedForWriting) {
    CTempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    std::ofstream(dir.file("real/store.bin")) << "old";
    ASSERT_EQ(::symlink("real/store.bin", dir.file("link.bin").c_str()), 0);
    ASSERT_EQ(::symlink("real/later.bin", dir.file("dangling.bin").c_str()), 0);
    std::string error;
    for (const char* link : {"link.bin", "dangling.bin"}) {
        PendingFile file;
        ASSERT_TRUE(file.create(dir.file(link), error)) << error;
        ASSERT_TRUE(file.write(kBytes, sizeof kBytes, error)) << error;
        ASSERT_TRUE(file.replace(error)) << error;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link))) << link;
        EXPECT_EQ(Contents(dir.file(link)), "new") << link;
    }
    // later.bin exists only because replacing through the dangling link created it.
    EXPECT_EQ(Names(dir.file("real")), (std::vector<std::string>{"later.bin", "store.bin"}));

    // A read-only file is refused; a private one stays private when replaced.
    std::ofstream(dir.file("locked.bin")) << "old";
    std::ofstream(dir.file("private.bin")) << "old";
    std::filesystem::permissions(dir.file("locked.bin"), std::filesystem::perms::owner_read);
    std::filesystem::permissions(dir.file("private.bin"), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
    CFilePermissionsApply permissions;
    PendingFile locked;
    // A read-only target fails already at create, before any write, and the error text names the
    // file.
    EXPECT_FALSE(locked.create(dir.file("locked.bin"), error));
    EXPECT_NE(error.find("locked.bin"), std::string::npos) << error;
    EXPECT_EQ(Contents(dir.file("locked.bin")), "old");
    EXPECT_FALSE(writeFileAtomic(dir.file("locked.bin"), kBytes, sizeof kBytes, error));
    EXPECT_EQ(Contents(dir.file("locked.bin")), "old");
    // The replacement keeps the old file's owner-only mode exactly, so the check compares the
    // whole mode rather than one bit.
    ASSERT_TRUE(writeFileAtomic(dir.file("private.bin"), kBytes, sizeof kBytes, error)) << error;
    EXPECT_EQ(Contents(dir.file("private.bin")), "new");
    EXPECT_EQ(std::filesystem::status(dir.file("private.bin")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
