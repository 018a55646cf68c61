#include "core/model/PrintJob.h"

namespace TarelBarcode::Core {

namespace {

// Equal keys under the map's own comparison and ordinally equal values.
bool SameMap(const TextMap& a, const TextMap& b)
{
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first.compare(j->first, Qt::CaseInsensitive) != 0 || i->second != j->second) return false;
    }
    return true;
}

}  // namespace

bool PrintRecord::operator==(const PrintRecord& other) const
{
    return Copies == other.Copies && SameMap(Fields, other.Fields);
}

PrintJob PrintJob::With(PrintJobChange change) const
{
    PrintJobSettings s = s_;
    if (change.Quantity) s.Quantity = *change.Quantity;
    if (change.Values) s.Values = std::move(*change.Values);
    if (change.Fields) s.Fields = std::move(change.Fields);
    if (change.IncludeStoredFormat) s.IncludeStoredFormat = *change.IncludeStoredFormat;
    if (change.Records) s.Records = std::move(change.Records);
    else if (!change.KeepRecords) s.Records.reset();
    if (change.Copies) s.Copies = *change.Copies;
    if (change.Sets) s.Sets = *change.Sets;
    return PrintJob(std::move(s));
}

}  // namespace TarelBarcode::Core
