// GIF decoder: each frame a page, composed as a viewer shows it (checked against
// ImageMagick's -coalesce and against hand-made animations), the transparent index and a
// small depth kept, damaged files read as far as they go, and bad input failing cleanly.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "kit/codec.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "magick_pixels.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

// One frame of a hand-made animation.
struct Frame {
    // Position of the frame on the screen and its extent; Filled and MakeGif take them as given,
    // so a frame may hang over the screen's edge or lie wholly outside it.
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indexes;     // width * height, top row first
    std::vector<RgbQuad> localTable;  // empty: the global table applies
    // Written into the frame's graphics control block along with the transparent index; a delay of
    // 0 is always used.
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    // Only the row order MakeGif writes depends on this; the indexes stay in top-row-first order
    // either way.
    bool interlaced = false;
};

// A frame of one index at a given place, with the global table, unspecified disposal, no
// transparency and no interlace; tests change fields afterwards.
Frame Filled(int left, int top, int width, int height, uint8_t index) {
    Frame f;
    f.left = left, f.top = top, f.width = width, f.height = height;
    f.indexes.assign(static_cast<size_t>(width * height), index);
    return f;
}

// Output callback for giflib: UserData is the vector handed to EGifOpen, and returning count
// reports every byte as written.
int AppendBytes(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// An empty table gives no map, which MakeGif passes on as no global or no local table.
ColorMapObject* MakeMap(const std::vector<RgbQuad>& table) {
    if (table.empty())
        return nullptr;
    // giflib wants a power-of-two map size, so the size is rounded up from 2: one colour gives 2
    // entries, 3 give 4, 8 stay 8; the added entries stay zero.
    int n = 2;
    while (n < static_cast<int>(table.size()))
        n *= 2;
    std::vector<GifColorType> colours(static_cast<size_t>(n));
    for (size_t i = 0; i < table.size(); ++i)
        colours[i] = {table[i].red, table[i].green, table[i].blue};
    // The caller frees the returned map with GifFreeMapObject.
    return GifMakeMapObject(n, colours.data());
}

// Writes an animation with giflib's encoder; a global table that is empty is left out.
std::vector<uint8_t> MakeGif(int screenW, int screenH, const std::vector<RgbQuad>& global,
                             const std::vector<Frame>& frames) {
    // EGifOpen with &out as user data sends every byte through AppendBytes into this vector.
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
    EXPECT_NE(gif, nullptr);
    // Graphics control extensions are written for every frame, so the file is marked as GIF89.
    EGifSetGifVersion(gif, true);
    ColorMapObject* globalMap = MakeMap(global);
    // Colour resolution 8 and background index 0; a null globalMap writes a screen without a
    // global table.
    EXPECT_EQ(EGifPutScreenDesc(gif, screenW, screenH, 8, 0, globalMap), GIF_OK);
    for (const Frame& f : frames) {
        // Fields in order: disposal, user input flag, delay, transparent index.
        const GraphicsControlBlock gcb{f.disposal, false, 0, f.transparent};
        GifByteType ext[4];
        // Turns the block into the four bytes of the extension's body.
        EGifGCBToExtension(&gcb, ext);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), GIF_OK);
        ColorMapObject* localMap = MakeMap(f.localTable);
        // giflib's encoder forgets, without freeing, the previous frame's local table when
        // a frame has none.
        if (!localMap && gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, localMap),
                  GIF_OK);
        // The encoder holds its own copy in gif->Image.ColorMap (freed above for the next frame),
        // so this map can go now.
        GifFreeMapObject(localMap);
        std::vector<int> rows;
        // The encoder writes lines in the order it is given them, so an interlaced frame is fed in
        // GIF's four-pass order; for height 6 that is rows 0, 4, 2, 1, 3, 5.
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass)
            for (int y = f.interlaced ? start[pass] : 0; y < f.height;
                 y += f.interlaced ? step[pass] : 1)
                rows.push_back(y);
        for (const int y : rows) {
            std::vector<GifByteType> line(f.indexes.begin() + y * f.width,
                                          f.indexes.begin() + (y + 1) * f.width);
            EXPECT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
        }
    }
    // Writes the trailer and frees gif; the global map is the test's own and is freed after.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(globalMap);
    return out;
}

// A failed decode is recorded as a test failure, but the image is still returned so the test can
// go on.
Image DecodeGif(const std::vector<uint8_t>& bytes, int page) {
    Image image;
    EXPECT_TRUE(decode(image, bytes.data(), bytes.size(), IMAGE_TYPE_GIF, page))
        << image.lastError();
    return image;
}

