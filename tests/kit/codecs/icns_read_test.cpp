// The .icns reader: every entry type a page in file order with its label, the probe
// telling what the decode gives, damaged files; the pixels against icns2png (24-bit,
// mask and old palette entries) and Pillow (PNG, JPEG 2000 and 24-bit entries) where they
// are installed. The files are made here from the format's description.
#include <gtest/gtest.h>

#include <map>

#include "codec_test_util.h"
#include "icns_test_util.h"
#include "kit/codecs/codec_table.h"
#include "kit/codecs/png.h"
#include "kit/image_types.h"
#include "kit/page_info.h"

using namespace kit;
using namespace codectest;
using namespace icnstest;

namespace {

// An entry's picture, top row first: red (a ramp), green (runs), blue and alpha.
struct Planes {
    // The side length: each plane holds size * size bytes.
    uint32_t size = 0;
    std::vector<uint8_t> r, g, b, a;
};

// For size 16 at x 2, y 1: red 2*7 + 1 + 16 = 31, green 1*11 + 3 = 14, blue (2^1)*5 = 15, alpha
// (74 + 17) % 256 = 91. Red changes at each x, while green stays the same along a whole row.
Planes MakePlanes(uint32_t size) {
    Planes p;
    p.size = size;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            p.r.push_back(static_cast<uint8_t>(x * 7 + y + size));
            p.g.push_back(static_cast<uint8_t>(y * 11 + 3));
            p.b.push_back(static_cast<uint8_t>((x ^ y) * 5));
            p.a.push_back(static_cast<uint8_t>((x * 37 + y * 17) % 256));
        }
    }
    return p;
}

// The three packed planes in the order red, green, blue, as the is32, il32, ih32 and it32 entries
// are built here.
std::vector<uint8_t> Rgb(const Planes& p) {
    return Concat({Pack(p.r), Pack(p.g), Pack(p.b)});
}

// The "ARGB" mark comes first, then alpha ahead of the colour planes; ic04 without the mark is
// refused in the damage test.
std::vector<uint8_t> Argb(const Planes& p) {
    return Concat({{'A', 'R', 'G', 'B'}, Pack(p.a), Pack(p.r), Pack(p.g), Pack(p.b)});
}

// The index of pixel i of an old entry: every index of the depth, shifted by one every
// 32 pixels so that no two rows of a 32-pixel entry are alike.
uint8_t IndexAt(size_t i, int bpp) {
    // For bpp 4, pixel 0 gets 0 and pixel 32 (row 1, column 0 of a 32-wide entry) gets (32 + 1) %
    // 16 = 1, so each row starts one index on. For 8 bits, the 1024 pixels reach every index from
    // 0 to 255.
    return static_cast<uint8_t>((i + i / 32) % (1u << bpp));
}

// Indices packed high bits first, top row first.
std::vector<uint8_t> Indices(uint32_t w, uint32_t h, int bpp) {
    // The buffer starts zeroed because the loop ORs each index in. A 32 x 32 entry at 4 bits takes
    // 512 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * static_cast<size_t>(bpp) / 8);
    const int perByte = 8 / bpp;
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        out[i / static_cast<size_t>(perByte)] |= static_cast<uint8_t>(
            IndexAt(i, bpp) << (8 - bpp * (1 + static_cast<int>(i) % perByte)));
    return out;
}

// A 1-bit mask, set bits opaque: a clear band of columns when `clear`.
std::vector<uint8_t> MonoMask(uint32_t w, uint32_t h, bool clear) {
    // One bit per pixel, and 0xFF leaves all pixels opaque. With `clear`, every even byte becomes
    // 0x0F, which clears its first four pixels. At width 32 (4 bytes a row), that clears columns
    // 0-3 and 16-19 of each row; at width 16, columns 0-3 only.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h / 8, 0xFF);
    if (clear)
        for (size_t i = 0; i < out.size(); i += 2)
            out[i] = 0x0F;
    return out;
}

