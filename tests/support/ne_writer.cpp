// The NE test writer.
#include "support/ne_writer.h"

namespace {

// Appends the low 16 bits little-endian, low byte first, so 0x1234 becomes 34 12; higher bits are
// dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Overwrites two bytes in place, so the vector must already reach at + 2; WriteNe only calls it
// inside the first kTableAt zero bytes.
void Set16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Little-endian read with no bounds check, so the caller must pass a buffer that holds the bytes.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return Get16(b, at) | (Get16(b, at + 2) << 16);
}

}  // namespace

// Types are collected in order of first appearance, with a linear search per resource; the
// resources of each type are later written in their input order.
std::vector<uint8_t> WriteNe(const std::vector<NeResource>& resources, uint16_t shift) {
    std::vector<uint16_t> types;
    for (const NeResource& r : resources) {
        bool known = false;
        for (uint16_t t : types)
            known = known || t == r.type;
        if (!known)
            types.push_back(r.type);
    }
    // The MZ stub fills the first 0x40 bytes, the NE header the next 0x40, and the resource table
    // starts right after at 0x80, which the header records as 0x40 from itself.
    constexpr size_t kNeAt = 0x40;
    constexpr size_t kTableAt = kNeAt + 0x40;
    // The table: shift, per type 8 bytes and 12 per resource, the terminating zero, names.
    size_t tableSize = 2 + 8 * types.size() + 12 * resources.size() + 2;
    std::vector<uint8_t> names;
    std::vector<size_t> nameAt(resources.size());
    for (size_t i = 0; i < resources.size(); ++i) {
        if (resources[i].name.empty())
            continue;
        // Name offsets count from the resource table's start, since the names follow the entries;
        // with one type and two resources the entries end at 2+8+24+2 = 36, so the first name sits
        // at 36.
        nameAt[i] = tableSize + names.size();
        names.push_back(static_cast<uint8_t>(resources[i].name.size()));
        names.insert(names.end(), resources[i].name.begin(), resources[i].name.end());
    }
    // A zero length byte closes the name list and is counted in tableSize.
    names.push_back(0);
    tableSize += names.size();
    // The module name with its length byte, a zero ordinal, then a zero length byte that ends the
    // table.
    const std::vector<uint8_t> resident = {5, 'I', 'C', 'O', 'N', 'S', 0, 0, 0};
    const size_t align = size_t{1} << shift;
    // The data start is rounded up to the alignment: with tableSize 36 and shift 4, 0x80+36+9 =
    // 173 becomes 176.
    const size_t dataAt = (kTableAt + tableSize + resident.size() + align - 1) / align * align;

    std::vector<uint8_t> file(kTableAt, 0);
    file[0] = 'M';
    file[1] = 'Z';
    Set16(file, 0x3C, kNeAt);
    file[kNeAt] = 'N';
    file[kNeAt + 1] = 'E';
    file[kNeAt + 2] = 5;                                      // linker version
    // Offsets in the NE header count from the header itself, and the resident table follows the
    // resource table, which begins 0x40 into the header.
    const size_t residentAt = 0x40 + tableSize;               // from the NE header
    Set16(file, kNeAt + 0x04, residentAt + resident.size());  // entry table, empty
    Set16(file, kNeAt + 0x0C, 0x8000);                        // a library
    Set16(file, kNeAt + 0x22, 0x40);                          // segment table, empty
    Set16(file, kNeAt + 0x24, 0x40);                          // resource table
    Set16(file, kNeAt + 0x26, residentAt);
    Set16(file, kNeAt + 0x28, residentAt + resident.size());  // module references, none
    Set16(file, kNeAt + 0x2A, residentAt + resident.size());  // imported names, none
    Set16(file, kNeAt + 0x32, shift);
    file[kNeAt + 0x36] = 2;  // Windows

    std::vector<uint8_t> data;
    // The file is exactly kTableAt bytes long here, so the table's first field lands at 0x80.
    Put16(file, shift);
    for (uint16_t type : types) {
        size_t count = 0;
        for (const NeResource& r : resources)
            count += r.type == type ? 1 : 0;
        Put16(file, type);
        Put16(file, static_cast<uint32_t>(count));
        Put32(file, 0);
        for (size_t i = 0; i < resources.size(); ++i) {
            const NeResource& r = resources[i];
            if (r.type != type)
                continue;
            // Lengths are in alignment units, rounded up: 40 bytes at shift 4 take 3 units, 48
            // bytes.
            const size_t units = (r.bytes.size() + align - 1) / align;
            // Exact in units because dataAt is aligned and every earlier resource was padded to
            // whole units.
            Put16(file, static_cast<uint32_t>((dataAt + data.size()) >> shift));
            Put16(file, static_cast<uint32_t>(units));
            Put16(file, 0x0030);  // moveable, pure
            // A numbered resource stores its id with the high bit set; a named one stores its
            // name's table offset.
            Put16(file, r.name.empty() ? 0x8000u | r.id : static_cast<uint32_t>(nameAt[i]));
            Put32(file, 0);
            data.insert(data.end(), r.bytes.begin(), r.bytes.end());
            // Padding the resource to units * align keeps the next one on an alignment boundary.
            data.resize(data.size() + (units * align - r.bytes.size()), 0);
        }
    }
    // A zero type word ends the type list.
    Put16(file, 0);
    file.insert(file.end(), names.begin(), names.end());
    file.insert(file.end(), resident.begin(), resident.end());
    // Zero bytes fill the gap between the resident table and the aligned data start.
    file.resize(dataAt, 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

void AddIconGroup(std::vector<NeResource>& resources, const std::vector<uint8_t>& iconFile,
                  uint16_t firstImageId, uint16_t groupId, const std::string& groupName) {
    // Reads the icon file header: type 2 marks a cursor, and the image count follows; directory
    // entries are 16 bytes from offset 6.
    const bool cursor = Get16(iconFile, 2) == 2;
    const uint32_t count = Get16(iconFile, 4);
    NeResource group{static_cast<uint16_t>(cursor ? 0x800C : 0x800E), groupId, groupName, {}};
    Put16(group.bytes, 0);
    Put16(group.bytes, cursor ? 2 : 1);
    Put16(group.bytes, count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        // Each directory entry holds the image's byte size at +8 and its file offset at +12.
        const uint32_t size = Get32(iconFile, e + 8);
        const uint32_t offset = Get32(iconFile, e + 12);
        NeResource image{static_cast<uint16_t>(cursor ? 0x8001 : 0x8003),
                         static_cast<uint16_t>(firstImageId + i),
                         {},
                         {}};
        if (cursor) {
            // A cursor file entry keeps the hot spot at +4 and +6, and these four bytes open the
            // cursor resource.
            Put16(image.bytes, Get16(iconFile, e + 4));  // hot spot
            Put16(image.bytes, Get16(iconFile, e + 6));
        }
        image.bytes.insert(image.bytes.end(), iconFile.begin() + offset,
                           iconFile.begin() + offset + size);
        if (cursor) {
            // A zero width or height byte means 256, which fits here because the cursor group
            // entry uses 16-bit fields.
            const uint32_t width = iconFile[e] ? iconFile[e] : 256;
            const uint32_t height = iconFile[e + 1] ? iconFile[e + 1] : 256;
            Put16(group.bytes, width);
            Put16(group.bytes, 2 * height);
            Put16(group.bytes, 1);
            // Skips the four hot-spot bytes, then reads the bit count at offset 14 of the bitmap
            // header.
            Put16(group.bytes, Get16(image.bytes, 4 + 14));  // the bitmap's bit count
        } else {
            // An icon group entry copies the first 8 directory bytes unchanged.
            group.bytes.insert(group.bytes.end(), iconFile.begin() + e, iconFile.begin() + e + 8);
        }
        // The size counts what the resource holds, including a cursor's hot-spot bytes.
        Put32(group.bytes, static_cast<uint32_t>(image.bytes.size()));
        Put16(group.bytes, image.id);
        resources.push_back(std::move(image));
    }
    // The group is added after all its images.
    resources.push_back(std::move(group));
}
