// The preview pane.
#include "ui/preview/icon_editor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "kit/file_name.h"
#include "ops/hot_spot_edit.h"
#include "ops/operation_codes.h"
#include "ops/resample_rotate.h"
#include "settings/setting_keys.h"
#include "ui/pictures/artwork.h"

namespace {

// Builds an opaque QColor from the kit colour's three channels.
QColor ToQColor(kit::Color color) {
    return QColor(kit::ColorRed(color), kit::ColorGreen(color), kit::ColorBlue(color));
}

// The pane's accessible interface: its description is read from the pane when asked,
// so that it always names the item shown now.
class CPreviewAccessible : public QAccessibleWidget {
public:
    explicit CPreviewAccessible(CIconEditor* editor)
        : QAccessibleWidget(editor, QAccessible::Graphic) {}
    // Only the description is read from the pane; every other text comes from the base interface.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description)
            return static_cast<CIconEditor*>(widget())->Description();
        return QAccessibleWidget::text(t);
    }
};

// Answers only for CIconEditor widgets; nullptr lets Qt make its usual interface for everything
// else.
QAccessibleInterface* PreviewAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CIconEditor") && object && object->isWidgetType())
        return new CPreviewAccessible(static_cast<CIconEditor*>(object));
    return nullptr;
}

}  // namespace

