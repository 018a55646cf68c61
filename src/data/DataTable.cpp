#include "data/DataTable.h"

namespace TarelBarcode::Data {

std::vector<std::vector<ResolvedFilter>> ResolvedFilter::Groups(const std::vector<ResolvedFilter>& filters)
{
    std::vector<std::vector<ResolvedFilter>> groups;
    for (const ResolvedFilter& f : filters) {
        if (groups.empty() || f.Join == Core::FilterJoin::Or) groups.emplace_back();
        groups.back().push_back(f);
    }
    return groups;
}

int32_t DataTableResult::IndexOf(const std::optional<QString>& name) const
{
    if (!name) return -1;
    for (qsizetype i = 0; i < Columns.size(); ++i)
        if (Columns[i].compare(*name, Qt::CaseInsensitive) == 0) return static_cast<int32_t>(i);
    return -1;
}

TextMap DataTableResult::Record(int32_t rowIndex) const
{
    TextMap record;
    const QStringList& row = Rows.at(rowIndex);
    for (qsizetype i = 0; i < Columns.size(); ++i) record[Columns[i]] = i < row.size() ? row[i] : QString();
    return record;
}

}  // namespace TarelBarcode::Data
