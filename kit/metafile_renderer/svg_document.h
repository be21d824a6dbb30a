// The renderer module's SVG drawing (see svg_document.cpp); only the module includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit::codecs::metafile {

// The document's own size in pixels (see VelmoraMetafileRenderer::measureSvg).
bool measureSvgDocument(const uint8_t* data, size_t size, double& width, double& height,
                        std::string& error);
// Draws the document stretched to width x height into a malloc'd buffer of blue, green,
// red and alpha bytes (not premultiplied), top row first, in a child process that is
// ended after `seconds`.
bool renderSvgDocument(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                       double seconds, uint8_t*& pixelsOut, std::string& error);

}  // namespace kit::codecs::metafile
