// The per-item edits: tone, filter and geometry edits straight through the kit; the
// colour-depth, transparency and colour-replacement edits as the Bit-Depth and
// Transparent Color commands define them.
#include "ops/item_edits.h"

#include <vector>

#include "kit/ops/colorize.h"
#include "kit/ops/depth.h"
#include "kit/ops/filter.h"
#include "kit/ops/geometry.h"
#include "kit/ops/tone.h"
#include "ops/quantizer.h"

void EditFlip(CIcoImage& item) { kit::flip(item); }
void EditMirror(CIcoImage& item) { kit::mirror(item); }

bool EditRemoveTransparency(CIcoImage& item) {
    // Every other item loses its transparent index and the result is true.
    if (item.bpp() == 24 && item.alphaIsValid()) return false;
    item.setTransIndex(-1);
    return true;
}

void EditSetTransparentColor(CIcoImage& item, kit::Color color) {
    const kit::RgbQuad entry = kit::RgbToRgbQuad(color);
    item.setTransColor(entry);
    // A paletted item marks the entry nearest to the colour; a 24-bit item uses index 0 alongside
    // the stored transparent colour.
    item.setTransIndex(item.bpp() <= 8 ? item.nearestIndex(entry) : 0);
}

void EditDepth1(CIcoImage& item) {
    kit::alphaStrip(item);
    if (item.bpp() > 1) kit::decreaseBpp(item, 1, true);
}

void EditDepth4(CIcoImage& item) {
    kit::alphaStrip(item);
    // Unlike the other depth edits, this one also deletes the alpha plane and clears the
    // transparent index before the depth changes.
    kit::alphaDelete(item);
    item.setTransIndex(-1);
    if (item.bpp() > 4)
        kit::decreaseBpp(item, 4, true);
    else if (item.bpp() < 4)
        kit::increaseBpp(item, 4);
}

void EditDepth8(CIcoImage& item) {
    kit::alphaStrip(item);
    // All 256 entries start zeroed, and they are filled only when the quantizer accepts the item.
    std::vector<kit::RgbQuad> table(256, kit::RgbQuad{0, 0, 0, 0});
    CQuantizer quantizer(256, 8);
    if (quantizer.FeedImage(item)) quantizer.FillPalette(table.data(), table.size());
    // Only a reduction uses the quantized table; an item at 8 bits keeps its pixels, and a lower
    // depth is widened.
    if (item.bpp() > 8)
        kit::decreaseBpp(item, 8, true, &table);
    else if (item.bpp() < 8)
        kit::increaseBpp(item, 8);
}

void EditDepth24(CIcoImage& item) {
    kit::alphaStrip(item);
    if (item.bpp() < 24) kit::increaseBpp(item, 24);
}

void EditAlphaStrip(CIcoImage& item) { kit::alphaStrip(item); }

void EditThreshold(CIcoImage& item, uint8_t level) {
    kit::alphaStrip(item);
    kit::threshold(item, level);
}

void EditThresholdOnly(CIcoImage& item, uint8_t level) { kit::threshold(item, level); }

void EditGamma(CIcoImage& item, double gamma) { kit::gamma(item, gamma); }

void EditLight(CIcoImage& item, int brightness, int contrast) { kit::light(item, brightness, contrast); }

void EditFilter(CIcoImage& item, const int (&kernel)[9], int factor, int offset) {
    kit::Kernel3 k;
    // Copies the nine weights in order into the kit's kernel type.
    for (size_t i = 0; i < k.size(); ++i) k[i] = kernel[i];
    kit::filter(item, k, factor, offset);
}

void EditColorize(CIcoImage& item, uint8_t hue, uint8_t saturation, float blend) {
    kit::colorize(item, hue, saturation, blend);
}

void EditNegative(CIcoImage& item) { kit::negative(item); }

void EditReplaceColor(CIcoImage& item, kit::Color from, kit::Color to) {
    if (!item.isValid()) return;
    const kit::RgbQuad wanted = kit::RgbToRgbQuad(from);
    const kit::RgbQuad replacement = kit::RgbToRgbQuad(to);
    // On a paletted item every write stores the entry nearest to the replacement.
    const uint8_t replacementIndex = item.nearestIndex(replacement);
    // Each pixel is judged on its own, so the column-first order does not change the result.
    for (uint32_t x = 0; x < item.width(); ++x) {
        for (uint32_t y = 0; y < item.height(); ++y) {
            const kit::RgbQuad c = item.pixelColor(x, y, true);
            // Only red, green and blue are compared; the fourth byte is ignored.
            if (c.red != wanted.red || c.green != wanted.green || c.blue != wanted.blue) continue;
            // A paletted match gets the nearest entry's index, which may differ from the
            // replacement colour.
            if (item.bpp() == 24)
                item.setPixelColor(x, y, replacement, false);
            else
                item.setPixelIndex(x, y, replacementIndex);
        }
    }
}
