// CPaletteEd: the "Palette Editor" dialog over CPaletteEdGrid: the item's palette as
// a grid of squares (16 to a row), the selected entry framed in red, its number and
// colour in the text below; a double-click opens the colour dialog and writes the
// chosen colour into the item's palette entry at once.
#pragma once

#include <QDialog>

#include "ops/palette_editor.h"

class QLabel;

// The grid itself, in the editor's pixel coordinates (the squares start at 10, 10).
class CPaletteGridView : public QWidget {
    Q_OBJECT

public:
    CPaletteGridView(CPaletteEdGrid& grid, QWidget* parent);

    QSize sizeHint() const override { return QSize(210, 210); }

signals:
    // The selected entry or its colour changed.
    void SelectionShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CPaletteEdGrid& m_grid;
};

class CPaletteEd : public QDialog {
    Q_OBJECT

public:
    // item: the image whose own palette is shown and edited; shownCount: how many
    // entries the grid shows (CountShownPaletteEntries).
    CPaletteEd(kit::Image& item, int shownCount, QWidget* parent);

    const CPaletteEdGrid& Grid() const { return m_grid; }
    // Whether a colour was written into the palette.
    bool IsChanged() const { return m_bChanged; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CPaletteEdGrid m_grid;
    QLabel* m_pInfo;
    bool m_bChanged = false;
};
