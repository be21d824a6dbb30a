// The edit options of velmora-cli: taken from the command line in the order given,
// then applied one after the other to an item through the same dispatcher and
// routines as the window's commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/color.h"
#include "model/ico_image.h"

struct CEditStep {
    enum class Kind { Operation, Threshold, Resize, Rotate };
    Kind kind = Kind::Operation;
    uint32_t mask = 0;  // Operation: the OP_ code
    int direction = 0;  // Operation: +1 or -1 for gamma, light, contrast
    int level = 127;    // Threshold
    long width = 0;     // Resize
    long height = 0;
    int method = 2;                          // Resize and Rotate: antialias method value
    double angle = 0;                        // Rotate
    bool keepSize = false;                   // Rotate
    kit::Color color1 = 0;                   // transparent colour, or the colour to replace
    kit::Color color2 = 0;                   // the replacement colour
    int hue = 0, saturation = 0, blend = 0;  // colorize
};

// Takes every edit option out of args, in order, into steps; what is left is for the
// ordinary parser. False with an error text for an unknown method, a bad number,
// a bad colour or a missing value.
bool ExtractEditOptions(std::vector<std::string>& args, std::vector<CEditStep>& steps,
                        std::string& error);

// The help text of the edit options.
const char* EditOptionsHelp();

// Applies the steps to the item, each through the dispatcher or the resample and
// rotate routines, with the answers the options give. Messages the edits raise
// (warnings) go to standard error.
void ApplyEditSteps(CIcoImage& item, const std::vector<CEditStep>& steps);
