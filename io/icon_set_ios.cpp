// The iOS target: an Xcode asset catalogue's app icon (ios/AppIcon.appiconset): the one
// 1024 px icon in its default, dark and tinted forms, and on request the classic sizes.
// One row per icon gives both its file and its Contents.json entry.
#include <algorithm>
#include <cmath>
#include <string>

#include "io/icon_set.h"
#include "io/icon_set_layers.h"
#include "kit/ops/shapes.h"

namespace {

const char kFolder[] = "ios/AppIcon.appiconset/";
constexpr int kSingleSize = 1024;

struct CIosIcon {
    const char* idiom;
    const char* points;  // the side in points, as Contents.json writes it
    int scale;
};

// The classic sizes (--ios-legacy), in Xcode's order.
constexpr CIosIcon kLegacyIcons[] = {
    {"iphone", "20", 2}, {"iphone", "20", 3}, {"iphone", "29", 2},
    {"iphone", "29", 3}, {"iphone", "40", 2}, {"iphone", "40", 3},
    {"iphone", "60", 2}, {"iphone", "60", 3}, {"ipad", "20", 1},
    {"ipad", "20", 2},   {"ipad", "29", 1},   {"ipad", "29", 2},
    {"ipad", "40", 1},   {"ipad", "40", 2},   {"ipad", "76", 1},
    {"ipad", "76", 2},   {"ipad", "83.5", 2}, {"ios-marketing", "1024", 1},
};

int PixelSide(const CIosIcon& icon) {
    return static_cast<int>(std::lround(std::stod(icon.points) * icon.scale));
}

// The App Store's 1024 px icon is the single-size one; the others are named by points
// and scale, so that iPhone and iPad share the files of their common sizes.
std::string FileName(const CIosIcon& icon) {
    if (PixelSide(icon) == kSingleSize)
        return "AppIcon-1024.png";
    return "AppIcon-" + std::string(icon.points) + "@" + std::to_string(icon.scale) + "x.png";
}

// The single-size icon's three forms: file name and the appearance it is for.
struct CAppearance {
    const char* file;
    const char* value;  // null for the default one
};
constexpr CAppearance kAppearances[] = {
    {"AppIcon-1024.png", nullptr},
    {"AppIcon-1024-dark.png", "dark"},
    {"AppIcon-1024-tinted.png", "tinted"},
};

std::string ContentsJson(bool legacy) {
    std::string entries;
    const auto add = [&](const std::string& entry) {
        entries += (entries.empty() ? "" : ",\n") + ("    {\n" + entry + "\n    }");
    };
    for (const CAppearance& form : kAppearances) {
        std::string entry;
        if (form.value)
            entry += "      \"appearances\": [{ \"appearance\": \"luminosity\", \"value\": \"" +
                     std::string(form.value) + "\" }],\n";
        entry += "      \"filename\": \"" + std::string(form.file) +
                 "\",\n"
                 "      \"idiom\": \"universal\",\n"
                 "      \"platform\": \"ios\",\n"
                 "      \"size\": \"1024x1024\"";
        add(entry);
    }
    for (const CIosIcon& icon : kLegacyIcons) {
        if (!legacy)
            break;
        const std::string points = icon.points;
        add("      \"filename\": \"" + FileName(icon) + "\",\n      \"idiom\": \"" + icon.idiom +
            "\",\n      \"scale\": \"" + std::to_string(icon.scale) + "x\",\n      \"size\": \"" +
            points + "x" + points + "\"");
    }
    return "{\n  \"images\": [\n" + entries +
           "\n  ],\n"
           "  \"info\": {\n"
           "    \"author\": \"velmora\",\n"
           "    \"version\": 1\n"
           "  }\n"
           "}\n";
}

bool PlanIos(CSetSizeMaker& sizes, const CIconSetOptions& options, std::vector<CIconSetFile>& files,
             std::string& error) {
    const std::string folder = kFolder;
    kit::Image icon;
    if (!MakeSetPicture(sizes, kSingleSize, folder + kAppearances[0].file, icon, error))
        return false;
    AddSetPng(FlattenOnto(icon, options.background), folder + kAppearances[0].file, files);

    CSourceSizes dark(sizes, options.darkItems);
    kit::Image darkIcon;
    if (!MakeSetPicture(dark.Sizes(), kSingleSize, folder + kAppearances[1].file, darkIcon, error))
        return false;
    AddSetPng(darkIcon, folder + kAppearances[1].file, files);

    CSourceSizes tinted(sizes, options.tintedItems);
    kit::Image tintedIcon;
    if (!MakeSetPicture(tinted.Sizes(), kSingleSize, folder + kAppearances[2].file, tintedIcon,
                        error))
        return false;
    kit::Image grey = tintedIcon;
    kit::makeGrey(grey);
    AddSetPng(grey, folder + kAppearances[2].file, files);

    if (options.iosLegacy) {
        std::vector<std::string> written = {kAppearances[0].file};
        for (const CIosIcon& classic : kLegacyIcons) {
            const std::string name = FileName(classic);
            if (std::find(written.begin(), written.end(), name) != written.end())
                continue;
            written.push_back(name);
            kit::Image picture;
            if (!MakeSetPicture(sizes, PixelSide(classic), folder + name, picture, error))
                return false;
            AddSetPng(FlattenOnto(picture, options.background), folder + name, files);
        }
    }
    AddSetText(ContentsJson(options.iosLegacy), folder + "Contents.json", files);
    return true;
}

}  // namespace

const CIconSetTargetEntry& IosIconSetTarget() {
    static const CIconSetTargetEntry entry{
        .id = IconSetTarget::Ios, .name = "ios", .title = "i&OS (Xcode app icon)", .plan = PlanIos};
    return entry;
}