CIconEditor::CIconEditor(CImageCollection& images, CItemList& list,
                         const CPreviewBackground& background, QWidget* parent)
    : QWidget(parent), m_images(images), m_list(list), m_background(background) {
    // The factory comes first: a change below (the name) may already make Qt create and
    // keep an interface for the pane, which must be the one that describes the item.
    static const bool factoryInstalled = [] {
        // The static initialiser runs this once per process, when the first pane is constructed.
        QAccessible::installFactory(PreviewAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Tab reaches the pane as well as a click and F6.
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a pressed button must reach mouseMoveEvent, which gives pick mode's read-out.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Preview"));
    // Painting covers the whole pane: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

CIconEditor::~CIconEditor() {
    m_state.m_bThresholdRunning = 0;
}

void CIconEditor::SetUserInterface(CUserInterface& ui) {
    m_pUi = &ui;
    // The dispatcher needs the user interface, so it exists only from here on; until then
    // ApplyOperation does nothing.
    m_pDispatcher = std::make_unique<COperationDispatcher>(m_images, m_list, ui, m_state);
}

void CIconEditor::OnInitialUpdate() {
    update();
    m_bAntiAlias = ReadSetting(settings_keys::kZoomAlias);
}

void CIconEditor::SetZoom(int nZoom) {
    m_nZoom = nZoom;
    RedrawNow();
}

void CIconEditor::ToggleAntiAlias() {
    m_bAntiAlias = m_bAntiAlias ? 0 : 1;
    WriteSetting(settings_keys::kZoomAlias, m_bAntiAlias);
    RedrawNow();
}

// repaint paints at once, not queued, so item->m_rcPreview is fresh before the description is
// announced and RedrawnNow is emitted.
void CIconEditor::RedrawNow() {
    repaint();
    AnnounceDescription();
    emit RedrawnNow();
}

// For example, a 32 x 32 24-bit item with an alpha plane, from a.ico, with a hot spot, reads "32 x
// 32, 32-bit, from a.ico, hot spot at 3, 4".
QString CIconEditor::Description() {
    const CIcoImage* item = MarkedItem();
    if (!item)
        return QStringLiteral("Nothing to show: no image is selected.");
    // 24 bits with an alpha plane are shown as 32-bit, as the list groups them.
    const int depth = item->bpp() == 24 && item->alphaIsValid() ? 32 : item->bpp();
    QString text =
        QStringLiteral("%1 x %2, %3-bit").arg(item->width()).arg(item->height()).arg(depth);
    const std::string_view file = kit::fileNamePart(item->m_strFileName);
    if (!file.empty())
        text += QStringLiteral(", from %1")
                    .arg(QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())));
    if (item->hotSpot())
        text +=
            QStringLiteral(", hot spot at %1, %2").arg(item->hotSpot()->x).arg(item->hotSpot()->y);
    return text;
}

void CIconEditor::AnnounceDescription() {
    const QString description = Description();
    // An unchanged text raises no event, so repeated redraws do not repeat the announcement to
    // assistive software.
    if (description == m_strLastDescription)
        return;
    m_strLastDescription = description;
    // The text is stored even when accessibility is off, so a later change is still compared
    // against the last text.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CIconEditor::ApplyOperation(uint32_t mask, int direction) {
    if (m_pDispatcher)
        m_pDispatcher->ApplyOperation(mask, direction);
}

// Without a user interface the command does nothing.
void CIconEditor::ResampleSelected() {
    if (m_pUi)
        ::ResampleSelected(m_images, m_list, *m_pUi);
}

void CIconEditor::RotateSelected() {
    if (m_pUi)
        ::RotateSelected(m_images, m_list, *m_pUi);
}

// Taking the focus matters: a key press or a focus loss is what ends pick mode without a click.
void CIconEditor::EnterPickMode() {
    m_state.m_bPickMode = 1;
    setCursor(PickCursor());
    setFocus(Qt::OtherFocusReason);
}

void CIconEditor::EnterHotSpotMode() {
    m_state.m_bPickMode = 0;
    m_state.m_bHotSpotMode = 1;
    // A stale marker would start the arrows from an old position; without it they start from the
    // hot spot or the centre.
    m_marker.reset();
    setCursor(PickCursor());
    setFocus(Qt::OtherFocusReason);
}

// Gives nothing outside hot spot mode or without a marked item. After the first arrow key it gives
// the stored marker; for a 32 x 31 item with no hot spot it starts at (16, 15).
std::optional<CPixelPosition> CIconEditor::HotSpotMarker() {
    const CIcoImage* item = m_state.m_bHotSpotMode ? MarkedItem() : nullptr;
    if (!item)
        return std::nullopt;
    if (m_marker)
        return m_marker;
    // Before the first arrow key: the hot spot, else the centre.
    if (item->hotSpot())
        return CPixelPosition{static_cast<int32_t>(item->hotSpot()->x),
                              static_cast<int32_t>(item->hotSpot()->y)};
    return CPixelPosition{static_cast<int32_t>(item->width() / 2),
                          static_cast<int32_t>(item->height() / 2)};
}

// Returns true when the key is used. Arrows clamp to the picture: Left at x 0 stays at 0, and
// Right at 31 on a 32-wide item stays at 31. Enter reports the key as used even when setting the
// hot spot fails, and any other key returns false so that keyPressEvent ends the modes.
bool CIconEditor::HotSpotKey(int key) {
    CIcoImage* item = MarkedItem();
    const std::optional<CPixelPosition> marker = HotSpotMarker();
    if (!item || !marker)
        return false;
    CPixelPosition at = *marker;
    switch (key) {
        case Qt::Key_Left:
            at.x = std::max(0, at.x - 1);
            break;
        case Qt::Key_Right:
            at.x = std::min(static_cast<int32_t>(item->width()) - 1, at.x + 1);
            break;
        case Qt::Key_Up:
            at.row = std::max(0, at.row - 1);
            break;
        case Qt::Key_Down:
            at.row = std::min(static_cast<int32_t>(item->height()) - 1, at.row + 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            SetHotSpotAt(*item, at);
            return true;
        default:
            return false;
    }
    // The marker is stored only after a move, so Enter without a move uses the hot spot or centre
    // from HotSpotMarker.
    m_marker = at;
    emit ReadOut(QStringLiteral("x:%1; y:%2;").arg(at.x).arg(at.row));
    update();
    return true;
}

// When SetItemHotSpot fails, the mode, the marker and the cursor stay as they were. On success the
// list is rebuilt before the pane redraws.
bool CIconEditor::SetHotSpotAt(CIcoImage& item, CPixelPosition at) {
    if (!SetItemHotSpot(m_images, item, at.x, at.row))
        return false;
    m_state.m_bHotSpotMode = 0;
    m_marker.reset();
    unsetCursor();
    emit HotSpotModeEnded();
    m_list.RefreshList();
    RedrawNow();
    return true;
}

// Selection mark, then the row's item data as an index into m_arrImages. A mark of -1, an empty
// list, an index out of range or an invalid image all give nullptr.
CIcoImage* CIconEditor::MarkedItem() {
    const int mark = m_list.GetSelectionMark();
    if (mark < 0 || m_list.GetRowCount() == 0)
        return nullptr;
    const int index = m_list.GetItemData(mark);
    if (index < 0 || static_cast<size_t>(index) >= m_images.m_arrImages.size())
        return nullptr;
    CIcoImage& item = m_images.m_arrImages[static_cast<size_t>(index)];
    return item.isValid() ? &item : nullptr;
}

// An empty rectangle without an item; otherwise the rectangle depends on the pane size, the item
// size and m_nZoom.
CRect CIconEditor::CurrentDrawingRect() {
    const CIcoImage* item = MarkedItem();
    if (!item)
        return {};
    return ComputePreviewRect(width(), height(), static_cast<int32_t>(item->width()),
                              static_cast<int32_t>(item->height()), m_nZoom);
}

void CIconEditor::PaintHint(QPainter& painter) {
    // Opaque text background: on the checkerboard the text stands on a box of the colour.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(ToQColor(m_background.m_clrBackground));
    DrawHintText(painter, rect(), QStringLiteral("Icon preview area. Select an image to preview."),
                 logicalDpiX());
}

void CIconEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Mode 1 means a plain colour; any other value shows the checkerboard.
    if (m_background.m_nBackgroundMode == 1)
        painter.fillRect(rect(), ToQColor(m_background.m_clrBackground));
    else
        painter.fillRect(rect(), CheckerboardBrush());

    CIcoImage* item = MarkedItem();
    if (!item) {
        PaintHint(painter);
        PaintFocusFrame(painter);
        return;
    }
    const CRect drawn = CurrentDrawingRect();
    // The painted rectangle is kept on the item; PointToPixel and PixelOnPicture read it back, so
    // mouse mapping follows the last paint.
    item->m_rcPreview = drawn;
    const QSize size(drawn.right - drawn.left, drawn.bottom - drawn.top);
    const QImage& picture = m_display.Scaled(*item, size, m_bAntiAlias != 0);
    if (!picture.isNull())
        painter.drawImage(QPoint(drawn.left, drawn.top), picture);
    if (item->hotSpot())
        PaintHotSpot(painter, drawn, *item);
    if (m_state.m_bHotSpotMode)
        PaintMarker(painter, drawn, *item);
    // The frame comes last so it lies over the picture.
    PaintFocusFrame(painter);
}

// With the focus: a frame in the highlight colour just inside the pane's edge.
void CIconEditor::PaintFocusFrame(QPainter& painter) {
    if (!hasFocus())
        return;
    painter.save();
    // A 2-pixel pen centred on a rectangle inset by 1 covers pixels 0 to 2 from the edge, entirely
    // inside the pane.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.restore();
}

// The keyboard's marker: a frame around its pixel, dark under light like the hot spot.
void CIconEditor::PaintMarker(QPainter& painter, const CRect& drawn, const CIcoImage& item) {
    const std::optional<CPixelPosition> marker = HotSpotMarker();
    if (!marker)
        return;
    // Cell size is the screen size of one picture pixel: a 32-wide item drawn 256 wide gives 8.
    const double cellW = double(drawn.right - drawn.left) / item.width();
    const double cellH = double(drawn.bottom - drawn.top) / item.height();
    const QRectF cell(drawn.left + marker->x * cellW, drawn.top + marker->row * cellH,
                      std::max(cellW, 1.0), std::max(cellH, 1.0));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    // Black 3 pixels wide first, then white 1 pixel wide on top, 2 pixels outside the cell, which
    // is at least 1 x 1.
    painter.drawRect(cell.adjusted(-2, -2, 2, 2));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(cell.adjusted(-2, -2, 2, 2));
    painter.restore();
}

// The hot spot as a cross through the centre of its pixel, across the picture, drawn
// with a dark line under a light one so that it shows on any colour.
void CIconEditor::PaintHotSpot(QPainter& painter, const CRect& drawn, const CIcoImage& item) {
    const double cellW = double(drawn.right - drawn.left) / item.width();
    const double cellH = double(drawn.bottom - drawn.top) / item.height();
    // Centre of the hot spot's pixel: with left 10, x 3 and cell 8, 10 + 3.5 * 8 = 38.
    const double x = drawn.left + (item.hotSpot()->x + 0.5) * cellW;
    const double y = drawn.top + (item.hotSpot()->y + 0.5) * cellH;
    // Each arm reaches two cells from the centre and at least 6 pixels: with cell 8 that is 16.
    const double arm = std::max(6.0, std::max(cellW, cellH) * 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& [color, width] : {std::pair{QColor(Qt::black), 3}, {QColor(Qt::white), 1}}) {
        painter.setPen(QPen(color, width));
        painter.drawLine(QPointF(x - arm, y), QPointF(x + arm, y));
        painter.drawLine(QPointF(x, y - arm), QPointF(x, y + arm));
    }
    painter.restore();
}

// Uses the list's current image, not the marked item, and gives a default position without one.
CPixelPosition CIconEditor::PointToPixel(QPoint point) {
    const CIcoImage* current = m_images.GetCurrentImage(m_list);
    if (!current)
        return {};
    return ::PointToPixel(current->m_rcPreview, static_cast<int32_t>(current->width()), point.x(),
                          point.y());
}

std::optional<CPixelPosition> CIconEditor::PixelOnPicture(QPoint point) {
    const CIcoImage* current = m_images.GetCurrentImage(m_list);
    if (!current)
        return std::nullopt;
    return ::PixelOnPicture(current->m_rcPreview, static_cast<int32_t>(current->width()),
                            static_cast<int32_t>(current->height()), point.x(), point.y());
}

void CIconEditor::mouseMoveEvent(QMouseEvent* event) {
    // The read-out is produced only in pick mode, with a current image under the pointer.
    const CIcoImage* current = m_state.m_bPickMode ? m_images.GetCurrentImage(m_list) : nullptr;
    const std::optional<CPixelPosition> on =
        current ? PixelOnPicture(event->position().toPoint()) : std::nullopt;
    if (on) {
        const CPixelPosition at = *on;
        // Screen rows count from the top and kit rows from the bottom: with height 32, row 0 is
        // kit row 31.
        const int kitRow = static_cast<int>(current->height()) - 1 - at.row;
        // As before: not over the picture's leftmost column or its bottom row.
        if (at.x > 0 && kitRow > 0) {
            const kit::RgbQuad c = current->pixelColor(static_cast<uint32_t>(at.x),
                                                       static_cast<uint32_t>(kitRow), true);
            emit ReadOut(QStringLiteral("x:%1; y:%2; r:%3; g:%4; b:%5;")
                             .arg(at.x)
                             .arg(at.row)
                             .arg(c.red)
                             .arg(c.green)
                             .arg(c.blue));
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CIconEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Any left click stops a running threshold.
    m_state.m_bThresholdRunning = 0;
    if (m_state.m_bPickMode) {
        RedrawNow();
        const CIcoImage* current = m_images.GetCurrentImage(m_list);
        if (!current)
            return;
        // A click outside the picture, on any side, picks nothing; pick mode stays.
        const std::optional<CPixelPosition> on = PixelOnPicture(event->position().toPoint());
        if (!on)
            return;
        const CPixelPosition at = *on;
        const int kitRow = static_cast<int>(current->height()) - 1 - at.row;
        // The picked colour must be in the shared state before the operation runs, since the
        // dispatcher was built on that same state.
        m_state.m_rgbPicked = kit::RgbQuadToRgb(
            current->pixelColor(static_cast<uint32_t>(at.x), static_cast<uint32_t>(kitRow), false));
        ApplyOperation(OP_TRANS_PICK, 0);
        RedrawNow();
        // Pick mode ends only after a pick on the picture.
        m_state.m_bPickMode = 0;
        unsetCursor();
    } else if (m_state.m_bHotSpotMode) {
        CIcoImage* current = m_images.GetCurrentImage(m_list);
        const std::optional<CPixelPosition> on =
            current ? PixelOnPicture(event->position().toPoint()) : std::nullopt;
        // A click off the picture sets nothing; the mode stays.
        if (on)
            SetHotSpotAt(*current, *on);
    }
    QWidget::mousePressEvent(event);
}

// The old mode is kept so that HotSpotModeEnded is emitted only when hot spot mode was really on.
void CIconEditor::EndInteractiveModes() {
    const bool hotSpot = m_state.m_bHotSpotMode != 0;
    m_state.m_bPickMode = 0;
    if (m_state.m_bHotSpotMode)
        update();  // the marker goes
    m_state.m_bHotSpotMode = 0;
    m_marker.reset();
    if (hotSpot)
        emit HotSpotModeEnded();
    m_state.m_bThresholdRunning = 0;
    unsetCursor();
}

void CIconEditor::keyPressEvent(QKeyEvent* event) {
    // Only keys without modifiers reach the marker; every other key, and any key HotSpotKey
    // rejects, ends both modes and goes on to QWidget.
    if (m_state.m_bHotSpotMode && event->modifiers() == Qt::NoModifier && HotSpotKey(event->key()))
        return;
    EndInteractiveModes();
    QWidget::keyPressEvent(event);
}

void CIconEditor::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();  // the focus frame
}

void CIconEditor::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
    // Opening a menu moves no focus on other desktops; it ends nothing here either.
    if (event->reason() != Qt::PopupFocusReason)
        EndInteractiveModes();
}

void CIconEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The drawing rectangle depends on the pane size, so a resize redraws at once.
    RedrawNow();
}
