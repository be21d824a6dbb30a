// SVG drawings measured and drawn by velmora-svg-draw (kit/svg_child/svg_child.h), a
// program started afresh for each job, over memory shared with it, under a time limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::codecs::svg {

// The document's own size in pixels at 96 dpi: its width and height, else its view box,
// else kDefaultSide for what neither tells.
bool measureSvgDocument(const uint8_t* data, size_t size, double& width, double& height,
                        std::string& error);
// Draws the document stretched to each of count sizes (widths[i] x heights[i]) into
// malloc'd buffers (free them with std::free) of blue, green, red and alpha bytes (not
// premultiplied), top row first; the child is ended after `seconds`. On failure no
// buffer is handed out.
bool renderSvgDocument(const uint8_t* data, size_t size, const uint32_t* widths,
                       const uint32_t* heights, size_t count, double seconds,
                       std::vector<uint8_t*>& pixelsOut, std::string& error);

}  // namespace kit::codecs::svg
