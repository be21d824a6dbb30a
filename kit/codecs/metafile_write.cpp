// Writing an image as a Windows metafile (placeable WMF) or an enhanced metafile (EMF):
// one stretch-blit record holding a 24-bit bottom-up device-independent bitmap. Alpha
// cannot be stored in such a bitmap, so pixels are blended onto white by their alpha.
#include <cmath>

#include "kit/codecs/byte_io.h"
#include "kit/codecs/metafile.h"
#include "kit/convert.h"

namespace kit::codecs::metafile {

namespace {

constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kDibRgbColors = 0;
constexpr uint32_t kBitmapInfoSize = 40;

// WMF record functions.
constexpr uint16_t kMetaSetMapMode = 0x0103;
constexpr uint16_t kMetaSetWindowOrg = 0x020B;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr uint16_t kMetaStretchDib = 0x0F43;
constexpr uint16_t kMetaEof = 0x0000;
constexpr uint16_t kMmAnisotropic = 8;

// EMF record types.
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmrStretchDiBits = 81;

// The 24-bit pixel rows, bottom row first, each padded to 4 bytes (the kit's own row
// layout at 24 bits), with alpha blended onto white.
std::vector<uint8_t> dibBits(const Image& image) {
    const Image rgb = toTrueColor(image);
    const size_t stride = Image::strideFor(rgb.width(), 24);
    std::vector<uint8_t> bits(stride * rgb.height());
    for (uint32_t y = 0; y < rgb.height(); ++y) {
        const uint8_t* src = rgb.row(y);
        uint8_t* dst = bits.data() + stride * y;
        std::copy(src, src + stride, dst);
        if (!rgb.alphaIsValid())
            continue;
        const uint8_t* alpha = rgb.alphaRow(y);
        for (uint32_t x = 0; x < rgb.width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                uint8_t& v = dst[3 * x + static_cast<uint32_t>(c)];
                v = static_cast<uint8_t>((v * alpha[x] + 255 * (255 - alpha[x]) + 127) / 255);
            }
        }
    }
    return bits;
}

void bitmapInfoHeader(ByteWriter& w, const Image& image, size_t bitsSize) {
    w.u32le(kBitmapInfoSize);
    w.u32le(image.width());
    w.u32le(image.height());  // positive: rows bottom-up
    w.u16le(1);               // planes
    w.u16le(24);              // bits per pixel
    w.u32le(0);               // no compression
    w.u32le(static_cast<uint32_t>(bitsSize));
    const auto perMetre = [](int dpi) { return static_cast<uint32_t>(std::lround(dpi / 0.0254)); };
    w.u32le(perMetre(image.xDpi() > 0 ? image.xDpi() : kRenderDpi));
    w.u32le(perMetre(image.yDpi() > 0 ? image.yDpi() : kRenderDpi));
    w.u32le(0);  // colours used
    w.u32le(0);  // important colours
}

bool checkSize(const Image& image, uint64_t maxSide, const char* format, std::string& error) {
    if (!image.isValid()) {
        error = std::string(format) + ": the image holds no pixels";
        return false;
    }
    if (image.width() > maxSide || image.height() > maxSide) {
        error = std::string(format) + ": images larger than " + std::to_string(maxSide) +
                " pixels a side cannot be stored";
        return false;
    }
    return true;
}

}  // namespace

