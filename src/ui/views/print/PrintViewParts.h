#pragma once

#include "ui/viewmodels/print/RecordRows.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

// The print page's records grid: rows drawn by a delegate, a header strip and a shared sideways
// offset, so that scrolling sideways moves header and rows together without measuring anything again.
namespace TarelBarcode::UI::Views::PrintParts {

// Cells start this far from the grid's left edge: 6 of padding and the 40 wide check column.
inline constexpr int CellsStart = 46;
inline constexpr int RowPadding = 6;
inline constexpr int CheckColumn = 40;
inline constexpr double WheelStep = 60;

// A control with at most one child, slid left by Offset and clipped to its own bounds. Changing the
// offset only moves the child.
class HorizontalShift : public QWidget {
    Q_OBJECT
public:
    explicit HorizontalShift(QWidget* parent = nullptr);

    // The shift takes ownership and drops the child before.
    void SetChild(QWidget* child);
    QWidget* Child() const { return child_; }
    double Offset() const { return offset_; }
    void SetOffset(double offset);

    // The child's place: x = −max(0, offset), as wide as the larger of the control and the child's
    // own width, as high as the control.
    static QRect ChildGeometry(QSize size, int childWidth, double offset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Arrange();

    QPointer<QWidget> child_;
    double offset_ = 0;
};

// The horizontal bar's settings for the list's width and the columns' total width.
struct HorizontalRange {
    int Maximum = 0;
    int Viewport = 0;
    int SmallChange = 30;
    int LargeChange = 60;
    bool Visible = false;
};
HorizontalRange HorizontalScrollRange(double listWidth, double recordsWidth);
// The columns as the grid shows them in a list of that width: when together they are narrower
// than the room the cells have, the rest is shared out among them, so a value cut at its
// measured width gets the space; wider columns stay as measured and scroll.
QList<ViewModels::RecordColumn> ShownColumns(QList<ViewModels::RecordColumn> columns, double listWidth);

// The offset after a wheel turn over the grid (deltas in notches), or none when the list should
// scroll vertically as usual: no room to scroll sideways, or a plain vertical turn without Shift.
std::optional<double> WheelShift(double current, double maximum, double horizontalDelta, double verticalDelta,
                                 bool shift);

// The column headers in one row, each as wide as its column, names cut with an ellipsis.
class ColumnHeaderStrip : public QWidget {
    Q_OBJECT
public:
    explicit ColumnHeaderStrip(QWidget* parent = nullptr);

    void SetColumns(QList<ViewModels::RecordColumn> columns);
    const QList<ViewModels::RecordColumn>& Columns() const { return columns_; }
    // The column under a point, −1 when none.
    int ColumnAt(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<ViewModels::RecordColumn> columns_;
};

// The shown record rows; the page announces mark changes, one or many, and the rows repaint at once.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Told of a row's check box clicked: the row's position among the loaded rows and its new mark.
    using MarkHook = std::function<void(int32_t position, bool marked)>;

    using QAbstractListModel::QAbstractListModel;

    // The rows and the columns they are laid out in, replaced in one step.
    void SetRows(ViewModels::ShownRows rows, QList<ViewModels::RecordColumn> columns);
    // The same columns at other widths: the rows are drawn again in them.
    void SetColumns(QList<ViewModels::RecordColumn> columns);
    void SetMarkHook(MarkHook hook) { mark_ = std::move(hook); }
    // The marks of any of the rows changed.
    void RefreshMarks();
    // None when no row is shown there.
    const ViewModels::RecordRow* RowAt(int row) const;
    // The loaded position of the row shown there; −1 when none.
    int32_t PositionAt(int row) const;
    // Where the row of that loaded position is shown; −1 when it is not.
    int RowOf(int32_t position) const { return static_cast<int>(rows_.Find(position)); }
    const ViewModels::ShownRows& Rows() const { return rows_; }
    const QList<ViewModels::RecordColumn>& Columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    // Shared with the page: a hundred thousand rows are taken at once, and kept while shown.
    ViewModels::ShownRows rows_;
    QList<ViewModels::RecordColumn> columns_;
    MarkHook mark_;
};

// One record row: the check box in the 40 wide column, then the cells shifted by the grid's
// offset. A click on the box marks or unmarks the row.
class RecordRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RecordRowDelegate(std::function<double()> offset, QObject* parent = nullptr);

    // Where the row's check box is drawn within the row's rectangle.
    static QRect CheckRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The cell under a point of the row, −1 when none.
    int CellAt(const QList<ViewModels::RecordCell>& cells, const QRect& rect, int x) const;

private:
    std::function<double()> offset_;
};

}  // namespace TarelBarcode::UI::Views::PrintParts
