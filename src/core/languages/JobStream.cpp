#include "core/languages/JobStream.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrintLayout.h"

#include <algorithm>
#include <future>
#include <optional>

namespace TarelBarcode::Core {

namespace {

int64_t Selected(const std::vector<PrintRecord>& records)
{
    return std::count_if(records.begin(), records.end(), [](const PrintRecord& r) { return r.Copies > 0; });
}

JobStream::Result Whole(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                        const JobStream::MarkedSink& sink, const CompileOptions& options)
{
    JobStream::Result result;
    CompileResult compiled = JobCompiler::Compile(language, document, job, options);
    result.Stopped = compiled.HasErrors();
    result.Warnings = std::move(compiled.Warnings);
    if (job.Records()) result.Records = Selected(*job.Records());
    if (result.Stopped) return result;
    if (!compiled.Data.isEmpty()) sink(compiled.Data, compiled.LabelEnds);
    return result;
}

}  // namespace

JobStream::Result JobStream::Compile(const IPrinterLanguage& language, const LabelDocument& document,
                                     const PrintJob& job, const RecordSource& records, const Sink& sink,
                                     const CompileOptions& options, int32_t sliceRecords)
{
    return Compile(
        language, document, job, records,
        [&sink](const QByteArray& bytes, const std::vector<LabelEnd>&) { sink(bytes); }, options, sliceRecords);
}

JobStream::Result JobStream::Compile(const IPrinterLanguage& language, const LabelDocument& document,
                                     const PrintJob& job, const RecordSource& records, const MarkedSink& sink,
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
    // Copies are expanded once for the whole job, so that every slice compiles the same document
    // and shares its parts: the fixed part of the label is built once, a repeated picture stored once.
    const int32_t copies = JobCompiler::Clamped(job.Copies());
    PrintJobChange plain;
    plain.Records = std::vector<PrintRecord>{};
    const LabelDocument expandedDocument = JobCompiler::Expand(document, job.With(std::move(plain))).first;
    CompileOptions shared = options;
    shared.Parts = std::make_shared<JobParts>(expandedDocument);
    shared.Parts->BytesOnly = true;
    // One slice is compiled while the one before goes to the sink: the printer's connection and
    // the compile take turns no more. Only one compile runs at a time, as the parts need.
    std::future<CompileResult> compiling;
    int64_t compilingRecords = 0;
    std::optional<CompileResult> ready;
    int64_t readyRecords = 0;
    // Takes the slice being compiled; false when its errors end the job.
    const auto collect = [&] {
        CompileResult compiled = compiling.get();
        // Each slice counts its own records; the job's count goes in front at the end.
        std::erase_if(compiled.Warnings, [](const PrintWarning& w) { return w.Code == WarningCode::DataRecords; });
        PrintWarnings::Merge(result.Warnings, compiled.Warnings);
        if (compiled.HasErrors()) {
            result.Stopped = true;
            return false;
        }
        ready = std::move(compiled);
        readyRecords = compilingRecords;
        return true;
    };
    const auto send = [&] {
        if (!ready) return;
        result.Records += readyRecords;
        if (!ready->Data.isEmpty()) sink(ready->Data, ready->LabelEnds);
        ready.reset();
    };
    bool first = true;
    for (bool last = false; !last;) {
        std::vector<PrintRecord> slice = records(sliceRecords);
        last = static_cast<int64_t>(slice.size()) < sliceRecords;
        const int64_t selected = Selected(slice);
        if (selected == 0) continue;
        if (copies > 1)
            for (auto& r : slice) r.Copies = SaturatedCount(int64_t{r.Copies} * copies);

        PrintJobChange change;
        change.Records = std::move(slice);
        change.Values = values;
        change.Copies = 1;
        change.Sets = 1;
        // The stored format goes with the first label only, as in one compile of the whole job.
        change.IncludeStoredFormat = job.IncludeStoredFormat() && first;
        PrintJob sliceJob = job.With(std::move(change));
        // A job of one printed record sends its pictures inline, as the whole job does.
        if (first)
            shared.Parts->StoreGraphics =
                language.Capabilities().StoredGraphics && !document.Storage.Enabled && (selected >= 2 || !last);
        first = false;
        // Counters go on from where this slice leaves them.
        if (counts)
            for (const auto& v : expandedDocument.Variables)
                if (const auto* counter = VariableAs<CounterVariable>(v.get()))
                    values[counter->Name] =
                        QString::number(RecordCompiler::NextStart(*counter, expandedDocument, sliceJob));

        if (compiling.valid() && !collect()) break;
        compiling = std::async(std::launch::async, [&language, &expandedDocument, &shared, job = std::move(sliceJob)] {
            return JobCompiler::Compile(language, expandedDocument, job, shared);
        });
        compilingRecords = selected;
        send();
    }
    if (compiling.valid() && !result.Stopped && collect()) send();
    const JobParts& parts = *shared.Parts;
    if (!parts.Pictures.empty() && !result.Stopped) {
        sink(parts.CleanUp.toUtf8(), {});
        result.Warnings.push_back(
            PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QString::number(parts.Pictures.size())));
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
