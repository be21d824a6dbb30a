// Windows metafiles (WMF) and enhanced metafiles (EMF): recognition, structure checks,
// rendering to pixels and writing an image as a metafile. Shared by the metafile
// codec's files and the renderer module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

struct VelmoraMetafileRenderer;

namespace kit::codecs::metafile {

// Longest side, in pixels, a metafile is rendered at; the other side is scaled with it.
inline constexpr uint32_t kMaxRenderSide = 1024;
// Resolution at which the size a metafile declares becomes pixels.
inline constexpr int kRenderDpi = 96;

bool isPlaceableWmf(const uint8_t* data, size_t size);
bool isWmf(const uint8_t* data, size_t size);  // placeable or plain
bool isEmf(const uint8_t* data, size_t size);

// Walks the records and checks that they stay inside the data and end properly, so
// that the rendering libraries only see well-formed record chains.
bool checkWmf(const uint8_t* data, size_t size, std::string& error);
bool checkEmf(const uint8_t* data, size_t size, std::string& error);

// The pixel size at which a file is rendered: the declared size at kRenderDpi with the
// longer side limited to kMaxRenderSide. width/height are the declared size in pixels.
void fitRenderSize(double width, double height, uint32_t& outWidth, uint32_t& outHeight);

// Draws a checked metafile into a 24-bit image with an alpha plane where the drawing
// leaves pixels uncovered, through the renderer module (loaded on first use).
bool renderMetafile(const uint8_t* data, size_t size, bool emf, Image& out, std::string& error);

// The renderer module, loaded on the first call; nullptr with the reason when it cannot
// be loaded. The SVG codec draws through it too.
const VelmoraMetafileRenderer* loadedRenderer(std::string& error);

// The image as a metafile holding one 24-bit device-independent bitmap.
bool writeWmf(const Image& image, std::vector<uint8_t>& out, std::string& error);
bool writeEmf(const Image& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace kit::codecs::metafile
