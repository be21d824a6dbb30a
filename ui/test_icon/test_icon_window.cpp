// The Test Icon window.
#include "ui/test_icon/test_icon_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/help/help_requests.h"
#include "ui/pictures/image_conversion.h"

namespace {

constexpr int kMargin = 12;
constexpr int kGap = 10;

}  // namespace

// The drawing surface inside the scroll area.
class CTestIconCanvas : public QWidget {
public:
    explicit CTestIconCanvas(CTestIconWindow& owner) : m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner.Paint(painter);
    }

private:
    CTestIconWindow& m_owner;
};

CTestIconWindow::CTestIconWindow(CImageCollection& images, const CRowSelection& rows,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), m_images(images), m_rows(rows) {
    setWindowTitle(QStringLiteral("Test Icon"));
    setObjectName(QStringLiteral("testIcon"));
    m_pCanvas = new CTestIconCanvas(*this);
    m_pCanvas->setObjectName(QStringLiteral("canvas"));
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidget(m_pCanvas);
    auto* hint = new QLabel(QStringLiteral("The selected images on a light, a dark and a grey "
                                           "background; 16, 24 and 32 pixels also four times "
                                           "larger."),
                            this);
    hint->setWordWrap(true);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("help"));
    connect(help, &QPushButton::clicked, this, [this] { ShowContextHelp(this, HELP_TEST_ICON); });
    auto* top = new QHBoxLayout;
    top->addWidget(hint, 1);
    top->addWidget(help, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pScroll, 1);
    resize(560, 420);
}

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

bool CTestIconWindow::IsMagnified(int width, int height) {
    const auto small = [](int side) { return side == 16 || side == 24 || side == 32; };
    return small(width) && small(height);
}

void CTestIconWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void CTestIconWindow::Refresh() {
    if (!isVisible())
        return;
    m_shown.clear();
    for (const int row : m_rows.GetSelectedRows()) {
        const int index = m_rows.GetItemData(row);
        if (index < 0 || static_cast<size_t>(index) >= m_images.m_arrImages.size())
            continue;
        const CIcoImage& item = m_images.m_arrImages[static_cast<size_t>(index)];
        QImage image = ToDisplayImage(item);
        if (!image.isNull())
            m_shown.push_back({std::move(image), {}, {}});
    }
    // One column per panel: the items at their size, then the magnified ones.
    int y = kMargin;
    int width = 0;
    for (CShown& shown : m_shown) {
        shown.actual = QRect(QPoint(kMargin, y), shown.image.size());
        y += shown.image.height() + kGap;
        width = std::max(width, shown.image.width());
    }
    for (CShown& shown : m_shown) {
        if (!IsMagnified(shown.image.width(), shown.image.height()))
            continue;
        shown.magnified = QRect(QPoint(kMargin, y), shown.image.size() * kMagnification);
        y += shown.magnified.height() + kGap;
        width = std::max(width, shown.magnified.width());
    }
    // Nothing selected: no panels at all rather than three empty strips.
    m_panelSize = m_shown.empty() ? QSize() : QSize(width + 2 * kMargin, y - kGap + kMargin);
    m_pCanvas->resize(m_panelSize.width() * kPanels, m_panelSize.height());
    m_pCanvas->update();
}

QRect CTestIconWindow::ItemRect(int index, int panel) const {
    return m_shown.at(static_cast<size_t>(index)).actual.translated(panel * m_panelSize.width(), 0);
}

QRect CTestIconWindow::MagnifiedRect(int index, int panel) const {
    const QRect& rect = m_shown.at(static_cast<size_t>(index)).magnified;
    return rect.isEmpty() ? QRect() : rect.translated(panel * m_panelSize.width(), 0);
}

QImage CTestIconWindow::Grab() {
    return m_pCanvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

void CTestIconWindow::Paint(QPainter& painter) {
    // Nearest neighbour: the magnified pixels stay sharp squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int panel = 0; panel < kPanels; ++panel) {
        const int left = panel * m_panelSize.width();
        painter.fillRect(QRect(QPoint(left, 0), m_panelSize), PanelColor(panel));
        for (const CShown& shown : m_shown) {
            painter.drawImage(shown.actual.translated(left, 0), shown.image);
            if (!shown.magnified.isEmpty())
                painter.drawImage(shown.magnified.translated(left, 0), shown.image);
        }
    }
}
