// The Apple icon file writer: a header and one typed chunk of PNG data per entry.
#include "kit/codecs/icns.h"

#include "kit/codecs/png.h"

namespace kit::codecs {

namespace {

void putType(std::vector<uint8_t>& out, const char* name) {
    out.insert(out.end(), name, name + 4);
}

void putU32be(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void setU32be(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

const std::vector<IcnsChunkType>& icnsChunkTypes() {
    static const std::vector<IcnsChunkType> types = {
        {"ic04", 16},  {"ic05", 32},  {"ic11", 32},  {"ic12", 64},  {"ic07", 128},
        {"ic08", 256}, {"ic13", 256}, {"ic09", 512}, {"ic14", 512}, {"ic10", 1024},
    };
    return types;
}

bool encodeIcns(const std::vector<const Image*>& images, std::vector<uint8_t>& out,
                std::string& error) {
    out.clear();
    for (const Image* image : images) {
        bool known = false;
        for (const IcnsChunkType& type : icnsChunkTypes())
            known = known || (image->width() == type.size && image->height() == type.size);
        if (!known) {
            error = "ICNS: no entry type holds a " + std::to_string(image->width()) + "x" +
                    std::to_string(image->height()) +
                    " image (16, 32, 64, 128, 256, 512 or 1024 square)";
            return false;
        }
    }
    putType(out, "icns");
    putU32be(out, 0);  // the length, once known
    for (const IcnsChunkType& type : icnsChunkTypes()) {
        const Image* image = nullptr;
        for (const Image* candidate : images)
            if (!image && candidate->width() == type.size)
                image = candidate;
        if (!image)
            continue;
        std::vector<uint8_t> png;
        if (!encodePng(*image, png, error)) {
            error = std::string("ICNS: ") + type.name + ": " + error;
            out.clear();
            return false;
        }
        if (out.size() + 8 + png.size() > 0xFFFFFFFFull) {
            error = "ICNS: the images are too large for one icon file";
            out.clear();
            return false;
        }
        putType(out, type.name);
        putU32be(out, static_cast<uint32_t>(8 + png.size()));
        out.insert(out.end(), png.begin(), png.end());
    }
    if (out.size() == 8) {
        error = "ICNS: no image to write";
        out.clear();
        return false;
    }
    setU32be(out, 4, static_cast<uint32_t>(out.size()));
    return true;
}

}  // namespace kit::codecs
