// velmora-cli set INPUT... --target favicon|windows|macos|linux|store|android|ios|all[,...]
// [--name NAME] -o DIR [--background COLOR] [--start-url URL] [--display MODE]
// [--theme-color COLOR] [--macos-grid] [--macos-shadow] [--source SIZES=FILE]... [--force]
// and the phone targets' options: every icon file a project ships for the targets, made
// from the inputs' pages; no file is replaced without --force.
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/batch_session.h"
#include "cli/commands.h"
#include "cli/size_sources.h"
#include "io/export_pipeline.h"
#include "io/icon_set.h"
#include "ops/size_set.h"

namespace {

// androidBackground may be a colour or a picture file and, when empty, takes the --background
// colour; the other picture options are files, empty when not given.
struct SetOptions {
    std::vector<std::string> inputs;
    std::vector<std::string> targets;
    std::string name;
    std::string folder;
    std::string background = "#ffffff";
    std::string startUrl = "/";
    std::string display = "standalone";
    std::string themeColor;
    bool macosGrid = false;
    bool macosShadow = false;
    std::vector<std::string> sources;
    bool force = false;
    // Pictures with sources of their own, and the phone targets' options.
    std::string dark;
    std::string tinted;
    std::string monochrome;
    std::string androidForeground;
    std::string androidBackground;  // a file or a colour; empty: --background
    std::string androidScale = "100";
    bool iosLegacy = false;
    bool noPixelFit = false;
};

// "#rrggbb", "rrggbb" or "#rgb" into a colour; false for anything else.
bool ParseColour(std::string text, kit::RgbQuad& colour) {
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    if (text.size() == 3)
        text = {text[0], text[0], text[1], text[1], text[2], text[2]};
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long value = std::stoul(text, nullptr, 16);
    // The last pair of digits goes first, so "#336699" gives {0x99, 0x66, 0x33, 0}, the fourth
    // byte always 0.
    colour = {static_cast<uint8_t>(value & 0xff), static_cast<uint8_t>((value >> 8) & 0xff),
              static_cast<uint8_t>(value >> 16), 0};
    return true;
}

// A whole number from 10 to 200; false for anything else.
bool ParsePercent(const std::string& text, int& percent) {
    // At most three digits, so stoi cannot overflow; "050" is accepted as 50, and "5" or "250"
    // fail the range.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    percent = std::stoi(text);
    return percent >= 10 && percent <= 200;
}

// The one message format for a rejected value.
void BadValue(const std::string& value, const char* option, const char* expected) {
    std::cerr << "velmora-cli: bad value \"" << value << "\" for " << option << " (expected "
              << expected << ")\n";
}

// The items of a picture's own source file, read as the inputs are; kept by sessions.
bool ImportSource(const std::string& file, std::vector<std::unique_ptr<CBatchSession>>& sessions,
                  std::vector<const CIcoImage*>& items) {
    // No file given: nothing is imported and the list is left as it is.
    if (file.empty())
        return true;
    // Each source file gets a session of its own, held in sessions so that the pointers added to
    // items stay valid while the set is written; the unique_ptr keeps a session in place when the
    // vector grows.
    sessions.push_back(std::make_unique<CBatchSession>());
    if (!sessions.back()->Import({file}, true))
        return false;
    for (const CIcoImage& item : sessions.back()->m_images.m_arrImages)
        items.push_back(&item);
    return true;
}

// All options are checked first and refused with 2; then the inputs and picture files are imported
// (1 on failure), the set is planned, --source is checked against the planned sizes (2), and the
// files are placed (1 on failure).
int MakeSet(const SetOptions& o) {
    CIconSetOptions options;
    // Each --target value may be a comma list; "all" appends every known target, and a target
    // named twice ("ios,all") is appended twice.
    for (const std::string& list : o.targets) {
        std::stringstream stream(list);
        std::string name;
        while (std::getline(stream, name, ',')) {
            if (name == "all") {
                for (const CIconSetTargetEntry& target : GetIconSetTargets())
                    options.targets.push_back(target.id);
                continue;
            }
            const CIconSetTargetEntry* target = FindIconSetTarget(name);
            if (!target) {
                std::cerr << "velmora-cli: unknown --target \"" << name << "\" ("
                          << IconSetTargetNames() << ", all)\n";
                return 2;
            }
            options.targets.push_back(target->id);
        }
    }
    if (!ParseColour(o.background, options.background)) {
        std::cerr << "velmora-cli: bad value \"" << o.background
                  << "\" for --background (expected a colour like #ffffff)\n";
        return 2;
    }
    if (!IsWebDisplayMode(o.display)) {
        std::cerr << "velmora-cli: bad value \"" << o.display
                  << "\" for --display (expected fullscreen, standalone, minimal-ui or browser)\n";
        return 2;
    }
    if (o.startUrl.empty()) {
        std::cerr << "velmora-cli: --start-url needs a URL (the default is /)\n";
        return 2;
    }
    options.startUrl = o.startUrl;
    options.display = o.display;
    if (!o.themeColor.empty()) {
        kit::RgbQuad theme{};
        if (!ParseColour(o.themeColor, theme)) {
            std::cerr << "velmora-cli: bad value \"" << o.themeColor
                      << "\" for --theme-color (expected a colour like #336699)\n";
            return 2;
        }
        options.themeColor = theme;
    }
    // --macos-shadow turns the grid on as well.
    options.macosGrid = o.macosGrid || o.macosShadow;
    options.macosShadow = o.macosShadow;
    // --android-background: a colour, or a picture file when no colour is meant.
    std::string backgroundFile;
    // The default is set first, so that a colour parsed below overwrites it and a picture file
    // leaves it at the --background colour.
    options.androidBackground = options.background;
    const std::string& layer = o.androidBackground;
    std::error_code code;
    // A value starting with '#', or naming no existing path, must parse as a colour: "ffffff" is a
    // colour unless a file of that name exists. The error_code keeps exists from throwing.
    if (!layer.empty() && (layer[0] == '#' || !std::filesystem::exists(layer, code)) &&
        !ParseColour(layer, options.androidBackground)) {
        BadValue(layer, "--android-background", "a colour like #ffffff or a picture file");
        return 2;
    }
    // The same test picks out a picture file; only then is it imported below.
    if (!layer.empty() && layer[0] != '#' && std::filesystem::exists(layer, code))
        backgroundFile = layer;
    if (!ParsePercent(o.androidScale, options.androidScale)) {
        BadValue(o.androidScale, "--android-scale", "a percentage from 10 to 200");
        return 2;
    }
    options.iosLegacy = o.iosLegacy;
    // The inputs are required, so front() always has a file to name the set after.
    options.name = o.name.empty() ? GetExportBaseName(o.inputs.front()) : o.name;
    options.folder = o.folder;
    options.pixelFit = !o.noPixelFit;
    // Without --force, existing files are refused, not replaced.
    options.existing = o.force ? IconSetExisting::Replace : IconSetExisting::Refuse;
    std::vector<CSizeSourceOption> sources;
    if (!ParseSizeSources(o.sources, o.inputs, sources))
        return 2;
    // The first input that IsVectorSourcePath accepts becomes the vector source; later ones are
    // not taken.
    for (const std::string& input : o.inputs)
        if (options.vectorSource.empty() && IsVectorSourcePath(input))
            options.vectorSource = input;

    CBatchSession session;
    // Every picture of the set is a size made from the inputs.
    if (!session.Import(o.inputs, true))
        return 1;
    // The pointers point into the session's image list, which must not change while the writer
    // uses them.
    std::vector<const CIcoImage*> items;
    for (const CIcoImage& item : session.m_images.m_arrImages)
        items.push_back(&item);
    options.forcedSources = ForcedPages(sources, session.m_images.m_arrImages);
    std::vector<std::unique_ptr<CBatchSession>> sourceSessions;
    // The picture files are imported in this order, and the first that fails stops the run with 1.
    if (!ImportSource(o.dark, sourceSessions, options.darkItems) ||
        !ImportSource(o.tinted, sourceSessions, options.tintedItems) ||
        !ImportSource(o.monochrome, sourceSessions, options.monochromeItems) ||
        !ImportSource(o.androidForeground, sourceSessions, options.androidForegroundItems) ||
        !ImportSource(backgroundFile, sourceSessions, options.androidBackgroundItems))
        return 1;
    CIconSetWriter writer(session.m_ui);
    CIconSetOutcome outcome;
    // Prepare plans the pictures without writing them; Place writes them, with the same options
    // and outcome.
    if (!writer.Prepare(items, options, outcome)) {
        std::cerr << "velmora-cli: " << outcome.error << '\n';
        return 1;
    }
    // The targets' sizes are known once their pictures are planned, before any is written.
    if (!SizeSourcesAmong(sources, outcome.madeSizes))
        return 2;
    if (!writer.Place(options, outcome)) {
        std::cerr << "velmora-cli: " << outcome.error << '\n';
        return 1;
    }
    // Enlarged sizes only warn on standard error; the run still succeeds.
    if (!outcome.enlargedSizes.empty())
        std::cerr << "velmora-cli: warning: " << EnlargedSizesText(outcome.enlargedSizes) << '\n';
    // Paths written, then the HTML links and the Store manifest lines, when there are any, go to
    // standard output.
    for (const std::string& path : outcome.writtenPaths)
        std::cout << path << '\n';
    if (!outcome.htmlLinks.empty())
        std::cout << "\nFor the page's <head>:\n" << outcome.htmlLinks;
    if (!outcome.storeManifestLines.empty())
        std::cout << "\nFor Package.appxmanifest:\n" << outcome.storeManifestLines;
    return 0;
}

}  // namespace

