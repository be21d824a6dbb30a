// CSizeSetValues: the values of the Create Icon Sizes dialog without widgets.
#pragma once

#include <string>
#include <vector>

class CSizeSetValues {
public:
    // OK with the custom list's text: when the custom choice is selected the text must
    // be sizes of 1..1024 separated by commas (spaces allowed); they go to customSizes,
    // ascending without repeats. False for anything else, which keeps the dialog open.
    bool OnOK(const std::string& customText);

    // The chosen preset: an index into the presets, or presetCount for the custom list.
    int preset = 0;
    int presetCount = 0;
    std::vector<int> customSizes;
    bool sharpen = true;
    bool lowDepth = false;
    // One set from all the selected items together, instead of one set from each.
    bool together = false;
    bool pixelFit = true;  // sizes drawn from an SVG get their edges on the pixel grid

    bool IsCustom() const { return preset == presetCount; }
};

// Sizes of 1..1024 separated by commas, ascending without repeats, into sizes; false
// (sizes untouched) for an empty list or anything else.
bool ParseSizeList(const std::string& text, std::vector<int>& sizes);

// The sizes as the custom list shows them: "16, 32, 48".
std::string FormatSizeList(const std::vector<int>& sizes);
