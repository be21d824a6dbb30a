// Every settings key with its default. Folder defaults are the user's home folder.
#pragma once

#include <string>

struct IntSetting {
    const char* key;
    int defaultValue;
};

struct TextSetting {
    const char* key;
    const char* defaultValue;
};

struct FolderSetting {
    const char* key;
    // 1023 for a value read into the import dialog's buffer, 255 otherwise.
    int maxLength;
};

namespace settings_keys {

inline constexpr IntSetting kBackgroundMode{"backgroundmode", 1};
inline constexpr IntSetting kBackColor{"backcolor", 16777215};
inline constexpr IntSetting kDontExportInvalid{"dei", 0};
inline constexpr IntSetting kToolbar{"toolbar", 1};
inline constexpr IntSetting kStatusBar{"statusbar", 1};
inline constexpr IntSetting kJpegCompression{"jpgc", 50};
inline constexpr IntSetting kJpegOptions{"jpgo", 0};
inline constexpr IntSetting kZoomAlias{"ZoomAlias", 0};
inline constexpr IntSetting kWindowWidth{"r", 600};
inline constexpr IntSetting kWindowHeight{"b", 400};
// Written only; their default is never used.
inline constexpr IntSetting kWindowX{"x", 0};
inline constexpr IntSetting kWindowY{"y", 0};
inline constexpr IntSetting kImportFilter{"import_filter", 1};
inline constexpr IntSetting kExportFilter{"export_filter", 4};
inline constexpr IntSetting kExportIndividualEncoder{"export_individual_encoder", 3};
// The size-set command's last preset (an index into kSizePresets of ops/size_set.h),
// its custom list as typed, and its check boxes.
inline constexpr IntSetting kSizePreset{"size_preset", 0};
inline constexpr TextSetting kSizeCustom{"size_custom", ""};
inline constexpr IntSetting kSizeSharpen{"size_sharpen", 1};
inline constexpr IntSetting kSizeLowDepth{"size_low_depth", 0};
inline constexpr IntSetting kSizeTogether{"size_together", 0};
// Its "Fit edges to the pixel grid" box.
inline constexpr IntSetting kSizePixelFit{"size_pixel_fit", 1};
// Icon export: 1 writes every 32-bit image as a PNG entry, not only the large ones.
inline constexpr IntSetting kPngEntriesAll{"png_entries_all", 0};
// PNG writing: 1 spends the time for the smallest files (Zopfli).
inline constexpr IntSetting kPngSmallest{"png_smallest", 0};
// Import: 1 converts pictures that carry a colour profile to sRGB.
inline constexpr IntSetting kConvertColors{"convert_colors", 1};

inline constexpr FolderSetting kImportFolder{"import_folder", 1023};
inline constexpr FolderSetting kExportFolders{"export_folders", 255};

}  // namespace settings_keys

// The user's home folder: where the file dialogs start before anything is stored.
std::string GetDefaultFolder();

int ReadSetting(const IntSetting& setting);
void WriteSetting(const IntSetting& setting, int value);
std::string ReadSetting(const TextSetting& setting);
void WriteSetting(const TextSetting& setting, const std::string& value);
std::string ReadSetting(const FolderSetting& setting);
void WriteSetting(const FolderSetting& setting, const std::string& value);
