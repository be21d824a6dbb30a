// The icon set dialog and the dialog of text to copy.
#include "ui/dialogs/icon_set_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/icon_set_values.h"
#include "io/icon_set.h"
#include "seam/user_interface.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"
#include "ui/list/readable_color.h"

namespace {

// A colour's "#rrggbb" text, and a button's style that shows the colour with black or
// white text, whichever reads better on it.
QString ColorName(uint32_t color) {
    return QStringLiteral("#%1%2%3")
        .arg(kit::ColorRed(color), 2, 16, QLatin1Char('0'))
        .arg(kit::ColorGreen(color), 2, 16, QLatin1Char('0'))
        .arg(kit::ColorBlue(color), 2, 16, QLatin1Char('0'));
}

void ShowColorOn(QPushButton* button, uint32_t color) {
    const QString name = ColorName(color);
    button->setText(name);
    button->setAccessibleDescription(name);
    const QColor fill(name);
    const QColor text = ContrastRatio(fill, Qt::black) >= ContrastRatio(fill, Qt::white)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(name, text.name()));
}

bool* TargetFlag(CIconSetValues& values, int index) {
    bool* flags[] = {&values.favicon, &values.windows, &values.macos, &values.linuxTheme};
    return flags[index];
}

}  // namespace

CIconSetDialog::CIconSetDialog(CIconSetValues& values, CUserInterface& ui, QWidget* parent)
    : QDialog(parent), m_values(values), m_ui(ui), m_color(values.background) {
    setWindowTitle(QStringLiteral("Export Icon Set"));
    auto* targets = new QVBoxLayout;
    const auto& table = GetIconSetTargets();
    for (int i = 0; i < 4; ++i) {
        m_checks[i] = new QCheckBox(QString::fromUtf8(table[static_cast<size_t>(i)].title), this);
        m_checks[i]->setObjectName(QString::fromUtf8(table[static_cast<size_t>(i)].name));
        m_checks[i]->setChecked(*TargetFlag(values, i));
        targets->addWidget(m_checks[i]);
    }
    m_editName = new QLineEdit(QString::fromStdString(values.name), this);
    m_editName->setObjectName(QStringLiteral("name"));
    m_buttonColor = new QPushButton(this);
    m_buttonColor->setObjectName(QStringLiteral("background"));
    // The button shows the colour and its code; its name says what it is for.
    m_buttonColor->setAccessibleName(QStringLiteral("Favicon background"));
    ShowColor();
    connect(m_buttonColor, &QPushButton::clicked, this, [this] {
        kit::Color chosen = m_color;
        if (m_ui.ChooseColor(m_color, chosen)) {
            m_color = chosen;
            ShowColor();
        }
    });
    m_editFolder = new QLineEdit(QString::fromStdString(values.folder), this);
    m_editFolder->setObjectName(QStringLiteral("folder"));
    m_editFolder->setMinimumWidth(280);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("browse"));
    connect(browse, &QPushButton::clicked, this, [this] {
        std::string folder;
        if (m_ui.ShowFolderDialog("Choose the folder of the icon set",
                                  m_editFolder->text().toStdString(), folder) == 1)
            m_editFolder->setText(QString::fromStdString(folder));
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_editFolder, 1);
    folderRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Targets:"), targets);
    form->addRow(QStringLiteral("&Name:"), m_editName);
    form->addRow(QStringLiteral("Favicon back&ground:"), m_buttonColor);
    auto* folderLabel = new QLabel(QStringLiteral("&Folder:"), this);
    folderLabel->setBuddy(m_editFolder);
    form->addRow(folderLabel, folderRow);
    AddStoreGridAndManifestControls(targets, form);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeDialogButtons(this, Qt::Horizontal, HELP_ICON_SET));
}

void CIconSetDialog::ShowColor() {
    ShowColorOn(m_buttonColor, m_color);
}

void CIconSetDialog::accept() {
    bool any = m_checkStore->isChecked();
    for (QCheckBox* check : m_checks)
        any = any || check->isChecked();
    const char* refusal = !any                             ? "Please choose at least one target."
                          : m_editName->text().isEmpty()   ? "Please enter a name."
                          : m_editFolder->text().isEmpty() ? "Please choose a folder."
                          : m_editStartUrl->text().trimmed().isEmpty()
                              ? "Please enter a start URL for the web manifest."
                              : nullptr;
    if (refusal) {
        QMessageBox::warning(this, QStringLiteral("Velmora"), QString::fromUtf8(refusal));
        return;
    }
    for (int i = 0; i < 4; ++i)
        *TargetFlag(m_values, i) = m_checks[i]->isChecked();
    m_values.name = m_editName->text().toStdString();
    m_values.background = m_color;
    m_values.folder = m_editFolder->text().toStdString();
    AcceptStoreGridAndManifestControls();
    QDialog::accept();
}

