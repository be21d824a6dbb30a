// The per-item edits the dispatcher applies, each on one item through the kit.
#pragma once

#include <cstdint>

#include "kit/color.h"
#include "model/ico_image.h"

void EditFlip(CIcoImage& item);
void EditMirror(CIcoImage& item);

// Clears the transparent colour; a 24-bit item with alpha is left alone and the
// result is false.
bool EditRemoveTransparency(CIcoImage& item);
// Makes the colour the item's transparent colour (index: nearest entry, or 0 at 24 bits).
void EditSetTransparentColor(CIcoImage& item, kit::Color color);

void EditDepth1(CIcoImage& item);
void EditDepth4(CIcoImage& item);
void EditDepth8(CIcoImage& item);
void EditDepth24(CIcoImage& item);

void EditAlphaStrip(CIcoImage& item);
// Alpha blended away, then a threshold at the level.
void EditThreshold(CIcoImage& item, uint8_t level);
// The threshold alone (the preview applies it to an already stripped copy).
void EditThresholdOnly(CIcoImage& item, uint8_t level);
void EditGamma(CIcoImage& item, double gamma);
void EditLight(CIcoImage& item, int brightness, int contrast);
void EditFilter(CIcoImage& item, const int (&kernel)[9], int factor, int offset);
void EditColorize(CIcoImage& item, uint8_t hue, uint8_t saturation, float blend);
void EditNegative(CIcoImage& item);

// Every pixel whose red, green and blue equal `from` gets `to`; alpha untouched.
void EditReplaceColor(CIcoImage& item, kit::Color from, kit::Color to);
