// The icon set dialog and the dialog of text to copy.
#include "ui/dialogs/icon_set_dialog.h"

#include <QCheckBox>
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
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // Pixel fit.
    m_checkPixelFit = new QCheckBox(QStringLiteral("Fit edges to the &pixel grid"), this);
    m_checkPixelFit->setObjectName(QStringLiteral("pixelFit"));
    m_checkPixelFit->setToolTip(
        QStringLiteral("Sizes of 48 pixels and less drawn from an SVG file get their straight "
                       "edges on whole pixels."));
    m_checkPixelFit->setChecked(values.pixelFit);
    layout->addWidget(m_checkPixelFit);
    layout->addWidget(MakeDialogButtons(this, Qt::Horizontal, HELP_ICON_SET));
}

void CIconSetDialog::ShowColor() {
    const QString name = QStringLiteral("#%1%2%3")
                             .arg(kit::ColorRed(m_color), 2, 16, QLatin1Char('0'))
                             .arg(kit::ColorGreen(m_color), 2, 16, QLatin1Char('0'))
                             .arg(kit::ColorBlue(m_color), 2, 16, QLatin1Char('0'));
    m_buttonColor->setText(name);
    m_buttonColor->setAccessibleDescription(name);
    // Black or white text, whichever reads better on the colour.
    const QColor fill(name);
    const QColor text = ContrastRatio(fill, Qt::black) >= ContrastRatio(fill, Qt::white)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    m_buttonColor->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2").arg(name, text.name()));
}

void CIconSetDialog::accept() {
    bool any = false;
    for (QCheckBox* check : m_checks)
        any = any || check->isChecked();
    const char* refusal = !any                             ? "Please choose at least one target."
                          : m_editName->text().isEmpty()   ? "Please enter a name."
                          : m_editFolder->text().isEmpty() ? "Please choose a folder."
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
    m_values.pixelFit = m_checkPixelFit->isChecked();
    QDialog::accept();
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
