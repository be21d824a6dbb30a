// The palette editor without widgets: how many entries it shows, where the squares
// and the selection frame are drawn, which entry a click hits, the information
// text, and writing a chosen colour into the item's palette.
#pragma once

#include <string>
#include <vector>

#include "kit/image.h"
#include "model/ico_image.h"

inline constexpr const char* kPaletteMissingText = "Palette for selected image does not exist.";
inline constexpr const char* kPaletteInvalidText = "Palette for selected image is invalid.";
inline constexpr const char* kPaletteErrorCaption = "Error";

// Entry 0 always counts; later entries count unless they are black (red + green +
// blue of 0). 0 for an empty palette.
int CountShownPaletteEntries(const std::vector<kit::RgbQuad>& palette);

class CPaletteEdGrid {
public:
    // Whether a count can be drawn as a grid (1 to 256).
    static bool IsShownCountValid(int count);
    // The 10 x 10 square of entry i, 16 to a row at a pitch of 12 pixels from (10, 10).
    static CRect EntryRect(int index);
    // The 14 x 14 red square behind the selected entry (a 2-pixel frame around it).
    static CRect SelectionRect(int index);
    // The raised edge around the grid.
    static CRect EdgeRect() { return CRect{6, 6, 204, 204}; }
    // The entry under a point strictly inside (10, 10)-(202, 202), -1 when there is
    // none or it is not shown. A point in a gap belongs to the square above and to
    // the left of it.
    static int HitTest(int x, int y, int shownCount);
    // "#n\tR:r\tG:g\tB:b" with the entry's number counted from 1.
    static std::string InfoText(int index, kit::RgbQuad entry);

    // Left button down: on a shown entry sets hit, selects it and sets the
    // information text; returns whether the dialog must redraw.
    bool OnLButtonDown(int x, int y);
    // Double click: true when it landed on a shown entry, so the colour dialog opens
    // preset to SelectedColor().
    bool OnLButtonDblClk(int x, int y);
    kit::Color SelectedColor() const;
    // The colour chosen after a double click at (x, y): written into the selected
    // entry (fourth byte 0), then the click is handled again.
    void OnColorChosen(int x, int y, kit::Color color);

    // The item whose own palette is shown and edited.
    kit::Image* palette = nullptr;
    int shownCount = 0;
    int selectedIndex = 0;
    bool hit = false;
    std::string m_strInfo;
};
