// The folder of the running program.
#pragma once

#include <string>

// The full path of the program file, cut before its last "/"; empty when it cannot
// be read.
std::string GetProgramFolder();
