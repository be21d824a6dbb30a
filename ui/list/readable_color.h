// The list rows' grey detail lines: the desktop's colour for disabled text, made dark
// (or light) enough to read on the row's background, in light and dark themes alike.
#pragma once

#include <QColor>

// The contrast ratio of two opaque colours by their relative luminance, 1 to 21.
double ContrastRatio(const QColor& first, const QColor& second);

// The grey when it reaches the contrast on the background; otherwise the grey moved
// toward the text colour, and past it toward black or white, just far enough. A grey
// with transparency is first laid over the background.
QColor ReadableGrey(const QColor& grey, const QColor& text, const QColor& background,
                    double minimumContrast = 4.5);
