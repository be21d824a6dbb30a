// Palette editor geometry, hit test and entry edits.
#include "ops/palette_editor.h"

#include <cstdio>

int CountShownPaletteEntries(const std::vector<kit::RgbQuad>& palette) {
    if (palette.empty())
        return 0;
    // Counts every non-black entry after entry 0 and does not stop at the first black one: black,
    // red, black, blue gives 3.
    int count = 1;
    for (size_t i = 1; i < palette.size(); ++i) {
        const kit::RgbQuad& c = palette[i];
        if (c.red + c.green + c.blue > 0)
            ++count;
    }
    return count;
}

bool CPaletteEdGrid::IsShownCountValid(int count) {
    return count >= 1 && count <= 256;
}

CRect CPaletteEdGrid::EntryRect(int index) {
    // Entry 17 is in row 1, column 1, so its square starts at (22, 22).
    const int left = 10 + 12 * (index % 16);
    const int top = 10 + 12 * (index / 16);
    return CRect{left, top, left + 10, top + 10};
}

CRect CPaletteEdGrid::SelectionRect(int index) {
    const int left = 8 + 12 * (index % 16);
    const int top = 8 + 12 * (index / 16);
    return CRect{left, top, left + 14, top + 14};
}

int CPaletteEdGrid::HitTest(int x, int y, int shownCount) {
    // 202 is 10 plus 16 pitches of 12, the right and bottom ends of the grid.
    if (!(x > 10 && x < 202 && y > 10 && y < 202))
        return -1;
    // (30, 25) gives row (25 - 10) / 12 = 1 and column (30 - 10) / 12 = 1, so entry 17.
    const int index = 16 * ((y - 10) / 12) + (x - 10) / 12;
    return index < shownCount ? index : -1;
}

std::string CPaletteEdGrid::InfoText(int index, kit::RgbQuad entry) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "#%d\tR:%d\tG:%d\tB:%d", index + 1, entry.red, entry.green,
                  entry.blue);
    return buffer;
}

bool CPaletteEdGrid::OnLButtonDown(int x, int y) {
    const int index = HitTest(x, y, shownCount);
    if (index < 0)
        return false;
    hit = true;
    selectedIndex = index;
    // Without a palette the text shows an all-zero entry.
    m_strInfo = InfoText(index, palette ? palette->paletteColor(index) : kit::RgbQuad{});
    return true;
}

bool CPaletteEdGrid::OnLButtonDblClk(int x, int y) {
    // Cleared first so the result reflects only this click.
    hit = false;
    OnLButtonDown(x, y);
    return hit;
}

kit::Color CPaletteEdGrid::SelectedColor() const {
    return palette ? kit::RgbQuadToRgb(palette->paletteColor(selectedIndex)) : 0;
}

void CPaletteEdGrid::OnColorChosen(int x, int y, kit::Color color) {
    if (palette)
        palette->setPaletteColor(selectedIndex, kit::RgbToRgbQuad(color));
    // Handling the click again refreshes the information text with the colour just written.
    OnLButtonDown(x, y);
}
