// Helpers shared by the hand-written raster codecs.
#include "kit/codecs/raster_util.h"

#include <limits>

namespace kit::codecs {

namespace {

// Extents above 32 bits are refused before the casts below; without this check a width of 2^32 + 5
// would narrow to 5 and produce a wrong, small image.
bool makeImage(Image& out, uint64_t width, uint64_t height, int bpp, const char* format,
               bool zeroed, std::string& error) {
    constexpr uint64_t kClamp = std::numeric_limits<uint32_t>::max();
    if (width > kClamp || height > kClamp)
        return fail(error, format,
                    "image too large: " + std::to_string(width) + "x" + std::to_string(height) +
                        " exceeds the limit of " + std::to_string(kMaxDimension) +
                        " pixels a side");
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    // The zeroed flag picks create() when set and createForOverwrite() otherwise; any failure text
    // comes from the image's lastError().
    if (!(zeroed ? out.create(w, h, bpp) : out.createForOverwrite(w, h, bpp)))
        return fail(error, format, out.lastError());
    return true;
}

}  // namespace

bool createImage(Image& out, uint64_t width, uint64_t height, int bpp, const char* format,
                 std::string& error) {
    return makeImage(out, width, height, bpp, format, true, error);
}

bool createImageForOverwrite(Image& out, uint64_t width, uint64_t height, int bpp,
                             const char* format, std::string& error) {
    return makeImage(out, width, height, bpp, format, false, error);
}

bool paletteIsGrey(const Image& image) {
    // An image with no palette entries is never grey; otherwise a single entry whose three
    // channels differ makes the result false.
    if (image.numColors() == 0)
        return false;
    for (const RgbQuad& c : image.palette())
        if (c.red != c.green || c.green != c.blue)
            return false;
    return true;
}

}  // namespace kit::codecs
