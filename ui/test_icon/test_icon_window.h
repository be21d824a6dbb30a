// CTestIconWindow: "Test Icon", a window beside the main window that shows every
// selected item as Windows would show the icon: at its real size on a light, a dark
// and a mid-grey background side by side, and the 16, 24 and 32 pixel items
// magnified four times without smoothing, so that blur and halos show before export.
// Each column is headed by its background's name and each picture has its size beside
// it; with nothing selected a hint says what to do. Refresh reads the selection and the
// items again; the main window calls it when the list is rebuilt or the selection
// changes. It opens beside the main window, and Escape or F1 close it or open its help.
// Last, the first selected item of 48 pixels or less drawn from an SVG is shown four
// times larger as made without and with the pixel fit (ops/size_set.h), side by side.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <vector>

#include "model/image_collection.h"
#include "seam/row_selection.h"

class QLabel;
class QScrollArea;

class CTestIconWindow : public QWidget {
    Q_OBJECT

public:
    CTestIconWindow(CImageCollection& images, const CRowSelection& rows, QWidget* parent);

    // The backgrounds, left to right.
    static constexpr int kPanels = 3;
    static QColor PanelColor(int panel);
    // The column's heading: "Light", "Dark", "Grey".
    static QString PanelTitle(int panel);
    // The size label of a picture: "48 x 48".
    static QString SizeText(int width, int height);
    // Items of these sizes (either side) are shown magnified too.
    static bool IsMagnified(int width, int height);
    static constexpr int kMagnification = 4;

    // Reads the selected items again and redraws (nothing while hidden).
    void Refresh();
    // Moves the window beside the owner (PlaceBesideOwner) on the owner's screen.
    void PlaceBeside(const QWidget& owner);

    // What is shown: the items in row order, and where each is drawn on the canvas on a
    // panel, at its size and (empty when it is not shown so) magnified.
    int ShownCount() const { return static_cast<int>(m_shown.size()); }
    QRect ItemRect(int index, int panel) const;
    QRect MagnifiedRect(int index, int panel) const;
    // Where a column's heading and a picture's size label are drawn on the canvas.
    QRect TitleRect(int panel) const;
    QRect SizeLabelRect(int index, int panel, bool magnified) const;
    // The hint shown when nothing is selected.
    QLabel* Hint() const { return m_pHint; }
    // Where the item without and with the pixel fit is drawn (empty when none is shown).
    QRect FitRect(bool fitted, int panel) const;
    // The canvas the panels are drawn on, as it looks now.
    QImage Grab();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CTestIconCanvas;
    struct CShown {
        QImage image;
        QRect actual;          // within a panel
        QRect magnified;       // within a panel; empty when not magnified
        QRect actualLabel;     // the size beside the picture, within a panel
        QRect magnifiedLabel;  // the same beside the magnified one
    };
    void Paint(QPainter& painter);

    CImageCollection& m_images;
    const CRowSelection& m_rows;
    std::vector<CShown> m_shown;
    // The pixel fit's comparison: the item made without and with it, where they are drawn
    // and their label ("Without and with pixel fit").
    QImage m_fitImages[2];
    QRect m_fitRects[2];
    QRect m_fitLabel;
    QSize m_panelSize;
    QRect m_title;  // the heading within a panel
    QWidget* m_pCanvas;
    QScrollArea* m_pScroll;
    QLabel* m_pHint;
};
