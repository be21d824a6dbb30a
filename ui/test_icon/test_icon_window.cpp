// The Test Icon window.
#include "ui/test_icon/test_icon_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "model/vector_source.h"
#include "ops/preview_geometry.h"
#include "ops/size_set.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/help/help_requests.h"
#include "ui/pictures/image_conversion.h"

namespace {

// kMargin is the space around each panel's contents; kGap separates pictures from their labels and
// one row from the next.
constexpr int kMargin = 12;
constexpr int kGap = 10;

const QString kFitTitle = QStringLiteral("Without and with pixel fit");

// The item made at its size without and with the pixel fit, when the fit applies to it.
bool MakeFitPair(const CIcoImage& item, QImage& plain, QImage& fitted) {
    // The larger side sets the square's size: a 24 x 32 item is made at 32 both times, without the
    // fit (made[0]) and with it (made[1]). It returns false when the fit does not apply, when
    // either make fails or when a conversion gives a null image; both outputs are already written
    // in that last case.
    const int size = static_cast<int>(std::max(item.width(), item.height()));
    if (!PixelFitApplies(item, size, {}))
        return false;
    CIcoImage made[2];
    std::string error;
    for (int i = 0; i < 2; ++i)
        if (!MakeSquareIcon(item, size, {.m_bPixelFit = i == 1}, made[i], error))
            return false;
    plain = ToDisplayImage(made[0]);
    fitted = ToDisplayImage(made[1]);
    return !plain.isNull() && !fitted.isNull();
}

// The right and bottom edges are exclusive (left plus width), unlike QRect::right(): QRect(10, 20,
// 100, 50) becomes {10, 20, 110, 70}.
CRect ToCRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

}  // namespace

// The drawing surface inside the scroll area.
class CTestIconCanvas : public QWidget {
public:
    // The canvas only paints; the layout it draws comes from the owner's Refresh.
    explicit CTestIconCanvas(CTestIconWindow& owner) : m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner.Paint(painter);
    }

private:
    CTestIconWindow& m_owner;
};

// Qt::Window makes it a separate top-level window with its own frame, while it still belongs to
// its parent.
CTestIconWindow::CTestIconWindow(CImageCollection& images, const CRowSelection& rows,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), m_images(images), m_rows(rows) {
    setWindowTitle(QStringLiteral("Test Icon"));
    setObjectName(QStringLiteral("testIcon"));
    m_pCanvas = new CTestIconCanvas(*this);
    m_pCanvas->setObjectName(QStringLiteral("canvas"));
    m_pCanvas->setAccessibleName(QStringLiteral("Test pictures"));
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidget(m_pCanvas);
    m_pScroll->setAccessibleName(QStringLiteral("Test pictures"));
    auto* about = new QLabel(QStringLiteral("The selected images on a light, a dark and a grey "
                                            "background; 16, 24 and 32 pixels also four times "
                                            "larger."),
                             this);
    about->setWordWrap(true);
    m_pHint = new QLabel(QStringLiteral("Select items in the list to test them."), this);
    m_pHint->setObjectName(QStringLiteral("hint"));
    m_pHint->setAlignment(Qt::AlignCenter);
    m_pHint->hide();
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("help"));
    connect(help, &QPushButton::clicked, this, [this] { ShowContextHelp(this, HELP_TEST_ICON); });
    SetHelpKey(this, HELP_TEST_ICON);
    auto* top = new QHBoxLayout;
    top->addWidget(about, 1);
    top->addWidget(help, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pHint);
    layout->addWidget(m_pScroll, 1);
    resize(560, 420);
}

// Panel 0 is light and 1 is dark; every other index is grey.
QColor CTestIconWindow::PanelColor(int panel) {
    switch (panel) {
        case 0:
            return {0xF3, 0xF3, 0xF3};
        case 1:
            return {0x20, 0x20, 0x20};
        default:
            return {0x80, 0x80, 0x80};
    }
}

QString CTestIconWindow::PanelTitle(int panel) {
    switch (panel) {
        case 0:
            return QStringLiteral("Light");
        case 1:
            return QStringLiteral("Dark");
        default:
            return QStringLiteral("Grey");
    }
}

QString CTestIconWindow::SizeText(int width, int height) {
    return QStringLiteral("%1 x %2").arg(width).arg(height);
}

// Both sides must be 16, 24 or 32: 16 x 32 is magnified, 16 x 20 and 48 x 48 are not.
bool CTestIconWindow::IsMagnified(int width, int height) {
    const auto small = [](int side) { return side == 16 || side == 24 || side == 32; };
    return small(width) && small(height);
}

