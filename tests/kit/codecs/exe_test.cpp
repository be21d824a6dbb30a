// Windows programs and libraries: the icon and cursor groups of a PE32+ library made by
// mingw-w64 from icon files we wrote, of a PE32 library made from its resource section,
// and of NE files written by hand. Pages, labels, hot spots and pixels against the files
// that went in; each group's rebuilt file against wrestool -x and icoextract; damaged
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "codec_test_util.h"
#include "kit/codec.h"
#include "kit/codecs/exe_resources.h"
#include "kit/image_types.h"
#include "support/ne_writer.h"

using namespace kit;
using namespace codectest;

namespace {

uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return U16(b, at) | (U16(b, at + 2) << 16);
}

// A file damaged one way: read with that many pages, or refused (pages -1) with the error.
struct DamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int pages;
    const char* error;
};

template <size_t N>
void ExpectDamaged(const std::vector<uint8_t>& file, const DamageCase (&cases)[N]) {
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = file;
        c.damage(bytes);
        Image img;
        const bool ok = decode(img, bytes.data(), bytes.size(), IMAGE_TYPE_EXE, 0);
        if (c.pages < 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(img.lastError(), c.error);
        } else {
            ASSERT_TRUE(ok) << img.lastError();
            EXPECT_EQ(img.numFrames(), c.pages);
        }
    }
}

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