bool writeWmf(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    // Coordinates in a metafile are signed 16-bit numbers.
    if (!checkSize(image, 32767, "WMF", error))
        return false;
    const std::vector<uint8_t> bits = dibBits(image);
    const auto w = static_cast<uint16_t>(image.width());
    const auto h = static_cast<uint16_t>(image.height());

    out.clear();
    ByteWriter bw(out);
    // Placeable header: the picture's frame in logical units, at kRenderDpi units an inch.
    bw.u32le(0x9AC6CDD7);
    bw.u16le(0);  // handle
    bw.u16le(0);  // left
    bw.u16le(0);  // top
    bw.u16le(w);  // right
    bw.u16le(h);  // bottom
    bw.u16le(static_cast<uint16_t>(kRenderDpi));
    bw.u32le(0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
    bw.u16le(checksum);

    const uint64_t dibRecordWords = (22 + kBitmapInfoSize + bits.size()) / 2 + 3;
    const uint64_t totalWords = 9 + 4 + 5 + 5 + dibRecordWords + 3;
    if (totalWords > UINT32_MAX) {
        error = "WMF: the image is too large for a metafile";
        return false;
    }
    // Metafile header.
    bw.u16le(1);       // in memory
    bw.u16le(9);       // header size in words
    bw.u16le(0x0300);  // version
    bw.u32le(static_cast<uint32_t>(totalWords));
    bw.u16le(0);  // objects
    bw.u32le(static_cast<uint32_t>(dibRecordWords));
    bw.u16le(0);

    bw.u32le(4);
    bw.u16le(kMetaSetMapMode);
    bw.u16le(kMmAnisotropic);
    bw.u32le(5);
    bw.u16le(kMetaSetWindowOrg);
    bw.u16le(0);  // y
    bw.u16le(0);  // x
    bw.u32le(5);
    bw.u16le(kMetaSetWindowExt);
    bw.u16le(h);
    bw.u16le(w);

    bw.u32le(static_cast<uint32_t>(dibRecordWords));
    bw.u16le(kMetaStretchDib);
    bw.u32le(kSrcCopy);
    bw.u16le(kDibRgbColors);
    bw.u16le(h);  // source height, width, y, x
    bw.u16le(w);
    bw.u16le(0);
    bw.u16le(0);
    bw.u16le(h);  // destination height, width, y, x
    bw.u16le(w);
    bw.u16le(0);
    bw.u16le(0);
    bitmapInfoHeader(bw, image, bits.size());
    bw.bytes(bits.data(), bits.size());

    bw.u32le(3);
    bw.u16le(kMetaEof);
    return true;
}

bool writeEmf(const Image& image, std::vector<uint8_t>& out, std::string& error) {
    if (!checkSize(image, kMaxDimension, "EMF", error))
        return false;
    const std::vector<uint8_t> bits = dibBits(image);
    const uint32_t w = image.width();
    const uint32_t h = image.height();
    constexpr uint32_t kHeaderSize = 108;
    constexpr uint32_t kStretchFixed = 80;
    constexpr uint32_t kEofSize = 20;
    const uint64_t stretchSize = kStretchFixed + kBitmapInfoSize + bits.size();
    const uint64_t total = kHeaderSize + stretchSize + kEofSize;
    if (total > UINT32_MAX) {
        error = "EMF: the image is too large for a metafile";
        return false;
    }
    // The reference device: 1920 x 1080 pixels at kRenderDpi, so one logical unit is one
    // pixel at that resolution and the frame below is the image's size there.
    constexpr uint32_t kDeviceW = 1920;
    constexpr uint32_t kDeviceH = 1080;
    const auto micrometres = [](uint32_t px) {
        return static_cast<uint32_t>(std::lround(px * 25400.0 / kRenderDpi));
    };
    const auto hundredthsMm = [](uint32_t px) {
        return static_cast<uint32_t>(std::lround(px * 2540.0 / kRenderDpi));
    };

    out.clear();
    ByteWriter bw(out);
    bw.u32le(kEmrHeader);
    bw.u32le(kHeaderSize);
    bw.u32le(0);  // bounds, inclusive, in device units
    bw.u32le(0);
    bw.u32le(w - 1);
    bw.u32le(h - 1);
    bw.u32le(0);  // frame, in 0.01 mm
    bw.u32le(0);
    bw.u32le(hundredthsMm(w));
    bw.u32le(hundredthsMm(h));
    bw.u32le(0x464D4520);  // " EMF"
    bw.u32le(0x00010000);  // version
    bw.u32le(static_cast<uint32_t>(total));
    bw.u32le(3);  // records
    bw.u16le(1);  // handles (the reserved index 0)
    bw.u16le(0);
    bw.u32le(0);  // description length, offset
    bw.u32le(0);
    bw.u32le(0);  // palette entries
    bw.u32le(kDeviceW);
    bw.u32le(kDeviceH);
    bw.u32le((micrometres(kDeviceW) + 500) / 1000);
    bw.u32le((micrometres(kDeviceH) + 500) / 1000);
    bw.u32le(0);  // pixel format size, offset; no OpenGL
    bw.u32le(0);
    bw.u32le(0);
    bw.u32le(micrometres(kDeviceW));
    bw.u32le(micrometres(kDeviceH));

    bw.u32le(kEmrStretchDiBits);
    bw.u32le(static_cast<uint32_t>(stretchSize));
    bw.u32le(0);  // bounds
    bw.u32le(0);
    bw.u32le(w - 1);
    bw.u32le(h - 1);
    bw.u32le(0);  // destination x, y
    bw.u32le(0);
    bw.u32le(0);  // source x, y, width, height
    bw.u32le(0);
    bw.u32le(w);
    bw.u32le(h);
    bw.u32le(kStretchFixed);  // bitmap info offset and size
    bw.u32le(kBitmapInfoSize);
    bw.u32le(kStretchFixed + kBitmapInfoSize);  // bits offset and size
    bw.u32le(static_cast<uint32_t>(bits.size()));
    bw.u32le(kDibRgbColors);
    bw.u32le(kSrcCopy);
    bw.u32le(w);  // destination width, height
    bw.u32le(h);
    bitmapInfoHeader(bw, image, bits.size());
    bw.bytes(bits.data(), bits.size());

    bw.u32le(kEmrEof);
    bw.u32le(kEofSize);
    bw.u32le(0);   // palette entries
    bw.u32le(16);  // palette offset
    bw.u32le(kEofSize);
    return true;
}

}  // namespace kit::codecs::metafile
