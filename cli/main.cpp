// velmora-cli: the program's core driven from the command line.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"velmora-cli: convert images to Windows icon files and other formats"};
    app.set_version_flag("--version", std::string("velmora-cli ") + VELMORA_VERSION);
    app.require_subcommand(0, 1);
    int exitCode = 0;
    AddInfoCommand(app, exitCode);
    AddConvertCommand(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    if (argc == 1) std::cout << app.help();
    return exitCode;
}
