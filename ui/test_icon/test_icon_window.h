// CTestIconWindow: "Test Icon", a window beside the main window that shows every
// selected item as Windows would show the icon: at its real size on a light, a dark
// and a mid-grey background side by side, and the 16, 24 and 32 pixel items
// magnified four times without smoothing, so that blur and halos show before export.
// Refresh reads the selection and the items again; the main window calls it when the
// list is rebuilt or the selection changes.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <vector>

#include "model/image_collection.h"
#include "seam/row_selection.h"

class QScrollArea;

class CTestIconWindow : public QWidget {
    Q_OBJECT

public:
    CTestIconWindow(CImageCollection& images, const CRowSelection& rows, QWidget* parent);

    // The backgrounds, left to right.
    static constexpr int kPanels = 3;
    static QColor PanelColor(int panel);
    // Items of these sizes (either side) are shown magnified too.
    static bool IsMagnified(int width, int height);
    static constexpr int kMagnification = 4;

    // Reads the selected items again and redraws (nothing while hidden).
    void Refresh();

    // What is shown: the items in row order, and where each is drawn on the canvas on a
    // panel, at its size and (empty when it is not shown so) magnified.
    int ShownCount() const { return static_cast<int>(m_shown.size()); }
    QRect ItemRect(int index, int panel) const;
    QRect MagnifiedRect(int index, int panel) const;
    // The canvas the panels are drawn on, as it looks now.
    QImage Grab();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class CTestIconCanvas;
    struct CShown {
        QImage image;
        QRect actual;     // within a panel
        QRect magnified;  // within a panel; empty when not magnified
    };
    void Paint(QPainter& painter);

    CImageCollection& m_images;
    const CRowSelection& m_rows;
    std::vector<CShown> m_shown;
    QSize m_panelSize;
    QWidget* m_pCanvas;
    QScrollArea* m_pScroll;
};
