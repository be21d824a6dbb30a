// RGBA rows into the kit's image.
#include "kit/codecs/rgba_rows.h"

#include "kit/codecs/raster_util.h"

namespace kit::codecs {

bool imageFromRgba(const uint8_t* pixels, uint32_t width, uint32_t height, size_t stride,
                   bool alpha, const char* format, Image& out, std::string& error) {
    if (!createImageForOverwrite(out, width, height, 24, format, error))
        return false;
    // If adding the alpha plane fails, the image is destroyed so the caller is not left with a
    // half-made result.
    if (alpha && !out.alphaCreate()) {
        out.destroy();
        return fail(error, format, "out of memory");
    }
    // These are the bytes between the last pixel and the row's stride; they are zeroed below
    // because the image was made for overwriting and every byte must be written.
    const size_t pad = out.stride() - size_t{width} * 3;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels + stride * y;
        // Source rows come top first and image rows count from the bottom, so source row 0 of a
        // 10-row image lands in row 9.
        const uint32_t row = height - 1 - y;
        uint8_t* dst = out.mutableRow(row);
        for (uint32_t x = 0; x < width; ++x, src += 4, dst += 3) {
            // The first and third source bytes trade places and the second stays in the middle.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
        for (size_t i = 0; i < pad; ++i)
            dst[i] = 0;
        if (alpha) {
            uint8_t* a = out.mutableAlphaRow(row);
            const uint8_t* s = pixels + stride * y + 3;
            for (uint32_t x = 0; x < width; ++x, s += 4)
                a[x] = *s;
        }
    }
    return true;
}

// Stops at the first fourth byte below 255; a width or height of 0 gives false.
bool anyTranslucent(const uint8_t* pixels, uint32_t width, uint32_t height, size_t stride) {
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* s = pixels + stride * y + 3;
        for (uint32_t x = 0; x < width; ++x, s += 4)
            if (*s != 255)
                return true;
    }
    return false;
}

}  // namespace kit::codecs
