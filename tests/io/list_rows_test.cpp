// The item list's row texts and groups.
#include "io/list_rows.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace {

// Builds a 16 x 16 item of the given bit depth; alphaCreate adds an alpha channel only when asked
// for, and that channel is what sends the first 24-bit item into the alpha group below.
CIcoImage Item(int bpp, bool alpha = false) {
    CIcoImage item;
    item.create(16, 16, bpp);
    if (alpha)
        item.alphaCreate();
    return item;
}

}  // namespace

TEST(ListRows, GroupsFollowDepthAndAlpha) {
    // Alpha changes the group only for the 24-bit item: the 8-bit item with an alpha channel still
    // lands in ROW_GROUP_8.
    EXPECT_EQ(GetRowGroup(Item(24, true)), ROW_GROUP_ALPHA);
    EXPECT_EQ(GetRowGroup(Item(24)), ROW_GROUP_24);
    EXPECT_EQ(GetRowGroup(Item(8, true)), ROW_GROUP_8);
    EXPECT_EQ(GetRowGroup(Item(4)), ROW_GROUP_4);
    EXPECT_EQ(GetRowGroup(Item(1)), ROW_GROUP_1);
    // The group header keeps its trailing comma and space.
    EXPECT_STREQ(GetRowGroupHeader(ROW_GROUP_24), "24-bit Icons (True Color), ");
}

TEST(ListRows, ColourCountsCountNonBlackEntriesPlusOne) {
    // The 16-entry table has exactly one all-black entry, so 15 non-black entries plus one give
    // "16"; the mono palette below gives 1 + 1 = 2.
    CIcoImage vga = Item(4);
    const kit::RgbQuad kVga[16] = {
        {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
        {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
        {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
        {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};
    vga.setPalette(std::vector<kit::RgbQuad>(kVga, kVga + 16));
    EXPECT_EQ(FormatColorCountText(vga), "16");
    CIcoImage mono = Item(1);
    mono.setPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    EXPECT_EQ(FormatColorCountText(mono), "2");
    CIcoImage eight = Item(8);
    // Entries 0 to 199 get red values 1 to 200 and the other 56 stay all zero, so the count is 200
    // + 1 = 201: the black entries add one between them, not one each.
    std::vector<kit::RgbQuad> palette(256, kit::RgbQuad{});
    for (int i = 0; i < 200; ++i)
        palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i + 1), 0, 0, 0};
    eight.setPalette(palette);
    EXPECT_EQ(FormatColorCountText(eight), "201");
    // A 24-bit item has no palette, so it gets text instead of a number.
    EXPECT_EQ(FormatColorCountText(Item(24)), "No Palette");
}

TEST(ListRows, FileSizesAndFormatNames) {
    CTempDir dir;
    std::ofstream(dir.file("empty.png")).close();
    std::ofstream(dir.file("k.png")) << std::string(1536, 'x');
    // Sizes are shown in KB with two decimals and padded to nine characters: 1536 bytes / 1024 =
    // 1.50, and an empty file gives 0.00.
    EXPECT_EQ(FormatFileSizeText(dir.file("empty.png")), "     0.00 KB");
    EXPECT_EQ(FormatFileSizeText(dir.file("k.png")), "     1.50 KB");
    // A missing path and a directory both give the error text rather than a size.
    EXPECT_EQ(FormatFileSizeText(dir.file("gone.png")), "Invalid File Size");
    EXPECT_EQ(FormatFileSizeText(dir.path()), "Invalid File Size");

    CIcoImage item = Item(24);
    item.m_strFileName = dir.file("photo.jpeg");
    // MakeRowTexts takes the size text ready-made; the name is the file's base name followed by 96
    // spaces, and the size text is prefixed with "W x H, ".
    const CRowTexts texts = MakeRowTexts(item, "Invalid File Size");
    EXPECT_EQ(texts.name, "photo.jpeg" + std::string(96, ' '));
    EXPECT_EQ(texts.size, "16 x 16, Invalid File Size");
    EXPECT_EQ(texts.format, "Joint Photographic Experts Group Format");
    EXPECT_STREQ(GetFormatName("wbmp"), "Wireless Bitmap");
    EXPECT_STREQ(GetFormatName("tiff"), "Tagged Image Format");
    // An extension with no known name gives an empty string; svg and svgz share one name.
    EXPECT_STREQ(GetFormatName("mng"), "");
    EXPECT_STREQ(GetFormatName("svg"), "Scalable Vector Graphics");
    EXPECT_STREQ(GetFormatName("svgz"), "Scalable Vector Graphics");
    EXPECT_STREQ(GetFormatName("icns"), "Apple Icon Image");
    EXPECT_STREQ(GetFormatName("ani"), "Animated Cursor");
}

TEST(ListRows, CursorHotSpotAndPageLabelFollowTheSize) {
    CIcoImage cursor = Item(24, true);
    cursor.m_strFileName = "/x/arrow.cur";
    cursor.setHotSpot(kit::HotSpot{3, 5});
    const CRowTexts texts = MakeRowTexts(cursor, "     1.50 KB");
    // A .cur item gets ", Hot spot x, y" after the size text, and its format name comes from the
    // extension.
    EXPECT_EQ(texts.size, "16 x 16,      1.50 KB, Hot spot 3, 5");
    EXPECT_EQ(texts.format, "Windows Cursor");
    cursor.setPageLabel("frame 2 of 4, 100 ms");
    // A page label, when set, is appended after the hot spot.
    EXPECT_EQ(MakeRowTexts(cursor, "     1.50 KB").size,
              "16 x 16,      1.50 KB, Hot spot 3, 5, frame 2 of 4, 100 ms");

    CIcoImage icon = Item(24, true);
    icon.m_strFileName = "/x/logo.ico";
    // The .ico item has an alpha channel like the cursor but gets no hot spot part.
    EXPECT_EQ(MakeRowTexts(icon, "     1.50 KB").size, "16 x 16,      1.50 KB");
}