void AddSetCommand(CLI::App& app, int& exitCode) {
    // Shared with the callback so that the options outlive this function.
    auto options = std::make_shared<SetOptions>();
    CLI::App* cmd = app.add_subcommand(
        "set",
        "Make the icon sets a project ships: for the web, Windows, macOS, Linux, the Windows "
        "Store, Android and iOS");
    cmd->add_option("inputs", options->inputs,
                    "Image files (every page is a source; each size is a page of that size kept as "
                    "it is, else an SVG drawn afresh, else the smallest page at least that large)")
        ->required();
    cmd->add_option("--target", options->targets,
                    "favicon, windows, macos, linux, store, android, ios, or all of them; "
                    "repeatable or a comma list")
        ->required();
    cmd->add_option("--name", options->name,
                    "Name of NAME.ico, NAME.icns and the theme's NAME.png (default: the first "
                    "input's name)");
    cmd->add_option("-o,--output", options->folder, "Folder to write the set into")->required();
    cmd->add_option("--background", options->background,
                    "Background of the opaque pictures (apple-touch-icon.png, the maskable "
                    "icon, the plated Store icons, the macOS grid's plate), e.g. #ffffff (the "
                    "default)");
    cmd->add_option("--start-url", options->startUrl,
                    "The web manifest's start_url, the page an installed site opens (default: /)");
    cmd->add_option("--display", options->display,
                    "The web manifest's display: fullscreen, standalone (the default), "
                    "minimal-ui or browser");
    cmd->add_option("--theme-color", options->themeColor,
                    "The web manifest's theme_color, e.g. #336699 (default: none)");
    cmd->add_flag("--macos-grid", options->macosGrid,
                  "Put the macOS pictures on Apple's icon grid: a rounded plate of the "
                  "background colour with the artwork inside");
    cmd->add_flag("--macos-shadow", options->macosShadow,
                  "A soft shadow below the macOS plate (implies --macos-grid)");
    // One value per --source, so a following input file is not taken as another source.
    cmd->add_option("--source", options->sources,
                    "SIZES=FILE: make the targets' pictures of these sizes from the pages of FILE, "
                    "one of the inputs, only (e.g. 16,20=logo-small.svg); repeatable")
        ->allow_extra_args(false);
    cmd->add_flag("--force", options->force, "Replace files of the set that exist already");
    cmd->add_option("--dark", options->dark,
                    "Picture file of iOS's dark icon (default: the inputs on transparency)");
    cmd->add_option("--tinted", options->tinted,
                    "Picture file of iOS's tinted icon, made grey (default: the inputs)");
    cmd->add_option("--monochrome", options->monochrome,
                    "Picture file whose shape makes Android's monochrome layer (default: the "
                    "foreground's shape)");
    cmd->add_option("--android-foreground", options->androidForeground,
                    "Picture file of Android's adaptive foreground layer (default: the inputs)");
    cmd->add_option("--android-background", options->androidBackground,
                    "Colour (e.g. #ffffff) or picture file of Android's adaptive background "
                    "layer (default: the --background colour)");
    cmd->add_option("--android-scale", options->androidScale,
                    "Size of the artwork on Android's adaptive layers, in percent of the safe "
                    "zone (100, the default, fits it in the central 66 dp circle; 10 to 200)");
    cmd->add_flag("--ios-legacy", options->iosLegacy,
                  "Also write iOS's classic sizes for iPhone, iPad and the App Store");
    cmd->add_flag("--no-pixel-fit", options->noPixelFit,
                  "Do not move the straight edges of sizes of 48 pixels and less drawn from an "
                  "SVG onto whole pixels");
    cmd->callback([options, &exitCode] { exitCode = MakeSet(*options); });
}
