// A small 16-bit Windows (NE) file writer for tests: an MZ stub, the NE header, the
// resource table (alignment shift, types, numbered or named resources, their names) and a
// resident name table, then the resources at aligned offsets. This is the form of icon
// libraries (.icl).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NeResource {
    uint16_t type = 0;  // 0x8003 icon, 0x8001 cursor, 0x800E icon group, 0x800C cursor group
    uint16_t id = 0;    // the number (written with its high bit set) when name is empty
    std::string name;
    std::vector<uint8_t> bytes;
};

// The NE file holding the resources, grouped by type in the order the types first appear.
std::vector<uint8_t> WriteNe(const std::vector<NeResource>& resources, uint16_t shift);

// The resources Windows makes of an icon or cursor file: one image resource per image,
// numbered from firstImageId (a cursor's starting with its hot spot), and the group
// resource naming them, numbered groupId or named groupName.
void AddIconGroup(std::vector<NeResource>& resources, const std::vector<uint8_t>& iconFile,
                  uint16_t firstImageId, uint16_t groupId, const std::string& groupName = {});
