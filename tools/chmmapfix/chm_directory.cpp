// Parsing and writing listing chunks, and moving one object's data.
#include "tools/chmmapfix/chm_directory.h"

#include <strings.h>

namespace chm {

namespace {

// Reads four bytes little-endian: the byte at offset is the least significant. The caller must
// make sure offset + 4 is within bytes; nothing here checks it.
uint32_t U32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Two little-endian dwords, the low one first, so the eight bytes read as one little-endian
// number.
uint64_t U64(const std::string& bytes, size_t offset) {
    return uint64_t(U32(bytes, offset)) | uint64_t(U32(bytes, offset + 4)) << 32;
}

// Little-endian, low byte first, to match the readers above.
void PutU16(std::string& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutU64(std::string& bytes, size_t offset, uint64_t value) {
    PutU32(bytes, offset, static_cast<uint32_t>(value));
    PutU32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

// The container's numbers: seven bits a byte, most significant first, the high bit
// set on every byte but the last.
bool ReadEncodedInt(const std::string& bytes, size_t& position, size_t end, uint64_t& value) {
    // At most ten bytes are taken, which is enough for 64 bits. The read fails when end comes
    // first, or when ten bytes all have the high bit set. position moves past every byte read,
    // even on failure. Example: 0x82 0x2C gives 2 << 7 | 44 = 300.
    value = 0;
    for (int count = 0; position < end && count < 10; ++count) {
        const auto byte = static_cast<unsigned char>(bytes[position++]);
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// Groups are made from the low end, and each new one goes in front with the high bit set, so only
// the last byte lacks it. Example: 300 gives 44 (0x2C) first, then 2 as 0x82 in front, making 0x82
// 0x2C. Zero gives the single byte 0x00.
void WriteEncodedInt(std::string& out, uint64_t value) {
    std::string groups(1, static_cast<char>(value & 0x7F));
    for (value >>= 7; value != 0; value >>= 7)
        groups.insert(groups.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    out += groups;
}

// The bytes before the first entry: the signature, the free-space count at 4, and the previous and
// next chunk numbers at 12 and 16.
constexpr size_t kChunkHeader = 0x14;

}  // namespace

// On false, entries may still hold the ones read before the fault; the caller ignores them.
bool ParseListingChunk(const std::string& chunk, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    if (chunk.size() < kChunkHeader || chunk.compare(0, 4, "PMGL") != 0)
        return false;
    // The free space covers everything after the last entry, including the quick-reference table
    // and the entry count, so the entries end at the chunk size less it.
    const uint32_t freeSpace = U32(chunk, 4);
    // This also keeps end at or after the header, so the loop never reads into it.
    if (freeSpace > chunk.size() - kChunkHeader)
        return false;
    const size_t end = chunk.size() - freeSpace;
    for (size_t position = kChunkHeader; position < end;) {
        DirectoryEntry entry;
        uint64_t nameLength = 0;
        // The name must fit before end.
        if (!ReadEncodedInt(chunk, position, end, nameLength) || nameLength > end - position)
            return false;
        entry.name = chunk.substr(position, nameLength);
        position += nameLength;
        // After each name come its section, offset and length, in that order.
        if (!ReadEncodedInt(chunk, position, end, entry.section) ||
            !ReadEncodedInt(chunk, position, end, entry.offset) ||
            !ReadEncodedInt(chunk, position, end, entry.length))
            return false;
        entries.push_back(entry);
    }
    return true;
}

// How the spacing works: density 2 gives every = 5, so a quick reference is kept for the 5th,
// 10th, ... entries. Each is the entry's offset from the end of the header.
bool WriteListingChunk(const std::vector<DirectoryEntry>& entries, uint32_t chunkSize,
                       uint32_t density, int32_t prev, int32_t next, std::string& chunk) {
    std::string listing;
    std::vector<uint16_t> quickReferences;
    const size_t every = 1 + (size_t(1) << density);
    for (size_t i = 0; i < entries.size(); ++i) {
        if ((i + 1) % every == 0)
            quickReferences.push_back(static_cast<uint16_t>(listing.size()));
        WriteEncodedInt(listing, entries[i].name.size());
        listing += entries[i].name;
        WriteEncodedInt(listing, entries[i].section);
        WriteEncodedInt(listing, entries[i].offset);
        WriteEncodedInt(listing, entries[i].length);
    }
    // One 16-bit slot per quick reference, plus one for the entry count.
    const size_t quickReferenceSize = 2 * (quickReferences.size() + 1);
    // This is checked before chunk is touched, so on false chunk keeps what it held.
    if (kChunkHeader + listing.size() + quickReferenceSize > chunkSize)
        return false;
    chunk.assign(chunkSize, '\0');
    chunk.replace(0, 4, "PMGL");
    // Matches the parser: the free space is the chunk size less the header and the entries, so the
    // table at the end falls inside it.
    PutU32(chunk, 4, static_cast<uint32_t>(chunkSize - kChunkHeader - listing.size()));
    // Bytes 8 to 11 stay zero. A prev or next of -1 is stored as 0xFFFFFFFF.
    PutU32(chunk, 12, static_cast<uint32_t>(prev));
    PutU32(chunk, 16, static_cast<uint32_t>(next));
    chunk.replace(kChunkHeader, listing.size(), listing);
    // The entry count fills the last two bytes. The quick references run backwards from there, the
    // first at chunkSize - 4 and the second at chunkSize - 6.
    PutU16(chunk, chunkSize - 2, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < quickReferences.size(); ++i)
        PutU16(chunk, chunkSize - 4 - 2 * i, quickReferences[i]);
    return true;
}

bool ReplaceObject(std::string& file, const std::string& object, const std::string& data,
                   std::string& error) {
    // A version of 2 or later is needed in the dword at 4; 0x60 bytes cover every header field
    // read below.
    if (file.size() < 0x60 || file.compare(0, 4, "ITSF") != 0 || U32(file, 4) < 2) {
        error = "not a compiled help file";
        return false;
    }
    const uint64_t sizeSection = U64(file, 0x38);
    const uint64_t directory = U64(file, 0x48);
    const uint64_t directoryLength = U64(file, 0x50);
    // Only a version 3 header stores where the content starts; in an older one it follows the
    // directory. Entry offsets in section 0 count from there.
    const uint64_t content = U32(file, 4) >= 3 ? U64(file, 0x58) : directory + directoryLength;
    // Every region must lie inside the file before any of its fields is read.
    if (sizeSection + 0x18 > file.size() || directory + 0x54 > file.size() ||
        directory + directoryLength > file.size() || content > file.size() ||
        file.compare(directory, 4, "ITSP") != 0) {
        error = "damaged header";
        return false;
    }
    // Fields of the directory header, read relative to its start.
    const uint32_t headerLength = U32(file, directory + 8);
    const uint32_t chunkSize = U32(file, directory + 0x10);
    const uint32_t density = U32(file, directory + 0x14);
    const uint32_t chunks = U32(file, directory + 0x2C);
    // A chunk of at least 0x100 bytes leaves room for the header and the trailer. A density of at
    // most 8 keeps the spacing at 257 or less.
    if (chunkSize < 0x100 || density > 8 ||
        directory + headerLength + uint64_t(chunks) * chunkSize > file.size()) {
        error = "damaged directory";
        return false;
    }
    for (uint32_t c = 0; c < chunks; ++c) {
        const size_t at = directory + headerLength + size_t(c) * chunkSize;
        const std::string chunk = file.substr(at, chunkSize);
        std::vector<DirectoryEntry> entries;
        if (!ParseListingChunk(chunk, entries))
            continue;  // an index chunk
        const auto prev = static_cast<int32_t>(U32(chunk, 12));
        const auto next = static_cast<int32_t>(U32(chunk, 16));
        // Only a chunk this code writes back byte for byte is changed.
        std::string rewritten;
        // Writing the parsed entries back and comparing proves that the chunk's layout, quick
        // references and spare bytes included, is the one this code produces. A later rewrite
        // therefore changes only the one entry.
        if (!WriteListingChunk(entries, chunkSize, density, prev, next, rewritten) ||
            rewritten != chunk) {
            error = "directory chunk " + std::to_string(c) + " is laid out in an unknown way";
            return false;
        }
        for (DirectoryEntry& entry : entries) {
            // Names are matched without regard to case; the first match in chunk order is the one
            // changed.
            if (strcasecmp(entry.name.c_str(), object.c_str()) != 0)
                continue;
            // The data is appended, so its offset is the current file size less the content start.
            // Example: content at 0x1000 and a file of 0x5000 bytes give 0x4000.
            entry.section = 0;
            entry.offset = file.size() - content;
            entry.length = data.size();
            // Longer encoded numbers may no longer fit. Nothing has been changed yet, so the file
            // stays as it was.
            if (!WriteListingChunk(entries, chunkSize, density, prev, next, rewritten)) {
                error = "directory chunk " + std::to_string(c) + " is full";
                return false;
            }
            // The chunk keeps its size, so no other chunk or object moves.
            file.replace(at, chunkSize, rewritten);
            file += data;
            // The file length kept 8 bytes into the size section must cover the appended data.
            PutU64(file, sizeSection + 8, file.size());
            return true;
        }
    }
    // Reached when no listing chunk names the object.
    error = object + " is not in the file";
    return false;
}

}  // namespace chm