// Refresh does nothing while the window is hidden, so the layout is rebuilt here when it appears.
void CTestIconWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

// Only a plain Escape closes the window; with a modifier held, the key goes to the base class.
void CTestIconWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CTestIconWindow::PlaceBeside(const QWidget& owner) {
    const QScreen* screen = owner.screen();
    if (!screen)
        return;
    // The window's frame is taken to be as thick as the owner's.
    const QRect ownerFrame = owner.frameGeometry();
    // The owner's frame minus its client area gives the decoration: a 810 x 630 frame round 800 x
    // 600 gives 10 x 30. A 560 x 420 window then asks for 570 x 450, and the placed frame is
    // shrunk back by the same amount before the resize, while move takes the frame's corner.
    const QSize decoration = ownerFrame.size() - owner.geometry().size();
    const QSize frameSize = size() + decoration;
    const CRect placed = PlaceBesideOwner(ToCRect(ownerFrame), frameSize.width(),
                                          frameSize.height(), ToCRect(screen->availableGeometry()));
    resize(QSize(placed.right - placed.left, placed.bottom - placed.top) - decoration);
    move(placed.left, placed.top);
}

void CTestIconWindow::Refresh() {
    if (!isVisible())
        return;
    m_shown.clear();
    m_fitImages[0] = m_fitImages[1] = QImage();
    QStringList described;
    // Selected rows map through their item data to indexes into the collection; a negative or
    // out-of-range index is skipped.
    for (const int row : m_rows.GetSelectedRows()) {
        const int index = m_rows.GetItemData(row);
        if (index < 0 || static_cast<size_t>(index) >= m_images.m_arrImages.size())
            continue;
        const CIcoImage& item = m_images.m_arrImages[static_cast<size_t>(index)];
        // The pixel fit pair is tried for each selected item until one succeeds, so it comes from
        // the first item the fit applies to.
        if (m_fitImages[0].isNull())
            MakeFitPair(item, m_fitImages[0], m_fitImages[1]);
        QImage image = ToDisplayImage(item);
        // An item whose conversion fails is left out of both the description and the layout.
        if (!image.isNull()) {
            described << SizeText(image.width(), image.height());
            m_shown.push_back({std::move(image), {}, {}, {}, {}});
        }
    }
    m_pHint->setVisible(m_shown.empty());
    m_pCanvas->setAccessibleDescription(described.join(QStringLiteral(", ")));
    // One column per panel under its heading: the items at their size, then the
    // magnified ones, each with its size to its right.
    const QFontMetrics metrics = m_pCanvas->fontMetrics();
    const auto labelFor = [&](const QRect& picture, const QString& text) {
        const QSize size(metrics.horizontalAdvance(text), metrics.height());
        return QRect(QPoint(picture.right() + 1 + kGap, picture.top()), size);
    };
    // The heading is as wide as the widest of the three panel titles, so each panel uses the same
    // layout.
    m_title = QRect(QPoint(kMargin, kMargin),
                    QSize(metrics.horizontalAdvance(PanelTitle(2)), metrics.height()));
    for (int panel = 0; panel < kPanels; ++panel)
        m_title.setWidth(std::max(m_title.width(), metrics.horizontalAdvance(PanelTitle(panel))));
    int y = m_title.bottom() + 1 + kGap;
    int width = m_title.width();
    // Rows stack downwards from y, each label to the right of its picture. A 32 x 32 picture at y
    // = 40 gets its label at x = 12 + 32 + 10 = 54, and y moves on by the taller of the picture
    // and the label, plus 10. width tracks the right edge of the furthest label.
    const auto place = [&](QRect& picture, QRect& label, QSize size, const QString& text) {
        picture = QRect(QPoint(kMargin, y), size);
        label = labelFor(picture, text);
        y += std::max(picture.height(), label.height()) + kGap;
        width = std::max(width, label.right() + 1 - kMargin);
    };
    for (CShown& shown : m_shown)
        place(shown.actual, shown.actualLabel, shown.image.size(),
              SizeText(shown.image.width(), shown.image.height()));
    // A second pass puts every magnified picture below all the actual-size ones.
    for (CShown& shown : m_shown) {
        if (IsMagnified(shown.image.width(), shown.image.height()))
            place(shown.magnified, shown.magnifiedLabel, shown.image.size() * kMagnification,
                  SizeText(shown.image.width(), shown.image.height()));
    }
    // The pixel fit's pair under its label, side by side.
    m_fitRects[0] = m_fitRects[1] = m_fitLabel = QRect();
    if (!m_fitImages[0].isNull()) {
        m_fitLabel = QRect(QPoint(kMargin, y),
                           QSize(metrics.horizontalAdvance(kFitTitle), metrics.height()));
        // Only half a gap separates the label from the pair it names.
        y += m_fitLabel.height() + kGap / 2;
        const QSize size = m_fitImages[0].size() * kMagnification;
        m_fitRects[0] = QRect(QPoint(kMargin, y), size);
        m_fitRects[1] = QRect(QPoint(m_fitRects[0].right() + 1 + kGap, y), size);
        y += size.height() + kGap;
        width = std::max({width, m_fitLabel.width(), m_fitRects[1].right() + 1 - kMargin});
    }
    // Nothing selected: no panels at all rather than three empty strips.
    m_panelSize = m_shown.empty() ? QSize() : QSize(width + 2 * kMargin, y - kGap + kMargin);
    // The canvas holds the panels side by side, and the scroll area scrolls over it; with nothing
    // shown it takes an invalid, empty size.
    m_pCanvas->resize(m_panelSize.width() * kPanels, m_panelSize.height());
    m_pCanvas->update();
}

