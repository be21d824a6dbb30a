// The renderer module's SVG drawing (see svg_document.cpp); only the module includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::codecs::metafile {

// The document's own size in pixels (see VelmoraMetafileRenderer::measureSvg).
bool measureSvgDocument(const uint8_t* data, size_t size, double& width, double& height,
                        std::string& error);
// Draws the document stretched to each of count sizes (widths[i] x heights[i]) into
// malloc'd buffers of blue, green, red and alpha bytes (not premultiplied), top row first,
// in child processes that are ended after `seconds`. On failure no buffer is handed out.
bool renderSvgDocument(const uint8_t* data, size_t size, const uint32_t* widths,
                       const uint32_t* heights, size_t count, double seconds,
                       std::vector<uint8_t*>& pixelsOut, std::string& error);

}  // namespace kit::codecs::metafile
