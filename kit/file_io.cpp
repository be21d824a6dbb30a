// Whole-file reads, atomic writes and no-replace placement.
#include "kit/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit {

namespace {

std::string errnoText() {
    return std::strerror(errno);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool readFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& out,
              std::string& error) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open file: " + errnoText();
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "not a regular file";
        ::close(fd);
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        error = "file too large: " + std::to_string(st.st_size) + " bytes exceeds the limit of " +
                std::to_string(maxSize) + " bytes";
        ::close(fd);
        return false;
    }
    try {
        out.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        error = "out of memory reading the file";
        ::close(fd);
        return false;
    }
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // a file that shrank while read: keep what was there
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    ::close(fd);
    return true;
}

PendingFile::~PendingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

bool PendingFile::create(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + " is a folder";
        return false;
    }
    const std::string folder = folderOf(path);
    std::string temp = folder + "/.velmora-write-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a file in " + folder + ": " + errnoText();
        return false;
    }
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    fd_ = fd;
    temp_ = std::move(temp);
    target_ = path;
    return true;
}

bool PendingFile::write(const uint8_t* data, size_t size, std::string& error) {
    if (fd_ < 0) {
        error = "no file is open for writing";
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "write failed: " + errnoText();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // New files get the usual permissions (mkstemp makes them private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) {
        error = "cannot set permissions: " + errnoText();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error = "write failed: " + errnoText();
        return false;
    }
    return true;
}

bool PendingFile::replace(std::string& error) {
    if (temp_.empty() || fd_ >= 0) {
        error = "no written file to put in place";
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = "cannot replace " + target_ + ": " + errnoText();
        return false;
    }
    temp_.clear();
    return true;
}

PendingFile::Placed PendingFile::placeNew(const std::string& path, std::string& error) {
    if (temp_.empty() || fd_ >= 0) {
        error = "no written file to put in place";
        return Placed::Failed;
    }
    int result = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without the no-replace rename: a hard link fails on an
        // existing name just the same.
        result = ::link(temp_.c_str(), path.c_str());
        if (result == 0)
            ::unlink(temp_.c_str());
    }
    if (result == 0) {
        temp_.clear();
        return Placed::Done;
    }
    if (errno == EEXIST)
        return Placed::NameTaken;
    error = "cannot create " + path + ": " + errnoText();
    return Placed::Failed;
}

bool writeFileAtomic(const std::string& path, const uint8_t* data, size_t size,
                     std::string& error) {
    PendingFile file;
    return file.create(path, error) && file.write(data, size, error) && file.replace(error);
}

std::string programFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
    const std::string path(buffer.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace kit
