// CColorizeValues: the colorize dialog's sliders and swatch colour without widgets.
// The HSL colour is kept in a palette entry: hue in the red byte, saturation in the
// green byte, lightness in the blue byte.
#pragma once

#include "kit/color.h"

class CColorizeValues {
public:
    CColorizeValues();

    // Slider ranges and tick spacing.
    static constexpr int kHueMax = 255;
    static constexpr int kSaturationMax = 255;
    static constexpr int kBlendMax = 100;
    static constexpr int kTickStep = 5;

    // Dialog shown: blend slider at 50, hue and saturation sliders at the HSL
    // colour's hue and saturation.
    void OnInitDialog();
    // A slider moved (positions are clamped to the slider's range). Hue and
    // saturation also go into the HSL colour; the swatch is repainted after any move.
    void OnHueMoved(int position);
    void OnSaturationMoved(int position);
    void OnBlendMoved(int position);
    // The swatch's fill colour (0x00BBGGRR).
    kit::Color SwatchColor() const;
    // The colour the "&Color..." dialog opens with, and the colour chosen there:
    // it becomes the HSL colour, and the hue and saturation sliders follow it.
    kit::Color ColorDialogPreset() const { return SwatchColor(); }
    void OnColorChosen(kit::Color color);
    // OK: slider positions into hue, saturation and blend.
    void OnOK();

    int m_nHuePos = 0;
    int m_nSaturationPos = 0;
    int m_nBlendPos = 0;

    int hue = 0;
    int saturation = 0;
    int blend = 0;
    kit::RgbQuad hslColor;
};
