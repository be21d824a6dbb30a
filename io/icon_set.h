// Icon sets: every icon file a project ships for one platform, made from the same items
// in one step: the favicon set of a web site, the Windows .ico, the macOS .icns and the
// Linux icon theme's folders, an Android project's launcher resources, an Xcode asset
// catalogue's app icon. The targets are a table; a run plans every file of the
// chosen targets in memory, writes them all to temporary files, and only then moves
// them into place, so that a failure leaves no partial set behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/color.h"
#include "model/ico_image.h"
#include "ops/size_set.h"

class CUserInterface;

enum class IconSetTarget { Favicon, Windows, Macos, Linux, Store, Android, Ios };

// What to do with a file of the set that exists already.
enum class IconSetExisting {
    Refuse,   // fail, naming the file, before anything is written (velmora-cli's default)
    Replace,  // replace it (velmora-cli --force)
    Ask,      // ask the person once for all of them (the window)
};

struct CIconSetOptions {
    std::vector<IconSetTarget> targets;
    std::string name;    // NAME of NAME.ico, NAME.icns, hicolor/.../NAME.png
    std::string folder;  // where the set goes; made when missing
    // The favicon's opaque pictures (apple-touch-icon.png, the maskable one) lie on it.
    kit::RgbQuad background{255, 255, 255, 0};
    IconSetExisting existing = IconSetExisting::Refuse;
    // The file of a vector source (.svg or .svgz) among the inputs, empty when none: it is
    // copied as favicon.svg and hicolor/scalable/apps/NAME.svg.
    std::string vectorSource;

    // The web manifest's start_url and display (fullscreen, standalone, minimal-ui or
    // browser), which a browser needs to offer the site for installing, and its
    // theme_color, left out when unset.
    std::string startUrl = "/";
    std::string display = "standalone";
    std::optional<kit::RgbQuad> themeColor;
    // The macOS pictures on Apple's icon grid (a plate of the background colour behind
    // the artwork), with a soft shadow below the plate.
    bool macosGrid = false;
    bool macosShadow = false;
    // Sizes made from some of the items only (velmora-cli's --source), in every target.
    CForcedSources forcedSources;
    // Pictures with sources of their own, each the items of one source (empty: made
    // from the set's items): iOS's dark and tinted icons, Android's monochrome layer,
    // adaptive foreground and background layers.
    std::vector<const CIcoImage*> darkItems;
    std::vector<const CIcoImage*> tintedItems;
    std::vector<const CIcoImage*> monochromeItems;
    std::vector<const CIcoImage*> androidForegroundItems;
    std::vector<const CIcoImage*> androidBackgroundItems;
    // The adaptive icon's layers: the artwork's size against the safe zone (100: its
    // visible pixels just fill the central 66 dp circle of the 108 dp layer), and the
    // background layer's colour when it has no picture.
    int androidScale = 100;
    kit::RgbQuad androidBackground{255, 255, 255, 0};
    // iOS: also the classic sizes for iPhone, iPad and the App Store.
    bool iosLegacy = false;
    // Sizes of 48 pixels and less drawn from a vector source get their straight edges
    // fitted to the pixel grid (ops/size_set.h).
    bool pixelFit = true;
};

// One file of a set, made in memory: its path below the set's folder and its bytes.
struct CIconSetFile {
    std::string relativePath{};
    std::vector<uint8_t> bytes{};
    // For a picture, what makes its bytes once every file is planned: the pictures are
    // encoded side by side. False with error set (without the path).
    std::function<bool(std::vector<uint8_t>& bytes, std::string& error)> encode{};
};

struct CIconSetOutcome {
    std::vector<std::string> writtenPaths;  // full paths, in the order written
    std::string htmlLinks;                  // the favicon's <link> lines, one a line
    std::string storeManifestLines;         // the Store assets' Package.appxmanifest lines
    std::string error;                      // why the run failed, naming the file
    bool cancelled = false;                 // the person chose not to replace, or Cancel
    std::vector<int> enlargedSizes;         // sizes made by enlarging a smaller picture
    std::vector<int> madeSizes;             // every size a picture was made at, ascending
};

// A target of the table: its name on the command line and in the window, and the
// function that makes its files.
class CSetSizeMaker;
struct CIconSetTargetEntry {
    IconSetTarget id = IconSetTarget::Favicon;
    const char* name = "";   // "favicon", as velmora-cli --target takes it
    const char* title = "";  // what the window's check box says, with its access key
    // Adds the target's files; false with error set (naming the file) on failure.
    bool (*plan)(CSetSizeMaker& sizes, const CIconSetOptions& options,
                 std::vector<CIconSetFile>& files, std::string& error) = nullptr;
};
const std::vector<CIconSetTargetEntry>& GetIconSetTargets();
// The entry of a command-line name ("favicon", "windows", "macos", "linux", ...), or null.
const CIconSetTargetEntry* FindIconSetTarget(const std::string& name);
// The table's command-line names with a comma between: "favicon, windows, ...".
std::string IconSetTargetNames();

// The targets' own files add their entries to the table with these.
const CIconSetTargetEntry& AndroidIconSetTarget();
const CIconSetTargetEntry& IosIconSetTarget();

// The favicon's HTML <link> lines for the files it writes.
std::string MakeFaviconLinks(bool withSvg);

// Whether the text is a display mode of the web manifest: fullscreen, standalone,
// minimal-ui or browser.
bool IsWebDisplayMode(const std::string& text);

// Whether a path names a vector source by its extension (.svg, .svgz).
bool IsVectorSourcePath(const std::string& path);

class CIconSetWriter {
public:
    explicit CIconSetWriter(CUserInterface& ui);

    // Makes and writes the set from the items: Prepare, then Place. False with
    // outcome.error set when the options are wrong (no target, a name that is no file
    // name), a file exists and may not be replaced, or a picture or a write fails;
    // nothing of this run then stays.
    bool Write(const std::vector<const CIcoImage*>& items, const CIconSetOptions& options,
               CIconSetOutcome& outcome);

    // The long part, which asks nothing and writes nothing (the window runs it off its
    // thread): checks the options and makes every file of the set in memory. False with
    // outcome.error set (kit::kCancelledError when a stop was requested).
    bool Prepare(const std::vector<const CIcoImage*>& items, const CIconSetOptions& options,
                 CIconSetOutcome& outcome);
    // Writes the prepared files: asks before existing files are replaced (as
    // options.existing says) and places them all or none.
    bool Place(const CIconSetOptions& options, CIconSetOutcome& outcome);

private:
    CUserInterface& m_ui;
    std::vector<CIconSetFile> m_files;
};