// RgbQuad's fields run blue, green, red, reserved, so red has its 255 in third place; reserved
// stays 0 here because ExpectShows sets it to 255 itself.
const RgbQuad kRed{0, 0, 255, 0}, kGreen{0, 255, 0, 0}, kBlue{255, 0, 0, 0},
    kYellow{0, 255, 255, 0};

// n colours, all distinct within a table: blue i, green salt, red 255 - i; tables with different
// salts share no colour because their green differs.
std::vector<RgbQuad> Spread(int n, int salt) {
    std::vector<RgbQuad> t;
    for (int i = 0; i < n; ++i)
        t.push_back(RgbQuad{uint8_t(i), uint8_t(salt), uint8_t(255 - i), 0});
    return t;
}

// What a pixel must show: a colour, or nothing (alpha 0).
struct Expected {
    // When clear, only alpha 0 is required and colour is ignored.
    bool clear;
    RgbQuad colour;
};

// Checks the size, then every pixel through Shown; mismatches are counted so a bad picture gives
// one failure, not one per pixel.
void ExpectShows(const Image& image, uint32_t w, uint32_t h,
                 const std::function<Expected(uint32_t, uint32_t)>& want,
                 const std::string& label) {
    ASSERT_EQ(image.width(), w) << label;
    ASSERT_EQ(image.height(), h) << label;
    size_t wrong = 0;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const RgbQuad shown = Shown(image, x, y);
            const Expected e = want(x, y);
            RgbQuad opaque = e.colour;
            opaque.reserved = 255;
            // A clear pixel must have alpha 0; any other must match the colour with alpha 255
            // exactly.
            if (e.clear ? shown.reserved != 0 : !(shown == opaque))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u) << label;
}

}  // namespace

