// The formats table.
#include "io/formats.h"

#include <array>
#include <cctype>
#include <utility>

#include "kit/file_name.h"
#include "seam/user_interface.h"

using namespace kit;

namespace {

// Lowers each byte through unsigned char, because passing a negative char value to std::tolower is
// undefined behaviour.
std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct ExtensionType {
    std::string_view extension;
    int type;
};

// Matched whole and in order by GetImageTypeFromExtension, so several extensions can share one id
// ("jpg" and "jpeg" both give IMAGE_TYPE_JPG). This order also decides where the import-only
// extensions appear in the import's "All Supported Files" pattern.
constexpr std::array<ExtensionType, 41> kExtensionTypes{{
    {"bmp", IMAGE_TYPE_BMP},   {"gif", IMAGE_TYPE_GIF},   {"jpg", IMAGE_TYPE_JPG},
    {"jpeg", IMAGE_TYPE_JPG},  {"png", IMAGE_TYPE_PNG},   {"ico", IMAGE_TYPE_ICO},
    {"tiff", IMAGE_TYPE_TIF},  {"tif", IMAGE_TYPE_TIF},   {"tga", IMAGE_TYPE_TGA},
    {"pcx", IMAGE_TYPE_PCX},   {"wbmp", IMAGE_TYPE_WBMP}, {"wmf", IMAGE_TYPE_WMF},
    {"emf", IMAGE_TYPE_WMF},   {"jp2", IMAGE_TYPE_JP2},   {"j2k", IMAGE_TYPE_JP2},
    {"jpc", IMAGE_TYPE_JPC},   {"j2c", IMAGE_TYPE_JPC},   {"pgx", IMAGE_TYPE_PGX},
    {"pnm", IMAGE_TYPE_PNM},   {"pgm", IMAGE_TYPE_PNM},   {"ppm", IMAGE_TYPE_PNM},
    {"ras", IMAGE_TYPE_RAS},   {"mng", IMAGE_TYPE_MNG},   {"jng", IMAGE_TYPE_MNG},
    {"webp", IMAGE_TYPE_WEBP}, {"avif", IMAGE_TYPE_AVIF}, {"heic", IMAGE_TYPE_HEIC},
    {"heif", IMAGE_TYPE_HEIC}, {"jxl", IMAGE_TYPE_JXL},   {"svg", IMAGE_TYPE_SVG},
    {"svgz", IMAGE_TYPE_SVG},  {"cur", IMAGE_TYPE_CUR},   {"icns", IMAGE_TYPE_ICNS},
    {"ani", IMAGE_TYPE_ANI},   {"exe", IMAGE_TYPE_EXE},   {"dll", IMAGE_TYPE_EXE},
    {"icl", IMAGE_TYPE_EXE},   {"cpl", IMAGE_TYPE_EXE},   {"scr", IMAGE_TYPE_EXE},
    {"ocx", IMAGE_TYPE_EXE},   {"mun", IMAGE_TYPE_EXE},
}};

// BuildImportFileFilter finds the entry to widen by comparing each description with this constant,
// so the table entry must use it.
constexpr std::string_view kAllSupportedFiles = "All Supported Files";

struct FilterEntry {
    std::string_view description;
    std::string_view pattern;
};

// The order is the dialog's 1-based filter positions. kIndexExtensions mirrors the first thirteen
// entries (1 is PNG, 11 is JPEG 2000, 13 is PSD), so reordering one means reordering the other.
// Positions 14 and 15 have no extension.
constexpr std::array<FilterEntry, kImageFileFilterCount> kFilters{{
    {"Portable Network Graphics (*.png)", "*.png"},
    {"Windows Bitmaps (*.bmp)", "*.bmp"},
    {"Wireless Bitmaps (*.wbmp)", "*.wbmp"},
    {"Windows Icons (*.ico)", "*.ico"},
    {"Tagged Image Format (*.tif; *.tiff)", "*.tif;*.tiff"},
    {"Targa Bitmaps (*.tga)", "*.tga"},
    {"ZSoft Paintbrush Graphics (*.pcx)", "*.pcx"},
    {"Windows Metafile (*.wmf)", "*.wmf"},
    {"Enhanced Windows Metafile (*.emf)", "*.emf"},
    {"Joint Photographic Experts Group Format (*.jpg; *.jpeg)", "*.jpg;*.jpeg"},
    {"JPEG 2000 Format (*.jp2; *.j2k)", "*.jp2;*.j2k"},
    {"Portable Pixmap Format (*.pnm)", "*.pnm"},
    {"Adobe Photoshop Format (*.psd)", "*.psd"},
    {kAllSupportedFiles,
     "*.png;*.bmp;*.wbmp;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wmf;*.emf;*.jpg;*.jpeg;*.jp2;*.j2k;*.pnm;"
     "*.psd"},
    {"All Files (*.*)", "*.*"},
}};

// The formats only the import reads, after the shared list's entries.
constexpr std::array<FilterEntry, kImportFileFilterCount - kImageFileFilterCount> kImportFilters{{
    {"Scalable Vector Graphics (*.svg; *.svgz)", "*.svg;*.svgz"},
    {"WebP (*.webp)", "*.webp"},
    {"AVIF (*.avif)", "*.avif"},
    {"HEIC (*.heic; *.heif)", "*.heic;*.heif"},
    {"JPEG XL (*.jxl)", "*.jxl"},
    {"Windows Cursor (*.cur)", "*.cur"},
    {"Apple Icon Image (*.icns)", "*.icns"},
    {"Animated Cursor (*.ani)", "*.ani"},
    {"Windows Programs and Libraries (*.exe;*.dll;*.icl;*.cpl;*.scr;*.ocx;*.mun)",
     "*.exe;*.dll;*.icl;*.cpl;*.scr;*.ocx;*.mun"},
}};

// Each pair becomes, for example, "Windows Bitmaps (*.bmp)|*.bmp|". The builders add one more "|"
// after the last pair, so a finished list ends in "||".
void AppendFilterEntry(std::string& filter, std::string_view description,
                       std::string_view pattern) {
    filter += description;
    filter += '|';
    filter += pattern;
    filter += '|';
}

// The auto parameter makes this a function template, so it takes both tables despite their
// different sizes.
void AppendFilterEntries(std::string& filter, const auto& entries) {
    for (const FilterEntry& entry : entries)
        AppendFilterEntry(filter, entry.description, entry.pattern);
}

// The import's "All Supported Files" pattern: the shared one, then every other extension
// the import reads, so that the chooser hides none of the files it can open.
std::string ImportAllSupportedPattern(std::string_view shared) {
    // The shared pattern is wrapped in semicolons so that each glob is found only as a whole
    // entry. Searching ";*.jp;" would not match inside ";*.jpg;". For example, "*.tif" is already
    // present, while "*.jpc" is not and is appended as ";*.jpc".
    std::string pattern(shared);
    const std::string bounded = ";" + pattern + ";";
    for (const ExtensionType& entry : kExtensionTypes) {
        const std::string glob = "*." + std::string(entry.extension);
        if (bounded.find(";" + glob + ";") == std::string::npos)
            pattern += ";" + glob;
    }
    return pattern;
}

// Holds one extension per writable filter position. "tif" and "jpg" stand for their two-extension
// entries. Position 11 gives "j2k", which GetExtensionFromFormatIndex then refuses.
constexpr std::array<std::string_view, 13> kIndexExtensions{
    "png", "bmp", "wbmp", "ico", "tif", "tga", "pcx", "wmf", "emf", "jpg", "j2k", "pnm", "psd"};

}  // namespace

