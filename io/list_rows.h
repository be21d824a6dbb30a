// The texts and group of an item's row in the item list: the name, size, palette and
// format texts the rows show, and the depth group a row is listed under.
#pragma once

#include <string>

#include "model/ico_image.h"

enum RowGroup {
    ROW_GROUP_ALPHA = 0,
    ROW_GROUP_24 = 1,
    ROW_GROUP_8 = 2,
    ROW_GROUP_4 = 3,
    ROW_GROUP_1 = 4,
};
inline constexpr int kRowGroupCount = 5;

// The header text of a group, in group id order (the order they are shown in).
const char* GetRowGroupHeader(int group);

// 24 bits with an alpha plane: ROW_GROUP_ALPHA; otherwise by depth.
RowGroup GetRowGroup(const CIcoImage& item);

// The name column: the path's part after its last "/", followed by 96 spaces.
std::string MakeRowNameText(const std::string& path);

// The source file's size as "%9.2f KB" (bytes / 1024), or "Invalid File Size" when
// the file cannot be opened and measured (it must be a readable file).
std::string FormatFileSizeText(const std::string& path);

// "%d x %d, %s": width, height and the file-size text.
std::string FormatSizeColumnText(const CIcoImage& item, const std::string& fileSizeText);

// ", Hot spot X, Y" for a cursor image (one with a hot spot), then ", LABEL" for a page
// the file labels (kit::Image::pageLabel); empty for any other. The size text ends with it.
std::string FormatHotSpotText(const CIcoImage& item);

// "No Palette" without a palette; otherwise the number of entries whose blue + green
// + red is above 0, plus 1.
std::string FormatColorCountText(const CIcoImage& item);

// The format name shown for a file extension (lower case), empty for any other.
const char* GetFormatName(const std::string& extension);

// Everything a row shows, made once per list rebuild.
struct CRowTexts {
    RowGroup group = ROW_GROUP_24;
    std::string name;    // column 0
    std::string size;    // column 1
    std::string colors;  // column 2
    std::string format;  // column 3
};
CRowTexts MakeRowTexts(const CIcoImage& item, const std::string& fileSizeText);