// Rows are counted from the top and bits are read high bit first, matching how MonoMask lays them
// out.
bool MaskOpaque(const std::vector<uint8_t>& mask, uint32_t w, uint32_t x, uint32_t yTop) {
    const size_t i = static_cast<size_t>(yTop) * w + x;
    return (mask[i / 8] >> (7 - i % 8)) & 1;
}

// The codec's own PNG encoder is used. A failure is only an EXPECT, so whatever `png` holds is
// still returned.
std::vector<uint8_t> PngOf(const Image& image) {
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(codecs::encodePng(image, png, error)) << error;
    return png;
}

// The probe's answer for a page: it must say Done and tell what the decode gives.
void ExpectProbeTells(const std::vector<uint8_t>& file, int page, const Image& decoded) {
    // The probe gets the whole file. Type and frame are set by the test before comparing, so the
    // check rests on the other fields the probe fills in against those of the decoded image.
    PageInfo info;
    const codecs::Codec* codec = codecs::findCodec(IMAGE_TYPE_ICNS);
    ASSERT_NE(codec, nullptr);
    ASSERT_EQ(codec->probe(file.data(), file.size(), file.size(), page, info),
              codecs::Probed::Done);
    info.type = IMAGE_TYPE_ICNS;
    info.frame = page;
    EXPECT_EQ(info, PageInfo::of(decoded));
    // Given only the head, it asks for the whole file rather than guess the page count.
    PageInfo head;
    // Here 100 bytes are available out of the full size.
    EXPECT_EQ(codec->probe(file.data(), 100, file.size(), page, head),
              codecs::Probed::NeedWholeFile);
}

// One row per expected page, in file order.
struct Expected {
    const char* label;
    uint32_t width, height;
    int bpp;
    bool alpha;
};

}  // namespace