// The index must be valid, since at() throws otherwise; each later panel is shifted right by one
// panel width.
QRect CTestIconWindow::ItemRect(int index, int panel) const {
    return m_shown.at(static_cast<size_t>(index)).actual.translated(panel * m_panelSize.width(), 0);
}

// Items that are not magnified give an empty rectangle.
QRect CTestIconWindow::MagnifiedRect(int index, int panel) const {
    const QRect& rect = m_shown.at(static_cast<size_t>(index)).magnified;
    return rect.isEmpty() ? QRect() : rect.translated(panel * m_panelSize.width(), 0);
}

QRect CTestIconWindow::TitleRect(int panel) const {
    return m_shown.empty() ? QRect() : m_title.translated(panel * m_panelSize.width(), 0);
}

QRect CTestIconWindow::SizeLabelRect(int index, int panel, bool magnified) const {
    const CShown& shown = m_shown.at(static_cast<size_t>(index));
    const QRect& rect = magnified ? shown.magnifiedLabel : shown.actualLabel;
    return rect.isEmpty() ? QRect() : rect.translated(panel * m_panelSize.width(), 0);
}

QRect CTestIconWindow::FitRect(bool fitted, int panel) const {
    const QRect& rect = m_fitRects[fitted ? 1 : 0];
    return rect.isEmpty() ? QRect() : rect.translated(panel * m_panelSize.width(), 0);
}

// Renders the canvas as it now stands into an ARGB32 image.
QImage CTestIconWindow::Grab() {
    return m_pCanvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

void CTestIconWindow::Paint(QPainter& painter) {
    // Nearest neighbour: the magnified pixels stay sharp squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int panel = 0; panel < kPanels; ++panel) {
        const int left = panel * m_panelSize.width();
        // With nothing shown, m_panelSize is empty, so the fill covers nothing and the rest of the
        // panel is skipped.
        painter.fillRect(QRect(QPoint(left, 0), m_panelSize), PanelColor(panel));
        if (m_shown.empty())
            continue;
        // Text in black or white, whichever stands out on the panel.
        painter.setPen(PanelColor(panel).lightness() > 110 ? Qt::black : Qt::white);
        painter.drawText(TitleRect(panel), Qt::AlignLeft | Qt::AlignVCenter, PanelTitle(panel));
        for (const CShown& shown : m_shown) {
            const QString size = SizeText(shown.image.width(), shown.image.height());
            // The actual-size rectangle matches the image one to one; the magnified one is larger,
            // so the same image is scaled into it.
            painter.drawImage(shown.actual.translated(left, 0), shown.image);
            painter.drawText(shown.actualLabel.translated(left, 0), Qt::AlignLeft | Qt::AlignTop,
                             size);
            if (!shown.magnified.isEmpty()) {
                painter.drawImage(shown.magnified.translated(left, 0), shown.image);
                painter.drawText(shown.magnifiedLabel.translated(left, 0),
                                 Qt::AlignLeft | Qt::AlignTop, size);
            }
        }
        if (!m_fitLabel.isEmpty()) {
            painter.drawText(m_fitLabel.translated(left, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             kFitTitle);
            for (int i = 0; i < 2; ++i)
                painter.drawImage(FitRect(i == 1, panel), m_fitImages[i]);
        }
    }
}
