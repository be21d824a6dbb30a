// The values the edits of the dispatcher take from the person: asked by the
// dispatcher's parameter stage, or given by a caller that already has them.
#pragma once

#include <cstdint>

#include "kit/color.h"

struct COperationParams {
    int hue = 0;  // OP_COLORIZE: hue and saturation 0..255, blend 0..100
    int saturation = 0;
    int blend = 0;
    kit::Color replaceFrom = 0;  // OP_REPLACE_COLORS
    kit::Color replaceTo = 0;
    kit::Color transparent = 0;  // OP_TRANS_WRITE_RGB
    uint8_t thresholdLevel = 0;  // OP_THRESHOLD_INTERACTIVE
};
