// CColorize: the "Colorize" dialog, a view over CColorizeValues: hue, saturation and
// blend sliders, a swatch of the chosen colour and "&Color..." (the colour dialog
// sets hue and saturation). "&Help..." and F1 ask for the colorize help page.
#pragma once

#include <QDialog>

class QSlider;
class CColorizeValues;

class CColorize : public QDialog {
    Q_OBJECT

public:
    CColorize(CColorizeValues& values, QWidget* parent);

    void accept() override;
    // The swatch's fill colour as shown.
    QColor SwatchColor() const;

private:
    void OnColor();
    // Moves the sliders to the values' positions without calling their handlers.
    void ShowPositions();

    CColorizeValues& m_values;
    QSlider* m_sliderHue;
    QSlider* m_sliderSaturation;
    QSlider* m_sliderBlend;
    QWidget* m_pSwatch;
};
