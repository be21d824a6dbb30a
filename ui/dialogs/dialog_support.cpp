// Shared dialog pieces.
#include "ui/dialogs/dialog_support.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "forms/resample_fields.h"
#include "ui/help/help_requests.h"

namespace {

// This validator returns only Acceptable or Invalid and never Intermediate. A line edit therefore
// refuses any keystroke that would make the text fail IsAcceptablePercentText. The cursor position
// is ignored.
class CPercentValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return CResampleFields::IsAcceptablePercentText(input.toStdString()) ? Acceptable : Invalid;
    }
};

// Watches the window's key presses: F1 without modifiers, pressed in the window or
// passed up by its focused control, shows the help.
class CHelpKey : public QObject {
public:
    // The filter is parented to the window, so it is deleted along with it. Its object name is how
    // SetHelpKey finds it again.
    CHelpKey(QWidget* window, std::function<void()> show)
        : QObject(window), m_show(std::move(show)) {
        setObjectName(QStringLiteral("helpKey"));
        window->installEventFilter(this);
    }

protected:
    // Only an unmodified F1 is consumed: returning true stops it there. Shift+F1 and every other
    // event go on to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                m_show();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_show;
};

}  // namespace

void SetHelpKey(QWidget* window, std::function<void()> show) {
    // delete on the null pointer that findChild returns when there is no filter is a no-op. When a
    // filter exists, deleting it leaves only the new one.
    delete window->findChild<QObject*>(QStringLiteral("helpKey"), Qt::FindDirectChildrenOnly);
    new CHelpKey(window, std::move(show));
}

void SetHelpKey(QWidget* window, int helpContext) {
    // The window pointer and the id are captured by value.
    SetHelpKey(window, [window, helpContext] { ShowContextHelp(window, helpContext); });
}

QDialogButtonBox* MakeDialogButtons(QDialog* dialog, Qt::Orientation orientation, int helpContext) {
    auto* box = new QDialogButtonBox(orientation, dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    ok->setObjectName(QStringLiteral("ok"));
    // A help context of 0 adds no Help button and no F1 handler.
    if (helpContext != 0) {
        QPushButton* help = box->addButton(QStringLiteral("&Help..."), QDialogButtonBox::HelpRole);
        help->setObjectName(QStringLiteral("help"));
        // The dialog is the connection's context, so the connection ends when the dialog is
        // destroyed.
        QObject::connect(box, &QDialogButtonBox::helpRequested, dialog,
                         [dialog, helpContext] { ShowContextHelp(dialog, helpContext); });
        SetHelpKey(dialog, helpContext);
    }
    // The roles given to the buttons decide which of these two signals each button emits.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// The warning box is modal; after it closes, the field gets the focus with its text selected, so
// typing replaces the text.
void RefuseField(QWidget* dialog, QLineEdit* field, const char* text) {
    QMessageBox::warning(dialog, QStringLiteral("Velmora"), QString::fromLatin1(text));
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

QValidator* MakeDigitsValidator(QObject* parent) {
    // The validator needs a full match, and the empty text matches too, so an empty field counts
    // as Acceptable.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

QValidator* MakePercentValidator(QObject* parent) {
    return new CPercentValidator(parent);
}

QValidator* MakeAngleValidator(QObject* parent) {
    // Texts such as "", "-", "." and "-1," match in full, so a field that passes this pattern may
    // still hold no number.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), parent);
}

bool ChooseColorFull(QWidget* parent, kit::Color initial, kit::Color& chosen) {
    const QColor start(kit::ColorRed(initial), kit::ColorGreen(initial), kit::ColorBlue(initial));
    const QColor color = QColorDialog::getColor(start, parent, QStringLiteral("Color"));
    // getColor returns an invalid colour when the dialog is cancelled; chosen is then left
    // untouched.
    if (!color.isValid())
        return false;
    // QColor channels run from 0 to 255, so each one fits uint8_t.
    chosen = kit::MakeColor(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                            static_cast<uint8_t>(color.blue()));
    return true;
}
