// The icon set dialog and the dialog of text to copy.
#include "ui/dialogs/icon_set_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forms/icon_set_values.h"
#include "io/icon_set.h"
#include "seam/user_interface.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"
#include "ui/list/readable_color.h"

namespace {

// This count must match the six check boxes in m_checks and the six flag pointers in TargetFlag.
constexpr int kTargetCount = 6;
// The targets listed as check boxes, in this order (the Store's box is with its options).
constexpr IconSetTarget kListedTargets[kTargetCount] = {
    IconSetTarget::Favicon, IconSetTarget::Windows, IconSetTarget::Macos,
    IconSetTarget::Linux,   IconSetTarget::Android, IconSetTarget::Ios};

// Searches the target table by the id at that index. When no entry has that id, it returns the
// table's first entry.
const CIconSetTargetEntry& ListedTarget(int index) {
    for (const CIconSetTargetEntry& entry : GetIconSetTargets())
        if (entry.id == kListedTargets[index])
            return entry;
    return GetIconSetTargets().front();
}

// The flags follow the order of kListedTargets, so index i here and m_checks[i] refer to the same
// target; index must be 0 to 5.
bool* TargetFlag(CIconSetValues& values, int index) {
    bool* flags[kTargetCount] = {&values.favicon,    &values.windows, &values.macos,
                                 &values.linuxTheme, &values.android, &values.ios};
    return flags[index];
}

// Each channel becomes two lowercase hex digits, zero-padded; red 10, green 200 and blue 0 give
// "#0ac800".
QString ColorCode(uint32_t color) {
    return QStringLiteral("#%1%2%3")
        .arg(kit::ColorRed(color), 2, 16, QLatin1Char('0'))
        .arg(kit::ColorGreen(color), 2, 16, QLatin1Char('0'))
        .arg(kit::ColorBlue(color), 2, 16, QLatin1Char('0'));
}

// The button shows the colour and its code, in black or white, whichever reads better.
void PaintColorButton(QPushButton* button, uint32_t color) {
    const QString name = ColorCode(color);
    button->setText(name);
    button->setAccessibleDescription(name);
    // QColor parses the "#rrggbb" text back into the same colour.
    const QColor fill(name);
    // The text colour with the higher contrast against the fill wins; a tie goes to black.
    const QColor text = ContrastRatio(fill, Qt::black) >= ContrastRatio(fill, Qt::white)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(name, text.name()));
}

}  // namespace

