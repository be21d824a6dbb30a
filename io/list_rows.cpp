// Row texts and groups of the item list.
#include "io/list_rows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "io/formats.h"
#include "kit/file_name.h"

const char* GetRowGroupHeader(int group) {
    // Indexed by the RowGroup ids 0 to 4, so reordering either the enum or this array changes
    // which header a group shows.
    static const char* const kHeaders[kRowGroupCount] = {
        "32-bit Icons (24-bit with 8-bit alpha), Only Windows XP/2000 (NT5)",
        "24-bit Icons (True Color), ",
        "8-bit Icons (Paletted, 256 Colors)",
        "4-bit Icons (Standard VGA, 16 Colors)",
        "1-bit Icons (Monochrome, No Colors)",
    };
    // An id outside 0 to kRowGroupCount - 1, such as -1 or 5, gets an empty header instead of an
    // index past the array.
    return group >= 0 && group < kRowGroupCount ? kHeaders[group] : "";
}

RowGroup GetRowGroup(const CIcoImage& item) {
    // Only 24, 8 and 4 bits have groups of their own; any other depth falls to ROW_GROUP_1, the
    // last group.
    switch (item.bpp()) {
        case 24:
            // A 24-bit item whose alpha plane is valid goes to group 0, which is listed first.
            return item.alphaIsValid() ? ROW_GROUP_ALPHA : ROW_GROUP_24;
        case 8:
            return ROW_GROUP_8;
        case 4:
            return ROW_GROUP_4;
        default:
            return ROW_GROUP_1;
    }
}

std::string MakeRowNameText(const std::string& path) {
    return std::string(kit::fileNamePart(path)) + std::string(96, ' ');
}

std::string FormatFileSizeText(const std::string& path) {
    // Opened for reading like the list always did: a file that exists but cannot be
    // read shows the invalid text too.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return "Invalid File Size";
    struct stat st {};
    // Only a regular file is measured, so a directory or device that opens still gets the invalid
    // text.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok)
        return "Invalid File Size";
    char text[64];
    // For example, 1536 bytes gives 1.50, right-aligned in nine characters as "     1.50 KB".
    std::snprintf(text, sizeof text, "%9.2f KB", static_cast<double>(st.st_size) / 1024.0);
    return text;
}

std::string FormatSizeColumnText(const CIcoImage& item, const std::string& fileSizeText) {
    return std::to_string(item.width()) + " x " + std::to_string(item.height()) + ", " +
           fileSizeText;
}

std::string FormatColorCountText(const CIcoImage& item) {
    if (item.numColors() == 0)
        return "No Palette";
    // Entries whose colour sum is 0 (black) are skipped and 1 is added once, so a palette of
    // black, black, white and red gives 3.
    int count = 1;
    for (const kit::RgbQuad& entry : item.palette())
        if (entry.blue + entry.green + entry.red > 0)
            ++count;
    return std::to_string(count);
}

const char* GetFormatName(const std::string& extension) {
    struct Entry {
        const char* extension;
        const char* name;
    };
    static constexpr Entry kNames[] = {
        {"png", "Portable Network Graphic"},
        {"bmp", "Windows Bitmap"},
        {"wbmp", "Wireless Bitmap"},
        {"ico", "Windows Icon"},
        {"tif", "Tagged Image Format"},
        {"tiff", "Tagged Image Format"},
        {"tga", "Targa Bitmap"},
        {"pcx", "ZSoft Paintbrush Graphic"},
        {"wmf", "Windows Metafile"},
        {"emf", "Enhanced Windows Metafile"},
        {"jpg", "Joint Photographic Experts Group Format"},
        {"jpeg", "Joint Photographic Experts Group Format"},
        {"jp2", "JPEG 2000 Format"},
        {"j2k", "JPEG 2000 Format"},
        {"pnm", "Portable Pixmap Format"},
        {"psd", "Adobe Photoshop Format"},
        {"gif", "CompuServe Bitmap"},
        {"svg", "Scalable Vector Graphics"},
        {"svgz", "Scalable Vector Graphics"},
        {"cur", "Windows Cursor"},
        {"webp", "WebP"},
        {"avif", "AVIF"},
        {"heic", "HEIC"},
        {"heif", "HEIC"},
        {"jxl", "JPEG XL"},
        {"icns", "Apple Icon Image"},
        {"ani", "Animated Cursor"},
        {"exe", "Windows Program"},
        {"dll", "Windows Library"},
        {"icl", "Windows Icon Library"},
        {"cpl", "Windows Control Panel Item"},
        {"scr", "Windows Screen Saver"},
        {"ocx", "Windows Control"},
        {"mun", "Windows Resource Library"},
    };
    // An exact, case-sensitive scan: "PNG" matches no key and gets the empty name.
    for (const Entry& entry : kNames)
        if (extension == entry.extension)
            return entry.name;
    return "";
}

std::string FormatHotSpotText(const CIcoImage& item) {
    std::string text;
    // hotSpot() is tested before both reads of it; an item that has a label but no hot spot gives
    // only ", LABEL".
    if (item.hotSpot())
        text = ", Hot spot " + std::to_string(item.hotSpot()->x) + ", " +
               std::to_string(item.hotSpot()->y);
    if (!item.pageLabel().empty())
        text += ", " + item.pageLabel();
    return text;
}

CRowTexts MakeRowTexts(const CIcoImage& item, const std::string& fileSizeText) {
    CRowTexts texts;
    texts.group = GetRowGroup(item);
    texts.name = MakeRowNameText(item.m_strFileName);
    // The hot spot and label text ends the size column, for example "32 x 32,      1.50 KB, Hot
    // spot 3, 4".
    texts.size = FormatSizeColumnText(item, fileSizeText) + FormatHotSpotText(item);
    texts.colors = FormatColorCountText(item);
    // The format name is found only when GetFileExtension yields one of the table's lower-case
    // keys; otherwise the column is empty.
    texts.format = GetFormatName(GetFileExtension(item.m_strFileName));
    return texts;
}
