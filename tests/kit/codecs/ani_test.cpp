// Animated cursor codec: our writer read back (frames, hot spots, display times, the
// probe), a file built here with "seq " and "rate" chunks for the step and frame logic,
// and hostile files refused with an ANI error.
#include "kit/codecs/ani.h"

#include <gtest/gtest.h>

#include <cstring>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/image_types.h"

using namespace kit;
using namespace codectest;

namespace {

// Appends the value as four bytes, lowest first, which is the byte order RIFF uses.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A chunk: id, length, body and the padding byte after an odd body.
std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(id, id + 4);
    // The length field counts only the body, not the padding byte.
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> Words(const std::vector<uint32_t>& values) {
    std::vector<uint8_t> out;
    for (uint32_t value : values)
        Put32(out, value);
    return out;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The anih body is nine 32-bit words, 36 bytes, with its own size first; the four zeros fill the
// fields between the step count and the rate.
std::vector<uint8_t> Header(uint32_t frames, uint32_t steps, uint32_t jifRate, uint32_t flags) {
    return Chunk("anih", Words({36, frames, steps, 0, 0, 0, 0, jifRate, flags}));
}

// Wraps one "icon" chunk per frame in a LIST chunk of type "fram", where the decoder looks for
// frames.
std::vector<uint8_t> FrameList(const std::vector<std::vector<uint8_t>>& icons) {
    std::vector<uint8_t> body = {'f', 'r', 'a', 'm'};
    for (const auto& icon : icons) {
        const std::vector<uint8_t> chunk = Chunk("icon", icon);
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return Chunk("LIST", body);
}

// The RIFF size counts the "ACON" form type and all chunks, but not the eight bytes of the RIFF id
// and size.
std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> body = {'A', 'C', 'O', 'N'};
    const std::vector<uint8_t> joined = Joined(chunks);
    body.insert(body.end(), joined.begin(), joined.end());
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Encodes the images as one icon or cursor file, depending on the type; a failure is recorded, but
// the returned bytes are still used.
std::vector<uint8_t> IconFile(const std::vector<const Image*>& images, int type) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encode(images, type, "", bytes, error)) << error;
    return bytes;
}

Image WithHotSpot(Image image, HotSpot spot) {
    image.setHotSpot(spot);
    return image;
}

// Searches the raw bytes for the four-character id anywhere in the file, not only at chunk starts.
bool Contains(const std::vector<uint8_t>& bytes, const char* id) {
    return std::search(bytes.begin(), bytes.end(), id, id + 4) != bytes.end();
}

// Decodes page `page` and checks that the probe tells the same.
Image DecodedPage(const std::vector<uint8_t>& file, int page) {
    Image image;
    EXPECT_TRUE(decode(image, file.data(), file.size(), IMAGE_TYPE_ANI, page))
        << page << ": " << image.lastError();
    PageInfo probed;
    std::string error;
    EXPECT_TRUE(probe(probed, file.data(), file.size(), IMAGE_TYPE_ANI, page, error)) << error;
    EXPECT_EQ(probed, PageInfo::of(image)) << page;
    return image;
}

}  // namespace

TEST(AniCodec, FramesComeBackWithTheirHotSpotsAndDisplayTimes) {
    // The third frame has no hot spot, so it is expected back as a default HotSpot.
    const std::vector<Image> frames = {WithHotSpot(TrueColorPicture(32, 32, true), {31, 0}),
                                       WithHotSpot(PalettePicture(32, 32, 8), {3, 5}),
                                       PalettePicture(32, 32, 1)};
    std::vector<const Image*> pointers;
    for (const Image& frame : frames)
        pointers.push_back(&frame);
    struct Case {
        const char* name;
        std::vector<uint32_t> jiffies;
        bool rateChunk;
        std::vector<const char*> labels;
    };
    // Labels come from jiffies of 1/60 s: 6 jiffies are 100 ms, 1 is 16.7 rounded to 17, 12 are
    // 200, and 5 are 83.3 rounded to 83; a rate chunk is written only when the times differ.
    const Case cases[] = {
        {"one time",
         {6, 6, 6},
         false,
         {"frame 1 of 3, 100 ms", "frame 2 of 3, 100 ms", "frame 3 of 3, 100 ms"}},
        {"a time each",
         {1, 12, 5},
         true,
         {"frame 1 of 3, 17 ms", "frame 2 of 3, 200 ms", "frame 3 of 3, 83 ms"}},
    };
    CTempDir dir;  // the files are the fuzzer's seeds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(codecs::encodeAni(pointers, c.jiffies, file, error)) << error;
        WriteBytes(dir.file(std::string(c.name) + ".ani"), file);
        EXPECT_EQ(detectType(file.data(), file.size()), IMAGE_TYPE_ANI);
        EXPECT_EQ(Contains(file, "rate"), c.rateChunk);
        EXPECT_FALSE(Contains(file, "seq "));
        // The header's rate is the first frame's time; its flags say "frames are cursors".
        EXPECT_EQ(file[12 + 8 + 28], c.jiffies[0]);
        EXPECT_EQ(file[12 + 8 + 32], 1);
        for (size_t i = 0; i < frames.size(); ++i) {
            const Image back = DecodedPage(file, static_cast<int>(i));
            EXPECT_EQ(back.type(), IMAGE_TYPE_ANI);
            EXPECT_EQ(back.numFrames(), 3);
            EXPECT_EQ(back.pageLabel(), c.labels[i]);
            EXPECT_EQ(back.hotSpot(), frames[i].hotSpot().value_or(HotSpot{}));
            EXPECT_EQ(back.bpp(), frames[i].bpp());
            // A MaxDifference of 0 means each frame's pixels come back exactly.
            EXPECT_EQ(MaxDifference(back, frames[i]), 0);
        }
    }
    // The codec entry writes the default time.
    std::vector<uint8_t> file;
    std::string error;
    // The generic encode entry takes no times; the label shows that it wrote 6 jiffies per frame.
    ASSERT_TRUE(encode(pointers, IMAGE_TYPE_ANI, "ani", file, error)) << error;
    EXPECT_EQ(DecodedPage(file, 2).pageLabel(), "frame 3 of 3, 100 ms");
}