void CIconSetDialog::AddStoreGridAndManifestControls(QVBoxLayout* targets, QFormLayout* form) {
    const CIconSetTargetEntry* store = FindIconSetTarget("store");
    m_checkStore = new QCheckBox(QString::fromUtf8(store->title), this);
    m_checkStore->setObjectName(QString::fromUtf8(store->name));
    m_checkStore->setChecked(m_values.store);
    targets->addWidget(m_checkStore);
    m_checkMacosGrid =
        new QCheckBox(QStringLiteral("macOS g&rid: the artwork on a rounded plate"), this);
    m_checkMacosGrid->setObjectName(QStringLiteral("macosGrid"));
    m_checkMacosGrid->setChecked(m_values.macosGrid);
    m_checkMacosShadow = new QCheckBox(QStringLiteral("Soft sha&dow below the plate"), this);
    m_checkMacosShadow->setObjectName(QStringLiteral("macosShadow"));
    m_checkMacosShadow->setChecked(m_values.macosShadow);
    m_checkMacosShadow->setEnabled(m_values.macosGrid);
    connect(m_checkMacosGrid, &QCheckBox::toggled, m_checkMacosShadow, &QWidget::setEnabled);
    auto* grid = new QVBoxLayout;
    grid->addWidget(m_checkMacosGrid);
    auto* shadowRow = new QHBoxLayout;
    shadowRow->addSpacing(24);
    shadowRow->addWidget(m_checkMacosShadow);
    grid->addLayout(shadowRow);
    form->addRow(QStringLiteral("macOS:"), grid);

    m_editStartUrl = new QLineEdit(QString::fromStdString(m_values.startUrl), this);
    m_editStartUrl->setObjectName(QStringLiteral("startUrl"));
    auto* startLabel = new QLabel(QStringLiteral("Start &URL:"), this);
    startLabel->setBuddy(m_editStartUrl);
    form->addRow(startLabel, m_editStartUrl);
    m_comboDisplay = new QComboBox(this);
    m_comboDisplay->setObjectName(QStringLiteral("display"));
    for (const char* mode : {"standalone", "fullscreen", "minimal-ui", "browser"})
        m_comboDisplay->addItem(QString::fromUtf8(mode));
    m_comboDisplay->setCurrentText(QString::fromStdString(m_values.display));
    auto* displayLabel = new QLabel(QStringLiteral("Dis&play:"), this);
    displayLabel->setBuddy(m_comboDisplay);
    form->addRow(displayLabel, m_comboDisplay);
    m_themeColor = m_values.themeColor;
    m_checkThemeColor = new QCheckBox(QStringLiteral("Th&eme colour:"), this);
    m_checkThemeColor->setObjectName(QStringLiteral("themeColorSet"));
    m_checkThemeColor->setChecked(m_values.themeColorSet);
    m_buttonThemeColor = new QPushButton(this);
    m_buttonThemeColor->setObjectName(QStringLiteral("themeColor"));
    m_buttonThemeColor->setAccessibleName(QStringLiteral("Theme colour"));
    m_buttonThemeColor->setEnabled(m_values.themeColorSet);
    ShowColorOn(m_buttonThemeColor, m_themeColor);
    connect(m_checkThemeColor, &QCheckBox::toggled, m_buttonThemeColor, &QWidget::setEnabled);
    connect(m_buttonThemeColor, &QPushButton::clicked, this, [this] {
        kit::Color chosen = m_themeColor;
        if (m_ui.ChooseColor(m_themeColor, chosen)) {
            m_themeColor = chosen;
            ShowColorOn(m_buttonThemeColor, m_themeColor);
        }
    });
    form->addRow(m_checkThemeColor, m_buttonThemeColor);
}

void CIconSetDialog::AcceptStoreGridAndManifestControls() {
    m_values.store = m_checkStore->isChecked();
    m_values.macosGrid = m_checkMacosGrid->isChecked();
    m_values.macosShadow = m_checkMacosShadow->isChecked();
    m_values.startUrl = m_editStartUrl->text().trimmed().toStdString();
    m_values.display = m_comboDisplay->currentText().toStdString();
    m_values.themeColorSet = m_checkThemeColor->isChecked();
    m_values.themeColor = m_themeColor;
}

CTextToCopyDialog::CTextToCopyDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* edit = new QPlainTextEdit(text, this);
    edit->setObjectName(QStringLiteral("text"));
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setMinimumSize(560, 140);
    edit->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit);
    layout->addWidget(buttons);
}
