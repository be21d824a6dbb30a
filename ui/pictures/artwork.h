// The program's own artwork (SVG files compiled into the program as Qt resources)
// rendered at the sizes the windows use, and the preview's checkerboard.
#pragma once

#include <QBrush>
#include <QCursor>
#include <QIcon>
#include <QImage>

class QPainter;

// The artwork NAME (res/art/NAME.svg) rendered at size; a transparent image when
// it cannot be rendered.
QImage RenderArtwork(const char* pszName, QSize size);

// A toolbar picture at 48 x 48 (and twice that for high-density screens).
QIcon ToolbarIcon(const char* pszName);

// The list's page pictures, 88 x 88: 0 a blank page, 1 a page with a landscape
// picture, 2 a page with a warning sign.
const QImage& PagePicture(int index);

// The application icon at the usual sizes.
QIcon ApplicationIcon();

// The eyedropper cursor of pick mode; its hot spot is the lower-left pixel.
QCursor PickCursor();

// The 12 x 12 checkerboard brush: silver squares top left and bottom right, white
// ones top right and bottom left, tiled from the pane's top-left corner.
QBrush CheckerboardBrush();

// The grey italic hint of an empty pane, centred on one line: 9 points at 71 dots per
// inch of the screen's logical resolution (a touch larger than 9 points).
void DrawHintText(QPainter& painter, const QRect& area, const QString& text, int logicalDpiX);
