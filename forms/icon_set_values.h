// What the "Export Icon Set" dialog shows and gives back: the targets checked, the
// set's name, the favicon's background colour and the folder.
#pragma once

#include <string>

#include "kit/color.h"

struct CIconSetValues {
    bool favicon = true;
    bool windows = false;
    bool macos = false;
    bool linuxTheme = false;
    std::string name;  // NAME of NAME.ico, NAME.icns, hicolor/.../NAME.png
    // Whether the person typed the name (it differs from the one offered): a typed name
    // is kept for the next run, an offered one follows the items.
    bool nameTyped = false;
    kit::Color background = kit::MakeColor(255, 255, 255);
    std::string folder;
    bool pixelFit = true;  // small sizes drawn from an SVG get their edges on the pixel grid
};
