// Painting of the item list's rows and group headers.
#include "ui/list/icon_row_delegate.h"

#include <QPainter>

#include "ops/preview_geometry.h"
#include "ui/list/icon_list_model.h"
#include "ui/list/readable_color.h"
#include "ui/pictures/artwork.h"

CIconRowDelegate::CIconRowDelegate(const CIconListModel& model, CImageCollection& images,
                                   QWidget* view)
    : QStyledItemDelegate(view), m_model(model), m_images(images), m_pView(view) {}

// The icon area is 88 pixels wide, starts 4 pixels in and is one row high. For an entry at x=0 it
// spans x 4..91.
QRect CIconRowDelegate::IconRect(const QRect& entry) {
    return QRect(entry.left() + 4, entry.top(), 88, kRowHeight);
}

// The label starts 3 pixels right of the icon and ends at the name column's edge or the entry's
// edge, whichever comes first. For an entry spanning 0..799 this gives 94..449.
QRect CIconRowDelegate::LabelRect(const QRect& entry) {
    const QRect icon = IconRect(entry);
    const int right = qMin(entry.right(), entry.left() + kNameColumnWidth - 1);
    return QRect(QPoint(icon.right() + 3, entry.top()), QPoint(right, entry.bottom()));
}

QSize CIconRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const bool header = index.data(CIconListModel::IsHeaderRole).toBool();
    // Headers are shorter than rows. The width is always the name column's, since uniform item
    // sizes are off in the view.
    return QSize(kNameColumnWidth, header ? kGroupHeaderHeight : kRowHeight);
}

// When the list has focus, the selected grey is checked against the highlight. Otherwise it is
// checked against the button colour (selected) or the base colour. These are the same backgrounds
// PaintRow fills the label with.
QColor CIconRowDelegate::DetailColor(const QPalette& palette, bool selected, bool listFocused) {
    if (selected && listFocused)
        return ReadableGrey(palette.color(QPalette::Disabled, QPalette::Text),
                            palette.color(QPalette::HighlightedText),
                            palette.color(QPalette::Highlight));
    return ReadableGrey(palette.color(QPalette::Disabled, QPalette::Text),
                        palette.color(QPalette::ButtonText),
                        palette.color(selected ? QPalette::Button : QPalette::Base));
}

QString CIconRowDelegate::NameLine(const QFontMetrics& metrics, const std::string& name,
                                   int width) {
    // The name column's text ends in blanks; they are not drawn, so the ellipsis
    // follows the name's last letter.
    QString line = QStringLiteral("Name: ") + QString::fromStdString(name);
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    // TextHideMnemonic makes an ampersand in a name show as it is.
    return metrics.elidedText(line, Qt::ElideRight, width, Qt::TextHideMnemonic);
}

// Only shrinks the cache. PaintRow grows it on demand.
void CIconRowDelegate::Trim(size_t itemCount) {
    if (m_thumbnails.size() > itemCount)
        m_thumbnails.resize(itemCount);
}

void CIconRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (index.data(CIconListModel::IsHeaderRole).toBool())
        PaintHeader(painter, option, index.data(CIconListModel::GroupRole).toInt());
    else
        PaintRow(painter, option, index.data(CIconListModel::RowRole).toInt());
}

void CIconRowDelegate::PaintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                   int group) const {
    painter->save();
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, palette.color(QPalette::Base));
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    const QRect text = option.rect.adjusted(8, 4, -8, -6);
    painter->setPen(palette.color(QPalette::Link));
    const QString header = QString::fromUtf8(GetRowGroupHeader(group));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, header);
    // A thin rule from the end of the text to the right edge.
    const int textRight = text.left() + QFontMetrics(font).horizontalAdvance(header) + 8;
    const int y = text.bottom() - QFontMetrics(font).height() / 2 + 1;
    if (textRight < text.right()) {
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawLine(textRight, y, text.right(), y);
    }
    painter->restore();
}

