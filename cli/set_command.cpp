// velmora-cli set INPUT... --target favicon|windows|macos|linux[,...] [--name NAME] -o DIR
// [--background COLOR] [--force]: every icon file a project ships for the targets, made
// from the inputs' pages; no file is replaced without --force.
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/batch_session.h"
#include "cli/commands.h"
#include "io/export_pipeline.h"
#include "io/icon_set.h"
#include "ops/size_set.h"

namespace {

struct SetOptions {
    std::vector<std::string> inputs;
    std::vector<std::string> targets;
    std::string name;
    std::string folder;
    std::string background = "#ffffff";
    bool force = false;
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
    colour = {static_cast<uint8_t>(value & 0xff), static_cast<uint8_t>((value >> 8) & 0xff),
              static_cast<uint8_t>(value >> 16), 0};
    return true;
}

int MakeSet(const SetOptions& o) {
    CIconSetOptions options;
    for (const std::string& list : o.targets) {
        std::stringstream stream(list);
        std::string name;
        while (std::getline(stream, name, ',')) {
            const CIconSetTargetEntry* target = FindIconSetTarget(name);
            if (!target) {
                std::cerr << "velmora-cli: unknown --target \"" << name
                          << "\" (favicon, windows, macos, linux)\n";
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
    options.name = o.name.empty() ? GetExportBaseName(o.inputs.front()) : o.name;
    options.folder = o.folder;
    options.pixelFit = !o.noPixelFit;
    options.existing = o.force ? IconSetExisting::Replace : IconSetExisting::Refuse;
    for (const std::string& input : o.inputs)
        if (options.vectorSource.empty() && IsVectorSourcePath(input))
            options.vectorSource = input;

    CBatchSession session;
    // Every picture of the set is a size made from the inputs.
    if (!session.Import(o.inputs, true))
        return 1;
    std::vector<const CIcoImage*> items;
    for (const CIcoImage& item : session.m_images.m_arrImages)
        items.push_back(&item);
    CIconSetWriter writer(session.m_ui);
    CIconSetOutcome outcome;
    if (!writer.Write(items, options, outcome)) {
        std::cerr << "velmora-cli: " << outcome.error << '\n';
        return 1;
    }
    if (!outcome.enlargedSizes.empty())
        std::cerr << "velmora-cli: warning: " << EnlargedSizesText(outcome.enlargedSizes) << '\n';
    for (const std::string& path : outcome.writtenPaths)
        std::cout << path << '\n';
    if (!outcome.htmlLinks.empty())
        std::cout << "\nFor the page's <head>:\n" << outcome.htmlLinks;
    return 0;
}

}  // namespace

void AddSetCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<SetOptions>();
    CLI::App* cmd = app.add_subcommand(
        "set", "Make the icon sets a project ships: for the web, Windows, macOS and Linux");
    cmd->add_option("inputs", options->inputs,
                    "Image files (every page is a source; each size is made from the smallest "
                    "page at least that large)")
        ->required();
    cmd->add_option("--target", options->targets,
                    "favicon, windows, macos or linux; repeatable or a comma list")
        ->required();
    cmd->add_option("--name", options->name,
                    "Name of NAME.ico, NAME.icns and the theme's NAME.png (default: the first "
                    "input's name)");
    cmd->add_option("-o,--output", options->folder, "Folder to write the set into")->required();
    cmd->add_option("--background", options->background,
                    "Background of the opaque favicon pictures (apple-touch-icon.png, the "
                    "maskable icon), e.g. #ffffff (the default)");
    cmd->add_flag("--force", options->force, "Replace files of the set that exist already");
    cmd->add_flag("--no-pixel-fit", options->noPixelFit,
                  "Do not move the straight edges of sizes of 48 pixels and less drawn from an "
                  "SVG onto whole pixels");
    cmd->callback([options, &exitCode] { exitCode = MakeSet(*options); });
}
