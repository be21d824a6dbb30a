// SVG drawings and their gzip-compressed form (SVGZ): recognition, the bounded unpacking,
// the size a drawing is decoded at, and drawing at any size. The drawing itself is done
// by librsvg in velmora-svg-draw, a program of its own (kit/codecs/svg_process.h).
// A drawing never reads another file or the network: librsvg is given no base location,
// so only references inside the document (and data: URLs) resolve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace kit::codecs::svg {

// The side given to what neither the size nor the view box of a drawing tells.
inline constexpr double kDefaultSide = 256;
// Largest SVG text read, plain or unpacked from SVGZ.
inline constexpr size_t kMaxTextBytes = size_t{64} << 20;
// A drawing decoded at its own size is scaled down, aspect kept, to at most this many
// pixels and kMaxDrawSide a side; drawings at a size asked for stay within the kit's
// image limits and kMaxDrawSide.
inline constexpr uint64_t kMaxOwnSizePixels = uint64_t{4096} * 4096;
inline constexpr uint32_t kMaxDrawSide = 32767;

// SVG text: after an optional byte-order mark and blanks, markup whose first 16 KiB hold
// an <svg element.
bool isSvgText(const uint8_t* data, size_t size);
// A gzip stream whose first unpacked bytes are SVG text.
bool isSvgz(const uint8_t* data, size_t size);
bool isSvg(const uint8_t* data, size_t size);  // either

// The SVG text of an SVG or SVGZ file: SVGZ unpacked (at most kMaxTextBytes), plain text
// checked against the same bound. False with an "SVG: ..." error otherwise.
bool svgText(const uint8_t* data, size_t size, std::string& text, std::string& error);

// The pixel size of a drawing whose own size is width x height (fractional pixels):
// rounded, at least 1, scaled down to kMaxOwnSizePixels and kMaxDrawSide.
void fitOwnSize(double width, double height, uint32_t& outWidth, uint32_t& outHeight);

// The drawing's own size in pixels (fitted as above).
bool measure(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
             std::string& error);

// Draws an SVG or SVGZ file's bytes stretched to width x height into out: 24 bits with an
// alpha plane (kept even where every pixel is opaque), type IMAGE_TYPE_SVG. out's page
// data and settings stay. False with an "SVG: ..." error, out holding no pixels, for a
// damaged document or a size outside the limits.
bool draw(const uint8_t* data, size_t size, uint32_t width, uint32_t height, Image& out,
          std::string& error);

// Longest a drawing may take; it is drawn in a child process that is ended then, and
// the draw fails with "SVG: the drawing takes longer than N s".
inline constexpr double kDrawSeconds = 30;

struct DrawSize {
    uint32_t width;
    uint32_t height;
};
// Draws the file's bytes at each size into outs, one image per size in order, as draw()
// would, but with the document read once and drawn by two processes at once; the time
// limit (kDrawSeconds unless given) holds for all of them together. False with outs
// empty on any failure.
bool drawSizes(const uint8_t* data, size_t size, const std::vector<DrawSize>& sizes,
               std::vector<Image>& outs, std::string& error, double seconds = kDrawSeconds);

// draw() with another time limit (for tests).
bool drawWithin(double seconds, const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                Image& out, std::string& error);

}  // namespace kit::codecs::svg