bool HaveTool(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

std::vector<uint8_t> Encode(std::vector<Image> images, int type,
                            const std::vector<HotSpot>& spots = {}) {
    std::vector<const Image*> pages;
    for (size_t i = 0; i < images.size(); ++i) {
        if (i < spots.size())
            images[i].setHotSpot(spots[i]);
        pages.push_back(&images[i]);
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(encode(pages, type, type == IMAGE_TYPE_CUR ? "cur" : "ico", out, error)) << error;
    return out;
}

// The icon and cursor files that go into the programs: bitmaps of every depth, a PNG
// entry, a cursor's hot spots.
struct Sources {
    std::vector<uint8_t> icons = Encode(
        {TrueColorPicture(32, 32, true), PalettePicture(16, 16, 8), PalettePicture(24, 24, 4)},
        IMAGE_TYPE_ICO);
    std::vector<uint8_t> large = Encode({TrueColorPicture(256, 256, false)}, IMAGE_TYPE_ICO);
    std::vector<uint8_t> cursors =
        Encode({TrueColorPicture(32, 32, true), PalettePicture(16, 16, 1)}, IMAGE_TYPE_CUR,
               {{3, 5}, {0, 15}});
};

// One page as expected: its label, and the file and page it came from.
struct ExpectedPage {
    std::string label;
    const std::vector<uint8_t>* source;
    int page;
};

// Decodes every page (by type, and the first by content too) and compares it with the page
// of the file it came from: pixels, depth, hot spot, label; the probe tells the same.
void ExpectPages(const std::vector<uint8_t>& file, const std::vector<ExpectedPage>& expected) {
    Image first;
    ASSERT_TRUE(decode(first, file.data(), file.size(), IMAGE_TYPE_UNKNOWN, 0))
        << first.lastError();
    EXPECT_EQ(first.type(), IMAGE_TYPE_EXE);
    ASSERT_EQ(first.numFrames(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        const int page = static_cast<int>(i);
        Image ours, source;
        ASSERT_TRUE(decode(ours, file.data(), file.size(), IMAGE_TYPE_EXE, page))
            << ours.lastError();
        ASSERT_TRUE(decode(source, expected[i].source->data(), expected[i].source->size(),
                           IMAGE_TYPE_UNKNOWN, expected[i].page));
        EXPECT_EQ(ours.pageLabel(), expected[i].label);
        EXPECT_EQ(ours.hotSpot(), source.hotSpot());
        EXPECT_EQ(ours.bpp(), source.bpp());
        EXPECT_EQ(MaxDifference(ours, source), 0);
        PageInfo probed;
        std::string error;
        ASSERT_TRUE(probe(probed, file.data(), file.size(), IMAGE_TYPE_EXE, page, error)) << error;
        EXPECT_EQ(probed, PageInfo::of(ours));
    }
}

// A PE32 library holding the resource section of a PE32+ one at the same address, so
// that the resource tree's addresses hold: MZ header, PE header, a PE32 optional header
// with sixteen data directories, one section.
std::vector<uint8_t> Pe32From(const std::vector<uint8_t>& pe64) {
    const size_t pe = U32(pe64, 0x3C);
    const size_t optional = pe + 24;
    const size_t sections = optional + U16(pe64, pe + 20);
    const uint32_t resourceRva = U32(pe64, optional + 112 + 16);
    const uint32_t resourceSize = U32(pe64, optional + 112 + 20);
    for (size_t i = 0; i < U16(pe64, pe + 6); ++i) {
        const size_t s = sections + 40 * i;
        if (std::memcmp(&pe64[s], ".rsrc", 5) != 0)
            continue;
        const uint32_t virtualSize = U32(pe64, s + 8), address = U32(pe64, s + 12);
        const uint32_t rawSize = U32(pe64, s + 16), rawAt = U32(pe64, s + 20);
        std::vector<uint8_t> out(0x200, 0);
        out[0] = 'M';
        out[1] = 'Z';
        Set32(out, 0x3C, 0x40);
        std::memcpy(&out[0x40], "PE\0\0", 4);
        Set32(out, 0x44, 0x014C | (1u << 16));    // i386, one section
        Set32(out, 0x54, 224 | (0x2102u << 16));  // optional header size; a 32-bit library
        const size_t opt = 0x58;
        Set32(out, opt, 0x10B);
        Set32(out, opt + 28, 0x10000000);  // image base
        Set32(out, opt + 32, 0x1000);      // section and file alignment
        Set32(out, opt + 36, 0x200);
        Set32(out, opt + 56, address + ((virtualSize + 0xFFF) & ~0xFFFu));
        Set32(out, opt + 60, 0x200);
        Set32(out, opt + 92, 16);
        Set32(out, opt + 96 + 16, resourceRva);
        Set32(out, opt + 96 + 20, resourceSize);
        const size_t header = opt + 224;
        std::memcpy(&out[header], ".rsrc", 5);
        Set32(out, header + 8, virtualSize);
        Set32(out, header + 12, address);
        Set32(out, header + 16, rawSize);
        Set32(out, header + 20, 0x200);
        Set32(out, header + 36, 0x40000040);
        out.insert(out.end(), pe64.begin() + rawAt, pe64.begin() + rawAt + rawSize);
        return out;
    }
    ADD_FAILURE() << "no resource section";
    return {};
}

class PeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool("x86_64-w64-mingw32-windres") || !HaveTool("x86_64-w64-mingw32-gcc"))
            GTEST_SKIP() << "mingw-w64 is not installed";
        WriteBytes(dir.file("a.ico"), src.icons);
        WriteBytes(dir.file("b.ico"), src.large);
        WriteBytes(dir.file("c.cur"), src.cursors);
        std::ofstream(dir.file("r.rc")) << "101 ICON \"a.ico\"\n"
                                           "MAINICON ICON \"b.ico\"\n"
                                           "3 CURSOR \"c.cur\"\n";
        // No C library and no entry point: the library is its resources.
        ASSERT_NO_FATAL_FAILURE(Shell("cd " + Quote(dir.path()) +
                                      " && x86_64-w64-mingw32-windres r.rc -O coff -o r.o"
                                      " && x86_64-w64-mingw32-gcc -shared -nostdlib -o r.dll r.o"));
        pe64 = ReadBytes(dir.file("r.dll"));
        pe32 = Pe32From(pe64);
        WriteBytes(dir.file("r32.dll"), pe32);
    }

    // In resource order: the cursor group (type 12) before the icon groups (14), a named
    // group before the numbered ones.
    std::vector<ExpectedPage> Expected() const {
        return {{"cursor group 3", &src.cursors, 0}, {"cursor group 3", &src.cursors, 1},
                {"group MAINICON", &src.large, 0},   {"group 101", &src.icons, 0},
                {"group 101", &src.icons, 1},        {"group 101", &src.icons, 2}};
    }

    Sources src;
    CTempDir dir;
    std::vector<uint8_t> pe64, pe32;
};

TEST_F(PeLibrary, EveryImageOfEveryGroupIsAPageAsTheIconFilesHadIt) {
    for (const auto* file : {&pe64, &pe32}) {
        SCOPED_TRACE(file == &pe64 ? "PE32+" : "PE32");
        ExpectPages(*file, Expected());
    }
}

