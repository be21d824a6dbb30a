// The resample dialog.
#include "ui/dialogs/resample_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "forms/antialias_methods.h"
#include "forms/resample_fields.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"

namespace {

// Builds one of the four size boxes: a named line edit whose validator limits what can be typed
// into it.
QLineEdit* MakeField(const char* name, QValidator* validator, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(validator);
    return edit;
}

}  // namespace

CResample::CResample(CResampleFields& fields, QWidget* parent) : QDialog(parent), m_fields(fields) {
    setWindowTitle(QStringLiteral("Resample"));
    m_editWidth = MakeField("width", MakeDigitsValidator(this), this);
    m_editHeight = MakeField("height", MakeDigitsValidator(this), this);
    m_editWidthPercent = MakeField("widthPercent", MakePercentValidator(this), this);
    m_editHeightPercent = MakeField("heightPercent", MakePercentValidator(this), this);
    m_checkKeepAspect = new QCheckBox(QStringLiteral("&Keep aspect ratio"), this);
    m_checkKeepAspect->setObjectName(QStringLiteral("keepAspect"));
    m_listPresets = new QListWidget(this);
    m_listPresets->setObjectName(QStringLiteral("presets"));
    m_comboMethod = new QComboBox(this);
    m_comboMethod->setObjectName(QStringLiteral("method"));

    // Size in pixels and in percent, side by side.
    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel(QStringLiteral("Pixels"), this), 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("Percent"), this), 0, 2);
    auto* widthLabel = new QLabel(QStringLiteral("&Width:"), this);
    widthLabel->setBuddy(m_editWidth);
    auto* heightLabel = new QLabel(QStringLiteral("H&eight:"), this);
    heightLabel->setBuddy(m_editHeight);
    sizes->addWidget(widthLabel, 1, 0);
    sizes->addWidget(m_editWidth, 1, 1);
    sizes->addWidget(m_editWidthPercent, 1, 2);
    sizes->addWidget(heightLabel, 2, 0);
    sizes->addWidget(m_editHeight, 2, 1);
    sizes->addWidget(m_editHeightPercent, 2, 2);
    // The keep-aspect box spans both the pixel and the percent columns, under the height row.
    sizes->addWidget(m_checkKeepAspect, 3, 1, 1, 2);
    // The percent boxes stand under "Percent", beside the size's own label.
    m_editWidthPercent->setAccessibleName(QStringLiteral("Width in percent"));
    m_editHeightPercent->setAccessibleName(QStringLiteral("Height in percent"));

    auto* presetLabel = new QLabel(QStringLiteral("&Presets:"), this);
    presetLabel->setBuddy(m_listPresets);
    // Screen readers take a list's name from the list alone, not from its label.
    m_listPresets->setAccessibleName(QStringLiteral("Presets"));
    auto* methodLabel = new QLabel(QStringLiteral("&Antialias method:"), this);
    methodLabel->setBuddy(m_comboMethod);
    auto* presets = new QVBoxLayout;
    presets->addWidget(presetLabel);
    presets->addWidget(m_listPresets);

    auto* top = new QHBoxLayout;
    // The size grid takes the spare width, while the presets list keeps the width capped below.
    top->addLayout(sizes, 1);
    top->addLayout(presets);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(methodLabel);
    left->addWidget(m_comboMethod);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    QDialogButtonBox* buttons = MakeDialogButtons(this, Qt::Vertical, HELP_RESAMPLE);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Dialog shown: the presets, the methods, the starting size.
    for (const std::string& preset : CResampleFields::Presets())
        m_listPresets->addItem(QString::fromStdString(preset));
    // The list is capped to its widest entry plus both frame edges and 24 pixels, and to the
    // height of all rows, each taken as tall as the first. For example, 5 rows of 16 with a frame
    // of 1 give 82.
    m_listPresets->setMaximumWidth(m_listPresets->sizeHintForColumn(0) +
                                   2 * m_listPresets->frameWidth() + 24);
    m_listPresets->setMaximumHeight(m_listPresets->sizeHintForRow(0) * m_listPresets->count() +
                                    2 * m_listPresets->frameWidth());
    for (const CAntialiasMethod& method : kAntialiasMethods)
        m_comboMethod->addItem(QString::fromLatin1(method.text));
    // OnInitDialog runs after both lists are filled and before any control is set from the fields,
    // so the method, the check box and the four texts show what it computed.
    m_fields.OnInitDialog();
    // The currentIndexChanged connection is made only at the end, so this start-up selection does
    // not reach OnMethodSelected.
    m_comboMethod->setCurrentIndex(AntialiasIndexFromMethod(m_fields.method));
    m_checkKeepAspect->setChecked(m_fields.m_bKeepAspect);
    ShowFields();

    // Tab follows the grid row by row (width pixels, width percent, height pixels, height
    // percent), then the check box, list and combo, rather than the creation order.
    QWidget* const order[] = {m_editWidth,         m_editWidthPercent, m_editHeight,
                              m_editHeightPercent, m_checkKeepAspect,  m_listPresets,
                              m_comboMethod};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Only the two pixel boxes get the filter, so only they select all on focus.
    for (QLineEdit* edit : {m_editWidth, m_editHeight})
        edit->installEventFilter(this);

    // Only what the person types reaches the handlers (textEdited is not emitted
    // for setText), so the fields never set each other off.
    connect(m_editWidth, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The handler gets the raw text. The other boxes are then refreshed from the fields, but
        // the box being typed in is skipped, so its caret and partial text survive.
        m_fields.OnWidthEdited(text.toStdString());
        ShowFields(m_editWidth);
    });
    connect(m_editHeight, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_fields.OnHeightEdited(text.toStdString());
        ShowFields(m_editHeight);
    });
    connect(m_editWidthPercent, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_fields.OnWidthPercentEdited(text.toStdString());
        ShowFields(m_editWidthPercent);
    });
    connect(m_editHeightPercent, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_fields.OnHeightPercentEdited(text.toStdString());
        ShowFields(m_editHeightPercent);
    });
    // clicked, unlike toggled, fires only for the person's own clicks, so setChecked from here or
    // from OnPresetChosen never reaches OnKeepAspectChanged.
    connect(m_checkKeepAspect, &QCheckBox::clicked, this, [this](bool checked) {
        m_fields.OnKeepAspectChanged(checked);
        ShowFields();
    });
    // A preset is chosen when it is selected: the focus coming to the list (Tab, its
    // access key) only marks its first entry and chooses nothing.
    connect(m_listPresets, &QListWidget::itemSelectionChanged, this, [this] {
        // A selection that has become empty chooses nothing.
        if (!m_listPresets->selectedItems().isEmpty())
            OnPresetChosen(m_listPresets->currentRow());
    });
    // A click on the preset already chosen chooses it again.
    connect(m_listPresets, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OnPresetChosen(m_listPresets->row(item)); });
    // The first click of a double-click has already selected and clicked the preset, so its sizes
    // are in the boxes when accept reads them.
    connect(m_listPresets, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(m_comboMethod, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_fields.OnMethodSelected(index); });
}

