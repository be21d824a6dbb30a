// Artwork rendering.
#include "ui/pictures/artwork.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>

// Turns the program's SVG resources into premultiplied images at fixed sizes, and builds the
// icons, page pictures and cursor from them. It also makes the checkerboard brush and draws the
// empty-pane hint. RenderArtwork is the only path from a resource name to pixels, so a missing or
// broken resource gives transparent pictures, not an error.
QImage RenderArtwork(const char* pszName, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The fill comes first, so when the resource is missing or invalid the transparent image is
    // returned as it is.
    QSvgRenderer renderer(QStringLiteral(":/art/%1.svg").arg(QLatin1String(pszName)));
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    return image;
}

QIcon ToolbarIcon(const char* pszName) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(RenderArtwork(pszName, QSize(48, 48))));
    icon.addPixmap(QPixmap::fromImage(RenderArtwork(pszName, QSize(96, 96))));
    return icon;
}

const QImage& PagePicture(int index) {
    static const std::array<QImage, 3> pages = {
        RenderArtwork("page_blank", QSize(88, 88)),
        RenderArtwork("page_picture", QSize(88, 88)),
        RenderArtwork("page_warning", QSize(88, 88)),
    };
    // The three pages are rendered once, on the first call; an index outside 0 to 2 gets the blank
    // page.
    return pages[static_cast<size_t>(index >= 0 && index < 3 ? index : 0)];
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 128, 256})
        icon.addPixmap(QPixmap::fromImage(RenderArtwork("velmora", QSize(size, size))));
    return icon;
}

QCursor PickCursor() {
    // Hot spot (0, 31): the lower-left pixel of the 32 x 32 picture.
    return QCursor(QPixmap::fromImage(RenderArtwork("pick_cursor", QSize(32, 32))), 0, 31);
}

QBrush CheckerboardBrush() {
    QImage tile(12, 12, QImage::Format_RGB32);
    tile.fill(Qt::white);
    const QColor silver(192, 192, 192);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if ((x < 6) == (y < 6))
                tile.setPixelColor(x, y, silver);
    return QBrush(tile);
}

void DrawHintText(QPainter& painter, const QRect& area, const QString& text, int logicalDpiX) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    font.setItalic(true);
    font.setWeight(QFont::Normal);
    // Adding 35, about half of 71, rounds to the nearest pixel: at 96 dots per inch, (864 + 35) /
    // 71 gives 12. The size is never below 1 pixel.
    font.setPixelSize(qMax(1, (9 * logicalDpiX + 35) / 71));
    painter.setFont(font);
    painter.setPen(QColor(120, 120, 120));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
}
