// The formats table: file extension to image type id, the image file filter list
// shared by the import and export dialogs (the import's with entries of its own), and
// filter positions back to extensions.
#pragma once

#include <string>
#include <string_view>

#include "kit/image_types.h"

class CUserInterface;

// The lower-case characters after the last "." of the file-name part of the path
// (after the last "/"); empty when the file name has no dot.
std::string GetFileExtension(std::string_view path);

// The image type id for an extension, compared whole and without regard to case.
int GetImageTypeFromExtension(std::string_view extension);

// Description and pattern pairs, each as "description|pattern|", then one more "|".
std::string BuildImageFileFilter();

// The number of description and pattern pairs in the filter list.
inline constexpr int kImageFileFilterCount = 15;

// The Import dialog's list: the pairs of BuildImageFileFilter, then those of the formats
// only the import reads (Scalable Vector Graphics, WebP, AVIF, HEIC, JPEG XL, Windows
// Cursor, Apple Icon Image, Animated Cursor, Windows Programs and Libraries), in the same form. Its
// "All Supported Files" names every extension the import reads: the shared pattern, then the others
// in the extension table's order.
std::string BuildImportFileFilter();
inline constexpr int kImportFileFilterCount = kImageFileFilterCount + 9;

// Marker returned for a filter position whose format cannot be written.
inline constexpr const char* kFormatNotSupported = "format_not_supported";

// The extension for a 1-based position of the filter list, "*.*" past the thirteenth,
// without a word to the person.
std::string GetFormatIndexExtension(int index);

// The extension for a 1-based position of the filter list, "*.*" past the thirteenth.
// For the JPEG 2000 entry it tells the person the format is not supported and
// returns kFormatNotSupported.
std::string GetExtensionFromFormatIndex(int index, CUserInterface& ui);
