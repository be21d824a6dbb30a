// Checks of MNG and JNG chunks before libmng parses them.
#include <zlib.h>

#include <cstring>

#include "kit/codec_module/mng_internal.h"
#include "kit/codecs/byte_io.h"
#include "kit/image.h"

namespace kit::codecs::mng {

namespace {

uint32_t chunkCrc(const uint8_t* type, uint32_t length) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), type, 4 + length));
}

// Whether an image header's size, bit depth and colour type are possible: libmng trusts
// them and fails badly on some impossible ones.
bool validImageHeader(const uint8_t* type, const uint8_t* data, uint32_t length) {
    const bool png = std::memcmp(type, "IHDR", 4) == 0;
    if (length < (png ? 13u : 16u))
        return false;
    ByteReader r(data, length);
    const uint32_t width = r.u32be();
    const uint32_t height = r.u32be();
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    if (!png)
        return true;
    const uint8_t depth = r.u8();
    const uint8_t colourType = r.u8();
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

}  // namespace

// A TERM chunk tells the player to repeat the animation, often forever: its type is
// turned into an ancillary one that the library skips, with a fresh checksum.
bool prepareChunks(std::vector<uint8_t>& bytes, std::string& error) {
    size_t pos = 8;
    while (true) {
        if (bytes.size() - pos < 12) {
            error = "MNG: the file is cut short";
            return false;
        }
        ByteReader r(bytes.data() + pos, bytes.size() - pos);
        const uint32_t length = r.u32be();
        if (length > bytes.size() - pos - 12) {
            error = "MNG: the file is cut short";
            return false;
        }
        uint8_t* type = bytes.data() + pos + 4;
        const uint8_t* data = type + 4;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (ByteReader(data + length, 4).u32be() != chunkCrc(type, length)) {
            error = "MNG: the " + name + " chunk is damaged (wrong checksum)";
            return false;
        }
        if ((name == "IHDR" || name == "JHDR") && !validImageHeader(type, data, length)) {
            error = "MNG: an image header (" + name + ") is impossible";
            return false;
        }
        if (name == "MEND" || name == "IEND")
            return true;
        if (name == "TERM") {
            type[0] = 't';
            const uint32_t crc = chunkCrc(type, length);
            uint8_t* stored = type + 4 + length;
            for (int i = 0; i < 4; ++i)
                stored[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        }
        pos += 12 + static_cast<size_t>(length);
    }
}

}  // namespace kit::codecs::mng
