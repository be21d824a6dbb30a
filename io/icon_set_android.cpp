// The Android target: an Android project's launcher icon resources (android/res) and the
// Play Store icon. One row per screen density gives every picture's size.
#include <string>

#include "io/icon_set.h"
#include "io/icon_set_layers.h"
#include "kit/ops/shapes.h"

namespace {

// One row per screen density. The layer side is always 2.25 times the legacy side (108 dp over 48
// dp), e.g. hdpi 72 px gives 162 px.
struct CAndroidDensity {
    const char* name;  // the mipmap folder's qualifier
    int legacy;        // the launcher icon's side in pixels (48 dp)
    int layer;         // the adaptive icon's layers' side in pixels (108 dp)
};

// Legacy sides run 1, 1.5, 2, 3 and 4 times mdpi's 48 px. Each row's name becomes the folder
// mipmap-<name>.
constexpr CAndroidDensity kDensities[] = {
    {"mdpi", 48, 108},    {"hdpi", 72, 162},     {"xhdpi", 96, 216},
    {"xxhdpi", 144, 324}, {"xxxhdpi", 192, 432},
};

// The part of a layer launchers never cut: the central 66 dp circle of 108 dp.
constexpr double kSafeZone = 66.0 / 108.0;
// The Play Store picture is made once, beside the resource folder rather than inside it.
constexpr int kPlayStoreSize = 512;

// The prefix of every resource path; PlanAndroid glues it to folder names such as "mipmap-" +
// density.name.
const char kResources[] = "android/res/";

// The background names the mipmap picture when a background layer source was chosen, else the
// colour resource that BackgroundColourXml defines. PlanAndroid writes this same text for both
// ic_launcher.xml and ic_launcher_round.xml.
std::string AdaptiveIconXml(bool backgroundPicture) {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
               "    <background android:drawable=\"") +
           (backgroundPicture ? "@mipmap/ic_launcher_background"
                              : "@color/ic_launcher_background") +
           "\"/>\n"
           "    <foreground android:drawable=\"@mipmap/ic_launcher_foreground\"/>\n"
           "    <monochrome android:drawable=\"@mipmap/ic_launcher_monochrome\"/>\n"
           "</adaptive-icon>\n";
}

// Defines the colour resource that AdaptiveIconXml names when there is no background picture.
std::string BackgroundColourXml(kit::RgbQuad colour) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<resources>\n"
           "    <color name=\"ic_launcher_background\">" +
           ColourCode(colour) +
           "</color>\n"
           "</resources>\n";
}

// An opaque size x size picture: the background layer's picture (on the colour) when
// there is one, else the colour.
bool MakeOpaqueBase(CSourceSizes& background, int size, kit::RgbQuad colour,
                    const std::string& file, kit::Image& base, std::string& error) {
    // The colour covers the whole picture first, so that wherever the blended picture is
    // transparent the colour shows through.
    kit::Image plain;
    plain.create(static_cast<uint32_t>(size), static_cast<uint32_t>(size), 24);
    kit::fillWithColour(plain, colour);
    base = plain;
    // With no background items the plain colour is the result. PlanAndroid's per-density call
    // never takes this path, but its Play Store call can.
    if (!background.HasItems())
        return true;
    kit::Image picture;
    if (!MakeSetPicture(background.Sizes(), size, file, picture, error))
        return false;
    kit::blendOver(base, picture);
    return true;
}

