// Reading the merged (composite) image of a Photoshop file (PSD, and the large-document
// PSB variant) into a kit image: bitmap, grey, indexed, RGB and CMYK colour modes at 1,
// 8 or 16 bits per channel, raw or PackBits (RLE) compressed, with the transparency
// channel when the file has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/image.h"

namespace psd {

enum ColorMode : int {
    kModeBitmap = 0,
    kModeGrayscale = 1,
    kModeIndexed = 2,
    kModeRgb = 3,
    kModeCmyk = 4,
    kModeMultichannel = 7,
    kModeDuotone = 8,
    kModeLab = 9,
};

enum Compression : int { kRaw = 0, kRle = 1, kZip = 2, kZipPredicted = 3 };

// What the header and sections said, for progress lines.
struct Info {
    int version = 0;  // 1 PSD, 2 PSB
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    int depth = 0;  // bits per channel
    int mode = 0;
    int compression = 0;
    bool hasTransparency = false;  // the merged image's first extra channel is its alpha
};

const char* modeName(int mode);
const char* compressionName(int compression);

// Unpacks PackBits data into exactly dstSize bytes. False when the data ends before
// the output is full or a run would overrun it; bytes left after a full output are ignored.
bool unpackBits(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize);

// Decodes the merged image. The result is 1-bit (bitmap: index 0 white, 1 black),
// 8-bit with a grey ramp (grey) or the file's palette (indexed, with its transparent
// index), or 24-bit (RGB, CMYK, and grey with transparency), with an alpha plane when
// the file marks its first extra channel as the merged transparency. 16-bit samples
// are scaled to 8 bits. A colour profile converts the colours to sRGB (unless that is
// turned off, kit/color_profile.h); one that cannot be used leaves a warning in
// out.lastError(). On failure returns false with a one-line error text.
bool readPsd(const uint8_t* data, size_t size, kit::Image& out, Info& info, std::string& error);

}  // namespace psd
