// CIconSetDialog: "Export Icon Set", a view over CIconSetValues: a check box per target
// (several at once), the set's name, the favicon's background colour (a button opening
// the colour dialog) and the folder (typed, or chosen with the folder chooser). OK
// refuses no target, an empty name and an empty folder; Cancel leaves the values.
// CTextToCopyDialog: read-only text to select and copy (the favicon's <link> lines).
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class CUserInterface;
struct CIconSetValues;

class CIconSetDialog : public QDialog {
    Q_OBJECT

public:
    CIconSetDialog(CIconSetValues& values, CUserInterface& ui, QWidget* parent);

    void accept() override;

private:
    void ShowColor();
    CIconSetValues& m_values;
    CUserInterface& m_ui;
    uint32_t m_color;
    QCheckBox* m_checks[4];
    QLineEdit* m_editName;
    QPushButton* m_buttonColor;
    QLineEdit* m_editFolder;
    QCheckBox* m_checkPixelFit;
};

class CTextToCopyDialog : public QDialog {
    Q_OBJECT

public:
    CTextToCopyDialog(const QString& title, const QString& text, QWidget* parent);
};