TEST(IcnsReader, EveryImageEntryIsAPageInFileOrder) {
    const Planes p16 = MakePlanes(16), p32 = MakePlanes(32), p48 = MakePlanes(48),
                 p128 = MakePlanes(128);
    const Image png64 = TrueColorPicture(64, 64, true);
    const std::vector<uint8_t> mask32 = MonoMask(32, 32, true);
    const std::vector<uint8_t> mask16 = MonoMask(16, 16, false);
    const std::vector<uint8_t> mask12 = MonoMask(16, 12, true);
    const std::vector<uint8_t> nested = IcnsFile({{"is32", Rgb(p16)}});
    // There are 22 chunks but only 14 pages. TOC, icnV, name, info and the chunk holding the
    // nested icns file give no page. The 8-bit masks attach to their entry even when they come
    // first, as l8mk does before il32. it32 data starts with four zero bytes.
    const Chunks chunks = {
        {"TOC ", {'i', 's', '3', '2', 0, 0, 0, 8}},
        {"is32", Rgb(p16)},
        {"s8mk", p16.a},
        {"ICN#", Concat({Indices(32, 32, 1), mask32})},
        {"icl4", Indices(32, 32, 4)},
        {"icl8", Indices(32, 32, 8)},
        {"ics#", Concat({Indices(16, 16, 1), mask16})},
        {"ics8", Indices(16, 16, 8)},
        {"icm#", Concat({Indices(16, 12, 1), mask12})},
        {"icm4", Indices(16, 12, 4)},
        {"ich4", Indices(48, 48, 4)},
        {"l8mk", p32.a},
        {"il32", Rgb(p32)},
        {"ih32", Rgb(p48)},
        {"it32", Concat({{0, 0, 0, 0}, Rgb(p128)})},
        {"t8mk", p128.a},
        {"ic04", Argb(p16)},
        {"ic12", PngOf(png64)},
        {"icnV", {0x42, 0x00, 0, 0}},
        {"name", {'a', 'p', 'p'}},
        {std::string("\xFD\xD9\x2F\xA8", 4), nested},
        {"info", {'<', '?', 'x'}},
    };
    // ih32 has no h8mk and ich4 has no ich#, so both lack alpha. ics# has an all-opaque mask
    // (MonoMask with clear false) and is expected without alpha, while masks with clear columns
    // give alpha. icl4 and icl8 take their mask from ICN#.
    const Expected expected[] = {
        {"is32 + s8mk", 16, 16, 24, true}, {"ICN#", 32, 32, 1, true},
        {"icl4 + ICN#", 32, 32, 4, true},  {"icl8 + ICN#", 32, 32, 8, true},
        {"ics#", 16, 16, 1, false},        {"ics8 + ics#", 16, 16, 8, false},
        {"icm#", 16, 12, 1, true},         {"icm4 + icm#", 16, 12, 4, true},
        {"ich4", 48, 48, 4, false},        {"il32 + l8mk", 32, 32, 24, true},
        {"ih32", 48, 48, 24, false},       {"it32 + t8mk", 128, 128, 24, true},
        {"ic04", 16, 16, 24, true},        {"ic12", 64, 64, 24, true},
    };
    // 24-bit pages are checked against their source planes, and indexed pages against the mono
    // mask they take. A page in neither map, ic12 here, is checked only by MaxDifference.
    const std::map<std::string, const Planes*> planesOf = {{"is32 + s8mk", &p16},
                                                           {"il32 + l8mk", &p32},
                                                           {"ih32", &p48},
                                                           {"it32 + t8mk", &p128},
                                                           {"ic04", &p16}};
    const std::map<std::string, const std::vector<uint8_t>*> maskOf = {
        {"ICN#", &mask32},       {"icl4 + ICN#", &mask32}, {"icl8 + ICN#", &mask32},
        {"ics#", &mask16},       {"ics8 + ics#", &mask16}, {"icm#", &mask12},
        {"icm4 + icm#", &mask12}};

    CTempDir dir;
    const std::vector<uint8_t> file = IcnsFile(chunks);
    WriteBytes(dir.file("entries.icns"), file);
    const int count = static_cast<int>(std::size(expected));
    for (int page = 0; page < count; ++page) {
        const Expected& e = expected[page];
        SCOPED_TRACE(e.label);
        Image img;
        ASSERT_TRUE(load(img, dir.file("entries.icns"), IMAGE_TYPE_ICNS, page)) << img.lastError();
        EXPECT_EQ(img.type(), IMAGE_TYPE_ICNS);
        EXPECT_EQ(img.numFrames(), count);
        EXPECT_EQ(img.pageLabel(), e.label);
        EXPECT_EQ(img.width(), e.width);
        EXPECT_EQ(img.height(), e.height);
        EXPECT_EQ(img.bpp(), e.bpp);
        EXPECT_EQ(img.alphaIsValid(), e.alpha);
        EXPECT_TRUE(img.lastError().empty()) << img.lastError();
        ExpectProbeTells(file, page, img);

        uint32_t wrong = 0;
        const bool hasPlanes = planesOf.count(e.label) != 0;
        // Pages of 8 bits or fewer keep their indices. pixelIndex counts rows from the bottom, so
        // top row yTop is read at e.height - 1 - yTop.
        const bool indexed = e.bpp <= 8;
        for (uint32_t yTop = 0; yTop < e.height; ++yTop) {
            for (uint32_t x = 0; x < e.width; ++x) {
                const RgbQuad c = Visible(img, x, yTop);
                const size_t i = static_cast<size_t>(yTop) * e.width + x;
                if (hasPlanes) {
                    const Planes& p = *planesOf.at(e.label);
                    // A 24-bit page without a mask must be fully opaque.
                    const uint8_t alpha = e.alpha ? p.a[i] : 255;
                    wrong += c.red != p.r[i] || c.green != p.g[i] || c.blue != p.b[i] ||
                             c.reserved != alpha;
                } else if (indexed) {
                    const auto mask = maskOf.find(e.label);
                    const bool opaque =
                        mask == maskOf.end() || MaskOpaque(*mask->second, e.width, x, yTop);
                    wrong += img.pixelIndex(x, e.height - 1 - yTop) != IndexAt(i, e.bpp) ||
                             c.reserved != (opaque ? 255 : 0);
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
        if (std::string(e.label) == "ic12") {
            EXPECT_EQ(MaxDifference(img, png64), 0);
        }
    }
    Image none;
    // Pages run 0 to 13, so page 14 is one past the last and must fail with the count in its
    // message.
    EXPECT_FALSE(load(none, dir.file("entries.icns"), IMAGE_TYPE_ICNS, count));
    EXPECT_EQ(none.lastError(), "ICNS: page 14 does not exist (the file has 14 pages)");
    // Found by its content under any other type too.
    Image byContent;
    ASSERT_TRUE(decode(byContent, file.data(), file.size(), IMAGE_TYPE_UNKNOWN, 0));
    EXPECT_EQ(byContent.type(), IMAGE_TYPE_ICNS);
}

TEST(IcnsReader, ApplesPalettes) {
    // The 8-bit palette: the colour cube from white, the ramps, black; the 4-bit one's ends.
    const std::vector<uint8_t> file = IcnsFile({{"icl8", Indices(32, 32, 8)}});
    Image img8;
    ASSERT_TRUE(decode(img8, file.data(), file.size(), IMAGE_TYPE_ICNS, 0)) << img8.lastError();
    const std::pair<int, Color> entries8[] = {{0, 0xFFFFFF},   {5, 0x00FFFF},   {36, 0xFFFFCC},
                                              {214, 0x330000}, {215, 0x0000EE}, {224, 0x000011},
                                              {225, 0x00EE00}, {235, 0xEE0000}, {245, 0xEEEEEE},
                                              {254, 0x111111}, {255, 0x000000}};
    for (const auto& [index, colour] : entries8)
        EXPECT_EQ(img8.paletteColor(index), RgbToRgbQuad(colour)) << index;
    const std::vector<uint8_t> file4 = IcnsFile({{"icl4", Indices(32, 32, 4)}});
    Image img4;
    ASSERT_TRUE(decode(img4, file4.data(), file4.size(), IMAGE_TYPE_ICNS, 0));
    EXPECT_EQ(img4.paletteColor(1), RgbToRgbQuad(MakeColor(0xFC, 0xF3, 0x05)));
    EXPECT_EQ(img4.paletteColor(15), RgbToRgbQuad(0));
}

TEST(IcnsReader, DamagedFilesAreRefusedOrReadUpToTheDamage) {
    const Planes p16 = MakePlanes(16);
    const std::vector<uint8_t> good = IcnsFile({{"is32", Rgb(p16)}});
    auto withTail = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> file = good;
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    };
    // The blue plane as two repeats: 130 and 126 bytes fill it; two of 130 run past it.
    const std::vector<uint8_t> redGreen = Concat({Pack(p16.r), Pack(p16.g)});
    // The blue plane of a 16 x 16 entry is 256 bytes. Two repeats of 130 make 260, which runs past
    // it; a single repeat leaves 126 bytes missing.
    const std::vector<uint8_t> overrun = Concat({redGreen, {255, 9, 255, 9}});
    const std::vector<uint8_t> cutShort = Concat({redGreen, {255, 9}});
    // The byte offset where the appended tail begins, which is the size of the good file.
    const std::string end = std::to_string(good.size());
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* error;  // nullptr: read, with this warning
        std::string warning;
    };
    // In "length below 8", 4 is less than the 8-byte chunk header. In "past the end", 0x7F000000
    // is 2130706432, while the 16-byte file leaves 8 bytes from offset 8. The two "after an entry"
    // cases keep the is32 page and only warn.
    const Case cases[] = {
        {"empty", {}, "ICNS: the file is empty", ""},
        {"no header",
         {'i', 'c', 'o', 'n', 0, 0, 0, 8},
         "ICNS: not an Apple icon file (no icns header)",
         ""},
        {"no images", IcnsFile({{"icnV", {0, 0, 0, 0}}, {"s8mk", p16.a}}),
         "ICNS: the file holds no images", ""},
        {"length below 8",
         {'i', 'c', 'n', 's', 0, 0, 0, 16, 'i', 's', '3', '2', 0, 0, 0, 4},
         "ICNS: chunk is32 at byte 8 states a length of 4, less than its 8 header bytes",
         ""},
        {"past the end",
         {'i', 'c', 'n', 's', 0, 0, 0, 16, 'i', 'c', '0', '8', 0x7F, 0, 0, 0},
         "ICNS: chunk ic08 at byte 8 states a length of 2130706432 but 8 bytes are left in the "
         "file",
         ""},
        {"damage after an entry", withTail({'i', 'l', '3', '2', 0xFF, 0xFF, 0xFF, 0xFF}), nullptr,
         "ICNS: chunk il32 at byte " + end +
             " states a length of 4294967295 but 8 bytes are left in the file; the entries "
             "before it are read"},
        {"cut header after an entry", withTail({'i', 'l'}), nullptr,
         "ICNS: the file ends inside a chunk header at byte " + end +
             "; the entries before it are read"},
        {"run past the picture", IcnsFile({{"is32", overrun}}),
         "ICNS: is32: the packed pixels run past the end of the picture", ""},
        {"packed pixels cut short", IcnsFile({{"is32", cutShort}}),
         "ICNS: is32: the packed pixels end before the picture is complete", ""},
        {"short old entry", IcnsFile({{"icl8", std::vector<uint8_t>(10)}}),
         "ICNS: icl8: the entry holds 10 bytes of the 1024 its pixels need", ""},
        {"no picture data", IcnsFile({{"ic08", {1, 2, 3}}}),
         "ICNS: ic08: the entry holds neither PNG nor JPEG 2000 data", ""},
        {"ARGB without its mark", IcnsFile({{"ic04", Pack(p16.a)}}),
         "ICNS: ic04: the entry holds neither ARGB, PNG nor JPEG 2000 data", ""},
        {"damaged PNG", IcnsFile({{"ic07", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}}}),
         "ICNS: ic07: PNG: ", ""},
    };
    CTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".icns");
        WriteBytes(path, c.file);
        Image img;
        const bool ok = load(img, path, IMAGE_TYPE_ICNS, 0);
        if (c.error) {
            EXPECT_FALSE(ok);
            // rfind(error, 0) == 0 is a prefix test, so the damaged PNG case requires only "ICNS:
            // ic07: PNG: " ahead of the PNG reader's own reason.
            EXPECT_EQ(img.lastError().rfind(c.error, 0), 0u) << img.lastError();
            EXPECT_FALSE(img.isValid());
        } else {
            ASSERT_TRUE(ok) << img.lastError();
            EXPECT_EQ(img.numFrames(), 1);
            EXPECT_EQ(img.width(), 16u);
            EXPECT_EQ(img.lastError(), c.warning);
        }
    }
    // A file of countless entries is read up to a bound.
    const Chunks many(1025, {"ics#", std::vector<uint8_t>(32, 0x55)});
    const std::vector<uint8_t> manyFile = IcnsFile(many);
    Image last;
    ASSERT_TRUE(decode(last, manyFile.data(), manyFile.size(), IMAGE_TYPE_ICNS, 1023));
    EXPECT_EQ(last.numFrames(), 1024);
    EXPECT_EQ(last.lastError(),
              "ICNS: the file holds more than 1024 images; the first 1024 are read");
}

