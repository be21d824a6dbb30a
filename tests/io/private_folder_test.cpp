// The run's private folder: where it is made, its rights, its removal, and the removal
// of folders that ended programs left behind.
#include "io/private_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(PrivateFolder, MadeOnFirstUseForTheOwnerAloneAndRemovedWithItsContent) {
    CTempDir runtime;
    std::string path;
    {
        CPrivateFolder folder(runtime.path());
        EXPECT_TRUE(fs::is_empty(runtime.path()));  // nothing until it is asked for
        // The first Path() call makes the folder, and later calls return the same path; the folder
        // sits directly in the given parent.
        path = folder.Path();
        ASSERT_FALSE(path.empty()) << folder.Error();
        EXPECT_EQ(folder.Path(), path);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(runtime.path()));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // Only the owner may read, write or enter the folder: the permission bits are exactly
        // 0700.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // A second object in the same parent gets a folder of its own.
        CPrivateFolder other(runtime.path());
        EXPECT_NE(other.Path(), path);
        fs::create_directory(path + "/PNG");
        std::ofstream(path + "/PNG/left.png") << "x";
    }
    // Leaving the block destroys both objects, and each removes its folder together with the
    // subfolder and file written into it.
    EXPECT_TRUE(fs::is_empty(runtime.path()));
}

TEST(PrivateFolder, FoldersLeftByEndedProgramsAreRemovedThoseInUseAreKept) {
    CTempDir runtime;
    CPrivateFolder live(runtime.path());
    const std::string livePath = live.Path();
    ASSERT_FALSE(livePath.empty()) << live.Error();
    // A program that ends without its clean-up (a signal) leaves its folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CPrivateFolder left(runtime.path());
        std::ofstream(left.Path() + "/left.png") << "x";
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::vector<std::string> leftBehind;
    // With the live folder left out, only the child's folder should remain in the list.
    for (const auto& entry : fs::directory_iterator(runtime.path()))
        if (entry.path() != livePath)
            leftBehind.push_back(entry.path().string());
    ASSERT_EQ(leftBehind.size(), 1u);
    // One being made this moment (no process id yet), one of another kind, and one
    // without a lock file stay.
    const std::string starting = runtime.file("velmora-Ab12Cd");
    const std::string other = runtime.file("other-Ef34Gh");
    const std::string unlocked = runtime.file("velmora-Gh56Ij");
    for (const std::string& folder : {starting, other, unlocked})
        fs::create_directory(folder);
    std::ofstream(starting + "/.lock");
    // The lock holds a process id and a newline; this folder is kept because of its name prefix,
    // not because of that number.
    std::ofstream(other + "/.lock") << "4242\n";

    // Only the child's folder goes; the live folder stays while its object still exists.
    CPrivateFolder::RemoveAbandoned(runtime.path());
    EXPECT_FALSE(fs::exists(leftBehind[0]));
    for (const std::string& folder : {livePath, starting, other, unlocked})
        EXPECT_TRUE(fs::exists(folder)) << folder;
}

TEST(PrivateFolder, UnwritableParentGivesAnEmptyPathAndTheReason) {
    // /proc takes no new folders, so Path() returns empty and Error() names the parent that
    // failed.
    CPrivateFolder folder("/proc/velmora-no-such-folder");
    EXPECT_EQ(folder.Path(), "");
    EXPECT_NE(folder.Error().find("/proc/velmora-no-such-folder"), std::string::npos);
}

// Sets the variables for the test's lifetime and puts the old values back.
class ScopedEnvironment {
public:
    // The earlier value, if there is one, is copied into m_old before being overwritten; a null
    // value unsets the variable.
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that had no earlier value is unset again, not set to empty.
    ~ScopedEnvironment() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // The name pointer is kept, not copied, so it must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(PrivateFolder, ParentFollowsTheXdgVariables) {
    struct Case {
        const char* runtime;
        const char* cache;
        const char* home;
        const char* expected;
    };
    // XDG_RUNTIME_DIR wins when it is an absolute path; when it is unset or empty, XDG_CACHE_HOME
    // is used; relative values of either are ignored, and HOME plus "/.cache" is the last
    // fallback.
    const Case cases[] = {
        {"/run/user/1000", "/home/u/.cache", "/home/u", "/run/user/1000"},
        {nullptr, "/home/u/.cache", "/home/u", "/home/u/.cache"},
        {"", "/var/cache/u", "/home/u", "/var/cache/u"},
        {"relative/run", "relative/cache", "/home/u", "/home/u/.cache"},
        {nullptr, nullptr, "/home/u", "/home/u/.cache"},
    };
    // The three guards are destroyed at the end of each pass, so every case starts from the
    // environment the test began with.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnvironment cache("XDG_CACHE_HOME", c.cache);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(CPrivateFolder::DefaultParent(), c.expected);
    }
}

}  // namespace
