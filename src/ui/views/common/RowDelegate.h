#pragma once

#include <QApplication>
#include <QStyle>
#include <QStyledItemDelegate>

namespace TarelBarcode::UI::Views {

// A list row that draws its own content over the background and selection the style draws.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The row as the style draws it without text or icon, so that the content is drawn once.
    void DrawBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        QStyle* style = background.widget ? background.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
    }
};

}  // namespace TarelBarcode::UI::Views
