// The per-item colour-depth, transparent-colour and colour-replacement edits, and the
// Bit-Depth menu's check and enable rules. UI-free: the dispatcher asks for colours and
// walks the selected items; each function here edits one item.
#pragma once

#include "kit/color.h"
#include "model/ico_image.h"

// OP_TRANS_REMOVE: a 32-bit item (24 bits with an alpha channel) is left as it is and
// the result is true (the caller then warns once); otherwise the transparent index is
// cleared and the result is false.
bool ApplyTransRemove(CIcoImage& item);

// OP_TRANS_WRITE_RGB and OP_TRANS_PICK: the colour becomes the transparent colour, and
// the transparent index the nearest palette entry (items of 8 bits or less) or 0.
void ApplyTransColor(CIcoImage& item, kit::Color color);

// OP_BPP1: alpha blended away, then black and white with error diffusion.
void ApplyBpp1(CIcoImage& item);
// OP_BPP4: alpha blended away and deleted, transparent colour cleared, then the VGA
// palette with error diffusion (or the palette widened to 16 entries).
void ApplyBpp4(CIcoImage& item);
// OP_BPP8: alpha blended away, then a 256-entry palette from the octree quantizer with
// error diffusion (or the palette widened to 256 entries). An 8-bit item without alpha
// keeps its palette and pixels.
void ApplyBpp8(CIcoImage& item);
// OP_BPP24: alpha blended away, then true colour.
void ApplyBpp24(CIcoImage& item);

// OP_REPLACE_COLORS: every pixel whose red, green and blue equal colorFrom gets colorTo
// (the nearest palette entry on paletted items); the alpha channel is not touched.
void ApplyReplaceColors(CIcoImage& item, kit::Color colorFrom, kit::Color colorTo);

// Check mark of the Bit-Depth entry for nTargetDepth (32, 24, 8, 4 or 1): only with
// exactly one selected row and a current item; 32 means 24 bits with alpha.
bool IsBitDepthChecked(int nSelectedCount, const CIcoImage* pCurrent, int nTargetDepth);
// Entries 24, 8, 4 and 1 are enabled with at least one selected row; 32 never.
bool IsBitDepthEnabled(int nSelectedCount, int nTargetDepth);