// Every page's pixels as icns2png extracts them: the 24-bit entries with their masks and
// the old ones with Apple's palettes (every index of each depth) and their mono masks.
TEST(IcnsReader, PixelsAsIcns2pngReadsThem) {
    const Planes p16 = MakePlanes(16), p32 = MakePlanes(32), p48 = MakePlanes(48),
                 p128 = MakePlanes(128);
    const Chunks chunks = {
        {"is32", Rgb(p16)},
        {"s8mk", p16.a},
        {"il32", Rgb(p32)},
        {"l8mk", p32.a},
        {"ih32", Rgb(p48)},
        {"h8mk", p48.a},
        {"it32", Concat({{0, 0, 0, 0}, Rgb(p128)})},
        {"t8mk", p128.a},
        {"ICN#", Concat({Indices(32, 32, 1), MonoMask(32, 32, true)})},
        {"icl4", Indices(32, 32, 4)},
        {"icl8", Indices(32, 32, 8)},
        {"ics#", Concat({Indices(16, 16, 1), MonoMask(16, 16, true)})},
        {"ics4", Indices(16, 16, 4)},
        {"ics8", Indices(16, 16, 8)},
        {"ich#", Concat({Indices(48, 48, 1), MonoMask(48, 48, true)})},
        {"ich4", Indices(48, 48, 4)},
        {"ich8", Indices(48, 48, 8)},
    };
    CTempDir dir;
    const std::string path = dir.file("old.icns");
    WriteBytes(path, IcnsFile(chunks));
    // An empty map means icns2png could not be run, and the test is skipped.
    const std::map<std::string, std::string> pngs = Icns2png(path, dir.file("icns2png"));
    if (pngs.empty())
        GTEST_SKIP() << "icns2png (icnsutils) is not installed";
    // Seventeen chunks minus the four 8-bit masks (s8mk, l8mk, h8mk, t8mk) leave 13 pages, and no
    // two share a size and depth.
    ASSERT_EQ(pngs.size(), chunks.size() - 4);
    for (int page = 0; page < static_cast<int>(pngs.size()); ++page) {
        Image ours;
        ASSERT_TRUE(load(ours, path, IMAGE_TYPE_ICNS, page)) << ours.lastError();
        SCOPED_TRACE(ours.pageLabel());
        // The key is width x height x depth, with 24-bit pages keyed as 32 to match the names
        // compared against.
        const std::string key = std::to_string(ours.width()) + "x" + std::to_string(ours.height()) +
                                "x" + std::to_string(ours.bpp() == 24 ? 32 : ours.bpp());
        ASSERT_EQ(pngs.count(key), 1u) << key;
        Image theirs;
        ASSERT_TRUE(load(theirs, pngs.at(key), IMAGE_TYPE_PNG, 0)) << theirs.lastError();
        EXPECT_EQ(MaxDifference(ours, theirs), 0);
    }
}

