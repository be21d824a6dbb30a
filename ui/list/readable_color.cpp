// Contrast of text colours, after the common relative-luminance formula.
#include "ui/list/readable_color.h"

#include <cmath>

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& color) {
    return 0.2126 * Linear(color.redF()) + 0.7152 * Linear(color.greenF()) +
           0.0722 * Linear(color.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double amount) {
    const auto channel = [amount](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * amount));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// The first colour on the way from "from" to "to" (in steps of a twentieth) that
// reaches the contrast; "to" when none does.
QColor Toward(const QColor& from, const QColor& to, const QColor& background, double minimum) {
    for (int step = 0; step <= 20; ++step) {
        const QColor mixed = Mix(from, to, step / 20.0);
        if (ContrastRatio(mixed, background) >= minimum)
            return mixed;
    }
    return to;
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first) + 0.05;
    const double b = Luminance(second) + 0.05;
    return a > b ? a / b : b / a;
}

QColor ReadableGrey(const QColor& grey, const QColor& text, const QColor& background,
                    double minimumContrast) {
    const QColor base = background.toRgb();
    const QColor opaque = Mix(base, grey.toRgb(), grey.alphaF());
    QColor chosen = Toward(opaque, text.toRgb(), base, minimumContrast);
    if (ContrastRatio(chosen, base) >= minimumContrast)
        return chosen;
    // Even the text colour is too close: go on to black or white, whichever is further.
    const QColor extreme = ContrastRatio(Qt::black, base) > ContrastRatio(Qt::white, base)
                               ? QColor(Qt::black)
                               : QColor(Qt::white);
    return Toward(chosen, extreme, base, minimumContrast);
}
