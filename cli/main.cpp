// velmora-cli: the program's core driven from the command line.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "cli/commands.h"
#include "cli/run_memory.h"
#include "kit/color_profile.h"

int main(int argc, char** argv) {
    PrepareRunMemory();
    CLI::App app{
        "velmora-cli turns ordinary images into icons: multi-image .ico files, cursors and\n"
        "icon sets for the web, Windows, macOS and Linux. It also converts images between formats.",
        "velmora-cli"};
    app.set_version_flag("--version", std::string("velmora-cli ") + VELMORA_VERSION);
    app.require_subcommand(1, 1);
    app.footer("Run velmora-cli SUBCOMMAND --help for the options of one subcommand.");

    // The edit options keep their order, which the option parser does not: take them
    // out first.
    std::vector<std::string> args(argv + 1, argv + argc);
    // --keep-colors holds for every command that reads files, before or after its name.
    bool keepColors = false;
    app.add_flag("--keep-colors", keepColors,
                 "Keep the colours of pictures as stored: do not convert those that carry a "
                 "colour profile to sRGB (for any command that reads files)");
    const auto kept = std::remove(args.begin(), args.end(), std::string("--keep-colors"));
    if (kept != args.end()) {
        args.erase(kept, args.end());
        kit::color::setConvertToSrgb(false);
    }
    std::vector<CEditStep> edits;
    if (!args.empty() &&
        (args[0] == "convert" || args[0] == "icon" || args[0] == "export" || args[0] == "cursor")) {
        std::string error;
        if (!ExtractEditOptions(args, edits, error)) {
            std::cerr << "velmora-cli: " << error << '\n';
            return 2;
        }
    }

    int exitCode = 0;
    AddInfoCommand(app, exitCode);
    AddConvertCommand(app, exitCode, edits);
    AddIconCommand(app, exitCode, edits);
    AddExportCommand(app, exitCode, edits);
    AddCursorCommand(app, exitCode, edits);
    AddSetCommand(app, exitCode);
    AddExtractCommand(app, exitCode);
    if (args.empty()) {  // no subcommand: the overview, as for --help
        std::cout << app.help();
        return 0;
    }
    try {
        std::reverse(args.begin(), args.end());  // the parser takes the arguments last first
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    return exitCode;
}
