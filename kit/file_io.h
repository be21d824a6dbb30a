// Whole-file reads with a size limit, and whole-file writes that go through a
// temporary file beside the target: atomic replacement, or placement under a name
// that must still be free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/bulk_allocator.h"

namespace kit {

// Reads the whole file; false with an error text when it cannot be read or is
// larger than maxSize bytes.
bool readFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& out,
              std::string& error);

// The same bytes as readFile, but the last file read on this thread is kept: while the
// file keeps its device, inode, size, modification and change times, the next call hands
// out the kept bytes without reading them again. A file changed just before it was read
// is not kept, as a change soon after might not move its times.
bool readFileKept(const std::string& path, size_t maxSize, std::shared_ptr<const BulkBytes>& out,
                  std::string& error);

// Reads at most headSize bytes from the start of the file into out and sets fileSize to
// the whole file's size; false with an error text when it cannot be read or is larger
// than maxSize bytes.
bool readFileHead(const std::string& path, size_t maxSize, size_t headSize,
                  std::vector<uint8_t>& out, size_t& fileSize, std::string& error);

// Writes the bytes to a temporary file in the target's folder and renames it into
// place (through links; a read-only target is refused, see PendingFile::create). On
// failure the target is untouched, no temporary file stays, and error says why.
bool writeFileAtomic(const std::string& path, const uint8_t* data, size_t size, std::string& error);

// A file written in steps: create() makes a temporary file in the target's folder
// (the step that fails when the folder is missing or not writable), write() fills
// it, and replace() or placeNew() moves it into place. Until then nothing at the
// target changes; a temporary file that is never placed is removed.
class PendingFile {
public:
    enum class Placed { Done, NameTaken, Failed };

    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file beside the file path names (a symbolic link is
    // followed, so a replace writes through it). Fails, with error, when that folder
    // cannot take a new file, when path names a folder or another non-regular file,
    // or when an existing file cannot be opened for writing (a read-only one).
    bool create(const std::string& path, std::string& error);
    // Writes all the bytes and closes the temporary file: with the permissions of the
    // file it replaces, else the usual ones.
    bool write(const uint8_t* data, size_t size, std::string& error);
    // Renames the written file to the path given to create() (the file its links
    // name), replacing any file there.
    bool replace(std::string& error);
    // Moves the written file to path (in the same folder) only while no file or link
    // of that name exists, checked and done in one step by the file system: an
    // existing file is never replaced, even one that appeared a moment before.
    // NameTaken leaves the temporary file ready for another name.
    Placed placeNew(const std::string& path, std::string& error);

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int mode_ = -1;  // permissions of the file being replaced, -1 for a new one
};

// The folder of the running program (its file's path cut before the last "/"); empty
// when it cannot be read.
std::string programFolder();

}  // namespace kit
