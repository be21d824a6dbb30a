// The resource walk of PE and NE files: the icon and cursor groups and the images they name.
#include "kit/codecs/exe_resources.h"

#include <algorithm>

#include "kit/codecs/byte_io.h"

namespace kit::codecs {

namespace {

constexpr uint16_t kCursorType = 1;
constexpr uint16_t kIconType = 3;
constexpr uint16_t kCursorGroupType = 12;
constexpr uint16_t kIconGroupType = 14;
constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;
constexpr size_t kHotSpotSize = 4;

// Reads a little-endian 16-bit value; the caller must already have checked that two bytes remain.
uint16_t u16At(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Encodes one code point as UTF-8 in one to four bytes. For example, 0xE9 becomes C3 A9 and
// 0x1F600 becomes F0 9F 98 80. Callers replace lone surrogates before calling, so only valid
// scalar values arrive here.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A resource of a type: its number or name, and its bytes (null when they are not in the file).
struct Resource {
    uint16_t id = 0;
    std::string name;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The resources of the four types that matter, and the order of the two group types.
struct Resources {
    // Groups name their images by number, which is why named images are not kept here.
    std::vector<Resource> icons;    // numbered ones only: groups name their images by number
    std::vector<Resource> cursors;  // the same
    std::vector<std::pair<bool, Resource>> groups;  // (cursor group, resource) in order
    // NE lengths count alignment units: the group entry's size tells the image's end.
    bool padded = false;
};

// Numbered images sorted by number, the first stored of each number kept first.
void sortImages(std::vector<Resource>& images) {
    // The sort must be stable so that, among duplicate numbers, the one stored first stays first
    // and is the one findImage returns.
    std::stable_sort(images.begin(), images.end(),
                     [](const Resource& a, const Resource& b) { return a.id < b.id; });
}

const Resource* findImage(const std::vector<Resource>& images, uint16_t id) {
    // This needs images sorted by id, which sortImages provides. lower_bound lands on the first
    // resource whose id is not below the one sought, and that resource is returned only if its id
    // is an exact match.
    const auto it =
        std::lower_bound(images.begin(), images.end(), id,
                         [](const Resource& r, uint16_t value) { return r.id < value; });
    return it != images.end() && it->id == id ? &*it : nullptr;
}

// ---- PE ----

struct Section {
    uint32_t address = 0;  // RVA
    uint32_t fileOffset = 0;
    uint32_t extent = 0;  // bytes of the section the file holds
};

class PeFile {
public:
    PeFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool read(uint32_t peOffset, Resources& out, std::string& error);

private:
    // The file bytes of [rva, rva + length), or null when no section holds them all.
    const uint8_t* map(uint32_t rva, uint32_t length) const {
        // The first section holding the whole range wins. The check is written as `length <=
        // extent - at` so that adding rva and length cannot overflow.
        for (const Section& s : sections_) {
            if (rva < s.address)
                continue;
            const uint64_t at = uint64_t{rva} - s.address;
            if (at < s.extent && length <= s.extent - at)
                return data_ + s.fileOffset + at;
        }
        return nullptr;
    }
    // Bytes of the tree at offset, or null when fewer than count remain.
    const uint8_t* tree(uint64_t offset, uint64_t count) const {
        // The check is written as subtraction so that a huge offset or count cannot wrap around
        // and pass.
        return offset <= treeSize_ && count <= treeSize_ - offset ? tree_ + offset : nullptr;
    }
    std::string nameAt(uint32_t offset) const;
    // The entries of the directory at offset (8 bytes each), or none when damaged.
    const uint8_t* directory(uint32_t offset, size_t& count) const;
    // Every resource of the type's directory: its first language's bytes.
    void readType(uint32_t offset, bool named, std::vector<Resource>& out) const;

    const uint8_t* data_;
    size_t size_;
    std::vector<Section> sections_;
    const uint8_t* tree_ = nullptr;
    size_t treeSize_ = 0;
};

// A PE resource name is a 16-bit character count followed by UTF-16LE characters, located by its
// offset from the start of the tree. Any unreadable name becomes "?".
std::string PeFile::nameAt(uint32_t offset) const {
    const uint8_t* p = tree(offset, 2);
    if (!p)
        return "?";
    const size_t length = std::min<size_t>(u16At(p), kMaxResourceName);
    const uint8_t* chars = tree(uint64_t{offset} + 2, 2 * length);
    if (!chars)
        return "?";
    std::string name;
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = u16At(chars + 2 * i);
        // A high surrogate followed by a low one joins into one code point. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate in either half
        // becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
            const uint32_t low = u16At(chars + 2 * i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        appendUtf8(name, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    return name;
}

const uint8_t* PeFile::directory(uint32_t offset, size_t& count) const {
    // The directory header is 16 bytes. Its counts of named and numbered entries, at offsets 12
    // and 14, are added together. Their sum is at most 131070, so 8 × count cannot overflow a
    // 64-bit value.
    const uint8_t* header = tree(offset, 16);
    if (!header)
        return nullptr;
    count = size_t{u16At(header + 12)} + u16At(header + 14);
    return tree(uint64_t{offset} + 16, 8 * uint64_t{count});
}

void PeFile::readType(uint32_t offset, bool named, std::vector<Resource>& out) const {
    size_t count = 0;
    const uint8_t* entries = directory(offset, count);
    if (!entries)
        return;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t nameField = u32At(entries + 8 * i);
        uint32_t target = u32At(entries + 8 * i + 4);
        // In the name field, a set high bit means the low 31 bits are a name offset. When named is
        // false, named entries are skipped. Numbered entries above 0xFFFF cannot be resource
        // numbers, so they are dropped as well.
        const bool isNamed = (nameField & 0x80000000u) != 0;
        if ((isNamed && !named) || (!isNamed && nameField > 0xFFFF))
            continue;
        Resource r;
        if (isNamed)
            r.name = nameAt(nameField & 0x7FFFFFFFu);
        else
            r.id = static_cast<uint16_t>(nameField);
        // The language level: its first entry.
        if ((target & 0x80000000u) != 0) {
            size_t languages = 0;
            const uint8_t* first = directory(target & 0x7FFFFFFFu, languages);
            if (!first || languages == 0)
                continue;
            target = u32At(first + 4);
            if ((target & 0x80000000u) != 0)
                continue;  // a directory where the data belongs
        }
        if (const uint8_t* dataEntry = tree(target, 16)) {
            // A data entry holds an RVA and a length. When no section maps that range, the
            // resource is still kept, but with null data and size 0, so that a later lookup can
            // skip it.
            const uint32_t rva = u32At(dataEntry);
            const uint32_t length = u32At(dataEntry + 4);
            r.data = map(rva, length);
            r.size = r.data ? length : 0;
        }
        out.push_back(std::move(r));
    }
}

bool PeFile::read(uint32_t peOffset, Resources& out, std::string& error) {
    ByteReader r(data_, size_);
    // The fields follow the 4-byte "PE\0\0" signature. The reader skips the machine field, then
    // reads the section count. It then skips the timestamp and the two symbol-table fields (12
    // bytes), reads the optional header size, and skips the characteristics.
    r.seek(peOffset + 4);
    r.skip(2);
    const uint16_t sectionCount = r.u16le();
    r.skip(12);
    const uint16_t optionalSize = r.u16le();
    r.skip(2);
    const size_t optionalStart = r.pos();
    const uint16_t magic = r.u16le();
    if (r.failed()) {
        error = "the PE header is truncated";
        return false;
    }
    if (magic != 0x10B && magic != 0x20B) {
        error = "the PE optional header is neither PE32 nor PE32+";
        return false;
    }
    // The data directories follow the optional header's fixed fields; the resource
    // directory is the third.
    const size_t directoriesAt = optionalStart + (magic == 0x10B ? 96 : 112);
    // The fixed fields are 96 bytes for PE32 and 112 for PE32+. The directory count is their last
    // 4 bytes. Skipping 16 bytes passes the first two 8-byte directories, leaving the reader at
    // the resource directory's RVA and size.
    r.seek(directoriesAt - 4);
    const uint32_t directoryCount = r.u32le();
    r.skip(16);
    const uint32_t resourceRva = r.u32le();
    const uint32_t resourceSize = r.u32le();
    // A file that declares fewer than three directories has no resource directory. That is not an
    // error, so the method returns true before the optional header's size is checked.
    if (!r.failed() && directoryCount < 3)
        return true;  // no resource directory
    // 24 bytes is three 8-byte directory entries. All three must lie within the stated optional
    // header.
    if (r.failed() || directoriesAt + 24 > optionalStart + optionalSize) {
        error = "the PE optional header is truncated";
        return false;
    }
    if (resourceRva == 0 || resourceSize == 0)
        return true;  // no resources

    const uint64_t sectionsAt = uint64_t{optionalStart} + optionalSize;
    // Section headers are 40 bytes each. The address, raw size and raw offset are read from
    // offsets 12, 16 and 20.
    if (sectionsAt + 40ull * sectionCount > size_) {
        error = "the PE section table is truncated";
        return false;
    }
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint8_t* s = data_ + sectionsAt + 40ull * i;
        Section section;
        section.address = u32At(s + 12);
        const uint32_t rawSize = u32At(s + 16);
        section.fileOffset = u32At(s + 20);
        // Sections with no raw bytes, or starting beyond the file, are dropped. The extent is
        // clipped to the file's end. For example, a raw size of 0x1000 at offset 0x400 in a
        // 0x1200-byte file gives an extent of 0xE00.
        if (section.fileOffset >= size_ || rawSize == 0)
            continue;
        section.extent =
            static_cast<uint32_t>(std::min<uint64_t>(rawSize, size_ - section.fileOffset));
        sections_.push_back(section);
    }
    // The tree: from the directory's start to the end of the section holding it.
    for (const Section& s : sections_) {
        // Every offset inside the resource directory counts from tree_. The tree runs to the end
        // of its section, so tree() refuses anything past that point.
        if (resourceRva >= s.address && resourceRva - s.address < s.extent) {
            tree_ = data_ + s.fileOffset + (resourceRva - s.address);
            treeSize_ = s.extent - (resourceRva - s.address);
            break;
        }
    }
    if (!tree_) {
        error = "the resource directory lies outside the file's sections";
        return false;
    }
    size_t typeCount = 0;
    const uint8_t* types = directory(0, typeCount);
    if (!types) {
        error = "the resource directory is truncated";
        return false;
    }
    // Each type's directory is read once: the first entry of each type counts.
    bool seen[15] = {};
    for (size_t i = 0; i < typeCount; ++i) {
        const uint32_t type = u32At(types + 8 * i);
        const uint32_t target = u32At(types + 8 * i + 4);
        if (type >= 15 || seen[type] || (target & 0x80000000u) == 0)
            continue;
        const uint32_t offset = target & 0x7FFFFFFFu;
        if (type == kIconType || type == kCursorType) {
            seen[type] = true;
            // Image directories are read with named=false because only numbered images can be
            // found by groups. Groups may have names, so their directories are read with
            // named=true.
            readType(offset, false, type == kIconType ? out.icons : out.cursors);
        } else if (type == kIconGroupType || type == kCursorGroupType) {
            seen[type] = true;
            std::vector<Resource> groups;
            readType(offset, true, groups);
            for (Resource& g : groups)
                out.groups.emplace_back(type == kCursorGroupType, std::move(g));
        }
    }
    return true;
}

// ---- NE ----

bool readNe(const uint8_t* data, size_t size, uint32_t neOffset, Resources& out,
            std::string& error) {
    ByteReader header(data, size);
    // Offsets 0x24 and 0x26 of the NE header hold the resource table's and the resident-name
    // table's offsets, both relative to the NE header. When the two are equal, the resource table
    // is empty.
    header.seek(uint64_t{neOffset} + 0x24);
    const uint16_t tableOffset = header.u16le();
    const uint16_t residentNames = header.u16le();
    if (header.failed()) {
        error = "the NE header is truncated";
        return false;
    }
    // This is set before the early return so that every NE result trims its images by the stated
    // size.
    out.padded = true;
    if (tableOffset == residentNames)
        return true;  // no resource table
    const uint64_t tableAt = uint64_t{neOffset} + tableOffset;
    if (tableAt >= size) {
        error = "the NE resource table lies outside the file";
        return false;
    }
    ByteReader r(data + tableAt, size - tableAt);
    const uint16_t shift = r.u16le();
    // A larger shift would push 16-bit offsets far beyond any file. The cap of 24 keeps each
    // shifted value below 2^40.
    if (r.failed() || shift > 24) {
        error = "the NE resource table is damaged";
        return false;
    }
    // Every step reads at least 8 bytes, so the walk ends with the table's bytes.
    for (;;) {
        // Each type entry is a type id, a count and 4 reserved bytes, followed by count 12-byte
        // entries. Each of those holds an offset, a length, flags and an id, all in alignment
        // units where they are offsets or lengths.
        const uint16_t type = r.u16le();
        if (r.failed() || type == 0)
            break;
        const uint16_t count = r.u16le();
        r.skip(4);
        const uint8_t* infos = r.take(12ull * count);
        if (!infos)
            break;
        const bool group = type == (0x8000 | kIconGroupType) || type == (0x8000 | kCursorGroupType);
        const bool image = type == (0x8000 | kIconType) || type == (0x8000 | kCursorType);
        if (!group && !image)
            continue;
        for (uint16_t i = 0; i < count; ++i) {
            const uint8_t* info = infos + 12 * i;
            // Offsets and lengths are in units of 1 << shift. For example, with shift 4, an offset
            // of 0x20 means byte 0x200.
            const uint64_t at = uint64_t{u16At(info)} << shift;
            const uint64_t length = uint64_t{u16At(info + 2)} << shift;
            const uint16_t id = u16At(info + 6);
            Resource res;
            // An entry whose bytes lie outside the file, or that has zero length, keeps null data,
            // and readExeGroups later drops it.
            if (at < size && length <= size - at && length > 0) {
                res.data = data + at;
                res.size = static_cast<size_t>(length);
            }
            // An id with the high bit set is a number. Otherwise it is the offset of a
            // length-prefixed name, counted from the start of the table.
            if ((id & 0x8000) != 0) {
                res.id = id & 0x7FFF;
            } else if (image) {
                continue;  // a named image: groups name theirs by number
            } else {
                // A name: a length byte and the characters, counted from the table's start.
                const uint64_t nameAt = tableAt + id;
                const size_t chars = nameAt < size ? data[nameAt] : 0;
                if (nameAt + 1 + chars > size)
                    res.name = "?";
                else
                    for (size_t c = 0; c < chars; ++c)
                        appendUtf8(res.name, data[nameAt + 1 + c]);  // Windows-1252 as Latin-1
            }
            if (group)
                out.groups.emplace_back(type == (0x8000 | kCursorGroupType), std::move(res));
            else
                (type == (0x8000 | kIconType) ? out.icons : out.cursors).push_back(std::move(res));
        }
    }
    return true;
}

// The e_lfanew of an MZ header, or 0 when there is none.
uint32_t newHeaderOffset(const uint8_t* data, size_t size) {
    // e_lfanew is at offset 0x3C of the 64-byte MZ header. A value of 0 also means there is no
    // header, because isExe rejects anything below 0x40.
    if (size < 0x40 || data[0] != 'M' || data[1] != 'Z')
        return 0;
    return u32At(data + 0x3C);
}

}  // namespace

bool isExe(const uint8_t* data, size_t size) {
    const uint32_t at = newHeaderOffset(data, size);
    // Offsets inside the MZ header are rejected. The 4-byte minimum covers "PE\0\0", while an NE
    // signature needs only its first two bytes.
    if (at < 0x40 || at > size || size - at < 4)
        return false;
    const uint8_t* h = data + at;
    return (h[0] == 'P' && h[1] == 'E' && h[2] == 0 && h[3] == 0) || (h[0] == 'N' && h[1] == 'E');
}

bool readExeGroups(const uint8_t* data, size_t size, std::vector<IconGroup>& groups,
                   std::string& error) {
    groups.clear();
    if (!isExe(data, size)) {
        error = "not a Windows program or library (no MZ header leading to a PE or NE header)";
        return false;
    }
    const uint32_t at = newHeaderOffset(data, size);
    Resources res;
    // isExe has confirmed that at least 4 bytes follow at, so reading data[at] stays within the
    // file.
    if (data[at] == 'P') {
        PeFile pe(data, size);
        if (!pe.read(at, res, error))
            return false;
    } else if (!readNe(data, size, at, res, error)) {
        return false;
    }
    // findImage relies on this sorting, so it must happen before the loop below.
    sortImages(res.icons);
    sortImages(res.cursors);

    size_t pages = 0;
    for (const auto& [cursor, resource] : res.groups) {
        if (!resource.data || resource.size < kGroupHeaderSize)
            continue;
        IconGroup group;
        group.cursor = cursor;
        group.id = resource.id;
        group.name = resource.name;
        // The entries the group's bytes hold, up to the count it states.
        const size_t count = std::min<size_t>(u16At(resource.data + 4),
                                              (resource.size - kGroupHeaderSize) / kGroupEntrySize);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* entry = resource.data + kGroupHeaderSize + kGroupEntrySize * i;
            // The image number sits at offset 12 of the 14-byte group entry.
            const Resource* image = findImage(cursor ? res.cursors : res.icons, u16At(entry + 12));
            // A cursor image must have bytes beyond its 4-byte hot spot.
            if (!image || !image->data || (cursor && image->size <= kHotSpotSize))
                continue;
            if (pages + 1 > kMaxExePages) {
                error = "the file holds more than " + std::to_string(kMaxExePages) +
                        " icon and cursor images";
                groups.clear();
                return false;
            }
            // Offset 8 of the entry holds the image's byte count. NE lengths are rounded up to
            // whole alignment units, so the stated size trims that padding. For example, with
            // shift 4, 0x128 real bytes are stored as 0x130, and a stated size of 0x128 trims them
            // back. A stated size of zero is ignored.
            const uint32_t stated = u32At(entry + 8);
            const size_t bytes =
                res.padded && stated > 0 ? std::min<size_t>(image->size, stated) : image->size;
            // Trimming can shrink a cursor down to just its hot spot, so the check is repeated
            // after it.
            if (cursor && bytes <= kHotSpotSize)
                continue;
            group.images.push_back({entry, image->data, bytes});
            ++pages;
        }
        if (!group.images.empty())
            groups.push_back(std::move(group));
    }
    return true;
}

std::vector<uint8_t> groupFile(const IconGroup& group) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    const size_t n = group.images.size();
    // Writes the reserved word, then the file type (1 for icon, 2 for cursor), then the count.
    // Image data starts after the 6-byte header and the 16-byte entries. For example, two images
    // start at byte 38.
    w.u16le(0);
    w.u16le(group.cursor ? 2 : 1);
    w.u16le(static_cast<uint16_t>(n));
    uint64_t offset = 6 + 16 * n;
    for (const GroupImage& image : group.images) {
        const uint8_t* e = image.entry;
        const size_t bytes = group.cursor ? image.size - kHotSpotSize : image.size;
        if (group.cursor) {
            // The group entry stores width and height as 16-bit values. Narrowing to a byte turns
            // 256 into 0, which is how an icon file writes 256. The colour count and reserved
            // bytes are written as zero, and the hot spot fills the next two words.
            w.u8(static_cast<uint8_t>(u16At(e)));
            w.u8(static_cast<uint8_t>(u16At(e + 2) / 2));
            w.u8(0);
            w.u8(0);
            w.u16le(u16At(image.data));
            w.u16le(u16At(image.data + 2));
        } else {
            // An icon entry's first 8 bytes already match the file entry. The size and offset are
            // written fresh instead of being copied.
            w.bytes(e, 8);
        }
        // The size written excludes a cursor's hot spot. Each image's offset is the running total
        // of the sizes before it.
        w.u32le(static_cast<uint32_t>(bytes));
        w.u32le(static_cast<uint32_t>(offset));
        offset += bytes;
    }
    for (const GroupImage& image : group.images) {
        // The images are written in the same order as the entries, so each image lands at the
        // offset its entry states.
        const size_t skip = group.cursor ? kHotSpotSize : 0;
        w.bytes(image.data + skip, image.size - skip);
    }
    return out;
}

}  // namespace kit::codecs
