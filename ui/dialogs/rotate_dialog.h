// CRotate: the "Rotate" dialog, a view over CRotateValues: the angle, the antialias
// method and "&Do not resize image". OK refuses an angle that is not a number.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class CRotateValues;

class CRotate : public QDialog {
    Q_OBJECT

public:
    CRotate(CRotateValues& values, QWidget* parent);

    void accept() override;

private:
    CRotateValues& m_values;
    QLineEdit* m_editAngle;
    QCheckBox* m_checkKeepSize;
    QComboBox* m_comboMethod;
};
