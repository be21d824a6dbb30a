// What the "Export Icon Set" dialog shows and gives back: the targets checked, the
// set's name, the favicon's background colour and the folder; the Store target, the
// macOS grid and the web manifest's start URL, display and theme colour; then the phone
// targets' options and the list's items that pictures with a source of their own are
// made from.
#pragma once

#include <string>
#include <vector>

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

    // The Windows Store assets, the macOS grid and the web manifest's installing fields.
    bool store = false;
    bool macosGrid = false;
    bool macosShadow = false;
    std::string startUrl = "/";
    std::string display = "standalone";
    bool themeColorSet = false;  // theme_color is written only when set
    kit::Color themeColor = kit::MakeColor(255, 255, 255);
    bool android = false;
    bool ios = false;
    int androidScale = 100;  // the artwork's size against the adaptive layers' safe zone
    kit::Color androidBackground = kit::MakeColor(255, 255, 255);
    bool iosLegacy = false;
    // The list's items offered as sources, one text each (filled by the command), and
    // the index chosen for each picture; -1 makes it from the set's items.
    std::vector<std::string> sourceNames;
    int foregroundSource = -1;
    int monochromeSource = -1;
    int darkSource = -1;
    int tintedSource = -1;
    bool pixelFit = true;  // small sizes drawn from an SVG get their edges on the pixel grid
};
