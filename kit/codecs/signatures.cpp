// The first bytes of the formats the codec module reads.
#include "kit/codecs/signatures.h"

#include <cstring>

namespace kit::codecs {

namespace {

// The functions below compare these tables byte for byte against the start of the data.
constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                     0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kCodeStreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr uint8_t kMngSignature[] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kJngSignature[] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

// Both byte orders are accepted: after "II" the value sits at offset 2 with offset 3 zero, and
// after "MM" it sits at offset 3 with offset 2 zero; either of the two values passes.
bool sniffTiff(const uint8_t* d, size_t n) {
    if (n < 4)
        return false;
    const bool intel = d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0;
    const bool motorola = d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43);
    return intel || motorola;
}

// Only the first three bytes are checked, so a file cut short right after them still matches.
bool sniffJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool sniffGif(const uint8_t* d, size_t n) {
    return n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0);
}

// Short data is refused before memcmp, so the comparison never reads past size.
bool isJp2(const uint8_t* data, size_t size) {
    return size >= sizeof kJp2Signature &&
           std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0;
}

bool isCodeStream(const uint8_t* data, size_t size) {
    return size >= sizeof kCodeStreamStart &&
           std::memcmp(data, kCodeStreamStart, sizeof kCodeStreamStart) == 0;
}

// Either of the two 8-byte tables counts as a match.
bool isMng(const uint8_t* data, size_t size) {
    return size >= 8 &&
           (std::memcmp(data, kMngSignature, 8) == 0 || std::memcmp(data, kJngSignature, 8) == 0);
}

// Bytes 4 to 7 are not looked at, so any RIFF container with WEBP at offset 8 matches whatever
// length it states.
bool sniffWebp(const uint8_t* d, size_t n) {
    return n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0;
}

}  // namespace kit::codecs
