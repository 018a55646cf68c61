#include "ui/viewmodels/print/RecordRows.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

namespace {

bool SameWidth(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Invariant decimal with an optional leading or trailing sign, group commas and a point; nothing else.
bool ParsesAsDecimal(QString text)
{
    if (text.isEmpty()) return false;
    const QChar last = text.back();
    if ((last == u'-' || last == u'+') && text.size() > 1) {
        if (text.front() == u'-' || text.front() == u'+') return false;
        text = last + text.left(text.size() - 1);
    }
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u',' && !point)
            continue;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

}  // namespace

bool RecordColumn::operator==(const RecordColumn& other) const
{
    return Name == other.Name && SameWidth(Width, other.Width) && IsNumeric == other.IsNumeric;
}

bool RecordCell::operator==(const RecordCell& other) const
{
    return Text == other.Text && SameWidth(Width, other.Width) && IsNumeric == other.IsNumeric;
}

bool RecordColumn::LooksNumeric(const QString& trimmed)
{
    if (trimmed.size() > 10) return false;
    if (trimmed.size() >= 2 && trimmed[0] == u'0' && trimmed[1].isDigit()) return false;
    return ParsesAsDecimal(trimmed);
}

RecordColumn RecordColumn::Measure(const QString& name, const QStringList& values)
{
    qsizetype longest = name.size();
    bool seen = false, allNumbers = true;
    for (const QString& value : values) {
        const QString trimmed = value.trimmed();
        longest = std::max(longest, trimmed.size());
        if (trimmed.isEmpty()) continue;
        seen = true;
        if (allNumbers && !LooksNumeric(trimmed)) allNumbers = false;
    }
    const double width = std::clamp(static_cast<double>(longest) * 7.2 + 16.0, 60.0, 300.0);
    return RecordColumn{name, std::nearbyint(width), seen && allNumbers};
}

QList<RecordCell> RecordRow::View(const QList<RecordColumn>& columns) const
{
    QList<RecordCell> cells;
    cells.reserve(Cells.size());
    for (qsizetype i = 0; i < Cells.size(); ++i) {
        if (i < columns.size())
            cells.append(RecordCell{Cells[i], columns[i].Width, columns[i].IsNumeric});
        else
            cells.append(RecordCell{Cells[i], 130, false});
    }
    return cells;
}

qsizetype ShownRows::Find(int32_t position) const
{
    if (!rows_ || position < 0) return -1;
    if (!positions_) return position < static_cast<int32_t>(rows_->size()) ? position : -1;
    const auto at = std::lower_bound(positions_->begin(), positions_->end(), position);
    return at != positions_->end() && *at == position ? at - positions_->begin() : -1;
}

}  // namespace TarelBarcode::UI::ViewModels