TEST(AniCodec, FramesOfDifferentSizesAreRefused) {
    const Image big = TrueColorPicture(32, 32, true), small = TrueColorPicture(16, 16, true);
    std::vector<uint8_t> file;
    std::string error;
    // Each frame's size is compared with the first frame's, frames are numbered from 1 in the
    // message, and nothing is written on refusal.
    EXPECT_FALSE(codecs::encodeAni({&big, &small}, {6, 6}, file, error));
    EXPECT_EQ(error, "ANI: all frames must have the same size (frame 2 is 16x16, frame 1 32x32)");
    EXPECT_TRUE(file.empty());
}

TEST(AniCodec, MillisecondsRoundToJiffies) {
    // Milliseconds become jiffies at 60 per second, rounded to the nearest with a minimum of 1:
    // 108 ms is 6.48 and becomes 6, 109 ms is 6.54 and becomes 7, and 1 ms is 0.06 and becomes 1.
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1},   {100, 6},   {108, 6},
                                                   {109, 7}, {1000, 60}, {60000, 3600}};
    for (const auto& [ms, jiffies] : cases)
        EXPECT_EQ(codecs::aniJiffiesFromMs(ms), jiffies) << ms;
}

TEST(AniCodec, StepsPickEachFramesTimeAndTheLargestImageIsTheFrame) {
    const Image small = WithHotSpot(PalettePicture(16, 16, 4), {1, 2});
    const Image large = WithHotSpot(TrueColorPicture(32, 32, true), {20, 30});
    const Image plain = PalettePicture(32, 32, 8);
    // Frame 1: a cursor of two images, the 16 px one first; frame 2: an icon (no hot
    // spot); frames 3 and 4 one-image cursors.
    const std::vector<std::vector<uint8_t>> icons = {
        IconFile({&small, &large}, IMAGE_TYPE_CUR), IconFile({&plain}, IMAGE_TYPE_ICO),
        IconFile({&large}, IMAGE_TYPE_CUR), IconFile({&plain}, IMAGE_TYPE_CUR)};
    // Steps show frames 3, 1, 1, 2; frame 4 is shown by no step. The rate chunk ends
    // before the last step, which takes the header's rate (9 jiffies).
    const std::vector<uint8_t> file =
        Riff({Chunk("LIST", Joined({{'I', 'N', 'F', 'O'}, Chunk("INAM", {'s', 'p', 'i', 'n'})})),
              Header(4, 4, 9, 3), Chunk("rate", Words({10, 20, 30})),
              Chunk("seq ", Words({2, 0, 0, 1})), Chunk("junk", {1, 2, 3}), FrameList(icons)});
    CTempDir dir;
    // The INFO list before the header and the padded three-byte junk chunk are passed over by the
    // decoder.
    WriteBytes(dir.file("steps.ani"), file);
    struct Expected {
        const char* label;
        std::optional<HotSpot> spot;
        uint32_t width;
    };
    // A frame takes the rate of the first step that shows it, or the header's rate when no step
    // does: frame 1 is first shown by step 2 at 20 jiffies (333 ms), frame 2 by step 4 at the
    // header's 9 (150 ms), frame 3 by step 1 at 10 (167 ms), and frame 4 by no step, so 9 (150
    // ms). Hot spots come from a cursor's largest image; the icon frame has none, and the cursor
    // without one gives 0, 0.
    const Expected expected[] = {{"frame 1 of 4, 333 ms", HotSpot{20, 30}, 32},
                                 {"frame 2 of 4, 150 ms", std::nullopt, 32},
                                 {"frame 3 of 4, 167 ms", HotSpot{20, 30}, 32},
                                 {"frame 4 of 4, 150 ms", HotSpot{0, 0}, 32}};
    for (int i = 0; i < 4; ++i) {
        const Image back = DecodedPage(file, i);
        EXPECT_EQ(back.pageLabel(), expected[i].label) << i;
        EXPECT_EQ(back.hotSpot(), expected[i].spot) << i;
        EXPECT_EQ(back.width(), expected[i].width) << i;
    }
    // Frame 1's page is its 32 px image, not the 16 px image listed first.
    EXPECT_EQ(MaxDifference(DecodedPage(file, 0), large), 0);
}

