// CJpegDialog: "JPEG Settings", a view over CJpegValues: the compression slider
// between "Best Quality" and "Best Compression" with its label above it, and the
// "Progessive" and "Optimize" boxes. Cancel leaves the values as they were.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;
struct CJpegValues;

class CJpegDialog : public QDialog {
    Q_OBJECT

public:
    CJpegDialog(CJpegValues& values, QWidget* parent);

    void accept() override;

private:
    CJpegValues& m_values;
    QLabel* m_pLevel;
    QSlider* m_sliderCompression;
    QCheckBox* m_checkProgressive;
    QCheckBox* m_checkOptimize;
};
