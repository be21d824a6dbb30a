// Whole-file reads with a size limit, and atomic whole-file writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Reads the whole file; false with an error text when it cannot be read or is
// larger than maxSize bytes.
bool readFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& out, std::string& error);

// Writes the bytes to a temporary file in the target's folder and renames it into
// place. On failure the target is untouched, no temporary file stays, and error says why.
bool writeFileAtomic(const std::string& path, const uint8_t* data, size_t size, std::string& error);

}  // namespace kit