// m_color and m_androidColor are working copies. The values are written only in accept(), so
// Cancel leaves them as they were.
CIconSetDialog::CIconSetDialog(CIconSetValues& values, CUserInterface& ui, QWidget* parent)
    : QDialog(parent),
      m_values(values),
      m_ui(ui),
      m_color(values.background),
      m_androidColor(values.androidBackground) {
    setWindowTitle(QStringLiteral("Export Icon Set"));
    auto* targets = new QVBoxLayout;
    for (int i = 0; i < kTargetCount; ++i) {
        // The boxes are created in kListedTargets order, and each is checked from its matching
        // flag.
        m_checks[i] = new QCheckBox(QString::fromUtf8(ListedTarget(i).title), this);
        m_checks[i]->setObjectName(QString::fromUtf8(ListedTarget(i).name));
        m_checks[i]->setChecked(*TargetFlag(values, i));
        targets->addWidget(m_checks[i]);
    }
    m_editName = new QLineEdit(QString::fromStdString(values.name), this);
    m_editName->setObjectName(QStringLiteral("name"));
    m_buttonColor = new QPushButton(this);
    m_buttonColor->setObjectName(QStringLiteral("background"));
    // The button shows the colour and its code; its name says what it is for.
    m_buttonColor->setAccessibleName(QStringLiteral("Favicon background"));
    m_buttonColor->setToolTip(QStringLiteral("Also the background of the opaque iOS icons."));
    ShowColor();
    // The colour changes only when ChooseColor returns true; the current colour is passed in as
    // the preset.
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
    // The chooser is handed the typed folder text. The field is overwritten only on a result of 1;
    // any other result keeps what was typed.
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
    // A separate label with a buddy is needed here: the row's field is a layout, which cannot take
    // the label's access key.
    auto* folderLabel = new QLabel(QStringLiteral("&Folder:"), this);
    folderLabel->setBuddy(m_editFolder);
    form->addRow(folderLabel, folderRow);

    // The phone targets' options, after the controls every target shares.
    m_spinScale = new QSpinBox(this);
    m_spinScale->setObjectName(QStringLiteral("androidScale"));
    // The percentage runs from 10 to 200.
    m_spinScale->setRange(10, 200);
    m_spinScale->setSuffix(QStringLiteral(" %"));
    m_spinScale->setValue(values.androidScale);
    m_spinScale->setAccessibleName(QStringLiteral("Artwork in the safe zone"));
    // The Tab key reaches the field inside the spin box: it carries the name too.
    if (auto* field = m_spinScale->findChild<QLineEdit*>())
        field->setAccessibleName(m_spinScale->accessibleName());
    m_spinScale->setToolTip(
        QStringLiteral("100 % fits the artwork in the central circle that no launcher cuts."));
    m_buttonAndroidColor = new QPushButton(this);
    m_buttonAndroidColor->setObjectName(QStringLiteral("androidBackground"));
    m_buttonAndroidColor->setAccessibleName(QStringLiteral("Android background"));
    PaintColorButton(m_buttonAndroidColor, m_androidColor);
    connect(m_buttonAndroidColor, &QPushButton::clicked, this, [this] {
        kit::Color chosen = m_androidColor;
        if (m_ui.ChooseColor(m_androidColor, chosen)) {
            m_androidColor = chosen;
            PaintColorButton(m_buttonAndroidColor, m_androidColor);
        }
    });
    // In each source list, item 0 stands for source -1 and item k+1 for sourceNames[k]; accept()
    // subtracts 1 to map back.
    m_comboForeground =
        MakeSourceCombo("foregroundSource", "Adaptive foreground", values.foregroundSource);
    m_comboMonochrome =
        MakeSourceCombo("monochromeSource", "Monochrome layer", values.monochromeSource);
    m_comboDark = MakeSourceCombo("darkSource", "iOS dark icon", values.darkSource);
    m_comboTinted = MakeSourceCombo("tintedSource", "iOS tinted icon", values.tintedSource);
    m_checkLegacy =
        new QCheckBox(QStringLiteral("Also the &classic iOS sizes (iPhone, iPad)"), this);
    m_checkLegacy->setObjectName(QStringLiteral("iosLegacy"));
    m_checkLegacy->setChecked(values.iosLegacy);

    auto* phones = new QGroupBox(QStringLiteral("Android and iOS"), this);
    auto* phoneForm = new QFormLayout(phones);
    phoneForm->addRow(QStringLiteral("Artwork in the safe &zone:"), m_spinScale);
    phoneForm->addRow(QStringLiteral("Android bac&kground:"), m_buttonAndroidColor);
    phoneForm->addRow(QStringLiteral("Adapti&ve foreground:"), m_comboForeground);
    phoneForm->addRow(QStringLiteral("Monochrome la&yer:"), m_comboMonochrome);
    // Every letter of this label is another control's access key; Tab reaches it.
    phoneForm->addRow(QStringLiteral("iOS dark icon:"), m_comboDark);
    phoneForm->addRow(QStringLiteral("iOS &tinted icon:"), m_comboTinted);
    phoneForm->addRow(m_checkLegacy);
    // Called after the phone rows are built, but it appends to targets and form: the Store box
    // comes after the six targets, and the macOS and manifest rows come after the folder row.
    // accept() relies on the pointers set here.
    AddStoreGridAndManifestControls(targets, form);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(phones);
    // Pixel fit (P is the web manifest's display).
    m_checkPixelFit = new QCheckBox(QStringLiteral("Fit edges to the pi&xel grid"), this);
    m_checkPixelFit->setObjectName(QStringLiteral("pixelFit"));
    m_checkPixelFit->setToolTip(
        QStringLiteral("Sizes of 48 pixels and less drawn from an SVG file get their straight "
                       "edges on whole pixels."));
    m_checkPixelFit->setChecked(values.pixelFit);
    layout->addWidget(m_checkPixelFit);
    // OK is connected to accept(), which runs the override below.
    layout->addWidget(MakeDialogButtons(this, Qt::Horizontal, HELP_ICON_SET));
}

QComboBox* CIconSetDialog::MakeSourceCombo(const char* name, const char* label, int chosen) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromUtf8(name));
    // Screen readers read a list's name, not its label.
    combo->setAccessibleName(QString::fromUtf8(label));
    combo->addItem(QStringLiteral("(same as the icon)"));
    for (const std::string& source : m_values.sourceNames)
        combo->addItem(QString::fromStdString(source));
    // A chosen value outside the list falls back to item 0. With 3 sources, chosen 2 selects item
    // 3, while chosen 3 fails 4 < 4 and gives item 0.
    combo->setCurrentIndex(chosen >= 0 && chosen + 1 < combo->count() ? chosen + 1 : 0);
    return combo;
}

void CIconSetDialog::ShowColor() {
    PaintColorButton(m_buttonColor, m_color);
}

