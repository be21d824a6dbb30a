// The icon and cursor groups of a Windows program or library: the resource walk of PE
// files (PE32 and PE32+: the resource directory found through the optional header's data
// directory, its RVAs mapped through the section table) and of 16-bit NE files (the
// resource table the NE header points to; icon libraries, .icl, are NE files). Shared by
// the EXE codec, which makes each group's images pages, and velmora-cli extract, which
// writes each group as an icon or cursor file.
//
// Groups come in resource order: the types as the file stores them, and within a type
// its resources as stored (in a PE file, named ones first, then by number); of several
// languages, the first. A group entry naming an icon or cursor the file lacks (or whose
// bytes lie outside the file) is left out of its group, and a group left with no images
// is left out. An NE file gives lengths in alignment units, so there an image ends where
// its group entry's size says, when that is sooner. The walk reads a bounded number of
// entries: each directory is read once,
// at the level it belongs to, and names are cut at kMaxResourceName characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::codecs {

inline constexpr size_t kMaxResourceName = 256;
// Pages one file may hold in all.
inline constexpr size_t kMaxExePages = 65535;

// One image of a group: its 14-byte directory entry as the group stores it, and the bytes
// of the icon or cursor resource it names (a cursor's start with the hot spot, x then y).
struct GroupImage {
    const uint8_t* entry = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct IconGroup {
    bool cursor = false;  // a cursor group (its images are cursor resources)
    uint16_t id = 0;      // its number, when it has no name
    std::string name;     // its name (UTF-8), empty for a numbered group
    std::vector<GroupImage> images;

    // The group's number or name: "101", "MAINICON".
    std::string idText() const { return name.empty() ? std::to_string(id) : name; }
    // The label of its pages: "group 101", "cursor group MAINICON".
    std::string label() const { return (cursor ? "cursor group " : "group ") + idText(); }
};

// True when the bytes start with an MZ header whose e_lfanew points to a PE or NE header.
bool isExe(const uint8_t* data, size_t size);

// Reads every icon and cursor group of the file, in resource order. False with a one-line
// error when the file is not a Windows program or its headers are damaged; a file without
// icon or cursor groups gives an empty list.
bool readExeGroups(const uint8_t* data, size_t size, std::vector<IconGroup>& groups,
                   std::string& error);

// The group as an icon or cursor file: the 6-byte header, a 16-byte entry per image whose
// last field is the image's offset in the file, then the images in order. An icon entry
// takes the group entry's first 12 bytes with the size of the bytes that follow; a cursor
// entry takes width and half the height from the group entry and the hot spot from the
// resource, whose 4 bytes of hot spot are not copied.
std::vector<uint8_t> groupFile(const IconGroup& group);

}  // namespace kit::codecs
