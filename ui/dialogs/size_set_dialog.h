// CSizeSetDialog: the "Create Icon Sizes" dialog, a view over CSizeSetValues: the
// presets and a custom list of sizes, "Sharpen small sizes", the 8-bit and 4-bit
// versions and one set from all selected items together. OK refuses a custom list that is not sizes
// of 1..1024 separated by commas.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class CSizeSetValues;

class CSizeSetDialog : public QDialog {
    Q_OBJECT

public:
    CSizeSetDialog(CSizeSetValues& values, QWidget* parent);

    void accept() override;

private:
    CSizeSetValues& m_values;
    QButtonGroup* m_choices;
    QLineEdit* m_editCustom;
    QCheckBox* m_checkSharpen;
    QCheckBox* m_checkLowDepth;
    QCheckBox* m_checkTogether;
    QCheckBox* m_checkPixelFit;
};