void CIconSetDialog::accept() {
    // The Store box counts as a target, so any is false only when all seven boxes are clear.
    bool any = m_checkStore->isChecked();
    for (QCheckBox* check : m_checks)
        any = any || check->isChecked();
    // The first failing check decides the message, in this order: target, name, folder, start URL.
    // The name and folder are not trimmed, so spaces pass; a start URL of only spaces is refused.
    const char* refusal = !any                             ? "Please choose at least one target."
                          : m_editName->text().isEmpty()   ? "Please enter a name."
                          : m_editFolder->text().isEmpty() ? "Please choose a folder."
                          : m_editStartUrl->text().trimmed().isEmpty()
                              ? "Please enter a start URL for the web manifest."
                              : nullptr;
    if (refusal) {
        QMessageBox::warning(this, QStringLiteral("Velmora"), QString::fromUtf8(refusal));
        // Nothing has been written yet, so a refusal leaves the values unchanged and the dialog
        // open.
        return;
    }
    // The checks, the working colours and the controls are copied into the values only once every
    // check has passed.
    for (int i = 0; i < kTargetCount; ++i)
        *TargetFlag(m_values, i) = m_checks[i]->isChecked();
    m_values.name = m_editName->text().toStdString();
    m_values.background = m_color;
    m_values.folder = m_editFolder->text().toStdString();
    AcceptStoreGridAndManifestControls();
    m_values.androidScale = m_spinScale->value();
    m_values.androidBackground = m_androidColor;
    // Subtracting 1 maps item 0 back to -1 and item k+1 back to source k.
    m_values.foregroundSource = m_comboForeground->currentIndex() - 1;
    m_values.monochromeSource = m_comboMonochrome->currentIndex() - 1;
    m_values.darkSource = m_comboDark->currentIndex() - 1;
    m_values.tintedSource = m_comboTinted->currentIndex() - 1;
    m_values.iosLegacy = m_checkLegacy->isChecked();
    m_values.pixelFit = m_checkPixelFit->isChecked();
    QDialog::accept();
}

void CIconSetDialog::AddStoreGridAndManifestControls(QVBoxLayout* targets, QFormLayout* form) {
    const CIconSetTargetEntry* store = FindIconSetTarget("store");
    // The Store's box gets its title and object name from the target table entry named "store",
    // and follows the six listed boxes.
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
    // The shadow box is enabled only while the grid box is checked, both at the start and on each
    // toggle. Its checked state is kept and saved either way.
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
    // For a combo that cannot be edited, a display text that matches no item leaves item 0,
    // "standalone", selected.
    m_comboDisplay->setCurrentText(QString::fromStdString(m_values.display));
    auto* displayLabel = new QLabel(QStringLiteral("Dis&play:"), this);
    displayLabel->setBuddy(m_comboDisplay);
    form->addRow(displayLabel, m_comboDisplay);
    // A working copy, like the other colours, written back in AcceptStoreGridAndManifestControls.
    m_themeColor = m_values.themeColor;
    m_checkThemeColor = new QCheckBox(QStringLiteral("Th&eme colour:"), this);
    m_checkThemeColor->setObjectName(QStringLiteral("themeColorSet"));
    m_checkThemeColor->setChecked(m_values.themeColorSet);
    m_buttonThemeColor = new QPushButton(this);
    m_buttonThemeColor->setObjectName(QStringLiteral("themeColor"));
    m_buttonThemeColor->setAccessibleName(QStringLiteral("Theme colour"));
    // The button is usable only while the check box is on; the colour is saved whether or not it
    // is checked.
    m_buttonThemeColor->setEnabled(m_values.themeColorSet);
    PaintColorButton(m_buttonThemeColor, m_themeColor);
    connect(m_checkThemeColor, &QCheckBox::toggled, m_buttonThemeColor, &QWidget::setEnabled);
    connect(m_buttonThemeColor, &QPushButton::clicked, this, [this] {
        kit::Color chosen = m_themeColor;
        if (m_ui.ChooseColor(m_themeColor, chosen)) {
            m_themeColor = chosen;
            PaintColorButton(m_buttonThemeColor, m_themeColor);
        }
    });
    // The check box itself serves as the row's label.
    form->addRow(m_checkThemeColor, m_buttonThemeColor);
}

void CIconSetDialog::AcceptStoreGridAndManifestControls() {
    m_values.store = m_checkStore->isChecked();
    m_values.macosGrid = m_checkMacosGrid->isChecked();
    m_values.macosShadow = m_checkMacosShadow->isChecked();
    // Trimmed here the same way accept() trims it before testing for an empty URL.
    m_values.startUrl = m_editStartUrl->text().trimmed().toStdString();
    // The display mode is stored as the item's text.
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
    // The text is read-only but can be selected by mouse and keyboard. Selecting all of it at the
    // start means one copy takes everything.
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without wrapping, each line stays whole and the view scrolls sideways instead.
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setMinimumSize(560, 140);
    edit->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it closes the dialog through reject(); nothing
    // leads to accept().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit);
    layout->addWidget(buttons);
}
