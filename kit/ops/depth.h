// Colour-depth changes of the kit: alpha removal, lowering the depth onto a palette
// (optionally with error diffusion), raising it, and the standard 1- and 4-bit palettes.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/image.h"

namespace kit {

// The standard palette of a depth: 1 bit black, white; 4 bits the 16 VGA colours.
// Empty for any other depth (8 bits has no standard palette).
std::vector<RgbQuad> standardPalette(int bpp);

// Exact nearest palette entry (smallest sum of squared red, green and blue differences,
// the lowest index of equal entries winning), the same answer as Image::nearestIndex.
// Colours are grouped in cells of 16x16x16; the first query in a cell keeps the entries
// that can be nearest to any colour of that cell (those whose least distance to the cell
// is at most the smallest greatest distance of any entry), and later queries search only
// those. Not safe for use from two threads at once.
class NearestColorFinder {
public:
    explicit NearestColorFinder(const std::vector<RgbQuad>& palette);
    uint8_t find(uint8_t red, uint8_t green, uint8_t blue) const;

private:
    const std::vector<uint8_t>& candidates(int cell) const;

    std::vector<RgbQuad> palette_;
    mutable std::vector<std::vector<uint8_t>> cells_;  // filled on first use
    mutable std::vector<bool> cellReady_;
};

// When the image has an alpha plane, or a palette that carries alpha, every pixel is
// blended onto the transparent colour, out = (a * pixel + (256 - a) * trans) >> 8 per
// channel, and the alpha is removed. A paletted image comes out as 24-bit; a transparent
// index it had stays in use (0), naming the unchanged transparent colour, which the fully
// transparent pixels now have. An image without alpha is not changed.
bool alphaStrip(Image& image);

// Removes the alpha plane and the palette-carries-alpha mark, without blending.
bool alphaDelete(Image& image);

// Lowers the depth to 1, 4 or 8 bits. The new palette is the given one (missing
// entries black) or the standard palette of the depth (8 bits needs a given palette).
// Pixels are processed row by row from row 0, each taking the nearest entry. With
// errorDiffusion the difference between the wanted and the stored colour goes, per
// channel, 7/16 to the next pixel of the row and 2/16, 4/16 and 1/16 to the pixels at
// x - 1, x and x + 1 of the next row (each share truncated toward zero, each sum clamped
// to 0..255). The alpha plane (or palette alpha, as a plane) is kept; the transparent
// index and colour carry over (an index beyond the new palette becomes 0).
// Fails when the depth is not lower than the image's.
bool decreaseBpp(Image& image, int bpp, bool errorDiffusion,
                 const std::vector<RgbQuad>* palette = nullptr);

// Raises the depth to 4, 8 or 24 bits without changing a visible colour. 4 and 8 bits
// keep palette entries and indices, new entries black. 24 bits writes each pixel's
// palette colour; palette alpha becomes an alpha plane; a transparent index in use
// becomes the transparent colour (that entry's colour) with index 0.
// Fails when the depth is not higher than the image's.
bool increaseBpp(Image& image, int bpp);

}  // namespace kit
