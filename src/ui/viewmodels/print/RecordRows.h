#pragma once

#include "ui/viewmodels/common/ObservableObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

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

using RecordColumns = std::shared_ptr<const QList<RecordColumn>>;

class RecordRow;
// Told of every mark a row's own click changes: one for all the rows of a list, where a
// connection each would cost a hundred thousand of them.
using RecordMarkHook = std::shared_ptr<std::function<void(RecordRow*)>>;

// One data record as a grid shows it, with its mark.
class RecordRow : public ObservableObject {
    Q_OBJECT
public:
    RecordRow(int index, QStringList cells, RecordColumns columns, bool selected, QObject* parent = nullptr)
        : ObservableObject(parent),
          index_(index),
          cells_(std::move(cells)),
          columns_(std::move(columns)),
          selected_(selected)
    {}
    RecordRow(int index, QStringList cells, bool selected, QObject* parent = nullptr)
        : RecordRow(index, std::move(cells), nullptr, selected, parent)
    {}
    int Index() const { return index_; }
    const QStringList& Cells() const { return cells_; }
    const RecordColumns& Columns() const { return columns_; }
    bool IsSelected() const { return selected_; }
    void SetIsSelected(bool value)
    {
        if (SetProperty(selected_, value, &RecordRow::IsSelectedChanged) && markHook_ && *markHook_) (*markHook_)(this);
    }
    void SetMarkHook(RecordMarkHook hook) { markHook_ = std::move(hook); }
    // Marks the row with no notice of its own: the caller announces a whole batch at once.
    void SetIsSelectedQuietly(bool value) { selected_ = value; }
    // Laid out on first read and kept: cells and columns never change.
    const QList<RecordCell>& View() const;

private:
    int index_;
    QStringList cells_;
    RecordColumns columns_;
    bool selected_;
    RecordMarkHook markHook_;
    mutable std::optional<QList<RecordCell>> view_;
signals:
    void IsSelectedChanged();
};

}  // namespace TarelBarcode::UI::ViewModels
