// The velmora-cli subcommands.
#pragma once

#include <CLI/CLI.hpp>

// Each adds its subcommand to the app; the subcommand's callback sets exitCode.
void AddInfoCommand(CLI::App& app, int& exitCode);
void AddConvertCommand(CLI::App& app, int& exitCode);
