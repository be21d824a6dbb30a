// Whole-file reads (the last file kept per thread for repeated reads), atomic writes
// and no-replace placement.
#include "kit/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "kit/file_name.h"

namespace kit {

namespace {

std::string errnoText() {
    return std::strerror(errno);
}

// The folder of the path; "." (the working folder) for a bare file name.
std::string folderOf(const std::string& path) {
    const std::string_view folder = folderPart(path);
    return folder.empty() ? std::string(".") : std::string(folder);
}

// The file the path names once symbolic links are followed: a write goes to it, so a
// link stays a link. A link that names nothing yet gives the name it would create.
// Empty when the links go round in circles.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buffer(4096);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
            return {};
        std::string target(buffer.data(), static_cast<size_t>(n));
        current = target.front() == '/' ? target : folderOf(current) + "/" + target;
    }
    return {};
}

// Opens the file and checks that it is a regular file of at most maxSize bytes; -1 with an
// error text otherwise.
int openRegular(const std::string& path, size_t maxSize, struct stat& st, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open file: " + errnoText();
        return -1;
    }
    st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "not a regular file";
        ::close(fd);
        return -1;
    }
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        error = "file too large: " + std::to_string(st.st_size) + " bytes exceeds the limit of " +
                std::to_string(maxSize) + " bytes";
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads the opened file of the given size to its end, and closes it.
template <typename Bytes>
bool readOpened(int fd, off_t size, Bytes& out, std::string& error) {
    try {
        out.resize(static_cast<size_t>(size));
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

// What tells one state of a file from another without reading it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;   // nanoseconds

    bool operator==(const FileIdentity&) const = default;
};

int64_t nanoseconds(const struct timespec& t) {
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// A file changed this shortly before it was read may change again without its times
// moving (timestamps follow a coarse clock, and some file systems keep whole seconds
// only), so its bytes are not kept.
constexpr int64_t kSettledNanoseconds = int64_t{3} * 1000000000;

struct KeptFile {
    FileIdentity identity;
    std::shared_ptr<const BulkBytes> bytes;
};
thread_local KeptFile tlsKeptFile;

}  // namespace

bool readFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& out,
              std::string& error) {
    out.clear();
    struct stat st {};
    const int fd = openRegular(path, maxSize, st, error);
    return fd >= 0 && readOpened(fd, st.st_size, out, error);
}

bool readFileHead(const std::string& path, size_t maxSize, size_t headSize,
                  std::vector<uint8_t>& out, size_t& fileSize, std::string& error) {
    out.clear();
    struct stat st {};
    const int fd = openRegular(path, maxSize, st, error);
    if (fd < 0)
        return false;
    fileSize = static_cast<size_t>(st.st_size);
    return readOpened(fd, static_cast<off_t>(std::min(fileSize, headSize)), out, error);
}

bool readFileKept(const std::string& path, size_t maxSize, std::shared_ptr<const BulkBytes>& out,
                  std::string& error) {
    out.reset();
    struct stat st {};
    const int fd = openRegular(path, maxSize, st, error);
    if (fd < 0)
        return false;
    const FileIdentity identity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                                nanoseconds(st.st_ctim)};
    KeptFile& kept = tlsKeptFile;
    if (kept.bytes && kept.identity == identity) {
        ::close(fd);
        out = kept.bytes;
        return true;
    }
    kept.bytes.reset();
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    auto bytes = std::make_shared<BulkBytes>();
    if (!readOpened(fd, st.st_size, *bytes, error))
        return false;
    const int64_t settledBefore = nanoseconds(now) - kSettledNanoseconds;
    if (identity.changed < settledBefore && identity.modified < settledBefore &&
        bytes->size() == static_cast<size_t>(st.st_size)) {
        kept.identity = identity;
        kept.bytes = bytes;
    }
    out = std::move(bytes);
    return true;
}

PendingFile::~PendingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

bool PendingFile::create(const std::string& path, std::string& error) {
    const std::string target = followLinks(path);
    if (target.empty()) {
        error = "cannot follow the links of " + path;
        return false;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = path + " is a folder";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    if (exists) {
        // Only a file the person may write is replaced (the rename alone would take a
        // read-only one too); the new file keeps the old one's permissions.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) {
            error = "cannot open " + path + " for writing: " + errnoText();
            return false;
        }
        ::close(probe);
    }
    const std::string folder = folderOf(target);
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
    target_ = target;
    mode_ = exists ? static_cast<int>(st.st_mode & 0777) : -1;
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
    // A replaced file keeps its permissions; new files get the usual ones (mkstemp
    // makes them private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = mode_ >= 0 ? static_cast<mode_t>(mode_) : 0666 & ~mask;
    if (::fchmod(fd_, mode) != 0) {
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
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return {};
    return std::string(folderPart(std::string_view(buffer.data(), static_cast<size_t>(n))));
}

}  // namespace kit
