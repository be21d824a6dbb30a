// The JPEG settings dialog.
#include "ui/dialogs/jpeg_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "forms/jpeg_values.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"

// The dialog holds a reference to the caller's values. The constructor only reads them and accept
// alone writes them back, so the values must outlive the dialog.
CJpegDialog::CJpegDialog(CJpegValues& values, QWidget* parent) : QDialog(parent), m_values(values) {
    setWindowTitle(QStringLiteral("JPEG Settings"));
    m_sliderCompression = new QSlider(Qt::Horizontal, this);
    m_sliderCompression->setObjectName(QStringLiteral("compression"));
    // The slider covers 0 to 100. QSlider clamps a stored compression outside that range when
    // setValue shows it, and accept then stores the clamped value.
    m_sliderCompression->setRange(0, 100);
    m_sliderCompression->setTickPosition(QSlider::NoTicks);
    m_sliderCompression->setMinimumWidth(220);
    m_sliderCompression->setValue(m_values.m_nCompression);
    m_pLevel = new QLabel(this);
    m_pLevel->setObjectName(QStringLiteral("level"));
    m_pLevel->setBuddy(m_sliderCompression);
    // The label is filled by hand here because the setValue above ran before the valueChanged
    // connection existed, so no signal set it.
    m_pLevel->setText(QString::fromStdString(FormatCompressionLabel(m_sliderCompression->value())));
    m_checkProgressive = new QCheckBox(QStringLiteral("&Progessive"), this);
    m_checkProgressive->setObjectName(QStringLiteral("progressive"));
    m_checkProgressive->setChecked(m_values.m_bProgressive);
    m_checkOptimize = new QCheckBox(QStringLiteral("&Optimize"), this);
    m_checkOptimize->setObjectName(QStringLiteral("optimize"));
    m_checkOptimize->setChecked(m_values.m_bOptimize);
    // From here on, every slider move, by mouse or keys, rewrites the label through the same
    // formatter.
    connect(m_sliderCompression, &QSlider::valueChanged, this, [this](int position) {
        m_pLevel->setText(QString::fromStdString(FormatCompressionLabel(position)));
    });

    auto* slider = new QGridLayout;
    slider->addWidget(m_pLevel, 0, 0, 1, 3, Qt::AlignHCenter);
    slider->addWidget(new QLabel(QStringLiteral("Best Quality"), this), 1, 0);
    slider->addWidget(m_sliderCompression, 1, 1);
    slider->addWidget(new QLabel(QStringLiteral("Best Compression"), this), 1, 2);
    // Only the slider's column stretches, so the two end labels keep their natural widths beside
    // it.
    slider->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(slider);
    layout->addWidget(m_checkProgressive);
    layout->addWidget(m_checkOptimize);
    layout->addSpacing(6);
    layout->addWidget(MakeDialogButtons(this, Qt::Horizontal, HELP_EXPORT_FORMATS));
    // SetFixedSize locks the dialog to its layout's size hint, so the window cannot be resized by
    // hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// All three controls are copied into the values before QDialog::accept closes the dialog, so the
// caller sees the new values once exec returns.
void CJpegDialog::accept() {
    m_values.m_nCompression = m_sliderCompression->value();
    m_values.m_bProgressive = m_checkProgressive->isChecked();
    m_values.m_bOptimize = m_checkOptimize->isChecked();
    QDialog::accept();
}