// Only the file-name part is searched, so a dot in a folder name does not count. "shot.PNG" gives
// "png", "a.tar.gz" gives "gz", and "name." gives "".
std::string GetFileExtension(std::string_view path) {
    const std::string_view name = kit::fileNamePart(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return ToLower(name.substr(dot + 1));
}

// The input is lowered because every table entry is lower case, so "JPEG" gives IMAGE_TYPE_JPG.
// Anything not in the table, including "psd" and "", gives IMAGE_TYPE_UNKNOWN.
int GetImageTypeFromExtension(std::string_view extension) {
    const std::string lower = ToLower(extension);
    for (const ExtensionType& entry : kExtensionTypes)
        if (entry.extension == lower)
            return entry.type;
    return IMAGE_TYPE_UNKNOWN;
}

std::string BuildImageFileFilter() {
    std::string filter;
    AppendFilterEntries(filter, kFilters);
    filter += '|';
    return filter;
}

// Keeps the shared list's first fifteen pairs, widening only the "All Supported Files" pattern,
// then appends the nine import-only pairs.
std::string BuildImportFileFilter() {
    std::string filter;
    for (const FilterEntry& entry : kFilters)
        AppendFilterEntry(filter, entry.description,
                          entry.description == kAllSupportedFiles
                              ? ImportAllSupportedPattern(entry.pattern)
                              : std::string(entry.pattern));
    AppendFilterEntries(filter, kImportFilters);
    filter += '|';
    return filter;
}

// Any position outside 1 to 13 gives "*.*". That includes 14 (All Supported Files), 15 (All
// Files), zero and negatives.
std::string GetFormatIndexExtension(int index) {
    if (index < 1 || index > static_cast<int>(kIndexExtensions.size()))
        return "*.*";
    return std::string(kIndexExtensions[static_cast<size_t>(index - 1)]);
}

// For index 11, this shows the message and returns kFormatNotSupported. Callers must test for that
// marker rather than use it as an extension.
std::string GetExtensionFromFormatIndex(int index, CUserInterface& ui) {
    const std::string extension = GetFormatIndexExtension(index);
    if (extension == "j2k") {
        ui.MessageBox("This format is not supported in this version of Velmora", "Error",
                      MessageIcon::Stop, MessageButtons::Ok);
        return kFormatNotSupported;
    }
    return extension;
}
