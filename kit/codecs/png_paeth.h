// PNG's Paeth predictor, shared by the writer's row filter and the quick reader's unfilter.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace kit::codecs {

// The neighbour (left a, above b, upper left c) nearest to a + b - c; ties go to a, then b.
// Inline and branch-free in form, so that the filter loops still vectorise.
inline int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace kit::codecs
