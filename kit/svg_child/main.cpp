// velmora-svg-draw: measures or draws one SVG document for the renderer module, which
// starts it (kit/svg_child/svg_child.h); not a program to run by hand.
//   velmora-svg-draw measure BYTES
//   velmora-svg-draw draw BYTES WIDTHxHEIGHT...
// BYTES is the document's length at the start of the shared memory (descriptor 3).
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "kit/svg_child/svg_child.h"

namespace {

using kit::svg_child::PixelSize;

// True only when from_chars takes the whole text, so "12a", "" or a sign on an unsigned type fail.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first 'x': "64x32" gives 64 by 32, while "64x" or "0x10" fail.
bool parseSize(std::string_view text, PixelSize& size) {
    const size_t x = text.find('x');
    return x != std::string_view::npos && parseNumber(text.substr(0, x), size.width) &&
           parseNumber(text.substr(x + 1), size.height) && size.width > 0 && size.height > 0;
}

}  // namespace

// Any bad argument or setup failure exits with 2 before any document work.
int main(int argc, char** argv) {
    using namespace kit::svg_child;
    if (argc < 3)
        return 2;
    const std::string_view mode = argv[1];
    const bool measure = mode == "measure";
    size_t documentBytes = 0;
    if ((!measure && mode != "draw") || !parseNumber(std::string_view(argv[2]), documentBytes))
        return 2;
    std::vector<PixelSize> sizes;
    for (int i = 3; i < argc; ++i) {
        PixelSize size{};
        if (!parseSize(argv[i], size))
            return 2;
        sizes.push_back(size);
    }
    // Drawing needs at least one size; measure parses sizes but uses none.
    if (!measure && sizes.empty())
        return 2;
    std::vector<size_t> offsets;
    // A measure writes two doubles, width and height; a draw writes the pixel blocks whose
    // positions pixelOffsets puts into offsets.
    const size_t results = measure ? 2 * sizeof(double) : pixelOffsets(sizes, offsets);
    const size_t base = svgResultOffset(documentBytes);
    struct stat shared {};
    // The shared memory must hold the results after the document, otherwise the program exits
    // before mapping it.
    if (::fstat(kSvgChildMemoryFd, &shared) != 0 || shared.st_size < 0 ||
        static_cast<size_t>(shared.st_size) < base + results)
        return 2;
    // MAP_SHARED, so whatever the child writes reaches the process that passed the memory.
    void* memory = ::mmap(nullptr, static_cast<size_t>(shared.st_size), PROT_READ | PROT_WRITE,
                          MAP_SHARED, kSvgChildMemoryFd, 0);
    if (memory == MAP_FAILED)
        return 2;
    auto* bytes = static_cast<uint8_t*>(memory);
    // Both calls end with _exit and never return, so a measure never reaches drawInChild and main
    // needs no return.
    if (measure)
        measureInChild(bytes, documentBytes, bytes + base, kSvgChildErrorFd);
    drawInChild(bytes, documentBytes, sizes, offsets, bytes + base, kSvgChildErrorFd);
}
