// GIF frames whose LZW minimum code size is above 8, which giflib refuses: read as
// ImageMagick reads them (indexes beyond 255 show the first colour), frames after them
// read on by giflib, and every failure naming its real reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "magick_pixels.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

// LZW codes for the values, every value a literal code (the table still grows as a
// decoder grows it, and is cleared before it is full). `count` values are coded, then the
// end code when `endCode`; `bad` replaces the third code with one not yet defined.
std::vector<uint8_t> Lzw(const std::vector<uint16_t>& values, int codeSize, size_t count,
                         bool endCode = true, bool bad = false) {
    const uint32_t clear = 1u << codeSize;
    std::vector<std::pair<uint32_t, int>> codes;
    int width = codeSize + 1;
    uint32_t next = clear + 2;
    codes.push_back({clear, width});
    bool first = true;
    for (size_t i = 0; i < count; ++i) {
        codes.push_back({bad && i == 2 ? (1u << width) - 1 : values[i], width});
        if (first) {
            first = false;
            continue;
        }
        if (++next == (1u << width) && width < 12)
            ++width;
        if (next >= 4095) {
            codes.push_back({clear, width});
            width = codeSize + 1, next = clear + 2, first = true;
        }
    }
    if (endCode)
        codes.push_back({clear + 1, width});
    std::vector<uint8_t> out;
    uint64_t bits = 0;
    int n = 0;
    for (const auto& [code, w] : codes) {
        bits |= uint64_t{code} << n;
        for (n += w; n >= 8; n -= 8, bits >>= 8)
            out.push_back(static_cast<uint8_t>(bits));
    }
    if (n > 0)
        out.push_back(static_cast<uint8_t>(bits));
    return out;
}

struct WideFrame {
    int width, height, codeSize;
    std::vector<uint16_t> values;  // top row first
    std::vector<uint8_t> data;     // the LZW data; empty: all values coded
};

// A screen with a 256-colour global table (entry i: red i, green 255 - i, blue 7i) and the
// frames drawn over each other at the screen's origin, each kept.
std::vector<uint8_t> MakeGif(int w, int h, const std::vector<WideFrame>& frames) {
    std::vector<uint8_t> g = {
        'G',  'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
        0xF7, 0,   0};
    for (int i = 0; i < 256; ++i)
        g.insert(g.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    for (const WideFrame& f : frames) {
        g.insert(g.end(), {0x21, 0xF9, 4, 4, 0, 0, 0, 0});  // keep the frame (disposal 1)
        g.insert(g.end(), {0x2C, 0, 0, 0, 0, uint8_t(f.width), uint8_t(f.width >> 8),
                           uint8_t(f.height), uint8_t(f.height >> 8), 0, uint8_t(f.codeSize)});
        const std::vector<uint8_t> data =
            f.data.empty() ? Lzw(f.values, f.codeSize, f.values.size()) : f.data;
        for (size_t i = 0; i < data.size(); i += 255) {
            const size_t n = std::min<size_t>(255, data.size() - i);
            g.push_back(static_cast<uint8_t>(n));
            g.insert(g.end(), data.begin() + static_cast<long>(i),
                     data.begin() + static_cast<long>(i + n));
        }
        g.push_back(0);
    }
    g.push_back(0x3B);
    return g;
}

WideFrame Ramp(int width, int height, int codeSize, uint32_t step) {
    WideFrame f{width, height, codeSize, {}, {}};
    for (int i = 0; i < width * height; ++i)
        f.values.push_back(static_cast<uint16_t>((uint32_t(i) * step) % (1u << codeSize)));
    return f;
}

}  // namespace

