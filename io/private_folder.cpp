// The run's private folder: mkdtemp under the runtime folder (mode 0700), removed at
// the end.
#include "io/private_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

CPrivateFolder::CPrivateFolder(std::string parent) : m_strParent(std::move(parent)) {}

CPrivateFolder::~CPrivateFolder() {
    if (m_strPath.empty())
        return;
    std::error_code ec;
    fs::remove_all(m_strPath, ec);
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
    return m_strPath;
}
