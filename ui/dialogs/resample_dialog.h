// CResample: the "Resample" dialog, a view over CResampleFields. The four fields
// follow each other as the person types (through the fields' handlers; texts the
// dialog sets itself call none), the presets set both sizes, a double-click on one
// accepts, and OK refuses an empty, unreadable or zero size.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class CResampleFields;

class CResample : public QDialog {
    Q_OBJECT

public:
    // fields: width and height preset by the caller; the dialog shows them as its
    // starting size and leaves the accepted values there.
    CResample(CResampleFields& fields, QWidget* parent);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the fields' texts in every box but the one being typed in.
    void ShowFields(const QLineEdit* except = nullptr);
    void OnPresetChosen(int row);

    CResampleFields& m_fields;
    QLineEdit* m_editWidth;
    QLineEdit* m_editHeight;
    QLineEdit* m_editWidthPercent;
    QLineEdit* m_editHeightPercent;
    QCheckBox* m_checkKeepAspect;
    QListWidget* m_listPresets;
    QComboBox* m_comboMethod;
};
