// The Photoshop merged-image reader. Sections are walked with a bounds-checked
// reader; the pixel data is decoded row by row, channel by channel, straight into the
// output image (only CMYK keeps one extra plane for its black channel). The colours are
// converted to sRGB as the file's ICC profile (resource 1039) says (kit/color_profile.h).
#include "tools/psd2png/psd_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/codecs/byte_io.h"
#include "kit/color_profile.h"

namespace psd {
namespace {

using kit::codecs::ByteReader;

// Image resource ids that readResources looks for.
constexpr uint16_t kResourceTransparencyIndex = 1047;
constexpr uint16_t kResourceIccProfile = 1039;

// The high dword is read first, in its own statement, so the two reads keep their order.
uint64_t u64be(ByteReader& r) {
    const uint64_t high = r.u32be();
    return (high << 32) | r.u32be();
}

// Section lengths are 32 bits in PSD files, 64 bits in some PSB sections.
uint64_t sectionLength(ByteReader& r, bool wide) {
    // wide is true for version 2 files.
    return wide ? u64be(r) : r.u32be();
}

// Sets the message and returns false, so a caller can return it in one line.
bool fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

// Rounds to the nearest 8-bit value. Example: 32768 gives (32768 * 255 + 32767) / 65535 = 128, and
// 65535 gives 255. The product stays below 2^24, so it fits 32 bits.
uint8_t scale16(uint32_t sample) {
    return static_cast<uint8_t>((sample * 255 + 32767) / 65535);
}

// The colour channels a mode needs.
int baseChannels(int mode) {
    // Bitmap, grey and indexed use one channel, RGB three and CMYK four. Any further channels are
    // transparency or extras.
    switch (mode) {
        case kModeRgb:
            return 3;
        case kModeCmyk:
            return 4;
        default:
            return 1;
    }
}

// Reads the image resources we use: the transparent palette index and the ICC profile.
void readResources(const uint8_t* data, size_t size, int& transIndex, std::vector<uint8_t>& icc) {
    // Each record is the signature, a 16-bit id, a name, a 32-bit length and a body padded to an
    // even size; 12 bytes is the smallest record header. A bad signature or a body that runs past
    // the end stops the walk quietly and keeps what was found so far. A later record with the same
    // id overrides an earlier one.
    ByteReader r(data, size);
    while (r.remaining() >= 12) {
        const uint8_t* signature = r.take(4);
        if (!signature || std::memcmp(signature, "8BIM", 4) != 0)
            return;
        const uint16_t id = r.u16be();
        const uint8_t nameLength = r.u8();
        // The length byte and the name together make an even count. Example: a length of 0 skips
        // one pad byte; a length of 3 skips just the three name bytes.
        r.skip(nameLength + ((nameLength + 1) % 2));  // the name is padded to an even size
        const uint32_t length = r.u32be();
        const uint8_t* body = r.take(length);
        if (!body)
            return;
        r.skip(length % 2);
        // The index is big-endian 16 bits; shorter bodies are ignored.
        if (id == kResourceTransparencyIndex && length >= 2)
            transIndex = (body[0] << 8) | body[1];
        else if (id == kResourceIccProfile && length > 0)
            icc.assign(body, body + length);
    }
}

// Where the rows of each channel start, and how long each row's data is.
struct ChannelRows {
    // Indexed by channel * height + y, and filled only for the channels used.
    std::vector<uint64_t> offset;  // per row of all channels, channel-major
    std::vector<uint32_t> length;
};

// Puts decoded rows into the output image.
class Sink {
public:
    // cmykToSrgb: CMYK through the file's profile, else converted plainly.
    Sink(kit::Image& image, const Info& info, int alphaChannel,
         const kit::color::RowTransform* cmykToSrgb)
        : image_(image),
          info_(info),
          alphaChannel_(alphaChannel),
          cmykToSrgb_(cmykToSrgb),
          line_(info.width) {}

