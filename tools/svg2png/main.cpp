// svg2png: renders our SVG artwork into PNG files at the build, for the icons the
// desktop shows and the pictures of the help pages.
//
//   svg2png FILE.svg SIZE OUT.png [SIZE OUT.png ...]
//
// Each SIZE is a square of SIZE pixels (the picture centred, its proportions kept) or
// WxH. Exit status 0, or 1 with a line on standard error. The pictures have no text, so
// no application object (and no display or font set-up) is needed.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Fail(const char* text, const char* detail) {
    std::fprintf(stderr, "svg2png: %s %s\n", text, detail);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0)
        return Fail("usage:", "svg2png FILE.svg SIZE OUT.png [SIZE OUT.png ...]");
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid())
        return Fail("cannot read", argv[1]);
    for (int i = 2; i + 1 < argc; i += 2) {
        int width = 0;
        int height = 0;
        if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2)
            height = width = std::atoi(argv[i]);
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
            return Fail("bad size", argv[i]);
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSizeF picture = renderer.defaultSize();
        picture.scale(width, height, Qt::KeepAspectRatio);
        const QRectF target((width - picture.width()) / 2, (height - picture.height()) / 2,
                            picture.width(), picture.height());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, target);
        painter.end();
        if (!image.convertToFormat(QImage::Format_ARGB32)
                 .save(QString::fromLocal8Bit(argv[i + 1]), "PNG"))
            return Fail("cannot write", argv[i + 1]);
    }
    return 0;
}