TEST_F(PeLibrary, EachGroupsFileIsWhatWrestoolAndIcoextractWrite) {
    if (!HaveTool("wrestool") || !HaveTool("icoextract"))
        GTEST_SKIP() << "icoutils or icoextract is not installed";
    for (const char* name : {"r.dll", "r32.dll"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadBytes(dir.file(name));
        std::vector<codecs::IconGroup> groups;
        std::string error;
        ASSERT_TRUE(codecs::readExeGroups(bytes.data(), bytes.size(), groups, error)) << error;
        ASSERT_EQ(groups.size(), 3u);
        const std::string out = dir.file(std::string(name) + "-out");
        Shell("mkdir -p " + Quote(out) + " && wrestool -x -t12 -o " + Quote(out) + " " +
              Quote(dir.file(name)) + " && wrestool -x -t14 -o " + Quote(out) + " " +
              Quote(dir.file(name)));
        int iconIndex = 0;
        for (const codecs::IconGroup& group : groups) {
            SCOPED_TRACE(group.label());
            const std::vector<uint8_t> ours = codecs::groupFile(group);
            std::vector<uint8_t> theirs =
                ReadBytes(out + "/" + name + "_" + (group.cursor ? "12_" : "14_") + group.idText() +
                          (group.cursor ? ".cur" : ".ico"));
            // wrestool's files run on past their last image by as many bytes as the group
            // directory has (whatever follows in its memory), and give a cursor image's size
            // with its 4 bytes of hot spot.
            const size_t tail = 6 + 14 * group.images.size();
            ASSERT_EQ(theirs.size(), ours.size() + tail);
            theirs.resize(theirs.size() - tail);
            for (size_t i = 0; group.cursor && i < group.images.size(); ++i)
                Set32(theirs, 6 + 16 * i + 8, U32(theirs, 6 + 16 * i + 8) - 4);
            EXPECT_EQ(ours, theirs);
            if (group.cursor)
                continue;
            // icoextract numbers the icon groups from 0 in resource order.
            const std::string extracted = out + "/icoextract.ico";
            Shell("icoextract -n " + std::to_string(iconIndex++) + " " + Quote(dir.file(name)) +
                  " " + Quote(extracted));
            EXPECT_EQ(ours, ReadBytes(extracted));
            // The icon file that went in, but for the planes, which windres sets to 1 where
            // our writer leaves 0.
            std::vector<uint8_t> source = group.name == "MAINICON" ? src.large : src.icons;
            for (size_t i = 0; i < U16(source, 4); ++i)
                source[6 + 16 * i + 4] = 1;
            EXPECT_EQ(ours, source);
        }
    }
}

// Damage to the library's resource tree: the walk stays bounded and leaves out what it
// cannot reach.
TEST_F(PeLibrary, DamagedResourceTreesAreReadAsFarAsTheyHold) {
    // The resource section's file offset: the tree starts there (windres puts it first).
    const size_t pe = U32(pe64, 0x3C);
    const size_t optional = pe + 24;
    const uint32_t rootRva = U32(pe64, optional + 112 + 16);
    size_t root = 0;
    for (size_t i = 0, s = optional + U16(pe64, pe + 20); i < U16(pe64, pe + 6); ++i, s += 40)
        if (U32(pe64, s + 12) == rootRva)
            root = U32(pe64, s + 20);
    ASSERT_NE(root, 0u);
    // The entry of a type in the root directory (its id entries follow the named ones).
    const auto typeEntry = [&](uint32_t type) {
        const size_t count = U16(pe64, root + 12) + U16(pe64, root + 14);
        for (size_t i = 0; i < count; ++i)
            if (U32(pe64, root + 16 + 8 * i) == type)
                return root + 16 + 8 * i;
        ADD_FAILURE() << "no type " << type;
        return root;
    };
    // The data entry of the first icon: type 3, its first name, its first language.
    const auto firstIconData = [&] {
        const size_t names = root + (U32(pe64, typeEntry(3) + 4) & 0x7FFFFFFF);
        const size_t languages = root + (U32(pe64, names + 16 + 4) & 0x7FFFFFFF);
        return root + U32(pe64, languages + 16 + 4);
    };
    const DamageCase cases[] = {
        {"the icon group type's directory is the root: a loop",
         [&](std::vector<uint8_t>& b) { Set32(b, typeEntry(14) + 4, 0x80000000u); }, 2, ""},
        {"an icon's address lies outside every section",
         [&](std::vector<uint8_t>& b) { Set32(b, firstIconData(), 0x7FFFFF00u); }, 5, ""},
        {"an icon's size runs past its section",
         [&](std::vector<uint8_t>& b) { Set32(b, firstIconData() + 4, 0x10000000u); }, 5, ""},
        {"the resource directory lies outside the sections",
         [&](std::vector<uint8_t>& b) { Set32(b, optional + 112 + 16, 0x7FFFF000u); }, -1,
         "EXE: the resource directory lies outside the file's sections"},
        {"the type directory claims 131070 entries",
         [&](std::vector<uint8_t>& b) {
             std::fill_n(b.begin() + static_cast<ptrdiff_t>(root) + 12, 4, 0xFF);
         },
         -1, "EXE: the resource directory is truncated"},
    };
    ExpectDamaged(pe64, cases);
}

// An icon library (NE): a named icon group and a numbered cursor group, resources aligned
// to 16 bytes so that their lengths in the table run past their ends.
std::vector<uint8_t> IconLibrary(const Sources& src) {
    std::vector<NeResource> resources;
    AddIconGroup(resources, src.icons, 1, 0, "APPICON");
    AddIconGroup(resources, src.cursors, 10, 5);
    return WriteNe(resources, 4);
}

TEST(NeLibrary, GroupsBecomePagesAndWrestoolReadsTheSameImages) {
    const Sources src;
    const std::vector<uint8_t> icl = IconLibrary(src);
    ExpectPages(icl, {{"group APPICON", &src.icons, 0},
                      {"group APPICON", &src.icons, 1},
                      {"group APPICON", &src.icons, 2},
                      {"cursor group 5", &src.cursors, 0},
                      {"cursor group 5", &src.cursors, 1}});
    std::vector<codecs::IconGroup> groups;
    std::string error;
    ASSERT_TRUE(codecs::readExeGroups(icl.data(), icl.size(), groups, error)) << error;
    ASSERT_EQ(groups.size(), 2u);
    // The icon file comes back as it went in: the alignment's padding is not an image's.
    EXPECT_EQ(codecs::groupFile(groups[0]), src.icons);

    if (!HaveTool("wrestool"))
        GTEST_SKIP() << "icoutils is not installed";
    // wrestool copies each image with its padding (its size from the group), so its files
    // are compared by their pixels and hot spots.
    CTempDir dir;
    WriteBytes(dir.file("lib.icl"), icl);
    Shell("cd " + Quote(dir.path()) +
          " && wrestool -x -t14 -o . lib.icl && wrestool -x -t12 -o . lib.icl");
    for (const auto& [file, group] :
         {std::pair{"lib.icl_14_APPICON.ico", 0}, std::pair{"lib.icl_12_5.cur", 1}}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> theirs = ReadBytes(dir.file(file));
        const std::vector<uint8_t> ours = codecs::groupFile(groups[static_cast<size_t>(group)]);
        for (int page = 0;
             page < static_cast<int>(groups[static_cast<size_t>(group)].images.size()); ++page) {
            Image a, b;
            ASSERT_TRUE(decode(a, theirs.data(), theirs.size(), IMAGE_TYPE_UNKNOWN, page))
                << a.lastError();
            ASSERT_TRUE(decode(b, ours.data(), ours.size(), IMAGE_TYPE_UNKNOWN, page))
                << b.lastError();
            EXPECT_EQ(a.hotSpot(), b.hotSpot());
            EXPECT_EQ(MaxDifference(a, b), 0);
        }
    }
}

TEST(NeLibrary, DamagedTablesAreReadAsFarAsTheyHoldOrRefused) {
    const Sources src;
    const std::vector<uint8_t> base = IconLibrary(src);
    constexpr size_t kTable = 0x80;  // where the writer puts the resource table
    // The first icon type's first resource: offset, then length (after shift and type).
    constexpr size_t kFirstIcon = kTable + 2 + 8;
    const DamageCase cases[] = {
        {"an icon's offset lies past the end",
         [](std::vector<uint8_t>& b) { b[kFirstIcon] = b[kFirstIcon + 1] = 0xFF; }, 4, ""},
        {"a group entry names an icon that is not there",
         [](std::vector<uint8_t>& b) {
             // The icon's number: 0x8000 | 1 becomes 0x8000 | 99.
             b[kFirstIcon + 6] = 99;
         },
         4, ""},
        {"the table's shift is absurd", [](std::vector<uint8_t>& b) { b[kTable] = 40; }, -1,
         "EXE: the NE resource table is damaged"},
        {"the resource table lies past the end",
         [](std::vector<uint8_t>& b) { b[0x40 + 0x24] = b[0x40 + 0x25] = 0xFF; }, -1,
         "EXE: the NE resource table lies outside the file"},
        {"e_lfanew points past the end",
         [](std::vector<uint8_t>& b) { Set32(b, 0x3C, 0x7FFFFFFF); }, -1,
         "EXE: not a Windows program or library (no MZ header leading to a PE or NE header)"},
        {"every resource lies past the end", [](std::vector<uint8_t>& b) { b[kTable] = 15; }, -1,
         "EXE: the file holds no icons or cursors"},
    };
    ExpectDamaged(base, cases);
}

}  // namespace