    // Chooses the bit depth: 1 for bitmap, 8 for indexed and for grey without transparency, 24
    // otherwise. Grey with a transparency channel becomes 24-bit with the grey copied into all
    // three colours, so finish can take the white back out. This must run before any putRow.
    bool prepare(const std::vector<kit::RgbQuad>& palette, int transIndex, std::string& error) {
        const bool greyAsColour = info_.mode == kModeGrayscale && alphaChannel_ >= 0;
        int bpp = 24;
        if (info_.mode == kModeBitmap)
            bpp = 1;
        else if ((info_.mode == kModeGrayscale && !greyAsColour) || info_.mode == kModeIndexed)
            bpp = 8;
        if (!image_.create(info_.width, info_.height, bpp))
            return fail(error, image_.lastError());
        if (info_.mode == kModeBitmap) {
            // Index 0 is white and index 1 is black, so set bits in the rows draw black.
            image_.setPalette({{255, 255, 255, 0}, {0, 0, 0, 0}});
        } else if (info_.mode == kModeIndexed) {
            image_.setPalette(palette);
            // Only an index inside the palette is kept.
            if (transIndex >= 0 && transIndex < 256)
                image_.setTransIndex(transIndex);
        }
        // The alpha plane must exist before putRow writes alpha rows into it.
        if (alphaChannel_ >= 0 && !image_.alphaCreate(255))
            return fail(error, "out of memory for the alpha plane");
        if (info_.mode == kModeCmyk) {
            try {
                // One byte per pixel, with rows in the same bottom-up order as the image. An
                // allocation failure becomes an error instead of an exception.
                black_.assign(static_cast<size_t>(info_.width) * info_.height, 0);
            } catch (const std::bad_alloc&) {
                return fail(error, "out of memory for the black channel");
            }
        }
        return true;
    }

    // One row of one channel, as stored in the file (rowBytes bytes).
    void putRow(int channel, uint32_t y, const uint8_t* src) {
        const uint32_t row = info_.height - 1 - y;  // the kit counts rows from the bottom
        const uint32_t width = info_.width;
        if (info_.mode == kModeBitmap) {
            // Bitmap rows are copied packed, one bit per pixel, as the file stores them.
            std::memcpy(image_.mutableRow(row), src, (width + 7) / 8);
            return;
        }
        if (info_.depth == 16) {
            // 16-bit samples are big-endian and are scaled to 8 bits in line_, which every later
            // step reads.
            for (uint32_t x = 0; x < width; ++x)
                line_[x] = scale16((src[2 * x] << 8) | src[2 * x + 1]);
        } else {
            std::memcpy(line_.data(), src, width);
        }
        // The transparency channel fills only the alpha plane.
        if (channel == alphaChannel_) {
            std::memcpy(image_.mutableAlphaRow(row), line_.data(), width);
            return;
        }
        uint8_t* dst = image_.mutableRow(row);
        // Indexed and plain grey rows are copied as they are.
        if (image_.bpp() == 8) {
            std::memcpy(dst, line_.data(), width);
        } else if (info_.mode == kModeGrayscale) {
            for (uint32_t x = 0; x < width; ++x)
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = line_[x];
        } else if (channel < 3) {  // RGB, or C, M, Y kept where R, G, B go
            // The kit keeps pixels as blue, green, red, so channel 0 goes to byte 2 and channel 2
            // to byte 0.
            for (uint32_t x = 0; x < width; ++x)
                dst[3 * x + 2 - channel] = line_[x];
        } else {  // CMYK black
            // Black waits in its own plane until finish, when all four inks are known.
            std::memcpy(&black_[static_cast<size_t>(row) * width], line_.data(), width);
        }
    }

