// The rotate dialog.
#include "ui/dialogs/rotate_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "forms/antialias_methods.h"
#include "forms/rotate_values.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"

CRotate::CRotate(CRotateValues& values, QWidget* parent) : QDialog(parent), m_values(values) {
    setWindowTitle(QStringLiteral("Rotate"));
    // 'g' with 15 significant digits shows the angle without trailing zeros. For example, 90.0
    // shows as 90 and 22.5 as 22.5.
    m_editAngle = new QLineEdit(QString::number(m_values.angle, 'g', 15), this);
    m_editAngle->setObjectName(QStringLiteral("angle"));
    m_editAngle->setValidator(MakeAngleValidator(this));
    m_editAngle->selectAll();  // typing replaces the starting angle
    m_checkKeepSize = new QCheckBox(QStringLiteral("&Do not resize image"), this);
    m_checkKeepSize->setObjectName(QStringLiteral("keepSize"));
    m_checkKeepSize->setChecked(m_values.keepSize);
    m_comboMethod = new QComboBox(this);
    m_comboMethod->setObjectName(QStringLiteral("method"));

    auto* angleLabel = new QLabel(QStringLiteral("&Rotation angle (degrees):"), this);
    angleLabel->setBuddy(m_editAngle);
    auto* methodLabel = new QLabel(QStringLiteral("&Antialias method:"), this);
    methodLabel->setBuddy(m_comboMethod);
    auto* fields = new QVBoxLayout;
    fields->addWidget(angleLabel);
    fields->addWidget(m_editAngle);
    fields->addWidget(m_checkKeepSize);
    fields->addSpacing(6);
    fields->addWidget(methodLabel);
    fields->addWidget(m_comboMethod);
    fields->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(MakeDialogButtons(this, Qt::Vertical, HELP_ROTATE));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Dialog shown: the methods, "No Antialias" chosen.
    for (const CAntialiasMethod& method : kAntialiasMethods)
        m_comboMethod->addItem(QString::fromLatin1(method.text));
    // OnInitDialog runs after the combo is filled and before its index is set, and the change
    // handler is connected last, so this start-up selection does not call OnMethodSelected.
    m_values.OnInitDialog();
    m_comboMethod->setCurrentIndex(AntialiasIndexFromMethod(m_values.method));
    connect(m_comboMethod, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_values.OnMethodSelected(index); });
}

void CRotate::accept() {
    // OnOK parses the angle text. If it refuses, the dialog stays open, the box is refused with
    // the number message, and keepSize is not stored either.
    if (!m_values.OnOK(m_editAngle->text().toStdString())) {
        RefuseField(this, m_editAngle, kEnterNumberText);
        return;
    }
    // keepSize is written only after the angle has been accepted.
    m_values.keepSize = m_checkKeepSize->isChecked();
    QDialog::accept();
}