void CIconRowDelegate::PaintRow(QPainter* painter, const QStyleOptionViewItem& option,
                                int row) const {
    // A row or an item data value outside the model or the collection draws nothing, not even the
    // background.
    if (row < 0 || row >= m_model.RowCount())
        return;
    const int index = m_model.ItemData(row);
    if (index < 0 || static_cast<size_t>(index) >= m_images.m_arrImages.size())
        return;
    const CIcoImage& item = m_images.m_arrImages[static_cast<size_t>(index)];
    const CRowTexts& texts = m_model.Texts(row);
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool listFocused = m_pView->hasFocus();

    painter->save();
    painter->fillRect(option.rect, palette.color(QPalette::Base));

    // The icon area: the page picture, and on the blank page the item itself.
    const QRect icon = IconRect(option.rect);
    // The page picture is 2 for an invalid size, 1 for a large one and 0 otherwise. Invalid wins
    // when both bits are set.
    const int page = (item.m_nSizeStatus & ICON_SIZE_INVALID) ? 2
                     : (item.m_nSizeStatus & ICON_SIZE_LARGE) ? 1
                                                              : 0;
    painter->drawImage(icon, PagePicture(page));
    // A thumbnail is drawn only on the blank page, for an item with an OK size status that is
    // valid.
    if (item.m_nSizeStatus == ICON_SIZE_OK && item.isValid()) {
        const CRect area{icon.left(), icon.top(), icon.left() + icon.width(),
                         icon.top() + icon.height()};
        const CRect thumb = ComputeThumbnailRect(area, static_cast<int32_t>(item.width()),
                                                 static_cast<int32_t>(item.height()));
        // paint is const, so the mutable cache grows here to cover the index. Thumbnails are kept
        // by collection index.
        if (m_thumbnails.size() <= static_cast<size_t>(index))
            m_thumbnails.resize(static_cast<size_t>(index) + 1);
        const QImage& picture = m_thumbnails[static_cast<size_t>(index)].Scaled(
            item, QSize(thumb.right - thumb.left, thumb.bottom - thumb.top), false);
        if (!picture.isNull())
            painter->drawImage(QPoint(thumb.left, thumb.top), picture);
    }

    // The label area in the colours of the row's state.
    const QRect label = LabelRect(option.rect);
    QColor background = palette.color(QPalette::Base);
    QColor text = palette.color(QPalette::ButtonText);
    // The label's colours by state: highlight when selected in the focused list, button background
    // when selected otherwise, base colour when not selected.
    if (selected && listFocused) {
        background = palette.color(QPalette::Highlight);
        text = palette.color(QPalette::HighlightedText);
    } else if (selected) {
        background = palette.color(QPalette::Button);
    }
    painter->fillRect(label, background);

    const QRect textRect = label.adjusted(3, 1, 0, 0);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(text);
    painter->drawText(textRect,
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextHideMnemonic,
                      NameLine(QFontMetrics(bold), texts.name, textRect.width()));

    // The invalid-size note goes on its own line, right after the format line.
    const QString note = (item.m_nSizeStatus & ICON_SIZE_INVALID)
                             ? QStringLiteral("\nThis icon has an invalid size")
                             : QString();
    // The leading newline leaves the first line free for the bold name, which was drawn into the
    // same rectangle.
    const QString lines =
        QStringLiteral("\n%1%2\nSize: %3\nPalette: %4 Colors")
            .arg(QString::fromStdString(texts.format), note, QString::fromStdString(texts.size),
                 QString::fromStdString(texts.colors));
    painter->setFont(option.font);
    painter->setPen(DetailColor(palette, selected, listFocused));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop, lines);

    if (listFocused && (option.state & QStyle::State_HasFocus)) {
        // Drawn here rather than by the style, which shows it only after a key moved the
        // focus: the row with the focus is always marked, in the text's colour.
        painter->setPen(QPen(text, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(label.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
