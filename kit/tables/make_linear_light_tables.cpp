// Writes the source of the linear-light tables (kit/ops/linear_light_tables.h) to the
// file named by its argument. Floats are written as hexadecimal literals: exact.
#include <cmath>
#include <cstdio>

#include "kit/ops/srgb_curve.h"

namespace {

void putFloat(std::FILE* out, float value, int i) {
    std::fprintf(out, "%af,%s", static_cast<double>(value), i % 8 == 7 ? "\n" : " ");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kit::srgb_curve;
    std::FILE* out = argc == 2 ? std::fopen(argv[1], "w") : nullptr;
    if (!out) {
        std::fprintf(stderr, "usage: make_linear_light_tables OUTPUT.cpp\n");
        return 2;
    }
    std::fprintf(out,
                 "// Made by kit/tables/make_linear_light_tables.cpp: do not edit.\n"
                 "#include \"kit/ops/linear_light_tables.h\"\n\n"
                 "namespace kit::linear_light_tables {\n\nconst float kToLinear[256] = {\n");
    for (int i = 0; i < 256; ++i)
        putFloat(out, static_cast<float>(decode(i / 255.0)), i);
    std::fprintf(out, "};\n\nconst uint8_t kToByte[srgb_curve::kSteps + 1] = {\n");
    for (int i = 0; i <= kSteps; ++i)
        std::fprintf(out, "%ld,%s", std::lround(encode(static_cast<double>(i) / kSteps) * 255),
                     i % 16 == 15 ? "\n" : " ");
    std::fprintf(out, "};\n\nconst float kToEncoded[srgb_curve::kSteps + 1] = {\n");
    for (int i = 0; i <= kSteps; ++i)
        putFloat(out, static_cast<float>(encode(static_cast<double>(i) / kSteps)), i);
    std::fprintf(out, "};\n\n}  // namespace kit::linear_light_tables\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