// PNG, JPEG 2000 and 24-bit entries as Pillow reads them, at each size it lists.
TEST(IcnsReader, PixelsAsPillowReadsThem) {
    const std::string python = PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow (python3-pil) is not installed";
    // opj_compress is needed to make the JPEG 2000 data for the ic08 entry.
    if (RunCommand("command -v opj_compress >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "opj_compress (libopenjp2-tools) is not installed";
    CTempDir dir;
    const Planes p16 = MakePlanes(16), p32 = MakePlanes(32);
    WriteBytes(dir.file("source.png"), PngOf(TrueColorPicture(256, 256, true)));
    Shell("opj_compress -i " + Quote(dir.file("source.png")) + " -o " +
          Quote(dir.file("source.jp2")) + " >/dev/null");
    const Chunks chunks = {
        {"is32", Rgb(p16)},
        {"s8mk", p16.a},
        {"il32", Rgb(p32)},
        {"l8mk", p32.a},
        {"ic07", PngOf(PalettePicture(128, 128, 8))},
        {"ic08", ReadBytes(dir.file("source.jp2"))},
    };
    const std::string path = dir.file("modern.icns");
    WriteBytes(path, IcnsFile(chunks));
    const std::map<std::string, std::string> reads = PillowReads(python, path);
    // The four sizes are 16 and 32 from the 24-bit entries, 128 from ic07 and 256 from ic08, so
    // each page has its own key.
    ASSERT_EQ(reads.size(), 4u);
    for (int page = 0; page < 4; ++page) {
        Image ours;
        ASSERT_TRUE(load(ours, path, IMAGE_TYPE_ICNS, page)) << ours.lastError();
        SCOPED_TRACE(ours.pageLabel());
        const std::string key = std::to_string(ours.width()) + "x" + std::to_string(ours.height());
        ASSERT_EQ(reads.count(key), 1u) << key;
        std::string where;
        // `where` receives the location of the largest difference and is printed when it is not 0.
        EXPECT_EQ(MaxDifference(ours, reads.at(key), &where), 0) << where;
    }
}
