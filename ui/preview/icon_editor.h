// CIconEditor: the preview pane. Draws the current item zoomed 1 to 4 (shrunk to fit,
// centred) over the checkerboard or the background colour, runs pick mode (a click
// makes the clicked pixel's colour transparent, moving shows the pixel read-out) and
// is where every image edit runs: its ApplyOperation, ResampleSelected and
// RotateSelected hand the work to the core's dispatcher and routines. Screen readers
// read the current item from its accessible description; with the focus it draws a
// focus frame.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "kit/color.h"
#include "model/image_collection.h"
#include "ops/dispatcher.h"
#include "ops/preview_geometry.h"
#include "ops/preview_state.h"
#include "seam/item_list.h"
#include "ui/pictures/display_image_cache.h"

class CUserInterface;

// The main window's preview background: m_nBackgroundMode 1 is the colour, any other
// value the checkerboard.
struct CPreviewBackground {
    int m_nBackgroundMode = 1;
    kit::Color m_clrBackground = 0xFFFFFF;
};

class CIconEditor : public QWidget {
    Q_OBJECT

public:
    CIconEditor(CImageCollection& images, CItemList& list, const CPreviewBackground& background,
                QWidget* parent = nullptr);
    ~CIconEditor() override;

    // The seam the edits ask and tell the person through; set once by the main window.
    void SetUserInterface(CUserInterface& ui);

    // Reads the anti-alias flag ("ZoomAlias"); at creation and on Ctrl+N.
    void OnInitialUpdate();

    void SetZoom(int nZoom);
    int GetZoom() const { return m_nZoom; }
    bool IsAntiAlias() const { return m_bAntiAlias != 0; }
    // Toggles smoothing, stores it at once and redraws.
    void ToggleAntiAlias();

    // Invalidates, erases and repaints at once.
    void RedrawNow();

    void ApplyOperation(uint32_t mask, int direction);
    void ResampleSelected();
    void RotateSelected();

    // Pick mode: the next click on a pixel makes its colour transparent.
    void EnterPickMode();
    // Hot spot mode: the next click on the picture sets the current item's hot spot.
    // From the keyboard the arrow keys move a marker over the picture (from the hot spot,
    // else the centre) and Return sets the hot spot there; any other key ends the mode.
    void EnterHotSpotMode();
    // The pixel the keyboard's marker is on (column, row from the top); none while the
    // mode is off or no item is shown.
    std::optional<CPixelPosition> HotSpotMarker();
    // What the pane shows, for screen readers: "32 x 32, 32-bit, from logo.svg", or that
    // there is nothing to show.
    QString Description();
    CPreviewState& State() { return m_state; }
    // A key, a lost focus: pick mode and the threshold preview end.
    void EndInteractiveModes();

    // The pixel of the current item under a point of the pane.
    CPixelPosition PointToPixel(QPoint point);
    // The pixel of the current item under a point on its picture; none off it.
    std::optional<CPixelPosition> PixelOnPicture(QPoint point);

    // The rectangle the item at the selection mark is drawn into now (empty: hint).
    CRect CurrentDrawingRect();

signals:
    // The pixel read-out for the status bar's message pane.
    void ReadOut(const QString& text);
    // The wait for the hot spot's pick ended (set, or ended by a key).
    void HotSpotModeEnded();
    // RedrawNow was asked for: the items' pixels may have changed without a rebuild of
    // the list (the threshold preview's steps, an edit before the list is refreshed).
    void RedrawnNow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The item at the selection mark's row, nullptr for none (the hint is shown).
    CIcoImage* MarkedItem();
    void PaintHint(class QPainter& painter);
    void PaintHotSpot(class QPainter& painter, const CRect& drawn, const CIcoImage& item);
    void PaintMarker(class QPainter& painter, const CRect& drawn, const CIcoImage& item);
    void PaintFocusFrame(class QPainter& painter);
    // Hot spot mode's arrow keys and Return; false for other keys.
    bool HotSpotKey(int key);
    // Sets the current item's hot spot at the pixel and ends the mode (a click or
    // Return); false, with the mode kept, for a pixel off the item.
    bool SetHotSpotAt(CIcoImage& item, CPixelPosition at);
    // Tells screen readers the description changed.
    void AnnounceDescription();

    CImageCollection& m_images;
    CItemList& m_list;
    const CPreviewBackground& m_background;
    CUserInterface* m_pUi = nullptr;
    std::unique_ptr<COperationDispatcher> m_pDispatcher;

    int m_nZoom = 1;
    int m_bAntiAlias = 0;
    CPreviewState m_state;
    CDisplayImage m_display;
    // The keyboard's marker in hot spot mode, in pixels of the current item.
    std::optional<CPixelPosition> m_marker;
    QString m_strLastDescription;
};
