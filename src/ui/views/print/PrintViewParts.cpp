#include "ui/views/print/PrintViewParts.h"

#include "ui/controls/OptionalDecimalBox.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/ViewBindings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::Views::PrintParts {

using ViewModels::RecordColumn;
using ViewModels::RecordRow;

namespace {

QFont PixelFont(const QFont& base, int pixels, int weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QColor Ink()
{
    const QColor ink = Styles::Skins::Resource(QStringLiteral("TarelInkBrush"));
    return ink.isValid() ? ink : QColor(0x1A, 0x23, 0x35);
}

Qt::Alignment TextAlignment(Qt::Alignment horizontal)
{
    return horizontal | Qt::AlignVCenter;
}

}  // namespace

// ---- HorizontalShift

HorizontalShift::HorizontalShift(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void HorizontalShift::SetChild(QWidget* child)
{
    if (child_ == child) return;
    delete child_;
    child_ = child;
    if (child_) {
        child_->setParent(this);
        child_->show();
    }
    updateGeometry();
    Arrange();
}

void HorizontalShift::SetOffset(double offset)
{
    if (offset == offset_) return;
    offset_ = offset;
    // Only the child moves: nothing is measured again.
    Arrange();
}

QRect HorizontalShift::ChildGeometry(QSize size, int childWidth, double offset)
{
    const double shift = std::isnan(offset) ? 0.0 : std::max(0.0, offset);
    return QRect(-static_cast<int>(std::lround(shift)), 0, std::max(size.width(), childWidth), size.height());
}

QSize HorizontalShift::sizeHint() const
{
    return child_ ? child_->sizeHint() : QSize(0, 0);
}

QSize HorizontalShift::minimumSizeHint() const
{
    return QSize(0, child_ ? child_->sizeHint().height() : 0);
}

void HorizontalShift::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

bool HorizontalShift::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        Arrange();
    }
    return QWidget::event(event);
}

void HorizontalShift::Arrange()
{
    if (!child_) return;
    child_->setGeometry(ChildGeometry(size(), child_->sizeHint().width(), offset_));
}

// ---- Scrolling

HorizontalRange HorizontalScrollRange(double listWidth, double recordsWidth)
{
    HorizontalRange range;
    const double viewport = std::max(0.0, listWidth - 66.0);
    const double maximum = std::max(0.0, recordsWidth - viewport);
    range.Maximum = static_cast<int>(std::ceil(maximum));
    range.Viewport = static_cast<int>(std::lround(viewport));
    range.SmallChange = 30;
    range.LargeChange = static_cast<int>(std::lround(std::max(60.0, viewport * 0.8)));
    range.Visible = maximum > 0;
    return range;
}

QList<RecordColumn> ShownColumns(QList<RecordColumn> columns, double listWidth)
{
    double total = 0;
    for (const RecordColumn& column : columns) total += column.Width;
    const double room = HorizontalScrollRange(listWidth, total).Viewport;
    if (columns.isEmpty() || total >= room) return columns;
    const double share = std::floor((room - total) / static_cast<double>(columns.size()));
    for (RecordColumn& column : columns) column.Width += share;
    return columns;
}

std::optional<double> WheelShift(double current, double maximum, double horizontalDelta, double verticalDelta,
                                 bool shift)
{
    if (maximum <= 0) return std::nullopt;
    double step = 0;
    if (horizontalDelta != 0)
        step = -horizontalDelta;
    else if (shift)
        step = -verticalDelta;
    else
        return std::nullopt;
    return std::clamp(current + step * WheelStep, 0.0, maximum);
}

// ---- ColumnHeaderStrip

ColumnHeaderStrip::ColumnHeaderStrip(QWidget* parent) : QWidget(parent)
{
    setFont(PixelFont(font(), 12, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ColumnHeaderStrip::SetColumns(QList<RecordColumn> columns)
{
    columns_ = std::move(columns);
    updateGeometry();
    update();
}

int ColumnHeaderStrip::ColumnAt(int x) const
{
    double left = 0;
    for (int i = 0; i < columns_.size(); ++i) {
        if (x >= left && x < left + columns_[i].Width) return i;
        left += columns_[i].Width;
    }
    return -1;
}

QSize ColumnHeaderStrip::sizeHint() const
{
    double width = 0;
    for (const RecordColumn& column : columns_) width += column.Width;
    return QSize(static_cast<int>(std::ceil(width)), fontMetrics().height() + 12);
}

void ColumnHeaderStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Ink());
    double left = 0;
    for (const RecordColumn& column : columns_) {
        const QRectF cell(left, 0, column.Width, height());
        const QRectF text = cell.adjusted(6, 6, -6, -6);
        painter.drawText(text, TextAlignment(column.Alignment()),
                         fontMetrics().elidedText(column.Name, Qt::ElideRight, static_cast<int>(text.width())));
        left += column.Width;
    }
}

bool ColumnHeaderStrip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int column = ColumnAt(help->pos().x());
        if (column >= 0)
            QToolTip::showText(help->globalPos(), columns_[column].Name, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- RecordListModel

void RecordListModel::SetRows(ViewModels::ShownRows rows, QList<ViewModels::RecordColumn> columns)
{
    beginResetModel();
    rows_ = std::move(rows);
    columns_ = std::move(columns);
    endResetModel();
}

void RecordListModel::SetColumns(QList<ViewModels::RecordColumn> columns)
{
    columns_ = std::move(columns);
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {Qt::DisplayRole});
}

void RecordListModel::RefreshMarks()
{
    // One notice for every row: the view repaints what it shows, whatever the number of rows.
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {Qt::CheckStateRole});
}

