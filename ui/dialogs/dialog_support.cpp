// Shared dialog pieces.
#include "ui/dialogs/dialog_support.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "forms/resample_fields.h"

namespace {

class CPercentValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return CResampleFields::IsAcceptablePercentText(input.toStdString()) ? Acceptable : Invalid;
    }
};

}  // namespace

QDialogButtonBox* MakeDialogButtons(QDialog* dialog, Qt::Orientation orientation,
                                    const std::function<void()>& onHelp) {
    auto* box = new QDialogButtonBox(orientation, dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    ok->setObjectName(QStringLiteral("ok"));
    if (onHelp) {
        QPushButton* help = box->addButton(QStringLiteral("&Help..."), QDialogButtonBox::HelpRole);
        help->setObjectName(QStringLiteral("help"));
        QObject::connect(box, &QDialogButtonBox::helpRequested, dialog, onHelp);
    }
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

void RefuseField(QWidget* dialog, QLineEdit* field, const char* text) {
    QMessageBox::warning(dialog, QStringLiteral("Velmora"), QString::fromLatin1(text));
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

QValidator* MakeDigitsValidator(QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

QValidator* MakePercentValidator(QObject* parent) {
    return new CPercentValidator(parent);
}

QValidator* MakeAngleValidator(QObject* parent) {
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), parent);
}

bool ChooseColorFull(QWidget* parent, kit::Color initial, kit::Color& chosen) {
    const QColor start(kit::ColorRed(initial), kit::ColorGreen(initial), kit::ColorBlue(initial));
    const QColor color = QColorDialog::getColor(start, parent, QStringLiteral("Color"));
    if (!color.isValid())
        return false;
    chosen = kit::MakeColor(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                            static_cast<uint8_t>(color.blue()));
    return true;
}