// Each case makes an animation with convert, coalesces it into one PNG per frame, and compares
// every decoded page with its PNG at zero tolerance.
TEST(GifRead, FramesComposeAsImageMagickCoalescesThem) {
    CTempDir dir;
    struct Case {
        const char* label;
        std::string frames;  // convert arguments before the output file
    };
    // A 30x20 red screen, then blue and green rectangles and a yellow circle on a transparent
    // ground at offsets; -page sets the screen and each frame's offset.
    const std::string moving =
        " -page 30x20+0+0 -size 30x20 xc:red -page +5+5 -size 10x8 xc:blue -page +12+3 -size 6x6 "
        "xc:green"
        " -page +20+12 \\( -size 12x10 xc:none -fill yellow -draw 'circle 6,5 6,1' \\)";
    const Case cases[] = {
        {"keep", "-dispose none -delay 10" + moving},
        {"restore to background", "-dispose background -delay 10" + moving},
        {"restore to previous", "-dispose previous -delay 10" + moving},
        {"interlaced, mixed disposal",
         "-interlace GIF -page 16x16+0+0 -dispose none -size 16x16 xc:white -dispose previous "
         "-page +2+2 "
         "\\( -size 9x9 xc:none -fill blue -draw 'rectangle 0,0 4,8' \\) -dispose background -page "
         "+8+8 -size "
         "5x5 xc:black -dispose none -page +0+0 -size 3x3 xc:red"},
        {"several colour tables",
         "rose: -page +20+10 \\( rose: -resize 40x25! -modulate 100,100,30 \\)"},
        {"frames beyond the screen",
         "-page 20x10+0+0 -size 20x10 xc:gray -page +15+4 -size 10x10 xc:navy"},
        {"small frames spread over a large screen",
         "-dispose none -page 300x200+140+90 \\( -size 4x4 xc:none -fill blue -draw 'point 1,1' "
         "\\) -dispose previous -page +0+0 "
         "-size 3x2 xc:red -dispose background -page +290+195 -size 10x5 xc:green -dispose none "
         "-page +100+10 -size 5x150 xc:yellow -page +1+1 -size 2x2 xc:white"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file per case: the fuzzers' seeds are made of the files the tests leave.
        const std::string path = dir.file("anim" + std::to_string(n++) + ".gif");
        ASSERT_EQ(RunCommand("convert " + c.frames + " " + Quoted(path)), 0) << c.label;
        // frame%d.png names the coalesced frames from 0, matching the page numbers.
        ASSERT_EQ(
            RunCommand("convert " + Quoted(path) + " -coalesce " + Quoted(dir.file("frame%d.png"))),
            0);
        std::string listing;
        ASSERT_EQ(RunCommand("identify " + Quoted(path), &listing), 0);
        // identify prints one line per frame, so counting newlines gives the frame count.
        const int frames = static_cast<int>(std::count(listing.begin(), listing.end(), '\n'));
        // A single frame would test no composition at all.
        ASSERT_GT(frames, 1) << c.label;
        for (int page = 0; page < frames; ++page) {
            const std::string label = std::string(c.label) + " page " + std::to_string(page);
            Image image;
            ASSERT_TRUE(load(image, path, IMAGE_TYPE_GIF, page))
                << label << ": " << image.lastError();
            // Every page reports the animation's full frame count.
            EXPECT_EQ(image.numFrames(), frames) << label;
            MagickPixels theirs;
            ASSERT_TRUE(
                ReadWithMagick(Quoted(dir.file("frame" + std::to_string(page) + ".png")), theirs));
            ExpectSameAsMagick(image, theirs, 0, label);
        }
    }
}

TEST(GifRead, TransparentIndexAndDepthFollowThePalette) {
    struct Case {
        const char* label;
        std::vector<RgbQuad> table;
        int transparent;
        int screenW;  // wider than the frame leaves pixels no frame covers
        // Expected depth and transparent index; -1 means none.
        int bpp;
        int transIndex;
    };
    // Two colours fit 1 bit, eight take 4, 256 take 8; in the last case the uncovered strip needs
    // a clear entry, which is expected as index 2, and three entries take 4 bits.
    const Case cases[] = {
        {"two colours, index 1 transparent", {kRed, kBlue}, 1, 6, 1, 1},
        {"eight colours", Spread(8, 1), NO_TRANSPARENT_COLOR, 6, 4, -1},
        {"256 colours, index 200 transparent", Spread(256, 2), 200, 6, 8, 200},
        {"two colours in use and an uncovered strip", {kRed, kBlue}, NO_TRANSPARENT_COLOR, 9, 4, 2},
    };
    for (const Case& c : cases) {
        Frame f;
        f.width = 6, f.height = 5, f.transparent = c.transparent;
        const int n = static_cast<int>(c.table.size());
        // 6x5 = 30 indexes: every fourth is the transparent index when there is one, the rest
        // cycle through the table by (i * 7) % n.
        for (int i = 0; i < 30; ++i)
            f.indexes.push_back(static_cast<uint8_t>(
                c.transparent >= 0 && i % 4 == 0 ? c.transparent : (i * 7) % n));
        const Image image = DecodeGif(MakeGif(c.screenW, 5, c.table, {f}), 0);
        EXPECT_EQ(image.bpp(), c.bpp) << c.label;
        EXPECT_EQ(image.transIndex(), c.transIndex) << c.label;
        EXPECT_EQ(image.numFrames(), 1) << c.label;
        // The palette keeps the file's table in its order.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(image.paletteColor(i), c.table[static_cast<size_t>(i)]) << c.label;
        ExpectShows(
            image, static_cast<uint32_t>(c.screenW), 5,
            [&](uint32_t x, uint32_t y) {
                // Only the 9-wide screen has columns past the 6-wide frame; no frame covers them,
                // so they show nothing.
                if (x >= 6)
                    return Expected{true, {}};
                const uint8_t index = f.indexes[y * 6 + x];
                // NO_TRANSPARENT_COLOR never equals an index, so then every frame pixel is opaque.
                return Expected{index == c.transparent, c.table[index]};
            },
            c.label);
    }
}

TEST(GifRead, FramesAreClippedToTheScreenAndColourTablesMix) {
    // Frame 1 hangs over the bottom right corner, frame 2 lies wholly outside, frame 3 is
    // interlaced with a table of its own.
    Frame first = Filled(0, 0, 10, 6, 0);
    // Covers x 7..12 and y 3..7; only x 7..9, y 3..5 fall on the screen and turn blue.
    Frame over = Filled(7, 3, 6, 5, 1);
    // Starts at 20,20, wholly off the 10x6 screen, so page 2 equals page 1.
    Frame outside = Filled(20, 20, 3, 3, 1);
    // Column 0 alternates green and yellow by row, so rows put in the wrong place by
    // de-interlacing would show.
    Frame local = Filled(0, 0, 4, 6, 0);
    local.localTable = {kGreen, kYellow};
    local.interlaced = true;
    for (int y = 0; y < 6; ++y)
        local.indexes[static_cast<size_t>(y * 4)] = static_cast<uint8_t>(y % 2);
    const std::vector<uint8_t> gif = MakeGif(10, 6, {kRed, kBlue}, {first, over, outside, local});

    // The picture after frame 1; unspecified disposal keeps each frame, so pages 1 to 3 build on
    // it.
    auto base = [](uint32_t x, uint32_t y) {
        return Expected{false, x >= 7 && y >= 3 ? kBlue : kRed};
    };
    ExpectShows(
        DecodeGif(gif, 0), 10, 6,
        [](uint32_t, uint32_t) {
            return Expected{false, kRed};
        },
        "page 0");
    ExpectShows(DecodeGif(gif, 1), 10, 6, base, "page 1");
    ExpectShows(DecodeGif(gif, 2), 10, 6, base, "page 2");
    const Image last = DecodeGif(gif, 3);
    EXPECT_EQ(last.numFrames(), 4);
    // Red, blue, green and yellow are four colours in all.
    EXPECT_NE(last.bpp(), 24);  // four colours still fit a palette
    ExpectShows(
        last, 10, 6,
        [&](uint32_t x, uint32_t y) {
            if (x >= 4)
                return base(x, y);
            return Expected{false, x == 0 && y % 2 == 1 ? kYellow : kGreen};
        },
        "page 3");

    // Two full tables of different colours cannot share one palette: 24 bits.
    Frame left = Filled(0, 0, 16, 16, 0), right = Filled(16, 0, 16, 16, 0);
    for (size_t i = 0; i < 256; ++i)
        left.indexes[i] = right.indexes[i] = static_cast<uint8_t>(i);
    right.localTable = Spread(256, 99);
    // Page 1 shows frame 0 on the left and frame 1 on the right.
    const Image mixed = DecodeGif(MakeGif(32, 16, Spread(256, 1), {left, right}), 1);
    EXPECT_EQ(mixed.bpp(), 24);
    ExpectShows(
        mixed, 32, 16,
        [](uint32_t x, uint32_t y) {
            // Pixel i of either 16x16 frame holds index i.
            const size_t i = y * 16 + (x % 16);
            return Expected{false, Spread(256, x < 16 ? 1 : 99)[i]};
        },
        "two tables");

    // A screen of no size takes the first frame's extent.
    const Image sized = DecodeGif(MakeGif(0, 0, {kRed, kBlue}, {Filled(0, 0, 4, 3, 1)}), 0);
    ExpectShows(
        sized, 4, 3,
        [](uint32_t, uint32_t) {
            return Expected{false, kBlue};
        },
        "no screen size");
}

TEST(GifRead, BadInputFailsWithAnError) {
    const std::vector<uint8_t> two =
        MakeGif(8, 8, {kRed, kBlue}, {Filled(0, 0, 8, 8, 0), Filled(2, 2, 4, 4, 1)});
    // The second frame starts after the first frame's data; find its descriptor (0x2C) from the
    // end.
    size_t second = two.size();
    // Searches back for 0x2C followed by left and top whose low bytes are 2; second ends one past
    // the 0x2C.
    while (second > 0 && !(two[second - 1] == 0x2C && two[second] == 2 && two[second + 2] == 2))
        --second;
    // A match in the header or first frame would make the cuts below meaningless.
    ASSERT_GT(second, 20u);

    // A cut inside the second frame spoils only that frame: the first still decodes and
    // the page count leaves the damaged frame out.
    const std::vector<uint8_t> cutLate(two.begin(), two.begin() + static_cast<long>(second) + 12);
    const Image firstOnly = DecodeGif(cutLate, 0);
    // The page count leaves the damaged frame out.
    EXPECT_EQ(firstOnly.numFrames(), 1);
    Image missing;
    EXPECT_FALSE(decode(missing, cutLate.data(), cutLate.size(), IMAGE_TYPE_GIF, 1));
    EXPECT_NE(missing.lastError().find("truncated"), std::string::npos) << missing.lastError();
    // Page 2 does not exist in a two-frame file; the error names the count.
    EXPECT_FALSE(decode(missing, two.data(), two.size(), IMAGE_TYPE_GIF, 2));
    EXPECT_NE(missing.lastError().find("2 pages"), std::string::npos) << missing.lastError();

    // A frame whose descriptor claims 20000x20000 pixels (the descriptor follows the header,
    // the two-entry global table and the control block).
    std::vector<uint8_t> huge = MakeGif(10, 10, {kRed, kBlue}, {Filled(0, 0, 2, 2, 0)});
    // 13 bytes of header and screen, 6 of a two-entry global table, 8 of the graphics control
    // extension.
    const size_t descriptor = 13 + 6 + 8;
    ASSERT_EQ(huge[descriptor], 0x2C);
    // Width at +5 and height at +7, little-endian: bytes 0x20, 0x4E are 0x4E20 = 20000.
    for (const size_t at : {descriptor + 5, descriptor + 7})
        huge[at] = 0x20, huge[at + 1] = 0x4E;
    // A sound 40x10 picture whose screen and frame claim 400 lines: ten are not enough.
    Frame band = Filled(0, 0, 40, 10, 0);
    for (size_t i = 0; i < band.indexes.size(); ++i)
        band.indexes[i] = static_cast<uint8_t>(i % 3 == 0);
    std::vector<uint8_t> tall = MakeGif(40, 10, {kRed, kBlue}, {band});
    ASSERT_EQ(tall[descriptor], 0x2C);
    // Offset 8 is the screen's height and descriptor + 7 the frame's; 400 is 0x190, stored as
    // 0x90, 0x01. Ten lines are a fortieth, below the sixteenth needed.
    for (const size_t at : {size_t{8}, descriptor + 7})
        tall[at] = 400 & 0xFF, tall[at + 1] = 400 >> 8;

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* needle;
    };
    // Every case fails to decode, and each error must contain its needle.
    const Case cases[] = {
        {"empty", {}, "GIF"},
        {"signature only", {'G', 'I', 'F', '8', '9', 'a'}, "GIF"},
        {"garbage",
         {'G', 'I', 'F', '8', '9', 'a', 9, 0, 9, 0, 0xF7, 0, 0, 0x2C, 0xEE, 0xEE},
         "GIF"},
        {"cut in the header", {two.begin(), two.begin() + 10}, "GIF"},
        {"cut before the first line", {two.begin(), two.begin() + 40}, "truncated"},
        {"screen too large", MakeGif(65535, 65535, {kRed, kBlue}, {Filled(0, 0, 2, 2, 0)}),
         "too large"},
        {"frame too large", huge, "too large"},
        {"fewer than a sixteenth of the lines", tall, "holds only 10 of its 400 lines"},
    };
    for (const Case& c : cases) {
        Image bad;
        // No page argument: the default page is asked for.
        EXPECT_FALSE(decode(bad, c.bytes.data(), c.bytes.size(), IMAGE_TYPE_GIF)) << c.label;
        // A failed decode leaves no valid image behind.
        EXPECT_FALSE(bad.isValid()) << c.label;
        EXPECT_NE(bad.lastError().find(c.needle), std::string::npos)
            << c.label << ": " << bad.lastError();
    }
}

