#include "core/languages/RecordCompiler.h"

#include "core/values/VariableEvaluator.h"

#include <algorithm>
#include <vector>

namespace TarelBarcode::Core {

namespace {

std::vector<const PrintRecord*> Selected(const PrintJob& job)
{
    std::vector<const PrintRecord*> selected;
    if (job.Records())
        for (const auto& r : *job.Records())
            if (r.Copies > 0) selected.push_back(&r);
    return selected;
}

struct CounterStart {
    const CounterVariable* Counter;
    int64_t Start;
};

std::vector<CounterStart> Starts(const LabelDocument& document, const PrintJob& job)
{
    std::vector<CounterStart> starts;
    for (const auto& v : document.Variables)
        if (const auto* c = VariableAs<CounterVariable>(v.get()))
            starts.push_back({c, VariableEvaluator::StartOf(*c, job)});
    return starts;
}

void Advance(std::vector<CounterStart>& starts, int32_t labels)
{
    for (auto& s : starts) s.Start = VariableEvaluator::NextStart(*s.Counter, s.Start, labels);
}

// The record's pass: its copies and fields, each counter's start replacing a value of that name.
PrintJob PassJob(const PrintJob& job, const PrintRecord& record, const std::vector<CounterStart>& starts,
                 std::optional<bool> includeStoredFormat)
{
    TextMap values = job.Values();
    for (const auto& s : starts) values[s.Counter->Name] = QString::number(s.Start);
    PrintJobChange change;
    change.Quantity = record.Copies;
    change.Values = std::move(values);
    change.Fields = record.Fields;
    change.IncludeStoredFormat = includeStoredFormat;
    return job.With(std::move(change));
}

}  // namespace

bool RecordCompiler::IsRecordJob(const LabelDocument& document, const PrintJob& job)
{
    return job.Records().has_value() && document.DataSource.has_value();
}

CompileResult RecordCompiler::Compile(const IPrinterLanguage& language, const LabelDocument& document,
                                      const PrintJob& job, const CompileOptions& options)
{
    if (!IsRecordJob(document, job)) return language.Compile(document, job, options);
    const auto selected = Selected(job);
    if (selected.empty()) {
        CompileResult empty;
        empty.Warnings.push_back(PrintWarning::Of(WarningCode::DataNoRecords));
        return empty;
    }

    auto starts = Starts(document, job);
    CompileResult joined;
    std::optional<QString> storedFormat;
    QString recall;
    for (size_t i = 0; i < selected.size(); ++i) {
        const PrintRecord& record = *selected[i];
        const CompileResult r =
            language.Compile(document, PassJob(job, record, starts, job.IncludeStoredFormat() && i == 0), options);
        if (r.Recall) {
            if (!storedFormat) storedFormat = r.StoredFormat;
            recall += *r.Recall;
        }
        joined.Text += r.Text;
        joined.Data += r.Data;
        PrintWarnings::Merge(joined.Warnings, r.Warnings);
        Advance(starts, record.Copies);
    }
    joined.Warnings.insert(joined.Warnings.begin(),
                           PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(selected.size())));
    if (storedFormat) {
        joined.Data = joined.Text.toUtf8();
        joined.StoredFormat = storedFormat;
        joined.Recall = recall;
    }
    return joined;
}

std::optional<RecordCompiler::LabelInJob> RecordCompiler::LabelAt(const LabelDocument& document, const PrintJob& job,
                                                                  int64_t index)
{
    if (index < 0 || index >= TotalLabels(document, job)) return std::nullopt;
    if (!IsRecordJob(document, job)) return LabelInJob{job, static_cast<int32_t>(index), 0};
    auto starts = Starts(document, job);
    int32_t number = 0;
    for (const PrintRecord* record : Selected(job)) {
        ++number;
        if (index < record->Copies)
            return LabelInJob{PassJob(job, *record, starts, std::nullopt), static_cast<int32_t>(index), number};
        index -= record->Copies;
        Advance(starts, record->Copies);
    }
    return std::nullopt;
}

int32_t RecordCompiler::TotalLabels(const LabelDocument& document, const PrintJob& job)
{
    if (!IsRecordJob(document, job)) return std::max(job.Quantity(), 1);
    int64_t total = 0;
    for (const auto& r : *job.Records()) total += std::max(r.Copies, 0);
    return SaturatedCount(total);
}

int64_t RecordCompiler::NextStart(const CounterVariable& counter, const LabelDocument& document, const PrintJob& job)
{
    int64_t start = VariableEvaluator::StartOf(counter, job);
    if (!IsRecordJob(document, job)) return VariableEvaluator::NextStart(counter, start, job.Quantity());
    for (const PrintRecord* record : Selected(job))
        start = VariableEvaluator::NextStart(counter, start, record->Copies);
    return start;
}

}  // namespace TarelBarcode::Core
