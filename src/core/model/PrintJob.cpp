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
    // Copy only what the change keeps: a pass job per record must not copy every record again.
    PrintJobSettings s;
    s.Quantity = change.Quantity.value_or(s_.Quantity);
    s.Values = change.Values ? std::move(*change.Values) : s_.Values;
    s.Fields = change.Fields ? std::move(change.Fields) : s_.Fields;
    s.IncludeStoredFormat = change.IncludeStoredFormat.value_or(s_.IncludeStoredFormat);
    if (change.Records)
        s.Records = std::move(change.Records);
    else if (change.KeepRecords)
        s.Records = s_.Records;
    s.Copies = change.Copies.value_or(s_.Copies);
    s.Sets = change.Sets.value_or(s_.Sets);
    s.FixedTime = s_.FixedTime;
    s.Dpi = s_.Dpi;
    s.PrinterHasRfid = s_.PrinterHasRfid;
    return PrintJob(std::move(s));
}

}  // namespace TarelBarcode::Core
