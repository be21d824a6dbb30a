// CIconRowDelegate: paints the item list's entries: a group header, or an item's row
// (the page picture with the item's thumbnail in the 88 x 88 icon area, then the bold
// name line, elided when long, and the grey format, size and palette lines in the
// label area).
#pragma once

#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "model/image_collection.h"
#include "ui/pictures/display_image_cache.h"

class CIconListModel;

inline constexpr int kRowHeight = 88;
inline constexpr int kNameColumnWidth = 450;
inline constexpr int kGroupHeaderHeight = 30;

class CIconRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CIconRowDelegate(const CIconListModel& model, CImageCollection& images, QWidget* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The icon and label areas of a row's entry rectangle.
    static QRect IconRect(const QRect& entry);
    static QRect LabelRect(const QRect& entry);

    // The colour of the format, size and palette lines: the desktop's disabled-text
    // grey, made readable (contrast 4.5:1 at least) on the row's background.
    static QColor DetailColor(const QPalette& palette, bool selected, bool listFocused);
    // The bold name line as drawn into the width: cut with an ellipsis when too long.
    static QString NameLine(const QFontMetrics& metrics, const std::string& name, int width);

    // Drops the thumbnails of items that no longer exist.
    void Trim(size_t itemCount);

private:
    void PaintHeader(QPainter* painter, const QStyleOptionViewItem& option, int group) const;
    void PaintRow(QPainter* painter, const QStyleOptionViewItem& option, int row) const;

    const CIconListModel& m_model;
    CImageCollection& m_images;
    QWidget* m_pView;
    mutable std::vector<CDisplayImage> m_thumbnails;  // by collection index
};
