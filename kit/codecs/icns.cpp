// The Apple icon file writer: a header and one typed chunk per entry, holding a PNG file
// or run-length packed planes (with an 8-bit mask chunk after the 24-bit ones).
#include "kit/codecs/icns.h"

#include "kit/codecs/icns_rle.h"
#include "kit/codecs/png.h"

namespace kit::codecs {

namespace {

void putType(std::vector<uint8_t>& out, const char* name) {
    out.insert(out.end(), name, name + 4);
}

// Big-endian, most significant byte first: 264 becomes 00 00 01 08.
void putU32be(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Overwrites four bytes already in out at `at`; encodeIcns uses it to patch the file length once
// every chunk is written.
void setU32be(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The image's alpha, red, green and blue planes, top row first. A transparent index or
// colour in use without an alpha plane counts as clear.
std::vector<uint8_t> planesOf(const Image& image) {
    const uint32_t w = image.width();
    const uint32_t h = image.height();
    const size_t pixels = static_cast<size_t>(w) * h;
    std::vector<uint8_t> planes(4 * pixels);
    // A transparent index or colour counts only when the image has no alpha plane; -1 turns the
    // test off.
    const int trans = image.alphaIsValid() ? -1 : image.transIndex();
    const RgbQuad transColour = image.transColor();
    for (uint32_t row = 0; row < h; ++row) {
        // Rows are read with y counting down from h - 1, so output row 0 is the top row.
        const uint32_t y = h - 1 - row;
        for (uint32_t x = 0; x < w; ++x) {
            const RgbQuad c = image.pixelColor(x, y, true);
            bool clear = false;
            // A 24-bit image is matched on the colour's red, green and blue; other depths compare
            // the palette index.
            if (trans >= 0)
                clear = image.bpp() == 24
                            ? c.red == transColour.red && c.green == transColour.green &&
                                  c.blue == transColour.blue
                            : image.pixelIndex(x, y) == trans;
            const size_t i = static_cast<size_t>(row) * w + x;
            // Planes are laid out alpha, red, green, blue, each `pixels` bytes: a 16x16 image puts
            // them at offsets 0, 256, 512 and 768.
            planes[i] = clear ? 0 : c.reserved;
            planes[pixels + i] = c.red;
            planes[2 * pixels + i] = c.green;
            planes[3 * pixels + i] = c.blue;
        }
    }
    return planes;
}

// Packs planes [first, first + count) of the image's planes, each on its own.
void packPlanes(const std::vector<uint8_t>& planes, size_t pixels, size_t first, size_t count,
                std::vector<uint8_t>& out) {
    // Each plane is packed on its own call, so no run crosses from one plane into the next.
    for (size_t p = first; p < first + count; ++p)
        packIcnsRle(planes.data() + p * pixels, pixels, out);
}

// Appends one chunk: type, length, payload.
bool putChunk(std::vector<uint8_t>& out, const char* name, const std::vector<uint8_t>& payload,
              std::string& error) {
    // The check covers the whole file so far, so both this chunk's length and the file length
    // patched at the end fit their 32-bit fields.
    if (out.size() + 8 + payload.size() > 0xFFFFFFFFull) {
        error = "ICNS: the images are too large for one icon file";
        return false;
    }
    putType(out, name);
    // The stored length counts the 8 header bytes: a 100-byte payload is written as 108.
    putU32be(out, static_cast<uint32_t>(8 + payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
}

// Appends the chunks of one entry type (two for a 24-bit entry and its mask).
bool putEntry(std::vector<uint8_t>& out, const IcnsChunkType& type, const Image& image,
              std::string& error) {
    std::vector<uint8_t> payload;
    if (type.form == IcnsForm::Png) {
        if (!encodePng(image, payload, error)) {
            error = std::string("ICNS: ") + type.name + ": " + error;
            return false;
        }
        return putChunk(out, type.name, payload, error);
    }
    const size_t pixels = static_cast<size_t>(image.width()) * image.height();
    const std::vector<uint8_t> planes = planesOf(image);
    // Only planes 1 to 3 (red, green, blue) are packed; alpha goes unpacked into the mask chunk.
    packPlanes(planes, pixels, 1, 3, payload);
    // The mask is the raw alpha plane, one byte a pixel: 256 bytes for is32's s8mk.
    const std::vector<uint8_t> mask(planes.begin(), planes.begin() + static_cast<long>(pixels));
    return putChunk(out, type.name, payload, error) && putChunk(out, type.mask, mask, error);
}

}  // namespace

const std::vector<IcnsChunkType>& icnsChunkTypes() {
    // Sizes repeat (32, 256, 512), so one image can fill several chunks, each written in its
    // type's form.
    static const std::vector<IcnsChunkType> types = {
        {"is32", 16, IcnsForm::Rgb, "s8mk"}, {"il32", 32, IcnsForm::Rgb, "l8mk"},
        {"icp4", 16, IcnsForm::Png, ""},     {"icp5", 32, IcnsForm::Png, ""},
        {"ic11", 32, IcnsForm::Png, ""},     {"ic12", 64, IcnsForm::Png, ""},
        {"ic07", 128, IcnsForm::Png, ""},    {"ic08", 256, IcnsForm::Png, ""},
        {"ic13", 256, IcnsForm::Png, ""},    {"ic09", 512, IcnsForm::Png, ""},
        {"ic14", 512, IcnsForm::Png, ""},    {"ic10", 1024, IcnsForm::Png, ""},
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
        if (image && !putEntry(out, type, *image, error)) {
            // Cleared so that a failure never leaves a partial file in out.
            out.clear();
            return false;
        }
    }
    // Only the 8 header bytes were written, which happens when images is empty, since the size
    // check above then has nothing to refuse.
    if (out.size() == 8) {
        error = "ICNS: no image to write";
        out.clear();
        return false;
    }
    setU32be(out, 4, static_cast<uint32_t>(out.size()));
    return true;
}

}  // namespace kit::codecs