TEST(GifWideCode, FramesReadAsImageMagickReadsThemAndGiflibReadsOn) {
    CTempDir dir;
    struct Case {
        const char* label;
        std::vector<WideFrame> frames;
    };
    // 70 x 64 values pass the point where the table is full and cleared.
    const Case cases[] = {
        {"code size 9, values beyond 255", {Ramp(7, 5, 9, 37)}},
        {"code size 10, a full table, then a frame of code size 8",
         {Ramp(70, 64, 10, 13), Ramp(20, 10, 8, 5)}},
        {"code size 11", {Ramp(30, 20, 11, 101)}},
        {"code size 12, all literal", {Ramp(40, 30, 12, 7)}},
        {"code size 8, then 12", {Ramp(10, 10, 8, 3), Ramp(8, 9, 12, 255)}},
    };
    int n = 0;
    for (const Case& c : cases) {
        int w = 0, h = 0;
        for (const WideFrame& f : c.frames)
            w = std::max(w, f.width), h = std::max(h, f.height);
        const std::string path = dir.file("wide" + std::to_string(n++) + ".gif");
        const std::vector<uint8_t> bytes = MakeGif(w, h, c.frames);
        WriteBytes(path, bytes);
        const std::string frames = dir.file("wide_frame%d.png");
        // ImageMagick fails its exit status when it meets an index beyond the table, yet
        // writes the frames.
        RunCommand("convert " + Quoted(path) + " -coalesce " + Quoted(frames) + " 2>/dev/null");
        for (int page = 0; page < static_cast<int>(c.frames.size()); ++page) {
            const std::string label = std::string(c.label) + " page " + std::to_string(page);
            Image image;
            ASSERT_TRUE(decode(image, bytes.data(), bytes.size(), IMAGE_TYPE_GIF, page))
                << label << ": " << image.lastError();
            EXPECT_EQ(image.numFrames(), static_cast<int>(c.frames.size())) << label;
            EXPECT_TRUE(image.lastError().empty()) << label << ": " << image.lastError();
            MagickPixels theirs;
            ASSERT_TRUE(ReadWithMagick(
                Quoted(dir.file("wide_frame" + std::to_string(page) + ".png")), theirs))
                << label;
            ExpectSameAsMagick(image, theirs, 0, label);
        }
    }
}

TEST(GifWideCode, FailuresNameTheirReason) {
    const WideFrame good = Ramp(6, 4, 8, 9);
    // The frame with other LZW data, coded at codeSize.
    auto with = [](WideFrame f, int codeSize, std::vector<uint8_t> data) {
        f.codeSize = codeSize;
        f.data = std::move(data);
        return f;
    };
    const WideFrame wide = Ramp(6, 4, 10, 77);
    std::vector<uint8_t> cutWide = MakeGif(6, 4, {good, wide});
    cutWide.resize(cutWide.size() - 8);
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        int page;
        const char* needle;
    };
    const Case cases[] = {
        {"code size 13", MakeGif(6, 4, {good, Ramp(6, 4, 13, 5)}), 1,
         "frame 1: its LZW minimum code size is 13, above 12"},
        {"code size 10 cut short", cutWide, 1, "the file is truncated"},
        {"code size 10 ending early",
         MakeGif(6, 4, {good, with(wide, 10, Lzw(wide.values, 10, 20))}), 1,
         "the frame's data ends before its last pixel"},
        {"code size 8 ending early (giflib)",
         MakeGif(6, 4, {good, with(good, 8, Lzw(good.values, 8, 20))}), 1,
         "the frame's data ends before its last pixel"},
        {"code size 11 without an end",
         MakeGif(6, 4, {good, with(wide, 11, Lzw(wide.values, 11, 20, false))}), 1,
         "the frame's data ends before its last pixel"},
        {"code size 9, a code not defined yet",
         MakeGif(6, 4, {good, with(wide, 9, Lzw(wide.values, 9, 24, true, true))}), 1,
         "is not defined yet"},
    };
    for (const Case& c : cases) {
        Image image;
        EXPECT_FALSE(decode(image, c.bytes.data(), c.bytes.size(), IMAGE_TYPE_GIF, c.page))
            << c.label;
        EXPECT_NE(image.lastError().find(c.needle), std::string::npos)
            << c.label << ": " << image.lastError();
        if (std::string(c.needle).find("truncated") == std::string::npos) {
            EXPECT_EQ(image.lastError().find("truncated"), std::string::npos)
                << c.label << ": " << image.lastError();
        }
    }
}
