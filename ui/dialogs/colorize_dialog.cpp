// The colorize dialog and its swatch.
#include "ui/dialogs/colorize_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "forms/colorize_values.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"

namespace {

// Only the red, green and blue channels are read, so the QColor is always fully opaque.
QColor ToQColor(kit::Color color) {
    return QColor(kit::ColorRed(color), kit::ColorGreen(color), kit::ColorBlue(color));
}

// A sunken frame filled with the values' swatch colour.
class CColorSwatch : public QFrame {
public:
    // The swatch keeps a reference to the values, not a copy of a colour, so each repaint reads
    // the current SwatchColor(); the values must outlive the swatch.
    CColorSwatch(const CColorizeValues& values, QWidget* parent)
        : QFrame(parent), m_values(values) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMinimumSize(48, 48);
    }

protected:
    // The fill goes down first and the frame's sunken border is drawn over it; this painter is
    // ended before QFrame::paintEvent, which paints with a painter of its own on the same widget.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(contentsRect(), ToQColor(m_values.SwatchColor()));
        painter.end();
        QFrame::paintEvent(event);
    }

private:
    const CColorizeValues& m_values;
};

// The range runs from 0 to maximum, with a tick every kTickStep positions under the groove.
QSlider* MakeSlider(const char* name, int maximum, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(0, maximum);
    slider->setTickInterval(CColorizeValues::kTickStep);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setMinimumWidth(200);
    return slider;
}

}  // namespace

CColorize::CColorize(CColorizeValues& values, QWidget* parent) : QDialog(parent), m_values(values) {
    setWindowTitle(QStringLiteral("Colorize"));
    m_sliderHue = MakeSlider("hue", CColorizeValues::kHueMax, this);
    m_sliderSaturation = MakeSlider("saturation", CColorizeValues::kSaturationMax, this);
    m_sliderBlend = MakeSlider("blend", CColorizeValues::kBlendMax, this);
    m_pSwatch = new CColorSwatch(m_values, this);
    m_pSwatch->setObjectName(QStringLiteral("swatch"));
    m_pSwatch->setAccessibleName(QStringLiteral("Colour"));

    auto* sliders = new QGridLayout;
    // The '&' in each text is an access key, and setBuddy sends it to the slider on the same row.
    const std::pair<const char*, QSlider*> rows[] = {
        {"H&ue:", m_sliderHue}, {"&Saturation:", m_sliderSaturation}, {"&Blend:", m_sliderBlend}};
    int row = 0;
    for (const auto& [text, slider] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(slider);
        sliders->addWidget(label, row, 0);
        sliders->addWidget(slider, row, 1);
        ++row;
    }
    // The swatch with "&Color..." under it, beside the sliders.
    auto* color = new QPushButton(QStringLiteral("&Color..."), this);
    color->setObjectName(QStringLiteral("color"));
    connect(color, &QPushButton::clicked, this, &CColorize::OnColor);
    // The swatch spans rows 0 to 2 of column 2, beside the three slider rows, and the button takes
    // row 3 under it.
    sliders->addWidget(m_pSwatch, 0, 2, 3, 1);
    sliders->addWidget(color, 3, 2);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(sliders, 1);
    layout->addWidget(MakeDialogButtons(this, Qt::Vertical, HELP_COLORIZE));
    // F1 here opens the page in the help file's own window, as it always has.
    SetHelpKey(this, [this] { ShowColorizeKeyHelp(this); });
    // With a fixed size constraint the dialog takes its size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Dialog shown: blend at 50, hue and saturation from the colour.
    m_values.OnInitDialog();
    ShowPositions();
    // The handlers are connected only after the first positions are shown. Each slider move passes
    // its position to the values, then schedules a repaint of the swatch.
    connect(m_sliderHue, &QSlider::valueChanged, this, [this](int position) {
        m_values.OnHueMoved(position);
        m_pSwatch->update();
    });
    connect(m_sliderSaturation, &QSlider::valueChanged, this, [this](int position) {
        m_values.OnSaturationMoved(position);
        m_pSwatch->update();
    });
    connect(m_sliderBlend, &QSlider::valueChanged, this, [this](int position) {
        m_values.OnBlendMoved(position);
        m_pSwatch->update();
    });
}

// Each setValue runs under a QSignalBlocker. Without it, the valueChanged handlers would feed the
// positions back into OnHueMoved, OnSaturationMoved and OnBlendMoved.
void CColorize::ShowPositions() {
    const std::pair<QSlider*, int> positions[] = {{m_sliderHue, m_values.m_nHuePos},
                                                  {m_sliderSaturation, m_values.m_nSaturationPos},
                                                  {m_sliderBlend, m_values.m_nBlendPos}};
    for (const auto& [slider, position] : positions) {
        const QSignalBlocker blocker(slider);
        slider->setValue(position);
    }
    // One repaint after all three sliders are set.
    m_pSwatch->update();
}

QColor CColorize::SwatchColor() const {
    return ToQColor(m_values.SwatchColor());
}

void CColorize::OnColor() {
    // chosen starts at 0 and is used only when ChooseColorFull returns true; a cancel leaves the
    // values and sliders as they were.
    kit::Color chosen = 0;
    if (!ChooseColorFull(this, m_values.ColorDialogPreset(), chosen))
        return;
    m_values.OnColorChosen(chosen);
    ShowPositions();
}

void CColorize::accept() {
    // The values are finished before QDialog::accept, so they are final by the time exec returns
    // Accepted.
    m_values.OnOK();
    QDialog::accept();
}
