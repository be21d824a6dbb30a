// The run's private folder: mkdtemp under the runtime folder (mode 0700), a lock file
// in it held for the run, removed at the end.
#include "io/private_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

constexpr const char* kLockName = "/.lock";

// Holds an exclusive lock on the folder's lock file for as long as the descriptor is
// open (the system drops it when the program ends, however it ends), then writes the
// process id into it: a file without one is still being made.
int LockFolder(const std::string& folder) {
    const int fd = ::open((folder + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the folder's lock file names a process and nobody holds its lock.
bool IsAbandoned(const std::string& folder) {
    const int fd = ::open((folder + kLockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool abandoned = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        char pid[32] = {};
        abandoned = ::read(fd, pid, sizeof pid - 1) > 0 && pid[0] >= '1' && pid[0] <= '9';
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return abandoned;
}

}  // namespace

CPrivateFolder::CPrivateFolder(std::string parent) : m_strParent(std::move(parent)) {}

CPrivateFolder::~CPrivateFolder() {
    if (m_strPath.empty())
        return;
    std::error_code ec;
    fs::remove_all(m_strPath, ec);
    if (m_nLockFile >= 0)
        ::close(m_nLockFile);
}

void CPrivateFolder::RemoveAbandoned(std::string parent) {
    if (parent.empty())
        parent = DefaultParent();
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (std::string_view(name).substr(0, 8) != "velmora-" || !it->is_directory(ec) ||
            it->is_symlink(ec))
            continue;
        if (IsAbandoned(it->path().string())) {
            std::error_code removeError;
            fs::remove_all(it->path(), removeError);
        }
    }
}

std::string CPrivateFolder::DefaultParent() {
    if (std::string runtime = AbsoluteVariable("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime;
    if (std::string cache = AbsoluteVariable("XDG_CACHE_HOME"); !cache.empty())
        return cache;
    if (std::string home = AbsoluteVariable("HOME"); !home.empty())
        return home + "/.cache";
    std::error_code ec;
    return fs::temp_directory_path(ec).string();
}

const std::string& CPrivateFolder::Path() {
    if (!m_strPath.empty())
        return m_strPath;
    const std::string parent = m_strParent.empty() ? DefaultParent() : m_strParent;
    // A missing cache folder is made as the XDG rules ask: for the user alone.
    std::error_code ec;
    if (!fs::exists(parent, ec) && fs::create_directories(parent, ec))
        fs::permissions(parent, fs::perms::owner_all, ec);
    std::string pattern = parent + "/velmora-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_strError = "cannot make a folder in " + parent + ": " + std::strerror(errno);
        return m_strPath;
    }
    m_strError.clear();
    m_strPath = pattern;
    m_nLockFile = LockFolder(m_strPath);
    return m_strPath;
}
