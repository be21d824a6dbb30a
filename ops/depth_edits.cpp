// Colour-depth, transparency and colour-replacement edits of one item.
#include "ops/depth_edits.h"

#include <vector>

#include "kit/ops/depth.h"
#include "ops/quantizer.h"

namespace {

// The kit keeps a transparent index at or beyond the palette size as 0.
void SetTransIndex(CIcoImage& item, int nIndex) {
    // Only paletted items are clamped: with 16 colours, index 20 becomes 0, while -1 (clear) and
    // any index on 24-bit items pass unchanged.
    item.setTransIndex(nIndex >= 0 && item.bpp() != 24 && nIndex >= item.numColors() ? 0 : nIndex);
}

}  // namespace

bool ApplyTransRemove(CIcoImage& item) {
    // An item with an alpha plane keeps its transparency in that plane, so nothing is changed.
    if (item.bpp() == 24 && item.alphaIsValid())
        return true;
    SetTransIndex(item, -1);
    return false;
}

void ApplyTransColor(CIcoImage& item, kit::Color color) {
    const kit::RgbQuad quad = kit::RgbToRgbQuad(color);
    item.setTransColor(quad);
    // Items deeper than 8 bits have no palette to search, so their index is 0.
    SetTransIndex(item, item.bpp() <= 8 ? item.nearestIndex(quad) : 0);
}

void ApplyBpp1(CIcoImage& item) {
    kit::alphaStrip(item);
    // A 1-bit item keeps its pixels; this edit never raises the depth.
    if (item.bpp() > 1)
        kit::decreaseBpp(item, 1, true);
}

void ApplyBpp4(CIcoImage& item) {
    kit::alphaStrip(item);
    // Only the 4-bit edit also deletes the alpha plane and clears the transparent index; the other
    // depth edits only strip alpha.
    kit::alphaDelete(item);
    SetTransIndex(item, -1);
    if (item.bpp() > 4)
        kit::decreaseBpp(item, 4, true);
    else if (item.bpp() < 4)
        kit::increaseBpp(item, 4);
}

void ApplyBpp8(CIcoImage& item) {
    kit::alphaStrip(item);
    if (item.bpp() > 8) {
        // The table is only used when the depth goes down, so only then is it built.
        std::vector<kit::RgbQuad> table(256, kit::RgbQuad{});
        CQuantizer quantizer(256, 8);
        quantizer.FeedImage(item);
        // The quantizer's palette fills the table, which decreaseBpp then maps the pixels onto.
        quantizer.FillPalette(table.data(), table.size());
        kit::decreaseBpp(item, 8, true, &table);
    } else if (item.bpp() < 8) {
        kit::increaseBpp(item, 8);
    }
}

void ApplyBpp24(CIcoImage& item) {
    kit::alphaStrip(item);
    if (item.bpp() < 24)
        kit::increaseBpp(item, 24);
}

void ApplyReplaceColors(CIcoImage& item, kit::Color colorFrom, kit::Color colorTo) {
    const kit::RgbQuad to = kit::RgbToRgbQuad(colorTo);
    // Only red, green and blue are compared, so pixels that differ only in alpha match alike.
    for (uint32_t x = 0; x < item.width(); ++x)
        for (uint32_t y = 0; y < item.height(); ++y)
            if (kit::RgbQuadToRgb(item.pixelColor(x, y, true)) == colorFrom)
                item.setPixelColor(x, y, to, false);
}

bool IsBitDepthChecked(int nSelectedCount, const CIcoImage* pCurrent, int nTargetDepth) {
    // These are the same rules as the Bit-Depth menu: there is no check without exactly one
    // selected row and a current item.
    if (nSelectedCount != 1 || !pCurrent)
        return false;
    if (nTargetDepth == 32)
        return pCurrent->bpp() == 24 && pCurrent->alphaIsValid();
    return pCurrent->bpp() == nTargetDepth;
}

bool IsBitDepthEnabled(int nSelectedCount, int nTargetDepth) {
    return nTargetDepth != 32 && nSelectedCount >= 1;
}
