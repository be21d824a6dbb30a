// Palette editor: shown-entry count, grid geometry, hit test, text and entry edits.
#include "ops/palette_editor.h"

#include <gtest/gtest.h>

using kit::RgbQuad;

namespace {

// Takes the channels in red, green, blue order but stores them blue first with the fourth byte 0,
// so the cases below read in the usual order.
RgbQuad Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return RgbQuad{b, g, r, 0};
}

}  // namespace

// Cases: an empty palette counts 0, {black, black} counts 1 and {black, white, black, red} counts
// 3, so a black entry is counted only in the first slot, while a colour as close to black as blue
// 1 still counts.
TEST(PaletteEditor, CountSkipsBlackEntriesAfterTheFirst) {
    const RgbQuad black{}, white = Rgb(255, 255, 255), red = Rgb(255, 0, 0);
    const std::vector<RgbQuad> vga{
        Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
        Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
        Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
        Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
    // Value-initialised entries are black, so only the ten set here count; the first of them has
    // red 5, so the list does not start with black.
    std::vector<RgbQuad> tenThenBlack(256);
    for (uint8_t i = 0; i < 10; ++i)
        tenThenBlack[i] = Rgb(static_cast<uint8_t>(20 * i + 5), 0, 0);
    struct Case {
        std::vector<RgbQuad> palette;
        int want;
    };
    for (const Case& c : {Case{{black, white}, 2}, Case{vga, 16}, Case{tenThenBlack, 10},
                          Case{{black, white, black, red}, 3}, Case{{}, 0}, Case{{black, black}, 1},
                          Case{{white, Rgb(0, 0, 1)}, 2}}) {
        EXPECT_EQ(CountShownPaletteEntries(c.palette), c.want) << c.palette.size();
    }
}

// Entries sit 12 pixels apart in rows of 16 from (10,10). Entry 17 is row 1, column 1, so it
// starts at 10 + 12 = 22. The selection frame grows the entry by 2 on each side, giving 20..34.
TEST(PaletteEditor, GridGeometry) {
    EXPECT_EQ(CPaletteEdGrid::EntryRect(0), (CRect{10, 10, 20, 20}));
    EXPECT_EQ(CPaletteEdGrid::EntryRect(17), (CRect{22, 22, 32, 32}));
    EXPECT_EQ(CPaletteEdGrid::EntryRect(255), (CRect{190, 190, 200, 200}));
    EXPECT_EQ(CPaletteEdGrid::SelectionRect(17), (CRect{20, 20, 34, 34}));
    EXPECT_EQ(CPaletteEdGrid::EdgeRect(), (CRect{6, 6, 204, 204}));
    // Only counts from 1 to 256 are valid; zero, negatives and 257 are refused.
    for (auto [count, valid] : {std::pair{0, false}, std::pair{1, true}, std::pair{256, true},
                                std::pair{257, false}, std::pair{-3, false}}) {
        EXPECT_EQ(CPaletteEdGrid::IsShownCountValid(count), valid) << count;
    }
}

// These cases trace as column (x − 10) / 12 and row (y − 10) / 12, each for values above 10 and
// below 202, giving −1 past the last shown entry. For example, (22,11) lands on entry 1, while
// (11,23) is entry 16, which exists only when 17 are shown.
TEST(PaletteEditor, HitTest) {
    struct Case {
        int x, y, shown, want;
    };
    for (const Case& c :
         {Case{21, 10, 16, -1}, Case{21, 11, 16, 0}, Case{22, 11, 16, 1}, Case{11, 23, 17, 16},
          Case{11, 23, 16, -1}, Case{201, 201, 256, 255}, Case{202, 50, 256, -1},
          Case{50, 202, 256, -1}, Case{10, 50, 256, -1}, Case{31, 11, 2, 1}, Case{34, 11, 2, -1}}) {
        EXPECT_EQ(CPaletteEdGrid::HitTest(c.x, c.y, c.shown), c.want)
            << c.x << "," << c.y << " of " << c.shown;
    }
}

TEST(PaletteEditor, ClicksSelectAndDoubleClicksEditTheEntry) {
    kit::Image item;
    // A 4-bit image has a 16-entry palette, and all 16 entries are counted as shown.
    ASSERT_TRUE(item.create(2, 2, 4));
    // Blue 30, green 20, red 10, with a fourth byte of 77 that the edits below must leave alone.
    item.setPaletteColor(1, RgbQuad{30, 20, 10, 77});
    CPaletteEdGrid grid;
    grid.palette = &item;
    grid.shownCount = CountShownPaletteEntries(item.palette());
    EXPECT_EQ(grid.shownCount, 16);

    // A click before the grid returns false and keeps selection 0.
    EXPECT_FALSE(grid.OnLButtonDown(5, 5));
    EXPECT_FALSE(grid.hit);
    EXPECT_EQ(grid.selectedIndex, 0);

    EXPECT_TRUE(grid.OnLButtonDown(23, 12));
    EXPECT_TRUE(grid.hit);
    EXPECT_EQ(grid.selectedIndex, 1);
    // The info text numbers entries from 1 and lists red, green, blue; the fourth byte is not
    // shown.
    EXPECT_EQ(grid.m_strInfo, "#2\tR:10\tG:20\tB:30");

    // A double click off the grid keeps the earlier selection.
    EXPECT_FALSE(grid.OnLButtonDblClk(300, 12));
    EXPECT_FALSE(grid.hit);
    EXPECT_EQ(grid.selectedIndex, 1);

    ASSERT_TRUE(grid.OnLButtonDblClk(35, 12));
    EXPECT_EQ(grid.selectedIndex, 2);
    EXPECT_EQ(grid.SelectedColor(), kit::RgbQuadToRgb(item.paletteColor(2)));
    // MakeColor(200,100,50) is stored blue first with fourth byte 0, and only entry 2 changes.
    grid.OnColorChosen(35, 12, kit::MakeColor(200, 100, 50));
    EXPECT_EQ(item.paletteColor(2), (RgbQuad{50, 100, 200, 0}));
    EXPECT_EQ(grid.m_strInfo, "#3\tR:200\tG:100\tB:50");
    EXPECT_EQ(item.paletteColor(1), (RgbQuad{30, 20, 10, 77}));
}