const RecordRow* RecordListModel::RowAt(int row) const
{
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

int32_t RecordListModel::PositionAt(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_.PositionAt(row) : -1;
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    const RecordRow* row = RowAt(index.row());
    if (!row) return {};
    switch (role) {
    case Qt::DisplayRole:
        return row->Cells.join(QStringLiteral(" · "));
    case Qt::CheckStateRole:
        return row->IsSelected ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool RecordListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int32_t position = PositionAt(index.row());
    if (role != Qt::CheckStateRole || position < 0 || !mark_) return false;
    // The page changes the mark and announces it; the rows repaint from its notice.
    mark_(position, value.toInt() == Qt::Checked);
    return true;
}

// ---- RecordRowDelegate

RecordRowDelegate::RecordRowDelegate(std::function<double()> offset, QObject* parent)
    : QStyledItemDelegate(parent),
      offset_(std::move(offset))
{}

QRect RecordRowDelegate::CheckRect(const QRect& row)
{
    // A finger's box is the touch sheet's.
    const int side = Styles::Skins::TouchStyles() ? Styles::TouchIndicator : 14;
    return QRect(row.left() + RowPadding + 3, row.top() + (row.height() - side) / 2, side, side);
}

namespace {

const RecordListModel* ListOf(const QModelIndex& index)
{
    return qobject_cast<const RecordListModel*>(index.model());
}

const RecordRow* RowOf(const QModelIndex& index)
{
    const RecordListModel* list = ListOf(index);
    return list ? list->RowAt(index.row()) : nullptr;
}

}  // namespace

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RecordRow* row = RowOf(index);
    if (!row) return;
    painter->save();
    const QRect rect = option.rect;
    // Every second row is tinted; a marked row carries the accent wash; the clicked row a frame.
    if (index.row() % 2 == 1) painter->fillRect(rect, QColor(0x7F, 0x8F, 0xA6, 0x0F));
    if (row->IsSelected) painter->fillRect(rect, QColor(0x2F, 0x6F, 0xEB, 0x33));
    if (option.state & QStyle::State_Selected) {
        QColor frame(0x2F, 0x6F, 0xEB, 0x99);
        painter->setPen(QPen(frame, 1));
        painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    QStyleOptionButton check;
    check.rect = CheckRect(rect);
    check.state = QStyle::State_Enabled | (row->IsSelected ? QStyle::State_On : QStyle::State_Off);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);

    // The cells, slid by the grid's offset and clipped where the cells start.
    const QRect cellsArea(rect.left() + CellsStart, rect.top(), std::max(0, rect.width() - CellsStart - RowPadding),
                          rect.height());
    painter->setClipRect(cellsArea);
    const QFont font = PixelFont(option.font, 12);
    painter->setFont(font);
    painter->setPen(Ink());
    const QFontMetrics metrics(font);
    double left = cellsArea.left() - std::max(0.0, offset_ ? offset_() : 0.0);
    for (const ViewModels::RecordCell& cell : row->View(ListOf(index)->Columns())) {
        const QRectF box(left, rect.top(), cell.Width, rect.height());
        left += cell.Width;
        if (box.right() < cellsArea.left() || box.left() > cellsArea.right()) continue;
        const QRectF text = box.adjusted(6, 4, -6, -4);
        painter->drawText(text, TextAlignment(cell.Alignment()),
                          metrics.elidedText(cell.Text, Qt::ElideRight, static_cast<int>(text.width())));
    }
    painter->restore();
}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics metrics(PixelFont(option.font, 12));
    // The rows draw themselves: the sheet's row height does not reach them.
    return QSize(0, std::max(metrics.height() + 8, Styles::Skins::TouchStyles() ? Styles::TouchRowHeight : 22));
}

bool RecordRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    const RecordRow* row = RowOf(index);
    if (!row) return false;
    const auto type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // The whole check column marks; the rest of the row only makes it the clicked row.
    const QRect column(option.rect.left(), option.rect.top(), CellsStart, option.rect.height());
    if (!column.contains(mouse->position().toPoint())) return false;
    if (type == QEvent::MouseButtonRelease)
        model->setData(index, row->IsSelected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

int RecordRowDelegate::CellAt(const QList<ViewModels::RecordCell>& cells, const QRect& rect, int x) const
{
    double left = rect.left() + CellsStart - std::max(0.0, offset_ ? offset_() : 0.0);
    if (x < rect.left() + CellsStart) return -1;
    for (int i = 0; i < cells.size(); ++i) {
        if (x >= left && x < left + cells[i].Width) return i;
        left += cells[i].Width;
    }
    return -1;
}

bool RecordRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    const RecordRow* row = RowOf(index);
    if (!row || event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QList<ViewModels::RecordCell> cells = row->View(ListOf(index)->Columns());
    const int cell = CellAt(cells, option.rect, event->pos().x());
    if (cell < 0 || cells[cell].Text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), cells[cell].Text, view);
    return true;
}

}  // namespace TarelBarcode::UI::Views::PrintParts
