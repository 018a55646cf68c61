#include "core/languages/JobStream.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrintLayout.h"

#include <algorithm>

namespace TarelBarcode::Core {

namespace {

int64_t Selected(const std::vector<PrintRecord>& records)
{
    return std::count_if(records.begin(), records.end(), [](const PrintRecord& r) { return r.Copies > 0; });
}

JobStream::Result Whole(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                        const JobStream::Sink& sink, const CompileOptions& options)
{
    JobStream::Result result;
    CompileResult compiled = JobCompiler::Compile(language, document, job, options);
    result.Stopped = compiled.HasErrors();
    result.Warnings = std::move(compiled.Warnings);
    if (job.Records()) result.Records = Selected(*job.Records());
    if (result.Stopped) return result;
    if (!compiled.Data.isEmpty()) sink(compiled.Data);
    return result;
}

}  // namespace

JobStream::Result JobStream::Compile(const IPrinterLanguage& language, const LabelDocument& document,
                                     const PrintJob& job, const RecordSource& records, const Sink& sink,
                                     const CompileOptions& options, int32_t sliceRecords)
{
    sliceRecords = std::max(sliceRecords, 1);
    if (!document.DataSource) return Whole(language, document, job, sink, options);

    if (PrintLayout::CellsPerPage(document.Setup) > 1 || JobCompiler::Clamped(job.Sets()) > 1) {
        std::vector<PrintRecord> all;
        for (;;) {
            std::vector<PrintRecord> slice = records(sliceRecords);
            const bool last = static_cast<int64_t>(slice.size()) < sliceRecords;
            std::move(slice.begin(), slice.end(), std::back_inserter(all));
            if (last) break;
        }
        PrintJobChange change;
        change.Records = std::move(all);
        return Whole(language, document, job.With(std::move(change)), sink, options);
    }

    Result result;
    TextMap values = job.Values();
    const bool counts = std::any_of(document.Variables.begin(), document.Variables.end(),
                                    [](const auto& v) { return VariableAs<CounterVariable>(v.get()) != nullptr; });
    bool first = true;
    for (bool last = false; !last;) {
        std::vector<PrintRecord> slice = records(sliceRecords);
        last = static_cast<int64_t>(slice.size()) < sliceRecords;
        const int64_t selected = Selected(slice);
        if (selected == 0) continue;

        PrintJobChange change;
        change.Records = std::move(slice);
        change.Values = values;
        // The stored format goes with the first label only, as in one compile of the whole job.
        change.IncludeStoredFormat = job.IncludeStoredFormat() && first;
        const PrintJob sliceJob = job.With(std::move(change));
        CompileResult compiled = JobCompiler::Compile(language, document, sliceJob, options);
        // Each slice counts its own records; the job's count goes in front at the end.
        std::erase_if(compiled.Warnings, [](const PrintWarning& w) { return w.Code == WarningCode::DataRecords; });
        PrintWarnings::Merge(result.Warnings, compiled.Warnings);
        if (compiled.HasErrors()) {
            result.Stopped = true;
            break;
        }
        result.Records += selected;
        if (!compiled.Data.isEmpty()) sink(compiled.Data);
        first = false;

        // Counters go on from where this slice left them.
        if (!counts) continue;
        const auto [expandedDocument, expandedJob] = JobCompiler::Expand(document, sliceJob);
        for (const auto& v : expandedDocument.Variables)
            if (const auto* counter = VariableAs<CounterVariable>(v.get()))
                values[counter->Name] =
                    QString::number(RecordCompiler::NextStart(*counter, expandedDocument, expandedJob));
    }

    if (result.Records == 0 && !result.Stopped) {
        // No record prints: the whole job's own answer (no records, or a set-up that can't print).
        PrintJobChange change;
        change.Records = std::vector<PrintRecord>{};
        return Whole(language, document, job.With(std::move(change)), sink, options);
    }
    if (result.Records > 0)
        result.Warnings.insert(
            result.Warnings.begin(),
            PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(result.Records)));
    return result;
}

}  // namespace TarelBarcode::Core
