// The Create Icon Sizes dialog.
#include "ui/dialogs/size_set_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "forms/size_set_values.h"
#include "ops/size_set.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"

namespace {

// Joins a preset's sizes with comma and space for its button label. A preset with no sizes gives
// an empty text, so the label ends in "()".
QString SizesText(const CSizePreset& preset) {
    QStringList sizes;
    for (const int size : PresetSizes(preset))
        sizes << QString::number(size);
    return sizes.join(QStringLiteral(", "));
}

}  // namespace

CSizeSetDialog::CSizeSetDialog(CSizeSetValues& values, QWidget* parent)
    : QDialog(parent), m_values(values) {
    setWindowTitle(QStringLiteral("Create Icon Sizes"));
    auto* group = new QGroupBox(QStringLiteral("Sizes"), this);
    auto* choices = new QVBoxLayout(group);
    m_choices = new QButtonGroup(this);
    // Button ids are the presets' positions in kSizePresets, counting from 0, and the custom
    // button takes the next id. m_values.preset holds one of these ids.
    int id = 0;
    for (const CSizePreset& preset : kSizePresets) {
        auto* button =
            new QRadioButton(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(preset.m_pszTitle),
                                                           SizesText(preset)),
                             group);
        button->setObjectName(QString::fromLatin1(preset.m_pszName));
        m_choices->addButton(button, id++);
        choices->addWidget(button);
    }
    auto* custom = new QRadioButton(QStringLiteral("&Custom:"), group);
    custom->setObjectName(QStringLiteral("custom"));
    m_choices->addButton(custom, id);
    m_editCustom = new QLineEdit(group);
    m_editCustom->setObjectName(QStringLiteral("customSizes"));
    // The placeholder shows the expected format only while the box is empty.
    m_editCustom->setPlaceholderText(QStringLiteral("16, 32, 48"));
    m_editCustom->setAccessibleName(QStringLiteral("Custom sizes"));
    auto* customRow = new QHBoxLayout;
    customRow->addWidget(custom);
    customRow->addWidget(m_editCustom, 1);
    choices->addLayout(customRow);

    m_checkSharpen = new QCheckBox(QStringLiteral("&Sharpen small sizes"), this);
    m_checkSharpen->setObjectName(QStringLiteral("sharpen"));
    m_checkSharpen->setChecked(m_values.sharpen);
    m_checkLowDepth =
        new QCheckBox(QStringLiteral("Also &8-bit and 4-bit versions of 16, 32 and 48"), this);
    m_checkLowDepth->setObjectName(QStringLiteral("lowDepth"));
    m_checkLowDepth->setChecked(m_values.lowDepth);

    auto* fields = new QVBoxLayout;
    fields->addWidget(group);
    fields->addWidget(m_checkSharpen);
    fields->addWidget(m_checkLowDepth);
    // One set from all the selected items: each size from the best of their pages.
    m_checkTogether =
        new QCheckBox(QStringLiteral("Make the sizes from all selected items &together"), this);
    m_checkTogether->setObjectName(QStringLiteral("together"));
    m_checkTogether->setChecked(m_values.together);
    fields->addWidget(m_checkTogether);
    // Pixel fit.
    m_checkPixelFit = new QCheckBox(QStringLiteral("Fit edges to the &pixel grid"), this);
    m_checkPixelFit->setObjectName(QStringLiteral("pixelFit"));
    m_checkPixelFit->setToolTip(
        QStringLiteral("Sizes of 48 pixels and less drawn from an SVG file get their straight "
                       "edges on whole pixels."));
    m_checkPixelFit->setChecked(m_values.pixelFit);
    fields->addWidget(m_checkPixelFit);
    fields->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(MakeDialogButtons(this, Qt::Vertical, HELP_SIZE_SET));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The remembered choice is checked and has the focus.
    QAbstractButton* chosen = m_choices->button(m_values.preset);
    // A stored preset that matches no button id, such as a negative one or one past custom, falls
    // back to the first preset.
    if (!chosen)
        chosen = m_choices->button(0);
    chosen->setChecked(true);
    chosen->setFocus(Qt::OtherFocusReason);
    // The remembered custom list is filled in even when a preset is chosen, so switching to custom
    // shows it.
    m_editCustom->setText(QString::fromStdString(FormatSizeList(m_values.customSizes)));
    // The box starts enabled only when custom is already checked, because the toggled connection
    // below is made after setChecked, and from then on it follows the custom button.
    m_editCustom->setEnabled(custom->isChecked());
    connect(custom, &QRadioButton::toggled, m_editCustom, &QLineEdit::setEnabled);
}

void CSizeSetDialog::accept() {
    // The checked id is stored before OnOK runs, so it stays stored even when the custom text is
    // refused and the dialog remains open.
    m_values.preset = m_choices->checkedId();
    if (!m_values.OnOK(m_editCustom->text().toStdString())) {
        RefuseField(this, m_editCustom, "Please enter sizes from 1 to 1024 separated by commas.");
        return;
    }
    // The four check boxes are written only once the sizes have been accepted.
    m_values.sharpen = m_checkSharpen->isChecked();
    m_values.lowDepth = m_checkLowDepth->isChecked();
    m_values.together = m_checkTogether->isChecked();
    m_values.pixelFit = m_checkPixelFit->isChecked();
    QDialog::accept();
}