    // Called once, after every row of every used channel has been put. It converts CMYK first,
    // then takes white out of partly transparent pixels.
    void finish() {
        const uint32_t width = info_.width;
        if (info_.mode == kModeCmyk && cmykToSrgb_) {
            // The profile transform wants C, M, Y, K for each pixel. Each row's inks are therefore
            // gathered back from their reversed places, and the result overwrites the same row.
            std::vector<uint8_t> inks(size_t{width} * 4);
            for (uint32_t y = 0; y < info_.height; ++y) {
                uint8_t* dst = image_.mutableRow(y);
                const uint8_t* k = &black_[static_cast<size_t>(y) * width];
                for (uint32_t x = 0; x < width; ++x) {
                    inks[4 * x] = dst[3 * x + 2];
                    inks[4 * x + 1] = dst[3 * x + 1];
                    inks[4 * x + 2] = dst[3 * x];
                    inks[4 * x + 3] = k[x];
                }
                cmykToSrgb_->apply(inks.data(), dst, width);
            }
        } else if (info_.mode == kModeCmyk) {
            // The file stores ink inverted (255 is no ink), so each colour is the
            // product of its stored value and the stored black.
            for (uint32_t y = 0; y < info_.height; ++y) {
                uint8_t* dst = image_.mutableRow(y);
                const uint8_t* k = &black_[static_cast<size_t>(y) * width];
                // Example: a stored cyan of 255 (no ink) and a stored black of 128 give (255 * 128
                // + 127) / 255 = 128.
                for (uint32_t x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        dst[3 * x + c] = static_cast<uint8_t>((dst[3 * x + c] * k[x] + 127) / 255);
            }
        }
        // This runs after the CMYK conversion, so it works on RGB values; the 8-bit cases have no
        // colours to fix.
        if (alphaChannel_ >= 0 && image_.bpp() == 24)
            unblendFromWhite();
    }

private:
    // The merged image's colours are stored blended onto white where it is partly
    // transparent; take the white back out so the alpha plane applies to true colours.
    void unblendFromWhite() {
        // The stored value is c * a / 255 + (255 - a) for the true colour c; this solves for c
        // with rounding. Example: a = 128 and a stored 200 give ((200 - 127) * 255 + 64) / 128 =
        // 145. Fully clear and fully opaque pixels are left alone. Stored values below 255 - a
        // would come out negative and are clamped to 0.
        for (uint32_t y = 0; y < info_.height; ++y) {
            uint8_t* dst = image_.mutableRow(y);
            const uint8_t* alpha = image_.alphaRow(y);
            for (uint32_t x = 0; x < info_.width; ++x) {
                const int a = alpha[x];
                if (a == 0 || a == 255)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    const int v = ((dst[3 * x + c] - (255 - a)) * 255 + a / 2) / a;
                    dst[3 * x + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
                }
            }
        }
    }

    // image_ and info_ are references, so the image and info must outlive the Sink.
    kit::Image& image_;
    const Info& info_;
    int alphaChannel_;
    const kit::color::RowTransform* cmykToSrgb_;
    // Scratch space for one row of 8-bit samples, width bytes long.
    std::vector<uint8_t> line_;
    // Used only in CMYK mode.
    std::vector<uint8_t> black_;
};

// Reads the fixed header in file order: signature, version, six reserved bytes, channels, height
// before width, depth, mode. Truncation is checked once, after all the fields.
bool checkHeader(ByteReader& r, Info& info, std::string& error) {
    const uint8_t* signature = r.take(4);
    if (!signature || std::memcmp(signature, "8BPS", 4) != 0)
        return fail(error, "not a Photoshop file");
    info.version = r.u16be();
    r.skip(6);
    info.channels = r.u16be();
    info.height = r.u32be();
    info.width = r.u32be();
    info.depth = r.u16be();
    info.mode = r.u16be();
    if (r.failed())
        return fail(error, "truncated header");
    if (info.version != 1 && info.version != 2)
        return fail(error, "unsupported file version " + std::to_string(info.version));
    if (info.channels < 1 || info.channels > 56)
        return fail(error, "bad channel count " + std::to_string(info.channels));
    // A version 2 file may be ten times larger per side.
    const uint32_t maxSide = info.version == 1 ? 30000 : 300000;
    if (info.width < 1 || info.height < 1 || info.width > maxSide || info.height > maxSide)
        return fail(error, "bad image size " + std::to_string(info.width) + " x " +
                               std::to_string(info.height));
    switch (info.mode) {
        case kModeBitmap:
        case kModeGrayscale:
        case kModeIndexed:
        case kModeRgb:
        case kModeCmyk:
            break;
        default:
            return fail(error, std::string("unsupported colour mode ") + modeName(info.mode));
    }
    // Bitmap must be 1 bit. The other modes must be 8 bits, or 16 bits except for indexed.
    if (info.mode == kModeBitmap
            ? info.depth != 1
            : (info.depth != 8 && (info.depth != 16 || info.mode == kModeIndexed)))
        return fail(error, "unsupported depth of " + std::to_string(info.depth) +
                               " bits per channel in " + modeName(info.mode) + " mode");
    // Extra channels are allowed; fewer than the mode needs are not.
    if (info.channels < baseChannels(info.mode))
        return fail(error, std::string(modeName(info.mode)) + " mode needs " +
                               std::to_string(baseChannels(info.mode)) +
                               " channels, the file has " + std::to_string(info.channels));
    return true;
}

}  // namespace

// Names for messages. Modes the reader refuses also get names, for the error text.
const char* modeName(int mode) {
    switch (mode) {
        case kModeBitmap:
            return "bitmap";
        case kModeGrayscale:
            return "grey";
        case kModeIndexed:
            return "indexed";
        case kModeRgb:
            return "RGB";
        case kModeCmyk:
            return "CMYK";
        case kModeMultichannel:
            return "multichannel";
        case kModeDuotone:
            return "duotone";
        case kModeLab:
            return "Lab";
        default:
            return "unknown";
    }
}

// Only raw and RLE are decoded; the others are named for the error text.
const char* compressionName(int compression) {
    switch (compression) {
        case kRaw:
            return "raw";
        case kRle:
            return "RLE";
        case kZip:
            return "ZIP";
        case kZipPredicted:
            return "ZIP with prediction";
        default:
            return "unknown";
    }
}

// Decodes PackBits. A count byte n from 0 to 127 copies n + 1 literal bytes, -1 to -127 repeats
// the next byte 1 - n times, and -128 is skipped. Example: 0xFE 0x41 gives three 'A'. Returns
// false when the input runs out before dstSize bytes are made or a run would overfill dst. Input
// left after dst is full is ignored.
bool unpackBits(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize) {
    size_t in = 0;
    size_t out = 0;
    while (out < dstSize) {
        if (in >= srcSize)
            return false;
        const int n = static_cast<int8_t>(src[in++]);
        if (n >= 0) {  // n + 1 literal bytes
            const size_t count = static_cast<size_t>(n) + 1;
            if (count > srcSize - in || count > dstSize - out)
                return false;
            std::memcpy(dst + out, src + in, count);
            in += count;
            out += count;
        } else if (n != -128) {  // one byte repeated 1 - n times
            const size_t count = static_cast<size_t>(1 - n);
            if (in >= srcSize || count > dstSize - out)
                return false;
            std::memset(dst + out, src[in++], count);
            out += count;
        }
    }
    return true;
}

// Walks the sections in file order: header, colour mode data, image resources, layer and mask
// information, image data. out is emptied first and again on any later failure, so on false it
// holds nothing.
bool readPsd(const uint8_t* data, size_t size, kit::Image& out, Info& info, std::string& error) {
    out.destroy();
    info = Info{};
    ByteReader r(data, size);
    if (!checkHeader(r, info, error))
        return false;
    // Version 2 widens the layer section lengths and the RLE row counts.
    const bool wide = info.version == 2;

    // Colour mode data: the palette of an indexed image (256 reds, greens, blues).
    const uint32_t colorDataLength = r.u32be();
    // take fails when the length runs past the data.
    const uint8_t* colorData = r.take(colorDataLength);
    if (!colorData)
        return fail(error, "truncated colour mode data");
    std::vector<kit::RgbQuad> palette;
    if (info.mode == kModeIndexed) {
        if (colorDataLength < 768)
            return fail(error, "indexed image without a 256-colour palette");
        // The palette is stored as three planes: all reds, then greens, then blues. Each entry is
        // built in the order blue, green, red.
        for (int i = 0; i < 256; ++i)
            palette.push_back({colorData[512 + i], colorData[256 + i], colorData[i], 0});
    }

    const uint32_t resourcesLength = r.u32be();
    const uint8_t* resources = r.take(resourcesLength);
    if (!resources)
        return fail(error, "truncated image resources");
    int transIndex = -1;
    std::vector<uint8_t> icc;
    // Missing resources leave transIndex at -1 and icc empty.
    readResources(resources, resourcesLength, transIndex, icc);

    // Layer and mask information: only its first field matters here. A negative
    // layer count says the first extra channel is the merged image's transparency.
    const uint64_t layerSectionLength = sectionLength(r, wide);
    if (r.failed() || layerSectionLength > r.remaining())
        return fail(error, "truncated layer and mask information");
    // The position of the image data is fixed before looking inside the section, so the seek below
    // skips whatever else the section holds.
    const size_t imageDataStart = r.pos() + static_cast<size_t>(layerSectionLength);
    // The section must be long enough for the layer-info length and the 16-bit layer count that
    // follows it.
    if (layerSectionLength >= (wide ? 10u : 6u)) {
        const uint64_t layerInfoLength = sectionLength(r, wide);
        if (layerInfoLength >= 2)
            info.hasTransparency = static_cast<int16_t>(r.u16be()) < 0;
    }
    r.seek(imageDataStart);

    info.compression = r.u16be();
    if (r.failed())
        return fail(error, "no image data");
    // Only raw and RLE data are decoded.
    if (info.compression != kRaw && info.compression != kRle)
        return fail(error,
                    std::string("unsupported compression ") + compressionName(info.compression));

    const int base = baseChannels(info.mode);
    // Transparency takes the first channel after the colour ones. This happens only when the layer
    // count was negative and such a channel exists; indexed and bitmap never get one. Example: RGB
    // with four channels gives channel 3.
    const int alphaChannel = info.hasTransparency && info.channels > base &&
                                     info.mode != kModeIndexed && info.mode != kModeBitmap
                                 ? base
                                 : -1;
    if (alphaChannel < 0)
        info.hasTransparency = false;
    // Channels beyond these are never decoded.
    const int used = alphaChannel >= 0 ? base + 1 : base;

    // Bytes per row, rounded up: a width of 10 gives 2 bytes at depth 1, 10 at depth 8 and 20 at
    // depth 16.
    const uint64_t rowBytes = (static_cast<uint64_t>(info.width) * info.depth + 7) / 8;
    const uint64_t rows = static_cast<uint64_t>(info.height) * static_cast<uint64_t>(used);
    ChannelRows layout;
    if (info.compression == kRaw) {
        // Raw data holds each channel's rows one after another; only the used channels need be
        // present.
        if (rowBytes * rows > r.remaining())
            return fail(error, "truncated image data");
    } else {
        // The RLE data starts with the byte count of every row of every channel.
        const uint64_t allRows =
            static_cast<uint64_t>(info.height) * static_cast<uint64_t>(info.channels);
        // Counts take 2 bytes in PSD and 4 in PSB.
        const uint64_t countSize = wide ? 4 : 2;
        if (allRows * countSize > r.remaining())
            return fail(error, "truncated RLE row table");
        const size_t tableStart = r.pos();
        uint64_t offset = tableStart + allRows * countSize;
        layout.offset.resize(static_cast<size_t>(rows));
        layout.length.resize(static_cast<size_t>(rows));
        for (uint64_t i = 0; i < rows; ++i) {
            const uint32_t length = wide ? r.u32be() : r.u16be();
            layout.offset[i] = offset;
            layout.length[i] = length;
            offset += length;
        }
        // offset now marks the end of the last used row. Offsets only grow, so this check bounds
        // every row.
        if (offset > size)
            return fail(error, "truncated RLE image data");
    }

    std::string colourWarning;
    // Only CMYK is converted here, row by row inside the sink. When no transform is given, finish
    // uses the plain product of the inverted inks.
    const std::unique_ptr<kit::color::RowTransform> cmykToSrgb =
        info.mode == kModeCmyk
            ? kit::color::rowsToSrgb(icc, kit::color::Samples::CmykInverted, "PSD", colourWarning)
            : nullptr;
    Sink sink(out, info, alphaChannel, cmykToSrgb.get());
    if (!sink.prepare(palette, transIndex, error)) {
        out.destroy();
        return false;
    }
    std::vector<uint8_t> rowBuffer(static_cast<size_t>(rowBytes));
    // Raw rows start here. With RLE this is the row table, which layout.offset already skips.
    const size_t dataStart = r.pos();
    for (int channel = 0; channel < used; ++channel) {
        for (uint32_t y = 0; y < info.height; ++y) {
            // Channel-major, matching both the raw layout and the RLE table.
            const uint64_t index = static_cast<uint64_t>(channel) * info.height + y;
            const uint8_t* src;
            if (info.compression == kRaw) {
                // Raw rows are passed straight from the input, without copying.
                src = data + dataStart + index * rowBytes;
            } else {
                if (!unpackBits(data + layout.offset[index], layout.length[index], rowBuffer.data(),
                                rowBuffer.size())) {
                    out.destroy();
                    return fail(error, "bad RLE data in row " + std::to_string(y) + " of channel " +
                                           std::to_string(channel));
                }
                src = rowBuffer.data();
            }
            sink.putRow(channel, y, src);
        }
    }
    sink.finish();
    // A profile warning, if any, travels in the image's last error after a successful read.
    out.setLastError(colourWarning);
    // Other modes are converted to sRGB after decoding; CMYK was already converted in finish.
    if (info.mode != kModeCmyk) {
        kit::color::Description description;
        description.icc = std::move(icc);
        kit::color::toSrgb(out, description, "PSD");
    }
    return true;
}

}  // namespace psd
