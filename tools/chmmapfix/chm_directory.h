// The directory of a compiled help file's container (ITSF header, ITSP directory, PMGL
// listing chunks): enough of it to store one object anew. The new bytes go,
// uncompressed, to the end of the file (the uncompressed section runs to the end);
// the object's directory entry is rewritten to point there and every other object is
// left as it was, compressed ones included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chm {

struct DirectoryEntry {
    std::string name;
    uint64_t section = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// A listing chunk's entries; false when the chunk is not a listing chunk.
bool ParseListingChunk(const std::string& chunk, std::vector<DirectoryEntry>& entries);

// A listing chunk of chunkSize bytes holding the entries, with the free space and the
// quick-reference table (every (1 + 2^density)th entry) at its end; prev and next are the
// neighbouring chunks' numbers. False when the entries do not fit.
bool WriteListingChunk(const std::vector<DirectoryEntry>& entries, uint32_t chunkSize,
                       uint32_t density, int32_t prev, int32_t next, std::string& chunk);

// Stores data as the object's new content (see above). False with a reason when the
// container is not one this code knows, or the object is not in it; the file is then
// unchanged.
bool ReplaceObject(std::string& file, const std::string& object, const std::string& data,
                   std::string& error);

}  // namespace chm
