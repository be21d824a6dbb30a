// Reading and writing image files: one page at a time, by type id, with recognition
// by content when the type is wrong or unknown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/page_info.h"

namespace kit {

// Codec option bits (Image::setCodecOption) that writers read. PNG files and the PNG
// entries of icons: spend the time for the smallest file (Zopfli).
inline constexpr uint32_t PNG_OPT_SMALLEST = 1;
// Icon files: every 32-bit image as a PNG entry, not only those over 255 pixels a side.
inline constexpr uint32_t ICO_OPT_PNG_ENTRIES = 1;

// Largest file the kit reads, in bytes.
inline constexpr size_t kMaxFileSize = size_t{1} << 30;

// Decodes page `page` of the file into image. The given type is tried first; when it
// fails, the type recognised from the content is tried once. On success the image
// has depth 1, 4, 8 or 24, its frame() is `page`, numFrames() the decoder's page
// count, type() the format that decoded it. On failure it returns false, the image
// holds no pixels and lastError() says why.
bool load(Image& image, const std::string& path, int type, int page = 0);
// The same, from bytes in memory.
bool decode(Image& image, const uint8_t* data, size_t size, int type, int page = 0);

// What page `page` of the file is (format, page count, size, depth, alpha, transparent
// index), as load() would decode it, read from the header where the format tells it:
// only the first bytes of the file are read when they suffice. The format is found as
// load() finds it; a format without a probe, or a page its header does not describe,
// is decoded. False with error set when the file cannot be read or the page decoded.
bool probe(PageInfo& info, const std::string& path, int type, int page, std::string& error);
// The same, from bytes in memory.
bool probe(PageInfo& info, const uint8_t* data, size_t size, int type, int page,
           std::string& error);

// Writes one image in the format of the type id; the extension of path picks between
// formats that share an id (wmf or emf, pgm or ppm...). The file is written to a
// temporary file in the target folder and renamed into place: a failed write leaves
// any existing file untouched. On failure lastError() of the image says why.
bool save(Image& image, const std::string& path, int type);
// Writes several images into one file (the icon format); error says why it failed.
bool saveMultiPage(const std::vector<const Image*>& pages, const std::string& path, int type,
                   std::string& error);
// Encodes to bytes in memory, for tests and for writers that embed other formats.
bool encode(const std::vector<const Image*>& pages, int type, const std::string& extension,
            std::vector<uint8_t>& out, std::string& error);

// The type id recognised from the first bytes, IMAGE_TYPE_UNKNOWN when none.
int detectType(const uint8_t* data, size_t size);

// A short name of the format: "PNG", "JPEG", "ICO"...
const char* formatName(int type);

// Whether the kit can write files of this type.
bool canEncode(int type);

}  // namespace kit
