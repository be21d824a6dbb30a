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