bool PlanAndroid(CSetSizeMaker& sizes, const CIconSetOptions& options,
                 std::vector<CIconSetFile>& files, std::string& error) {
    // Only foreground's Sizes() is used unconditionally. Background and monochrome are consulted
    // only when HasItems says the options named items for them.
    CSourceSizes foreground(sizes, options.androidForegroundItems);
    CSourceSizes background(sizes, options.androidBackgroundItems);
    CSourceSizes monochrome(sizes, options.monochromeItems);
    // androidScale is a percentage: 100 fills the safe circle, and 80 gives 0.8.
    const double scale = options.androidScale / 100.0;
    for (const CAndroidDensity& density : kDensities) {
        // e.g. "android/res/mipmap-hdpi/".
        const std::string folder = kResources + std::string("mipmap-") + density.name + "/";
        kit::Image icon;
        if (!MakeSetPicture(sizes, density.legacy, folder + "ic_launcher.png", icon, error))
            return false;
        AddSetPng(icon, folder + "ic_launcher.png", files);
        // The round launcher icon is the legacy square picture clipped to a circle.
        kit::Image round = icon;
        kit::clipToCircle(round);
        AddSetPng(round, folder + "ic_launcher_round.png", files);

        // Worked for xxhdpi at 100%: 324 * 66/108 = 198 px across, so the radius is 99. At a scale
        // of 0.8 it is 79.2.
        const double radius = density.layer * kSafeZone / 2.0 * scale;
        kit::Image layer;
        // The path is put before the message, so a failure names the density's file.
        if (!FitIntoCircle(foreground.Sizes(), density.layer, radius, layer, error)) {
            error = folder + "ic_launcher_foreground.png: " + error;
            return false;
        }
        AddSetPng(layer, folder + "ic_launcher_foreground.png", files);
        // Without a background picture no PNG is written here; the colour resource written after
        // the loop takes its place.
        if (background.HasItems()) {
            kit::Image base;
            if (!MakeOpaqueBase(background, density.layer, options.androidBackground,
                                folder + "ic_launcher_background.png", base, error))
                return false;
            AddSetPng(base, folder + "ic_launcher_background.png", files);
        }
        // The silhouette launchers tint: the foreground's shape unless it has a source.
        kit::Image silhouette = layer;
        // The monochrome fit uses the same radius as the foreground, so both silhouettes sit alike
        // inside the safe zone.
        if (monochrome.HasItems() &&
            !FitIntoCircle(monochrome.Sizes(), density.layer, radius, silhouette, error)) {
            error = folder + "ic_launcher_monochrome.png: " + error;
            return false;
        }
        // Every density's monochrome picture is painted with this same white value.
        kit::fillWithColour(silhouette, kit::RgbQuad{255, 255, 255, 0});
        AddSetPng(silhouette, folder + "ic_launcher_monochrome.png", files);
    }
    // Made once after the loop, since the XML does not depend on density.
    const std::string adaptive = AdaptiveIconXml(background.HasItems());
    AddSetText(adaptive, kResources + std::string("mipmap-anydpi-v26/ic_launcher.xml"), files);
    AddSetText(adaptive, kResources + std::string("mipmap-anydpi-v26/ic_launcher_round.xml"),
               files);
    // Mirrors AdaptiveIconXml's choice: the colour resource exists only when the background points
    // at it.
    if (!background.HasItems())
        AddSetText(BackgroundColourXml(options.androidBackground),
                   kResources + std::string("values/ic_launcher_background.xml"), files);

    const std::string store = "android/play_store_512.png";
    kit::Image base, artwork;
    // The store icon is the main artwork over the same opaque base as the background layer. With
    // no background items that base is the plain colour.
    if (!MakeOpaqueBase(background, kPlayStoreSize, options.androidBackground, store, base,
                        error) ||
        !MakeSetPicture(sizes, kPlayStoreSize, store, artwork, error))
        return false;
    kit::blendOver(base, artwork);
    AddSetPng(base, store, files);
    return true;
}

}  // namespace

// The entry is built on the first call and the same one is returned after that. Its plan is
// PlanAndroid.
const CIconSetTargetEntry& AndroidIconSetTarget() {
    static const CIconSetTargetEntry entry{.id = IconSetTarget::Android,
                                           .name = "android",
                                           .title = "&Android (launcher icons, adaptive layers)",
                                           .plan = PlanAndroid};
    return entry;
}
