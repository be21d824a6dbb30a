// Colorize dialog values.
#include "forms/colorize_values.h"

#include <algorithm>

#include "kit/ops/hsl.h"

// Red 255, green 0, blue 128 as an entry: read as HSL, hue 255, saturation 0,
// lightness 128 (a mid grey swatch).
CColorizeValues::CColorizeValues() : hslColor(kit::RgbToRgbQuad(kit::MakeColor(255, 0, 128))) {}

// The sliders start from the red and green bytes of hslColor. Lightness, in the blue byte, has no
// slider.
void CColorizeValues::OnInitDialog() {
    m_nBlendPos = 50;
    m_nHuePos = hslColor.red;
    m_nSaturationPos = hslColor.green;
}

// Out-of-range positions are clamped before they reach the byte: 300 becomes 255 and -4 becomes 0.
void CColorizeValues::OnHueMoved(int position) {
    m_nHuePos = std::clamp(position, 0, kHueMax);
    hslColor.red = static_cast<uint8_t>(m_nHuePos);
}

void CColorizeValues::OnSaturationMoved(int position) {
    m_nSaturationPos = std::clamp(position, 0, kSaturationMax);
    hslColor.green = static_cast<uint8_t>(m_nSaturationPos);
}

void CColorizeValues::OnBlendMoved(int position) {
    m_nBlendPos = std::clamp(position, 0, kBlendMax);
}

kit::Color CColorizeValues::SwatchColor() const {
    return kit::RgbQuadToRgb(kit::hslToRgb(hslColor));
}

// The chosen colour replaces all three HSL bytes, so lightness changes here and nowhere else.
void CColorizeValues::OnColorChosen(kit::Color color) {
    hslColor = kit::rgbToHsl(kit::RgbToRgbQuad(color));
    m_nHuePos = hslColor.red;
    m_nSaturationPos = hslColor.green;
}

// Only slider positions are copied out; hslColor's lightness is not part of the result.
void CColorizeValues::OnOK() {
    hue = m_nHuePos;
    saturation = m_nSaturationPos;
    blend = m_nBlendPos;
}
