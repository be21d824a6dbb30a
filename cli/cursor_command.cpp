// velmora-cli cursor INPUT... -o FILE.cur [--hotspot [SIZE:]X,Y]... [--sizes LIST] [edit
// options]: every page of every input (or the listed square sizes made from each),
// edited, sorted as the list sorts, written as one cursor file with its hot spots.
#include <iostream>
#include <memory>

#include "cli/batch_session.h"
#include "cli/commands.h"
#include "io/cursor_file.h"
#include "io/export_pipeline.h"

namespace {

struct CursorOptions {
    std::vector<std::string> inputs;
    std::string output;
    std::vector<std::string> hotSpots;
    std::string sizes;
    bool noPixelFit = false;
};

int MakeCursor(const CursorOptions& o, const std::vector<CEditStep>& edits) {
    CHotSpotRequest request;
    for (const std::string& text : o.hotSpots) {
        if (!ParseHotSpotArgument(text, request)) {
            std::cerr << "velmora-cli: bad value \"" << text
                      << "\" for --hotspot (expected X,Y or SIZE:X,Y like 3,5 or 32:3,5)\n";
            return 2;
        }
    }
    std::vector<int> sizes;
    if (!o.sizes.empty() && !ParseSizeList(o.sizes, sizes)) {
        std::cerr << "velmora-cli: bad value \"" << o.sizes
                  << "\" for --sizes (expected sizes 1..1024 like 32,48)\n";
        return 2;
    }
    const std::string output = AppendMissingExtension(o.output, "cur");
    if (OutputIsAnInput(o.inputs, output))
        return 2;
    CBatchSession session;
    if (!session.Import(o.inputs, !sizes.empty()))
        return 1;
    if (!sizes.empty() &&
        !session.MakeSizes(o.inputs, sizes, CSizeSetOptions{.m_bPixelFit = !o.noPixelFit}))
        return 1;
    session.Edit(edits);
    std::vector<const CIcoImage*> items;
    for (const CIcoImage& item : session.m_images.m_arrImages)
        items.push_back(&item);
    std::string error;
    if (!WriteCursorFile(items, request, output, error)) {
        std::cerr << "velmora-cli: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

void AddCursorCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits) {
    auto options = std::make_shared<CursorOptions>();
    CLI::App* cmd =
        app.add_subcommand("cursor", "Make one cursor file of every page of the inputs");
    cmd->add_option("inputs", options->inputs,
                    "Image files to import (every page becomes a cursor image)")
        ->required();
    cmd->add_option("-o,--output", options->output,
                    "Cursor file to write (.cur is added when missing)")
        ->required();
    cmd->add_option("--hotspot", options->hotSpots,
                    "Hot spot X,Y (from the top-left pixel) of the largest image, scaled to the "
                    "others; or SIZE:X,Y for the images of that size (repeatable). Default: an "
                    "imported cursor's own, else 0,0");
    cmd->add_option("--sizes", options->sizes,
                    "Make these square sizes from each input (from its smallest page at least that "
                    "large), e.g. 32,48,64");
    cmd->add_flag("--no-pixel-fit", options->noPixelFit,
                  "With --sizes: do not move the straight edges of sizes of 48 pixels and less "
                  "drawn from an SVG onto whole pixels");
    cmd->footer(EditOptionsHelp());
    cmd->callback([options, &exitCode, &edits] { exitCode = MakeCursor(*options, edits); });
}