// For each case: convert's rose picture as one frame, cut to half its bytes, decoded as far as it
// goes.
TEST(GifRead, AFirstFrameCutShortKeepsTheLinesRead) {
    CTempDir dir;
    struct Case {
        const char* label;
        const char* options;  // for convert rose: OPTIONS file.gif
        bool transparent;     // the missing lines show nothing rather than the background
    };
    const Case cases[] = {
        {"plain", "", false},
        {"interlaced", "-interlace GIF", false},
        {"transparent corner", "-alpha set -channel A -fx 'i<9&&j<9?0:1' +channel", true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("whole.gif");
        ASSERT_EQ(RunCommand(std::string("convert rose: ") + c.options + " " + Quoted(path)), 0);
        MagickPixels theirs;
        ASSERT_TRUE(ReadWithMagick(Quoted(path), theirs)) << c.label;
        const std::vector<uint8_t> whole = ReadBytes(path);
        // Bit 0x80 of the packed byte at 10 marks a global table; the background colour is read
        // from it.
        ASSERT_TRUE(whole[10] & 0x80) << c.label << ": a global colour table";
        // The table starts at 13 with 3 bytes per entry; byte 11 is the background index.
        const size_t bg = 13 + 3 * size_t{whole[11]};
        // GIF stores red, green, blue; RgbQuad wants blue first.
        const RgbQuad background{whole[bg + 2], whole[bg + 1], whole[bg], 255};

        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
        Image image;
        // The cut file still decodes; lastError keeps the warning that it was truncated.
        ASSERT_TRUE(decode(image, cut.data(), cut.size(), IMAGE_TYPE_GIF)) << image.lastError();
        EXPECT_EQ(image.numFrames(), 1) << c.label;
        EXPECT_NE(image.lastError().find("truncated"), std::string::npos) << image.lastError();
        Image next;
        // The page count is 1, so page 1 fails and the error names it.
        EXPECT_FALSE(decode(next, cut.data(), cut.size(), IMAGE_TYPE_GIF, 1)) << c.label;
        EXPECT_NE(next.lastError().find("1 page"), std::string::npos) << next.lastError();

        // Every line is ImageMagick's line of the whole file or shows the background; the
        // lines read are the first ones the file stores.
        ASSERT_EQ(image.width(), theirs.width);
        ASSERT_EQ(image.height(), theirs.height);
        std::vector<bool> read(theirs.height);
        size_t missing = 0;
        for (uint32_t y = 0; y < theirs.height; ++y) {
            bool same = true, blank = true;
            for (uint32_t x = 0; x < theirs.width; ++x) {
                const RgbQuad ours = Shown(image, x, y), magick = theirs.at(x, y);
                // Alpha must match; colour is compared only on opaque pixels.
                same = same && ours.reserved == magick.reserved &&
                       (ours.reserved == 0 || ours == magick);
                blank = blank && (c.transparent ? ours.reserved == 0 : ours == background);
            }
            // A line counts as read when it matches ImageMagick; any other must be blank.
            ASSERT_TRUE(same || blank) << c.label << " line " << y;
            read[y] = same;
            missing += same ? 0 : 1;
        }
        EXPECT_GT(missing, 0u) << c.label;
        const bool interlaced = c.options == std::string("-interlace GIF");
        std::vector<uint32_t> stored;
        // The order the file stores lines: passes starting 0, 4, 2, 1 with steps 8, 8, 4, 2 when
        // interlaced, top to bottom otherwise.
        const uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
            for (uint32_t y = interlaced ? start[pass] : 0; y < theirs.height;
                 y += interlaced ? step[pass] : 1)
                stored.push_back(y);
        // The lines read must be a prefix of that order: with 70 lines stored and 30 missing, the
        // first 40 stored are read and the last 30 are not.
        for (size_t n = 0; n < stored.size(); ++n)
            EXPECT_EQ(read[stored[n]], n < stored.size() - missing)
                << c.label << ": line " << stored[n] << ", stored " << n << "th";
    }
}

TEST(GifRead, AFrameWithoutAColourTableShowsAGreyRampOfItsCodeSize) {
    struct Case {
        int colours;  // of the table written and then dropped
        int greys;    // entries of the ramp: 2 to the code size
    };
    // Two colours are written with code size 2, the smallest GIF allows, so their ramp has 4
    // greys; 16 and 256 colours give ramps of the same length.
    for (const Case& c : {Case{2, 4}, Case{16, 16}, Case{256, 256}}) {
        Frame f = Filled(0, 0, 16, 4, 0);
        for (size_t i = 0; i < f.indexes.size(); ++i)
            f.indexes[i] = static_cast<uint8_t>(i * 5 % static_cast<size_t>(c.colours));
        std::vector<uint8_t> gif = MakeGif(16, 4, Spread(c.colours, 3), {f});
        // Clears the global-table flag and cuts out the table's bytes, leaving the frame without
        // any table.
        ASSERT_TRUE(gif[10] & 0x80);
        gif[10] &= 0x7F;
        gif.erase(gif.begin() + 13, gif.begin() + 13 + 3 * c.colours);
        const std::string label = std::to_string(c.colours) + " colours";
        const Image image = DecodeGif(gif, 0);
        ExpectShows(
            image, 16, 4,
            [&](uint32_t x, uint32_t y) {
                // Index times 255 over the ramp's last entry: with 4 greys, index 1 shows 85,
                // index 3 shows 255.
                const auto v = static_cast<uint8_t>(f.indexes[y * 16 + x] * 255 / (c.greys - 1));
                return Expected{false, RgbQuad{v, v, v, 0}};
            },
            label);
    }
}

namespace {

// Row bytes are compared only as far as the pixels use them: width 24 at 4 bits is (96 + 7) / 8 =
// 12 bytes; padding may differ.
void ExpectSameImage(const Image& a, const Image& b, const std::string& label) {
    ASSERT_TRUE(a.isValid() && b.isValid()) << label;
    ASSERT_EQ(a.width(), b.width()) << label;
    ASSERT_EQ(a.height(), b.height()) << label;
    ASSERT_EQ(a.bpp(), b.bpp()) << label;
    EXPECT_EQ(a.palette(), b.palette()) << label;
    EXPECT_EQ(a.transIndex(), b.transIndex()) << label;
    EXPECT_EQ(a.numFrames(), b.numFrames()) << label;
    ASSERT_EQ(a.alphaIsValid(), b.alphaIsValid()) << label;
    const size_t used = (size_t{a.width()} * static_cast<size_t>(a.bpp()) + 7) / 8;
    for (uint32_t y = 0; y < a.height(); ++y) {
        ASSERT_TRUE(std::equal(a.row(y), a.row(y) + used, b.row(y))) << label << " row " << y;
        if (a.alphaIsValid()) {
            ASSERT_TRUE(std::equal(a.alphaRow(y), a.alphaRow(y) + a.width(), b.alphaRow(y)))
                << label << " alpha row " << y;
        }
    }
}

// Decoding another file first leaves nothing of an earlier composition to continue from.
void ForgetKeptComposition() {
    // Any different file serves; it only has to be decoded in between.
    const std::vector<uint8_t> other = MakeGif(2, 2, {kRed, kBlue}, {Filled(0, 0, 2, 2, 1)});
    Image image;
    ASSERT_TRUE(decode(image, other.data(), other.size(), IMAGE_TYPE_GIF, 0));
}

// Nine frames with every disposal method, offsets, transparency, interlace, a local
// colour table and a frame of the previous disposal restored twice.
std::vector<uint8_t> MixedAnimation() {
    const std::vector<RgbQuad> global = Spread(16, 7);
    std::vector<Frame> frames;
    // Frame 0 covers the whole 24x18 screen with indexes 0 to 12 in turn.
    Frame base = Filled(0, 0, 24, 18, 1);
    for (size_t i = 0; i < base.indexes.size(); ++i)
        base.indexes[i] = static_cast<uint8_t>(i % 13);
    frames.push_back(base);
    const int disposals[] = {DISPOSE_PREVIOUS,     DISPOSE_BACKGROUND, DISPOSE_DO_NOT,
                             DISPOSAL_UNSPECIFIED, DISPOSE_PREVIOUS,   DISPOSE_BACKGROUND,
                             DISPOSE_PREVIOUS,     DISPOSE_DO_NOT};
    // Frame k sits at left 2k + 1, top 5k mod 11, with a size that varies with k; every third
    // pixel is index 5, which even frames make transparent.
    for (int k = 0; k < 8; ++k) {
        Frame f =
            Filled(k * 2 + 1, (k * 5) % 11, 7 + k % 3, 6 + k % 4, static_cast<uint8_t>(k + 2));
        for (size_t i = 0; i < f.indexes.size(); i += 3)
            f.indexes[i] = 5;
        f.disposal = disposals[k];
        f.transparent = k % 2 == 0 ? 5 : NO_TRANSPARENT_COLOR;
        f.interlaced = k % 3 == 1;
        // Frame 6 alone has a local table, of 8 colours.
        if (k == 5)
            f.localTable = Spread(8, 200);
        frames.push_back(f);
    }
    return MakeGif(24, 18, global, frames);
}

}  // namespace

TEST(GifRead, PagesInAnyOrderEqualPagesDecodedAfresh) {
    const std::vector<uint8_t> gif = MixedAnimation();
    std::vector<Image> fresh;
    // Each page is decoded right after another file, so none can continue from an earlier page's
    // composition.
    for (int page = 0; page < 9; ++page) {
        ForgetKeptComposition();
        fresh.push_back(DecodeGif(gif, page));
        ASSERT_EQ(fresh.back().numFrames(), 9);
    }
    // Neighbouring pages differ, so a page served from the wrong point would show.
    for (int page = 1; page < 9; ++page) {
        const Image& a = fresh[static_cast<size_t>(page - 1)];
        const Image& b = fresh[static_cast<size_t>(page)];
        // stride includes padding, so equal pixels with differing padding would still count as
        // differing.
        bool differs = a.bpp() != b.bpp() || a.palette() != b.palette();
        for (uint32_t y = 0; !differs && y < a.height(); ++y)
            differs = !std::equal(a.row(y), a.row(y) + a.stride(), b.row(y));
        EXPECT_TRUE(differs) << "pages " << page - 1 << " and " << page;
    }
    struct Order {
        const char* label;
        std::vector<int> pages;
    };
    // Forward, backward and repeated or skipped pages must each give exactly the fresh result.
    const Order orders[] = {
        {"in order", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"in reverse", {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"skipping and repeating", {1, 4, 4, 8, 2, 3, 7, 0, 6, 6, 5}},
    };
    for (const Order& order : orders) {
        ForgetKeptComposition();
        for (const int page : order.pages)
            ExpectSameImage(DecodeGif(gif, page), fresh[static_cast<size_t>(page)],
                            std::string(order.label) + ", page " + std::to_string(page));
    }
}

TEST(GifRead, ADamagedTailFailsTheSameWhetherContinuedOrAfresh) {
    const std::vector<uint8_t> whole = MixedAnimation();
    // Cut inside frame 7's data: find its descriptor (left 13, top 8) from the end.
    size_t at = whole.size() - 2;
    while (at > 0 && !(whole[at] == 0x2C && whole[at + 1] == 13 && whole[at + 3] == 8))
        --at;
    ASSERT_GT(at, 100u);
    // Keeps frame 7's descriptor and only its first bytes of data.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(at) + 16);

    auto errorOf = [&](int page) {
        Image image;
        EXPECT_FALSE(decode(image, cut.data(), cut.size(), IMAGE_TYPE_GIF, page));
        EXPECT_FALSE(image.isValid());
        return image.lastError();
    };
    ForgetKeptComposition();
    // Both failures are first taken with nothing kept from an earlier decode.
    const std::string fresh7 = errorOf(7);
    EXPECT_NE(fresh7.find("truncated"), std::string::npos) << fresh7;
    ForgetKeptComposition();
    const std::string fresh8 = errorOf(8);

    // Walk the pages in order: the first seven equal the sound file's, the damaged ones
    // fail as they do afresh, and the failure spoils none of the earlier pages.
    ForgetKeptComposition();
    for (int page = 0; page < 7; ++page) {
        Image sound = DecodeGif(whole, page);
        Image damaged = DecodeGif(cut, page);
        // The damaged file reports 7 pages, the sound one 9; setNumFrames lets ExpectSameImage
        // compare the rest.
        EXPECT_EQ(damaged.numFrames(), 7) << page;
        sound.setNumFrames(7);
        ExpectSameImage(damaged, sound, "page " + std::to_string(page));
    }
    // Continuing in order must fail with the same errors as decoding afresh.
    EXPECT_EQ(errorOf(7), fresh7);
    EXPECT_EQ(errorOf(8), fresh8);
    // Page 6 must still come out whole after the failures; the whole file reports 9 pages.
    Image again = DecodeGif(cut, 6);
    again.setNumFrames(9);
    ExpectSameImage(again, DecodeGif(whole, 6), "page 6 again");
}

TEST(GifRead, AFileChangedOnDiskGivesItsNewContent) {
    CTempDir dir;
    const std::string path = dir.file("anim.gif");
    // Two animations of the same size that differ in the colours of the second frame.
    const std::vector<uint8_t> before =
        MakeGif(8, 8, {kRed, kBlue}, {Filled(0, 0, 8, 8, 0), Filled(2, 2, 4, 4, 1)});
    const std::vector<uint8_t> after =
        MakeGif(8, 8, {kGreen, kYellow}, {Filled(0, 0, 8, 8, 0), Filled(2, 2, 4, 4, 1)});
    // Same size, so the size alone does not tell the two files apart.
    ASSERT_EQ(before.size(), after.size());
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::string error;
        ASSERT_TRUE(writeFileAtomic(path, bytes.data(), bytes.size(), error)) << error;
    };
    auto shows = [&](int page, RgbQuad outer, RgbQuad inner, const char* label) {
        Image image;
        ASSERT_TRUE(load(image, path, IMAGE_TYPE_GIF, page)) << image.lastError();
        ExpectShows(
            image, 8, 8,
            [&](uint32_t x, uint32_t y) {
                const bool in = page == 1 && x >= 2 && x < 6 && y >= 2 && y < 6;
                return Expected{false, in ? inner : outer};
            },
            label);
    };
    write(before);
    shows(0, kRed, kBlue, "before, page 0");
    shows(1, kRed, kBlue, "before, page 1");
    write(after);
    // After replacement page 1 must show the new colours, not those decoded before.
    shows(1, kGreen, kYellow, "replaced, page 1");
    // Rewritten in place, keeping its inode and size.
    {
        // in|out opens without truncating, so the old bytes are overwritten where they stand.
        std::ofstream rewrite(path, std::ios::binary | std::ios::in | std::ios::out);
        rewrite.write(reinterpret_cast<const char*>(before.data()),
                      static_cast<std::streamsize>(before.size()));
    }
    shows(1, kRed, kBlue, "rewritten, page 1");
}

TEST(GifRead, SmallFramesOnALargeScreenShowWhereTheyAreAndNothingElsewhere) {
    // The screen's held part grows from the first frame's corner to the opposite one.
    Frame second = Filled(1190, 790, 10, 10, 0);
    second.disposal = DISPOSE_BACKGROUND;
    // Frame 2 sits at the top right, 1195..1199 by 0..4.
    const std::vector<uint8_t> gif = MakeGif(
        1200, 800, {kRed, kBlue}, {Filled(10, 20, 4, 3, 1), second, Filled(1195, 0, 5, 5, 1)});
    // A file, so that it becomes a fuzz seed.
    CTempDir dir;
    WriteBytes(dir.file("large-screen.gif"), gif);
    auto inside = [](uint32_t x, uint32_t y, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
        return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
    };
    for (int page = 0; page < 3; ++page) {
        ExpectShows(
            DecodeGif(gif, page), 1200, 800,
            [&](uint32_t x, uint32_t y) {
                // Frame 0 is never disposed, so its blue stays on every page.
                if (inside(x, y, 10, 20, 4, 3))
                    return Expected{false, kBlue};
                // Frame 1 is index 0, red; on page 2 its area is disposed and shows nothing.
                if (page == 1 && inside(x, y, 1190, 790, 10, 10))
                    return Expected{false, kRed};
                if (page == 2 && inside(x, y, 1195, 0, 5, 5))
                    return Expected{false, kBlue};
                // Every pixel no frame covers shows nothing, not the background colour.
                return Expected{true, {}};
            },
            "page " + std::to_string(page));
    }
}
