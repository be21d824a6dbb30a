// The linear-light tables, made at build time (kit/tables) so that a run neither
// computes them nor fills fresh memory with them: they are read from the program file.
#pragma once

#include <cstdint>

#include "kit/ops/srgb_curve.h"

namespace kit::linear_light_tables {

extern const float kToLinear[256];                      // byte -> linear light
extern const uint8_t kToByte[srgb_curve::kSteps + 1];   // linear step -> byte
extern const float kToEncoded[srgb_curve::kSteps + 1];  // linear step -> encoded 0..1

}  // namespace kit::linear_light_tables
