// The About box, laid out in dialog units of its font like the other dialogs.
#include "ui/help/about_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "ui/help/about_text.h"
#include "ui/pictures/artwork.h"

namespace {

// Dialog units: a quarter of the font's average character width across, an eighth of
// its height down.
struct DialogUnits {
    // x and y are pixels per horizontal and per vertical dialog unit.
    double x;
    double y;
    // Adds 0.5 and truncates, which rounds positive values to the nearest pixel. For example, x
    // 1.75 and 7 units give 12.25 + 0.5, which truncates to 12.
    int X(int units) const { return static_cast<int>(units * x + 0.5); }
    int Y(int units) const { return static_cast<int>(units * y + 0.5); }
};

DialogUnits UnitsOf(const QFontMetrics& metrics) {
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average advance over the 52 letters. For example, an alphabet 364 pixels wide gives 7,
    // so x is 1.75.
    const double average = metrics.horizontalAdvance(alphabet) / double(alphabet.size());
    return {average / 4.0, metrics.height() / 8.0};
}

}  // namespace

CAppAbout::CAppAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Velmora"));
    const DialogUnits du = UnitsOf(fontMetrics());
    // The dialog is at least as wide as the banner, so the banner is not cut off on the right.
    const int width = std::max(du.X(287), kBannerWidth);
    const int height = du.Y(230);
    setFixedSize(width, height);

    // The banner at its natural size over the dialog's own background.
    m_pBanner = new QLabel(this);
    const QImage banner = RenderArtwork("about_banner", QSize(kBannerWidth, kBannerHeight));
    m_pBanner->setPixmap(QPixmap::fromImage(banner));
    // The dialog has no layout: every child, the banner included, is placed at absolute pixel
    // positions computed here.
    m_pBanner->setGeometry(0, kBannerTop, kBannerWidth, kBannerHeight);

    const int margin = du.X(7);
    const int lineTop = kBannerTop + kBannerHeight + du.Y(5);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(margin, lineTop, width - 2 * margin, 2);

    m_pOk = new QPushButton(tr("OK"), this);
    m_pOk->setDefault(true);
    const QSize button(std::max(du.X(50), m_pOk->sizeHint().width()),
                       std::max(du.Y(14), m_pOk->sizeHint().height()));
    // OK sits one margin from the right and 7 vertical units from the bottom. It is at least 50 by
    // 14 units, or its own size hint if that is larger.
    m_pOk->setGeometry(width - margin - button.width(), height - du.Y(7) - button.height(),
                       button.width(), button.height());
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    m_pText = new QPlainTextEdit(this);
    m_pText->setReadOnly(true);
    m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const int textTop = lineTop + du.Y(6);
    // The text fills the space from 6 units below the line down to 6 units above the OK button.
    m_pText->setGeometry(margin, textTop, width - 2 * margin, m_pOk->y() - du.Y(6) - textTop);
}

QPixmap CAppAbout::Banner() const {
    return m_pBanner->pixmap();
}

void CAppAbout::showEvent(QShowEvent* event) {
    // The text is set on each showing and scrolled to the top, and OK takes the focus, which it
    // does not have at creation since it is placed before the text box.
    m_pText->setPlainText(QString::fromStdString(AboutText()));
    m_pText->verticalScrollBar()->setValue(0);
    m_pOk->setFocus();
    QDialog::showEvent(event);
}
