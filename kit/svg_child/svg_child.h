// The SVG drawing child: velmora-svg-draw, a program of its own that the kit starts afresh
// (kit/codecs/svg_process.h) to measure or draw one document. librsvg runs there, never in the
// program's process: a fork of a program with threads could stop on a lock another thread
// held at the fork (the allocator's, a font library's), and a fresh process starts with
// none held. The kit shares one block of memory with it: the document from offset 0,
// the results from svgResultOffset on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit::svg_child {

// The program's file name, in the program folder.
inline constexpr const char* kSvgChildProgram = "velmora-svg-draw";
// The child's descriptors: the shared memory, and the pipe its error text goes to.
inline constexpr int kSvgChildMemoryFd = 3;
inline constexpr int kSvgChildErrorFd = 4;
// What a child that stopped on a signal (a panic in librsvg aborts) is reported as.
inline constexpr const char* kLibraryFailed = "SVG: the drawing library failed on this file.";

struct PixelSize {
    uint32_t width;
    uint32_t height;
};

// Where the results start: after the document, 64-byte aligned.
inline size_t svgResultOffset(size_t documentBytes) {
    return (documentBytes + 63) / 64 * 64;
}

// Each size's offset among the results (width * height * 4 bytes each, in order), and
// their total.
inline size_t pixelOffsets(const std::vector<PixelSize>& sizes, std::vector<size_t>& offsets) {
    size_t total = 0;
    offsets.clear();
    for (const PixelSize& size : sizes) {
        offsets.push_back(total);
        total += size_t{size.width} * size.height * 4;
    }
    return total;
}

// The child's two jobs; each ends the process with _exit (0 on success), its error text
// written to the pipe. drawInChild draws the document stretched to each size into
// pixels + offsets[i] (blue, green, red, alpha, not premultiplied, top row first), the
// larger half of the work in a second process when there are several sizes.
// measureInChild puts the document's own size into shared (two doubles).
[[noreturn]] void drawInChild(const uint8_t* data, size_t size, const std::vector<PixelSize>& sizes,
                              const std::vector<size_t>& offsets, uint8_t* pixels, int pipe);
[[noreturn]] void measureInChild(const uint8_t* data, size_t size, uint8_t* shared, int pipe);

}  // namespace kit::svg_child