TEST(AniCodec, HostileFilesAreRefusedWithAnAniError) {
    const Image picture = PalettePicture(8, 8, 4);
    const std::vector<uint8_t> cursor = IconFile({&picture}, IMAGE_TYPE_CUR);
    // A header for one frame and one step at 6 jiffies, with flags 1.
    const std::vector<uint8_t> header = Header(1, 1, 6, 1);
    // A cursor whose image lies past its own end.
    std::vector<uint8_t> outside = cursor;
    // Bytes 18 and 19 are the low half of the first directory entry's image offset in the icon
    // format, so the offset now points far past the data.
    outside[18] = 0xFF;
    outside[19] = 0xFF;
    // A frame list and its icon chunk stating 4 GiB, holding the cursor's first half.
    std::vector<uint8_t> huge = Riff({header});
    huge.insert(huge.end(), {'L', 'I', 'S', 'T', 0xF0, 0xFF, 0xFF, 0xFF, 'f',  'r',
                             'a', 'm', 'i', 'c', 'o',  'n',  0xFF, 0xFF, 0xFF, 0xFF});
    huge.insert(huge.end(), cursor.begin(), cursor.begin() + cursor.size() / 2);
    // More frames than an icon file holds images: empty icon chunks.
    std::vector<std::vector<uint8_t>> many(0x10000);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int page;
        const char* error;
    };
    // A 12-byte anih body counts as missing; icon chunks outside a "fram" list, or in a frame list
    // nested inside another, are not taken as frames; for "cut short" only the prefix is checked.
    const Case cases[] = {
        {"empty", {}, 0, "ANI: the file is empty"},
        {"short", {'R', 'I', 'F', 'F', 0, 0}, 0, "ANI: the file is too short for a header"},
        {"no header", Riff({FrameList({cursor})}), 0, "ANI: the anih header is missing"},
        {"short header", Riff({Chunk("anih", Words({36, 1, 1})), FrameList({cursor})}), 0,
         "ANI: the anih header is missing"},
        {"no frames", Riff({header}), 0, "ANI: the file holds no frames"},
        {"frames outside the frame list", Riff({header, Chunk("icon", cursor)}), 0,
         "ANI: the file holds no frames"},
        {"frame list inside the frame list",
         Riff({header, Chunk("LIST", Joined({{'f', 'r', 'a', 'm'}, FrameList({cursor})}))}), 0,
         "ANI: the file holds no frames"},
        {"page past the last", Riff({header, FrameList({cursor})}), 1,
         "ANI: page 1 does not exist (the file has 1 frame)"},
        {"not a cursor", Riff({header, FrameList({{'G', 'I', 'F', '8'}})}), 0,
         "ANI: frame 1 is not an icon or cursor file"},
        {"image outside its cursor", Riff({header, FrameList({cursor, outside})}), 1,
         "ANI: frame 2: image 1 of 1 points outside the file"},
        {"cut short", huge, 0, "ANI: frame 1"},
        {"too many frames", Riff({header, FrameList(many)}), 0,
         "ANI: the file holds more than 65535 frames"},
    };
    for (const Case& c : cases) {
        Image image;
        EXPECT_FALSE(decode(image, c.file.data(), c.file.size(), IMAGE_TYPE_ANI, c.page)) << c.name;
        // rfind at position 0 checks that the error starts with the expected text.
        EXPECT_EQ(image.lastError().rfind(c.error, 0), 0u) << c.name << ": " << image.lastError();
        PageInfo info;
        std::string error;
        // The probe must refuse the same files that decode refuses.
        EXPECT_FALSE(probe(info, c.file.data(), c.file.size(), IMAGE_TYPE_ANI, c.page, error))
            << c.name;
    }
}

TEST(AniCodec, EveryCutOfAFileDecodesOrFailsWithAnAniError) {
    const Image a = WithHotSpot(TrueColorPicture(16, 16, true), {2, 3});
    const Image b = PalettePicture(16, 16, 8);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(codecs::encodeAni({&a, &b}, {3, 4}, file, error)) << error;
    int decoded = 0;
    // Every length from 0 up to one byte short of the whole file is tried; each one must either
    // decode page 0 or fail with an error that starts with "ANI: ".
    for (size_t size = 0; size < file.size(); ++size) {
        Image image;
        if (decode(image, file.data(), size, IMAGE_TYPE_ANI, 0))
            ++decoded;
        else
            EXPECT_EQ(image.lastError().rfind("ANI: ", 0), 0u) << size << ": " << image.lastError();
    }
    // Once the first frame is whole, the first page decodes, whatever follows it.
    EXPECT_GT(decoded, 0);
}
