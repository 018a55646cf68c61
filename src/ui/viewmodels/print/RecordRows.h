#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// One measured column of a records grid: a whole width from 60 to 300 px and whether it holds numbers.
struct RecordColumn {
    QString Name;
    double Width = 60;
    bool IsNumeric = false;

    Qt::Alignment Alignment() const { return IsNumeric ? Qt::AlignRight : Qt::AlignLeft; }
    bool operator==(const RecordColumn& other) const;

    // The column's width and kind from its name and the values of the rows the caller measures.
    static RecordColumn Measure(const QString& name, const QStringList& values);
    // A value counts as a number only when it is short and not a code with a leading zero.
    static bool LooksNumeric(const QString& trimmed);
};

// One cell as a grid with measured columns lays it out.
struct RecordCell {
    QString Text;
    double Width = 130;
    bool IsNumeric = false;

    Qt::Alignment Alignment() const { return IsNumeric ? Qt::AlignRight : Qt::AlignLeft; }
    bool operator==(const RecordCell& other) const;
};

// One data record as a grid shows it: its position in the read, its cells as read and its mark.
// A plain value: the rows of a read are made on a worker and shared by the lists that show them.
struct RecordRow {
    int Index = 0;
    QStringList Cells;
    bool IsSelected = false;

    // The cells laid out in those columns; a cell beyond them takes the default width.
    QList<RecordCell> View(const QList<RecordColumn>& columns) const;
};

using RecordRowList = std::vector<RecordRow>;

// Some of one read's rows, in the order read. A copy keeps the read's rows alive: a list that
// holds one never reads rows that were let go.
class ShownRows {
public:
    ShownRows() = default;
    // Positions none: every row.
    ShownRows(std::shared_ptr<const RecordRowList> rows, std::shared_ptr<const std::vector<int32_t>> positions = {})
        : rows_(std::move(rows)),
          positions_(std::move(positions))
    {}

    qsizetype size() const
    {
        if (positions_) return static_cast<qsizetype>(positions_->size());
        return rows_ ? static_cast<qsizetype>(rows_->size()) : 0;
    }
    bool isEmpty() const { return size() == 0; }
    const RecordRow& operator[](qsizetype i) const { return (*rows_)[static_cast<size_t>(PositionAt(i))]; }
    const RecordRow& front() const { return (*this)[0]; }
    // Where the shown row lies among the read's rows.
    int32_t PositionAt(qsizetype i) const
    {
        return positions_ ? (*positions_)[static_cast<size_t>(i)] : static_cast<int32_t>(i);
    }
    // Where the row at that position of the read is shown; −1 when it is not.
    qsizetype Find(int32_t position) const;
    // The read's rows these are of; none when nothing was read.
    const std::shared_ptr<const RecordRowList>& Source() const { return rows_; }

private:
    std::shared_ptr<const RecordRowList> rows_;
    std::shared_ptr<const std::vector<int32_t>> positions_;  // ascending
};

}  // namespace TarelBarcode::UI::ViewModels
