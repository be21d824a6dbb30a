// velmora-cli cursor INPUT... -o FILE.cur [--hotspot [SIZE:]X,Y]... [--sizes LIST [--source
// SIZES=FILE]...] [--animate [--rate MS]] [edit options]: every page of every input (or
// the listed square sizes made from each, or from all together with --source), edited,
// sorted as the list sorts, written as one cursor file with its hot spots; or, with
// --animate, the pages in the order given (inputs, then their pages) as the frames of
// one animated cursor (.ani).
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/batch_session.h"
#include "cli/commands.h"
#include "cli/size_sources.h"
#include "io/cursor_file.h"
#include "io/export_pipeline.h"

namespace {

// Filled by the command's options; sizes and sources stay text until MakeCursor parses them.
struct CursorOptions {
    std::vector<std::string> inputs;
    std::string output;
    std::vector<std::string> hotSpots;
    std::string sizes;
    bool animate = false;
    int rateMs = kDefaultFrameMs;
    std::vector<std::string> sources;
    bool noPixelFit = false;
};

// The items in the order given: by input, then by page. The import sorts them as the
// list does (depth, then size), which would reorder frames of different depths.
std::vector<const CIcoImage*> InInputOrder(const CImageCollection& images,
                                           const std::vector<std::string>& inputs) {
    std::vector<std::string> paths;
    for (const std::string& input : inputs)
        paths.push_back(std::filesystem::absolute(input).lexically_normal().string());
    // An input's position among the paths; an item named after none of them gets paths.size() and
    // sorts after all the rest.
    const auto inputIndex = [&](const CIcoImage* item) {
        return std::find(paths.begin(), paths.end(), item->m_strFileName) - paths.begin();
    };
    std::vector<const CIcoImage*> items;
    for (const CIcoImage& item : images.m_arrImages)
        items.push_back(&item);
    // Stable sort keeps the import order when input and frame are equal. For example, inputs b.png
    // then a.ico with two pages give b's page, then a's frames 0 and 1.
    std::stable_sort(items.begin(), items.end(), [&](const CIcoImage* a, const CIcoImage* b) {
        const auto ia = inputIndex(a), ib = inputIndex(b);
        return ia != ib ? ia < ib : a->frame() < b->frame();
    });
    return items;
}

// Every argument is checked before the import: bad arguments return 2, while import, size, or
// write failures return 1.
int MakeCursor(const CursorOptions& o, const std::vector<CEditStep>& edits) {
    CHotSpotRequest request;
    // All --hotspot values go into one request; the first bad one stops the command.
    for (const std::string& text : o.hotSpots) {
        if (!ParseHotSpotArgument(text, request)) {
            std::cerr << "velmora-cli: bad value \"" << text
                      << "\" for --hotspot (expected X,Y or SIZE:X,Y like 3,5 or 32:3,5)\n";
            return 2;
        }
    }
    std::vector<int> sizes;
    // No --sizes keeps the imported pages as they are.
    if (!o.sizes.empty() && !ParseSizeList(o.sizes, sizes)) {
        std::cerr << "velmora-cli: bad value \"" << o.sizes
                  << "\" for --sizes (expected sizes 1..1024 like 32,48)\n";
        return 2;
    }
    std::vector<CSizeSourceOption> sources;
    // Returns 2 when either check fails; this function prints no message for it.
    if (!ParseSizeSources(o.sources, o.inputs, sources) || !SizeSourcesAmong(sources, sizes))
        return 2;
    // The extension is added before the input check, so "-o x" is compared as x.cur (or x.ani).
    const std::string output = AppendMissingExtension(o.output, o.animate ? "ani" : "cur");
    if (OutputIsAnInput(o.inputs, output))
        return 2;
    CBatchSession session;
    // Asks for vector pages to be measured only when sizes will be made from them.
    if (!session.Import(o.inputs, !sizes.empty()))
        return 1;
    // Forced pages are picked from the imported items, so this runs after the import; pixel
    // fitting is on unless --no-pixel-fit.
    if (!sizes.empty() &&
        !session.MakeSizes(o.inputs, sizes, CSizeSetOptions{.m_bPixelFit = !o.noPixelFit},
                           ForcedPages(sources, session.m_images.m_arrImages)))
        return 1;
    // Edits come after the sizes, so they act on the made icons.
    session.Edit(edits);
    std::vector<const CIcoImage*> items;
    if (o.animate) {
        items = InInputOrder(session.m_images, o.inputs);
    } else {
        // Without --animate the items keep the collection's own order.
        for (const CIcoImage& item : session.m_images.m_arrImages)
            items.push_back(&item);
    }
    std::string error;
    if (!(o.animate ? WriteAnimatedCursorFile(items, request, o.rateMs, output, error)
                    : WriteCursorFile(items, request, output, error))) {
        std::cerr << "velmora-cli: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

void AddCursorCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits) {
    auto options = std::make_shared<CursorOptions>();
    CLI::App* cmd = app.add_subcommand("cursor",
                                       "Make one cursor file (or animated cursor) of every page of "
                                       "the inputs");
    cmd->add_option("inputs", options->inputs,
                    "Image files to import (every page becomes a cursor image)")
        ->required();
    cmd->add_option("-o,--output", options->output,
                    "Cursor file to write (.cur is added when missing, .ani with --animate)")
        ->required();
    cmd->add_option("--hotspot", options->hotSpots,
                    "Hot spot X,Y (from the top-left pixel) of the largest image, scaled to the "
                    "others; or SIZE:X,Y for the images of that size (repeatable). Default: an "
                    "imported cursor's own, else 0,0");
    cmd->add_option(
        "--sizes", options->sizes,
        "Make these square sizes from each input (a page of the size kept as it is, else "
        "an SVG drawn afresh, else its smallest page at least that large), e.g. "
        "32,48,64");
    cmd->add_flag("--no-pixel-fit", options->noPixelFit,
                  "With --sizes: do not move the straight edges of sizes of 48 pixels and less "
                  "drawn from an SVG onto whole pixels");
    // allow_extra_args(false) stops --source from taking the words that follow it as more values.
    cmd->add_option("--source", options->sources, kSizeSourceHelp)->allow_extra_args(false);
    CLI::Option* animate =
        cmd->add_flag("--animate", options->animate,
                      "Write an animated cursor (.ani): every page one frame, in the order of the "
                      "inputs and their pages; all frames must have the same size");
    cmd->add_option("--rate", options->rateMs,
                    "Display time of each frame in milliseconds (rounded to 1/60 s), with "
                    "--animate; default 100")
        ->check(CLI::Range(1, 60000))
        ->needs(animate);
    cmd->footer(EditOptionsHelp());
    cmd->callback([options, &exitCode, &edits] { exitCode = MakeCursor(*options, edits); });
}
