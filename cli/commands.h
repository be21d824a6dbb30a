// The velmora-cli subcommands.
#pragma once

#include <CLI/CLI.hpp>
#include <vector>

#include "cli/edit_options.h"

// Each adds its subcommand to the app; the subcommand's callback sets exitCode.
void AddInfoCommand(CLI::App& app, int& exitCode);
// edits: the edit options taken from the command line before parsing.
void AddConvertCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits);
void AddIconCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits);
void AddExportCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits);
void AddCursorCommand(CLI::App& app, int& exitCode, const std::vector<CEditStep>& edits);
void AddSetCommand(CLI::App& app, int& exitCode);
void AddExtractCommand(CLI::App& app, int& exitCode);
