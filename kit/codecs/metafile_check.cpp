// Recognition of WMF and EMF data, and checks of their record chains before any
// library parses them.
#include <algorithm>
#include <cmath>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/metafile.h"

namespace kit::codecs::metafile {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr uint32_t kEmfSignature = 0x464D4520;
constexpr size_t kMaxRecords = 10'000'000;
constexpr uint64_t kMaxCompressedBitmapPixels = uint64_t{16} << 20;

// The plain WMF header: type 1 (memory) or 2 (disk), 9 words, version 1.0 or 3.0.
bool plainHeaderAt(const uint8_t* data, size_t size, size_t offset) {
    if (size < offset + 18)
        return false;
    ByteReader r(data + offset, size - offset);
    const uint16_t type = r.u16le();
    const uint16_t headerWords = r.u16le();
    const uint16_t version = r.u16le();
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// Where the device-independent bitmap starts in the parameters of the WMF records that
// carry one; 0 for other records.
size_t dibOffset(uint16_t function, uint64_t paramBytes) {
    switch (function) {
        case 0x0F43:  // META_STRETCHDIB
            return 22;
        case 0x0B41:  // META_DIBSTRETCHBLT, when it holds a bitmap
            return paramBytes > 22 ? 20 : 0;
        case 0x0940:  // META_DIBBITBLT, when it holds a bitmap
            return paramBytes > 18 ? 16 : 0;
        case 0x0D33:  // META_SETDIBTODEV
            return 18;
        case 0x0142:  // META_DIBCREATEPATTERNBRUSH
            return 4;
        default:
            return 0;
    }
}

// Checks that a bitmap's extent is sane and, when uncompressed, that its pixels are all
// in the record, so that a reader never allocates for pixels the file does not hold.
bool checkDib(const uint8_t* dib, size_t size, std::string& error) {
    ByteReader r(dib, size);
    const uint32_t headerSize = r.u32le();
    int64_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = 0, colorsUsed = 0;
    if (headerSize == 12) {
        width = r.u16le();
        height = r.u16le();
        r.skip(2);
        bitCount = r.u16le();
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = r.i32le();
        height = r.i32le();
        r.skip(2);
        bitCount = r.u16le();
        compression = r.u32le();
        r.skip(12);  // image size, resolutions
        colorsUsed = r.u32le();
    } else {
        error = "WMF: a bitmap has a damaged header";
        return false;
    }
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    if (r.failed() || width == 0 || height == 0 || width > kMaxDimension ||
        height > kMaxDimension || bitCount == 0 || bitCount > 32) {
        error = "WMF: a bitmap has a damaged header";
        return false;
    }
    // Readers allocate the colour table the header declares: it must be in the record.
    const uint64_t tableBytes = uint64_t(colorsUsed) * (headerSize == 12 ? 3 : 4);
    if ((bitCount <= 8 && colorsUsed > (1u << bitCount)) || headerSize + tableBytes > size) {
        error = "WMF: a bitmap declares more colours than the file holds";
        return false;
    }
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    const bool uncompressed = compression == 0 || compression == 3;  // plain or bit fields
    const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
    // Compressed bitmaps cannot be checked against their data; they get a tighter limit.
    if ((uncompressed && rowBytes * uint64_t(height) > size) ||
        (!uncompressed && pixels > kMaxCompressedBitmapPixels)) {
        error = "WMF: a bitmap is larger than the data the file holds for it";
        return false;
    }
    return true;
}

}  // namespace

bool isPlaceableWmf(const uint8_t* data, size_t size) {
    return size >= 4 && ByteReader(data, size).u32le() == kPlaceableKey;
}

bool isWmf(const uint8_t* data, size_t size) {
    return isPlaceableWmf(data, size) || plainHeaderAt(data, size, 0);
}

bool isEmf(const uint8_t* data, size_t size) {
    if (size < 44)
        return false;
    ByteReader r(data, size);
    const uint32_t type = r.u32le();
    r.seek(40);
    return type == 1 && r.u32le() == kEmfSignature;
}

bool checkWmf(const uint8_t* data, size_t size, std::string& error) {
    size_t offset = 0;
    if (isPlaceableWmf(data, size)) {
        if (size < kPlaceableSize) {
            error = "WMF: the file ends inside its header";
            return false;
        }
        ByteReader r(data, size);
        r.seek(6);
        const auto left = static_cast<int16_t>(r.u16le());
        const auto top = static_cast<int16_t>(r.u16le());
        const auto right = static_cast<int16_t>(r.u16le());
        const auto bottom = static_cast<int16_t>(r.u16le());
        const uint16_t inch = r.u16le();
        if (inch == 0 || right == left || bottom == top) {
            error = "WMF: the header declares an empty picture";
            return false;
        }
        offset = kPlaceableSize;
    }
    if (!plainHeaderAt(data, size, offset)) {
        error = size <= offset + 18 ? "WMF: the file ends inside its header"
                                    : "WMF: the header is damaged";
        return false;
    }
    // Readers allocate a buffer of the largest record the header declares (in words).
    const uint32_t largestRecord = ByteReader(data + offset + 12, 4).u32le();
    if (uint64_t{largestRecord} * 2 > size - offset - 18) {
        error = "WMF: the header declares a record larger than the file";
        return false;
    }
    size_t pos = offset + 18;
    for (size_t count = 0; count < kMaxRecords; ++count) {
        if (size - pos < 6) {
            error = "WMF: the file ends before its last record";
            return false;
        }
        ByteReader r(data + pos, size - pos);
        const uint64_t bytes = uint64_t{r.u32le()} * 2;
        const uint16_t function = r.u16le();
        if (bytes < 6 || bytes > size - pos) {
            error = bytes < 6 ? "WMF: a record has an impossible size"
                              : "WMF: a record reaches past the end of the file";
            return false;
        }
        if (function == 0)
            return true;  // end of file record
        const size_t dib = dibOffset(function, bytes - 6);
        if (dib != 0 &&
            (dib >= bytes - 6 || !checkDib(data + pos + 6 + dib, bytes - 6 - dib, error))) {
            if (error.empty())
                error = "WMF: a bitmap record is cut short";
            return false;
        }
        pos += bytes;
    }
    error = "WMF: too many records";
    return false;
}

bool checkEmf(const uint8_t* data, size_t size, std::string& error) {
    if (!isEmf(data, size) || size < 88) {
        error = "EMF: the header is damaged or cut short";
        return false;
    }
    ByteReader h(data, size);
    h.seek(4);
    const uint32_t headerSize = h.u32le();
    if (headerSize < 88 || headerSize > size || headerSize % 4 != 0) {
        error = "EMF: the header has an impossible size";
        return false;
    }
    size_t pos = 0;
    for (size_t count = 0; count < kMaxRecords; ++count) {
        if (size - pos < 8) {
            error = "EMF: the file ends before its last record";
            return false;
        }
        ByteReader r(data + pos, size - pos);
        const uint32_t type = r.u32le();
        const uint32_t bytes = r.u32le();
        if (bytes < 8 || bytes % 4 != 0 || bytes > size - pos) {
            error = bytes > size - pos ? "EMF: a record reaches past the end of the file"
                                       : "EMF: a record has an impossible size";
            return false;
        }
        if (type == 14)
            return true;  // end of file record
        pos += bytes;
    }
    error = "EMF: too many records";
    return false;
}

void fitRenderSize(double width, double height, uint32_t& outWidth, uint32_t& outHeight) {
    width = std::max(width, 1.0);
    height = std::max(height, 1.0);
    const double longer = std::max(width, height);
    const double scale = longer > kMaxRenderSide ? kMaxRenderSide / longer : 1.0;
    outWidth =
        static_cast<uint32_t>(std::clamp(std::lround(width * scale), 1L, long{kMaxRenderSide}));
    outHeight =
        static_cast<uint32_t>(std::clamp(std::lround(height * scale), 1L, long{kMaxRenderSide}));
}

}  // namespace kit::codecs::metafile