// Comparing before setText leaves a box whose text is unchanged with its caret and selection as
// they were.
void CResample::ShowFields(const QLineEdit* except) {
    const std::pair<QLineEdit*, const std::string*> fields[] = {
        {m_editWidth, &m_fields.m_strWidth},
        {m_editHeight, &m_fields.m_strHeight},
        {m_editWidthPercent, &m_fields.m_strWidthPercent},
        {m_editHeightPercent, &m_fields.m_strHeightPercent},
    };
    for (const auto& [edit, text] : fields) {
        const QString shown = QString::fromStdString(*text);
        if (edit != except && edit->text() != shown)
            edit->setText(shown);
    }
}

void CResample::OnPresetChosen(int row) {
    // currentRow is -1 when no row is current, and that case is ignored.
    if (row < 0)
        return;
    m_fields.OnPresetSelected(row);
    // The blocker keeps the check box silent while it follows the preset's aspect choice.
    const QSignalBlocker blocker(m_checkKeepAspect);
    m_checkKeepAspect->setChecked(m_fields.m_bKeepAspect);
    ShowFields();
    // Moving the focus to the width box makes the event filter select its whole text, ready for
    // typing over.
    m_editWidth->setFocus(Qt::OtherFocusReason);
}

void CResample::accept() {
    // What the boxes hold now is what counts.
    m_fields.m_strWidth = m_editWidth->text().toStdString();
    m_fields.m_strHeight = m_editHeight->text().toStdString();
    m_fields.m_strWidthPercent = m_editWidthPercent->text().toStdString();
    m_fields.m_strHeightPercent = m_editHeightPercent->text().toStdString();
    // OnOK sorts the outcome into one case per field, plus a zero size. Only Ok closes the dialog;
    // every other case returns with it still open.
    switch (m_fields.OnOK()) {
        case EResampleAccept::Ok:
            QDialog::accept();
            return;
        case EResampleAccept::BadWidth:
            // Pixel boxes are refused with the whole-number message, percent boxes with the number
            // message.
            RefuseField(this, m_editWidth, kEnterIntegerText);
            return;
        case EResampleAccept::BadHeight:
            RefuseField(this, m_editHeight, kEnterIntegerText);
            return;
        case EResampleAccept::BadWidthPercent:
            RefuseField(this, m_editWidthPercent, kEnterNumberText);
            return;
        case EResampleAccept::BadHeightPercent:
            RefuseField(this, m_editHeightPercent, kEnterNumberText);
            return;
        case EResampleAccept::ZeroSize:
            QMessageBox::warning(this, QString::fromLatin1(kResampleCaption),
                                 QString::fromLatin1(kResampleZeroSizeText));
            // The width box takes the focus if the parsed width is zero or less, otherwise the
            // height box does, and its text is selected for retyping.
            QLineEdit* zero = m_fields.width <= 0 ? m_editWidth : m_editHeight;
            zero->setFocus(Qt::OtherFocusReason);
            zero->selectAll();
            return;
    }
}

bool CResample::eventFilter(QObject* watched, QEvent* event) {
    // A size field that gets the focus has its whole text selected, also when a
    // click gave it the focus (the click's own caret placement comes first).
    if (event->type() == QEvent::FocusIn) {
        // The filter is installed only on the two pixel boxes, so the watched object here is one
        // of them.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Selecting is posted with a zero timer so that it runs after the focus change and any
        // mouse press are handled. Done at once, a click's caret placement would drop the
        // selection.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    // The event is passed on, not consumed, so the box still handles its own focus.
    return QDialog::eventFilter(watched, event);
}
