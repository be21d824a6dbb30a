// velmora-cli icon INPUT... -o FILE.ico [--sizes LIST [--source SIZES=FILE]...]
// [--dont-export-invalid] [edit options]: every page of every input (or icons of the listed
// sizes made from each, or from all together with --source), edited, sorted as the list
// sorts, written as one icon file.
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/batch_session.h"
#include "cli/commands.h"
#include "cli/size_sources.h"
#include "io/export_pipeline.h"
#include "io/formats.h"
#include "ops/size_set.h"

namespace {

// pngEntries holds only "large" or "all", the IsMember check on its option refusing any other
// value.
struct IconOptions {
    std::vector<std::string> inputs;
    std::string output;
    std::string sizes;
    std::vector<std::string> sources;
    bool dontExportInvalid = false;
    bool noSharpen = false;
    bool lowDepth = false;
    bool noPixelFit = false;
    std::string pngEntries = "large";
    bool optimize = false;
};

// The 1-based filter position of the icon format.
constexpr int kIconFormatIndex = 4;

// Every check that needs no pixels runs first and returns 2 (sizes, sources, output name); then
// the inputs are imported, the sizes made, the edits applied and a single icon file written, a
// failure there giving 1.
int MakeIcon(const IconOptions& o, const std::vector<CEditStep>& edits) {
    std::vector<int> sizes;
    // An empty --sizes is not parsed: the pages go into the icon as they are.
    if (!o.sizes.empty() && !ParseSizeList(o.sizes, sizes)) {
        std::cerr << "velmora-cli: bad value \"" << o.sizes
                  << "\" for --sizes (expected sizes 1..1024 like 16,32,48)\n";
        return 2;
    }
    std::vector<CSizeSourceOption> sources;
    // The --source entries are checked for their inputs and again against the listed sizes.
    if (!ParseSizeSources(o.sources, o.inputs, sources) || !SizeSourcesAmong(sources, sizes))
        return 2;
    // The name is completed before the clash test, so "-o logo" is refused when logo.ico is one of
    // the inputs.
    const std::string output = AppendMissingExtension(o.output, "ico");
    if (OutputIsAnInput(o.inputs, output))
        return 2;
    CBatchSession session;
    if (!session.Import(o.inputs, !sizes.empty()))
        return 1;
    CSizeSetOptions sizeOptions;
    sizeOptions.m_bSharpen = !o.noSharpen;
    sizeOptions.m_bLowDepth = o.lowDepth;
    sizeOptions.m_bPixelFit = !o.noPixelFit;
    // ForcedPages ties each --source to the imported pages of its file, so those sizes are made
    // only from them.
    if (!sizes.empty() && !session.MakeSizes(o.inputs, sizes, sizeOptions,
                                             ForcedPages(sources, session.m_images.m_arrImages)))
        return 1;
    // The edits run after the sizes are made, so they act on the images that go into the icon.
    session.Edit(edits);
    session.m_options.m_bMultiPage = 1;
    session.m_options.m_bDontExportInvalid = o.dontExportInvalid ? 1 : 0;
    // Only the exact word "all" turns it on; "large", the other allowed value, leaves it off.
    session.m_options.m_bPngEntriesAll = o.pngEntries == "all" ? 1 : 0;
    session.m_options.m_bPngSmallest = o.optimize ? 1 : 0;
    session.m_exporter.WriteMultiPage(output, kIconFormatIndex);
    const CExportOutcome& outcome = session.m_exporter.LastOutcome();
    // Success also needs a written path, so an icon whose every page --dont-export-invalid left
    // out ends with 1.
    return outcome.failures.empty() && !outcome.writtenPaths.empty() ? 0 : 1;
}

}  // namespace

void AddIconCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits) {
    auto options = std::make_shared<IconOptions>();
    CLI::App* cmd = app.add_subcommand("icon", "Make one icon file of every page of the inputs");
    cmd->add_option("inputs", options->inputs,
                    "Image files to import (every page becomes an icon image)")
        ->required();
    cmd->add_option("-o,--output", options->output,
                    "Icon file to write (.ico is added when missing)")
        ->required();
    cmd->add_option(
        "--sizes", options->sizes,
        "Make these square sizes from each input (a page of the size kept as it is, else "
        "an SVG drawn afresh, else its smallest page at least that large), e.g. "
        "16,24,32,48,64,128,256, or a preset: windows (16,24,32,48,256), "
        "windows11 (16,20,24,30,32,36,40,48,60,64,72,80,96,256), classic (16,24,32,48) "
        "or favicon (16,32,48)");
    // One value per --source, so a following input file is not taken as another source.
    cmd->add_option("--source", options->sources, kSizeSourceHelp)->allow_extra_args(false);
    cmd->add_flag("--no-sharpen", options->noSharpen,
                  "With --sizes: do not sharpen the sizes of 48 pixels and less");
    cmd->add_flag("--low-depth", options->lowDepth,
                  "With --sizes: also add 8-bit and 4-bit versions of 16, 32 and 48");
    cmd->add_flag("--no-pixel-fit", options->noPixelFit,
                  "With --sizes: do not move the straight edges of sizes of 48 pixels and less "
                  "drawn from an SVG onto whole pixels");
    cmd->add_flag("--dont-export-invalid", options->dontExportInvalid,
                  "Leave out images that are not square");
    cmd->add_option("--png-entries", options->pngEntries,
                    "Which 32-bit images are stored as PNG: large (over 255 pixels, the "
                    "default) or all")
        ->check(CLI::IsMember({"large", "all"}));
    cmd->add_flag("--optimize", options->optimize,
                  "Compress the PNG entries for the smallest file (slow)");
    cmd->footer(EditOptionsHelp());
    cmd->callback([options, &exitCode, &edits] { exitCode = MakeIcon(*options, edits); });
}
