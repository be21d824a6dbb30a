// CIconSetDialog: "Export Icon Set", a view over CIconSetValues: a check box per target
// (several at once), the set's name, the favicon's background colour (a button opening
// the colour dialog) and the folder (typed, or chosen with the folder chooser); then the
// Windows Store target, the macOS grid and its shadow, and the web manifest's start URL
// (OK refuses an empty one), display and theme colour (written when checked); then the
// phone targets' options: the artwork's size in Android's safe zone, the adaptive
// background's colour, the list's item each picture with a source of its own is made
// from, and iOS's classic sizes. OK refuses no target, an empty name and an empty
// folder; Cancel leaves the values.
// CTextToCopyDialog: read-only text to select and copy (the favicon's <link> lines).
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QVBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class CUserInterface;
struct CIconSetValues;

class CIconSetDialog : public QDialog {
    Q_OBJECT

public:
    CIconSetDialog(CIconSetValues& values, CUserInterface& ui, QWidget* parent);

    void accept() override;

private:
    void ShowColor();
    void AddStoreGridAndManifestControls(QVBoxLayout* targets, QFormLayout* form);
    void AcceptStoreGridAndManifestControls();
    QComboBox* MakeSourceCombo(const char* name, const char* label, int chosen);
    CIconSetValues& m_values;
    CUserInterface& m_ui;
    uint32_t m_color;
    uint32_t m_androidColor;
    QCheckBox* m_checks[6];
    QLineEdit* m_editName;
    QPushButton* m_buttonColor;
    QLineEdit* m_editFolder;

    QCheckBox* m_checkStore = nullptr;
    QCheckBox* m_checkMacosGrid = nullptr;
    QCheckBox* m_checkMacosShadow = nullptr;
    QLineEdit* m_editStartUrl = nullptr;
    QComboBox* m_comboDisplay = nullptr;
    QCheckBox* m_checkThemeColor = nullptr;
    QPushButton* m_buttonThemeColor = nullptr;
    uint32_t m_themeColor = 0;
    QSpinBox* m_spinScale;
    QPushButton* m_buttonAndroidColor;
    QComboBox* m_comboForeground;
    QComboBox* m_comboMonochrome;
    QComboBox* m_comboDark;
    QComboBox* m_comboTinted;
    QCheckBox* m_checkLegacy;
    QCheckBox* m_checkPixelFit;
};

class CTextToCopyDialog : public QDialog {
    Q_OBJECT

public:
    CTextToCopyDialog(const QString& title, const QString& text, QWidget* parent);
};
