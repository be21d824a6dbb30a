// Whole-file reads with a size limit, and atomic whole-file writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// Reads the whole file; false with an error text when it cannot be read or is
// larger than maxSize bytes.
bool readFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& out, std::string& error);

// The same bytes as readFile, but the last file read on this thread is kept: while the
// file keeps its device, inode, size, modification and change times, the next call hands
// out the kept bytes without reading them again. A file changed just before it was read
// is not kept, as a change soon after might not move its times.
bool readFileKept(const std::string& path, size_t maxSize,
                  std::shared_ptr<const std::vector<uint8_t>>& out, std::string& error);

// Writes the bytes to a temporary file in the target's folder and renames it into
// place. On failure the target is untouched, no temporary file stays, and error says why.
bool writeFileAtomic(const std::string& path, const uint8_t* data, size_t size, std::string& error);

}  // namespace kit
