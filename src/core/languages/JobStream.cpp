#include "core/languages/JobStream.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrintLayout.h"
#include "core/values/VariableEvaluator.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace TarelBarcode::Core {

namespace {

int64_t Selected(const std::vector<PrintRecord>& records)
{
    return std::count_if(records.begin(), records.end(), [](const PrintRecord& r) { return r.Copies > 0; });
}

int64_t Labels(const std::vector<PrintRecord>& records)
{
    int64_t labels = 0;
    for (const PrintRecord& r : records) labels += std::max(r.Copies, 0);
    return labels;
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
    if (!compiled.Data.isEmpty()) sink(compiled.Data, JobCompiler::PrintedLabels(document, job), compiled.LabelEnds);
    return result;
}

// The stored pictures' clean-up after the job's last label: one end that prints none.
void SendCleanUp(const JobParts& parts, const JobStream::MarkedSink& sink)
{
    const QByteArray bytes = parts.CleanUp.toUtf8();
    sink(bytes, 0, {LabelEnd{bytes.size(), 0}});
}

// What one part of a stream may take: the part compiled, the one being sent and the buffers
// they are written into stay within the budget.
int64_t PartBudget(const CompileOptions& options)
{
    return std::max<int64_t>(options.MemoryBudget / 4, 1);
}

// A part cut after a multiple of this many labels starts every counter on a whole repetition
// and every page at its first cell.
int64_t Period(const LabelDocument& expanded)
{
    int64_t period = PrintLayout::CellsPerPage(expanded.Setup);
    for (const auto& v : expanded.Variables)
        if (const auto* c = VariableAs<CounterVariable>(v.get()))
            period = std::min<int64_t>(std::lcm(period, int64_t{std::max(c->Repetition, 1)}), INT32_MAX);
    return period;
}

// The labels one piece of a part may print at that size: whole periods, at least one.
int64_t MostLabels(const JobCompiler::JobSize& size, int64_t room, int64_t period, int32_t copies)
{
    const int64_t perUnit = size.PerCopy + size.PerUnit / std::max(copies, 1);
    const int64_t perLabel = std::max<int64_t>((perUnit + size.Unit - 1) / size.Unit, 1);
    const int64_t labels = std::max<int64_t>(room - size.PerPass, 0) / perLabel;
    return std::max(period, labels / period * period);
}

// A job without records too large for one part: its labels cut into parts of whole periods,
// each compiled and handed on before the next, the counters going on from part to part.
JobStream::Result Cut(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                      const JobStream::MarkedSink& sink, const CompileOptions& options,
                      const JobCompiler::JobSize& size)
{
    JobStream::Result result;
    PrintJobChange once;
    once.Sets = 1;
    once.KeepRecords = true;
    const auto [expandedDocument, expandedJob] = JobCompiler::Expand(document, job.With(std::move(once)));
    const int64_t total = std::max(expandedJob.Quantity(), 1);
    const int64_t labels = std::min(
        total, MostLabels(size, PartBudget(options), Period(expandedDocument), JobCompiler::Clamped(job.Copies())));
    const int32_t sets = job.Sets() <= 1 ? 1 : JobCompiler::Clamped(job.Sets());
    for (int32_t set = 0; set < sets; ++set) {
        CompileOptions shared = options;
        shared.Parts = std::make_shared<JobParts>(expandedDocument);
        shared.Parts->BytesOnly = true;
        for (int64_t from = 0; from < total; from += labels) {
            const int64_t n = std::min(labels, total - from);
            TextMap values = expandedJob.Values();
            if (from > 0) {
                PrintJobChange before;
                before.Quantity = static_cast<int32_t>(from);
                before.KeepRecords = true;
                const PrintJob done = expandedJob.With(std::move(before));
                for (const auto& v : expandedDocument.Variables)
                    if (const auto* counter = VariableAs<CounterVariable>(v.get()))
                        values[counter->Name] =
                            QString::number(RecordCompiler::NextStart(*counter, expandedDocument, done));
            }
            PrintJobChange change;
            change.Quantity = static_cast<int32_t>(n);
            change.Values = std::move(values);
            change.KeepRecords = true;
            // The stored format goes with the first label only, as in one compile of the whole job.
            change.IncludeStoredFormat = job.IncludeStoredFormat() && from == 0;
            CompileResult compiled =
                JobCompiler::Compile(language, expandedDocument, expandedJob.With(std::move(change)), shared);
            std::erase_if(compiled.Warnings, [](const PrintWarning& w) { return JobCompiler::IsPagesNote(w); });
            if (set == 0) PrintWarnings::Merge(result.Warnings, compiled.Warnings);
            if (compiled.HasErrors()) {
                if (set > 0) PrintWarnings::Merge(result.Warnings, compiled.Warnings);
                result.Stopped = true;
                return result;
            }
            if (!compiled.Data.isEmpty()) sink(compiled.Data, n, compiled.LabelEnds);
        }
        const JobParts& parts = *shared.Parts;
        if (!parts.Pictures.empty()) {
            SendCleanUp(parts, sink);
            if (set == 0)
                result.Warnings.push_back(PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt,
                                                           QString::number(parts.Pictures.size())));
        }
    }
    if (PrintLayout::CellsPerPage(document.Setup) > 1)
        result.Warnings.insert(result.Warnings.begin(),
                               PrintWarning::Of(JobCompiler::PagesNote(document.Setup), std::nullopt,
                                                QStringLiteral("%1 → %2").arg(total).arg(
                                                    JobCompiler::Pages(expandedDocument, expandedJob))));
    return result;
}

// What a slice of records takes at that size.
int64_t Cost(const std::vector<PrintRecord>& slice, const JobCompiler::JobSize& size)
{
    const int64_t perLabel = std::max<int64_t>((size.PerUnit + size.PerCopy + size.Unit - 1) / size.Unit, 1);
    __int128 cost = 0;
    for (const PrintRecord& r : slice)
        if (r.Copies > 0) cost += size.PerPass + __int128{perLabel} * r.Copies;
    return cost > INT64_MAX ? INT64_MAX : static_cast<int64_t>(cost);
}

// A record of more labels than a piece holds goes as pieces of it, each a record of its own;
// the records and pieces are then taken into parts the room holds. Each part counts the records
// it starts.
struct Part {
    std::vector<PrintRecord> Records;
    int64_t Starts = 0;
};

std::vector<Part> Parts(std::vector<PrintRecord>&& slice, const JobCompiler::JobSize& size, int64_t room, int64_t most)
{
    std::vector<Part> parts(1);
    int64_t cost = 0;
    const int64_t perLabel = std::max<int64_t>((size.PerUnit + size.PerCopy + size.Unit - 1) / size.Unit, 1);
    const auto take = [&](PrintRecord&& record, bool starts) {
        const int64_t more = size.PerPass + perLabel * std::max(record.Copies, 0);
        if (cost > 0 && cost + more > room) {
            parts.emplace_back();
            cost = 0;
        }
        cost += more;
        parts.back().Starts += starts ? 1 : 0;
        parts.back().Records.push_back(std::move(record));
    };
    for (PrintRecord& record : slice) {
        if (record.Copies <= 0) {
            parts.back().Records.push_back(std::move(record));
            continue;
        }
        bool first = true;
        while (record.Copies > most) {
            PrintRecord piece = record;
            piece.Copies = static_cast<int32_t>(most);
            record.Copies -= static_cast<int32_t>(most);
            take(std::move(piece), std::exchange(first, false));
        }
        take(std::move(record), first);
    }
    return parts;
}

// The thread that compiles a stream's slices, kept for the whole job: one started a slice cost
// more than the slice's labels written from the label's template.
class SliceThread {
public:
    SliceThread() = default;
    SliceThread(const SliceThread&) = delete;
    SliceThread& operator=(const SliceThread&) = delete;
    // A slice being compiled runs to its end first: it reads what its caller holds.
    ~SliceThread()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // Starts the compile; the one before must have been taken.
    void Start(std::function<CompileResult()> compile)
    {
        if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
        {
            const std::lock_guard lock(mutex_);
            compile_ = std::move(compile);
            busy_ = true;
        }
        wake_.notify_all();
    }

    // A compile was started and not taken yet.
    bool Busy() const { return busy_; }

    // Waits for the compile started last; what it threw is thrown here.
    CompileResult Take()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return result_ || error_; });
        busy_ = false;
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
        CompileResult result = std::move(*result_);
        result_.reset();
        return result;
    }

private:
    void Serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || compile_; });
            if (!compile_) return;
            std::function<CompileResult()> compile = std::exchange(compile_, nullptr);
            lock.unlock();
            std::optional<CompileResult> result;
            std::exception_ptr error;
            try {
                result = compile();
            } catch (...) {
                error = std::current_exception();
            }
            compile = nullptr;
            lock.lock();
            result_ = std::move(result);
            error_ = error;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<CompileResult()> compile_;
    std::optional<CompileResult> result_;
    std::exception_ptr error_;
    bool busy_ = false;  // only the caller's thread reads and writes it
    bool stopping_ = false;
    std::thread thread_;
};

// One set of a data-bound job, slice by slice.
JobStream::Result Pass(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                       const JobStream::RecordFill& records, const JobStream::MarkedSink& sink,
                       const CompileOptions& options, int32_t sliceRecords)
{
    JobStream::Result result;
    TextMap values = job.Values();
    const bool counts = std::any_of(document.Variables.begin(), document.Variables.end(),
                                    [](const auto& v) { return VariableAs<CounterVariable>(v.get()) != nullptr; });
    const int32_t cells = PrintLayout::CellsPerPage(document.Setup);
    // Labels that fill the cells one after another are cut between whole rows, so that every
    // row of a slice is the row the whole job prints; a row that repeats one label is one record's.
    const bool consecutive = cells > 1 && document.Setup.Grid.Fill == GridFill::Consecutive;
    // Copies are expanded once for the whole job, so that every slice compiles the same document
    // and shares its parts: the fixed part of the label is built once, a repeated picture stored once.
    const int32_t copies = JobCompiler::Clamped(job.Copies());
    PrintJobChange plain;
    plain.Records = std::vector<PrintRecord>{};
    const LabelDocument expandedDocument = JobCompiler::Expand(document, job.With(std::move(plain))).first;
    CompileOptions shared = options;
    shared.Parts = std::make_shared<JobParts>(expandedDocument);
    shared.Parts->BytesOnly = true;
    // The records of slices done with, which the next reads write over: a slice's records cost
    // no memory of their own once two slices' worth are made.
    std::vector<std::vector<PrintRecord>> spare;
    const auto recycle = [&spare](std::vector<PrintRecord>&& used) {
        if (spare.size() < 2) spare.push_back(std::move(used));
    };
    std::optional<PrintJob> compilingJob;  // read by the compile until it is taken
    // One slice is compiled while the one before goes to the sink: the printer's connection and
    // the compile take turns no more. Only one compile runs at a time, as the parts need.
    SliceThread compiling;
    int64_t compilingRecords = 0, compilingLabels = 0;
    std::optional<CompileResult> ready;
    int64_t readyRecords = 0, readyLabels = 0;
    int64_t labelsSent = 0, rowsSent = 0;  // of the slices compiled, for the note of a roll's rows
    // Takes the slice being compiled; false when its errors end the job.
    const auto collect = [&] {
        CompileResult compiled = compiling.Take();
        if (std::optional<std::vector<PrintRecord>> used = std::move(*compilingJob).TakeRecords())
            recycle(std::move(*used));
        compilingJob.reset();
        // Each slice counts its own records and rows; the job's counts go in front at the end.
        std::erase_if(compiled.Warnings, [](const PrintWarning& w) {
            return w.Code == WarningCode::DataRecords || JobCompiler::IsPagesNote(w);
        });
        PrintWarnings::Merge(result.Warnings, compiled.Warnings);
        if (compiled.HasErrors()) {
            result.Stopped = true;
            return false;
        }
        ready = std::move(compiled);
        readyRecords = compilingRecords;
        readyLabels = compilingLabels;
        return true;
    };
    // The bytes the sink is done with; the next compile writes into them again, once the one
    // running beside the sink has ended.
    QByteArray spent;
    const auto send = [&] {
        if (!ready) return;
        result.Records += readyRecords;
        if (!ready->Data.isEmpty()) sink(ready->Data, readyLabels, ready->LabelEnds);
        spent = std::move(ready->Data);
        ready.reset();
    };
    bool first = true;
    int64_t next = 0;
    std::vector<PrintRecord> carried;  // records read whose labels don't fill a whole row yet
    const int64_t room = PartBudget(options);
    // Slices are cut between records by their bytes too: a slice of pictures is sent while the
    // next one is made, and the buffers of both are written into again.
    const int64_t sliceRoom = std::min(room, JobStream::SliceBytes);
    // Measured once on the first slice, within the room where one compile shows it; once a
    // slice needs more room, measured precisely.
    std::optional<JobCompiler::JobSize> size;
    bool precise = false;
    const auto measure = [&](const std::vector<PrintRecord>& records, int64_t enough) {
        PrintJobChange change;
        change.Records = records;
        change.Copies = 1;
        change.Sets = 1;
        return JobCompiler::Measure(language, expandedDocument, job.With(std::move(change)), shared, enough);
    };
    shared.Measured = true;
    // One slice compiled beside the sending of the one before; false when errors end the job.
    // Selected: the records it starts, which a piece of a record cut before does not.
    const auto compileSlice = [&](std::vector<PrintRecord>&& slice, int64_t selected, bool last) {
        if (Selected(slice) == 0) {
            recycle(std::move(slice));
            return true;
        }
        const int64_t labels = Labels(slice);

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
            shared.Parts->StoreGraphics = language.Capabilities().StoredGraphics && !document.Storage.Enabled
                && (selected >= 2 || !last || !carried.empty());
        first = false;
        // Counters go on from where this slice leaves them: by label, or by row where a row repeats one.
        if (counts) {
            const std::optional<PrintJob> rows = cells > 1 && !consecutive
                ? std::optional<PrintJob>(JobCompiler::RowsJob(expandedDocument, sliceJob))
                : std::nullopt;
            const PrintJob& counted = rows ? *rows : sliceJob;
            for (const auto& v : expandedDocument.Variables)
                if (const auto* counter = VariableAs<CounterVariable>(v.get()))
                    values[counter->Name] =
                        QString::number(RecordCompiler::NextStart(*counter, expandedDocument, counted));
        }
        if (cells > 1) {
            labelsSent += labels;
            rowsSent += JobCompiler::Pages(expandedDocument, sliceJob);
        }

        // The job was measured before its first slice: each slice is held to the budget by that
        // measure, as its own compile would hold it, and is not measured again.
        bool tooLarge = size->Of(expandedDocument, sliceJob) > options.MemoryBudget;
        if (tooLarge && !precise) {
            size = measure(*sliceJob.Records(), 0);
            precise = true;
            tooLarge = size->Of(expandedDocument, sliceJob) > options.MemoryBudget;
        }

        if (compiling.Busy() && !collect()) return false;
        shared.Parts->SpentBuffer = std::move(spent);
        compilingJob = std::move(sliceJob);
        compiling.Start([&language, &expandedDocument, &shared, &compilingJob, tooLarge] {
            if (tooLarge) {
                CompileResult refused;
                refused.Warnings.push_back(PrintWarning::Of(WarningCode::JobTooLarge));
                return refused;
            }
            return JobCompiler::Compile(language, expandedDocument, *compilingJob, shared);
        });
        compilingRecords = selected;
        compilingLabels = labels;
        send();
        return true;
    };
    for (bool last = false; !last;) {
        std::vector<PrintRecord> read;
        if (!spare.empty()) {
            read = std::move(spare.back());
            spare.pop_back();
        }
        records(next, sliceRecords, read);
        next += static_cast<int64_t>(read.size());
        last = static_cast<int64_t>(read.size()) < sliceRecords;
        if (copies > 1)
            for (auto& r : read) r.Copies = SaturatedCount(int64_t{r.Copies} * copies);
        // The records as read, those carried from the slice before in front.
        read.insert(read.begin(), std::make_move_iterator(carried.begin()), std::make_move_iterator(carried.end()));
        std::vector<PrintRecord> slice = std::move(read);
        carried.clear();
        if (!size && Selected(slice) > 0) size = measure(slice, room);
        if (consecutive && !last) {
            size_t cut = 0;
            int64_t labels = 0;
            for (size_t i = 0; i < slice.size(); ++i) {
                labels += std::max(slice[i].Copies, 0);
                if (labels % cells == 0) cut = i + 1;
            }
            carried.assign(std::make_move_iterator(slice.begin() + static_cast<std::ptrdiff_t>(cut)),
                           std::make_move_iterator(slice.end()));
            slice.resize(cut);
        }
        // A slice of more bytes than a slice takes goes as parts of it, a record of more labels
        // than the part's room holds cut into pieces of whole periods; a roll of cells one after
        // another is not cut.
        if (!consecutive && size && !slice.empty()) {
            if (Cost(slice, *size) > sliceRoom && !precise) {
                size = measure(slice, 0);
                precise = true;
            }
            if (Cost(slice, *size) > sliceRoom) {
                std::vector<Part> parts =
                    Parts(std::move(slice), *size, sliceRoom, MostLabels(*size, room, Period(expandedDocument), 1));
                bool going = true;
                for (size_t p = 0; p < parts.size() && going; ++p)
                    going = compileSlice(std::move(parts[p].Records), parts[p].Starts,
                                         last && p + 1 == parts.size() && carried.empty());
                if (!going) break;
                continue;
            }
        }
        const int64_t selected = Selected(slice);
        if (!compileSlice(std::move(slice), selected, last)) break;
    }
    if (compiling.Busy() && !result.Stopped && collect()) send();
    const JobParts& parts = *shared.Parts;
    if (!parts.Pictures.empty() && !result.Stopped) {
        SendCleanUp(parts, sink);
        result.Warnings.push_back(
            PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QString::number(parts.Pictures.size())));
    }

    if (result.Records == 0 && !result.Stopped) {
        // No record prints: the whole job's own answer (no records, or a set-up that can't print).
        PrintJobChange change;
        change.Records = std::vector<PrintRecord>{};
        return Whole(language, document, job.With(std::move(change)), sink, options);
    }
    auto& w = result.Warnings;
    if (result.Records > 0)
        w.insert(w.begin(), PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(result.Records)));
    if (cells > 1 && result.Records > 0)
        w.insert(w.begin(),
                 PrintWarning::Of(JobCompiler::PagesNote(document.Setup), std::nullopt,
                                  QStringLiteral("%1 → %2").arg(labelsSent).arg(rowsSent)));
    return result;
}

}  // namespace

JobStream::Result JobStream::Compile(const IPrinterLanguage& language, const LabelDocument& document,
                                     const PrintJob& job, const RecordSource& records, const Sink& sink,
                                     const CompileOptions& options, int32_t sliceRecords)
{
    return Compile(
        language, document, job, records,
        [&sink](const QByteArray& bytes, int64_t labels, const std::vector<LabelEnd>&) { sink(bytes, labels); },
        options, sliceRecords);
}

JobStream::Result JobStream::Compile(const IPrinterLanguage& language, const LabelDocument& document,
                                     const PrintJob& job, const RecordSource& records, const MarkedSink& sink,
                                     const CompileOptions& options, int32_t sliceRecords)
{
    return Compile(language, document, job,
                   RecordFill([&records](int64_t first, int32_t max, std::vector<PrintRecord>& into) {
                       into = records(first, max);
                   }),
                   sink, options, sliceRecords);
}

JobStream::Result JobStream::Compile(const IPrinterLanguage& language, const LabelDocument& document,
                                     const PrintJob& job, const RecordFill& records, const MarkedSink& sink,
                                     const CompileOptions& options, int32_t sliceRecords)
{
    sliceRecords = std::max(sliceRecords, 1);
    if (!document.DataSource) {
        // A job too large for one part goes in parts, cut by its labels.
        CompileOptions bytesOnly = options;
        bytesOnly.Parts = std::make_shared<JobParts>(document);
        bytesOnly.Parts->BytesOnly = true;
        const int64_t room = PartBudget(options);
        JobCompiler::JobSize size = JobCompiler::Measure(language, document, job, bytesOnly, room);
        if (size.Of(document, job) > room) size = JobCompiler::Measure(language, document, job, bytesOnly);
        if (size.Of(document, job) <= room) return Whole(language, document, job, sink, options);
        return Cut(language, document, job, sink, options, size);
    }
    // Sets repeat the whole output, stored pictures and their clean-up included: each set is the
    // same stream again, its records read again from the first.
    PrintJobChange once;
    once.Sets = 1;
    once.KeepRecords = true;
    const PrintJob pass = job.With(std::move(once));
    const int32_t sets = JobCompiler::Clamped(job.Sets());
    // Each set starts from the job's own values and reads the same records, so on a job whose
    // time is fixed every set is the first one's bytes: while they fit, the first set's slices
    // are kept and handed on again instead of being compiled again.
    constexpr qsizetype mostKept = qsizetype{64} << 20;
    struct Kept {
        QByteArray Bytes;
        int64_t Labels;
        std::vector<LabelEnd> Ends;
    };
    std::vector<Kept> kept;
    qsizetype keptBytes = 0;
    bool keeping = sets > 1 && job.FixedTime().has_value();
    const MarkedSink first = [&](const QByteArray& bytes, int64_t labels, const std::vector<LabelEnd>& ends) {
        if (keeping) {
            keptBytes += bytes.size();
            keeping = keptBytes <= mostKept;
            // A copy of its own: the slice's buffer is written into again by the next compile.
            if (keeping)
                kept.push_back({QByteArray(bytes.constData(), bytes.size()), labels, ends});
            else
                std::vector<Kept>().swap(kept);
        }
        sink(bytes, labels, ends);
    };
    Result result;
    for (int32_t set = 0; set < sets; ++set) {
        if (set > 0 && keeping) {
            for (const Kept& k : kept) sink(k.Bytes, k.Labels, k.Ends);
            continue;
        }
        Result made = Pass(language, document, pass, records, set == 0 ? first : sink, options, sliceRecords);
        const bool stop = made.Stopped || made.Records == 0;
        if (set == 0) result = std::move(made);
        if (stop) break;
    }
    return result;
}

}  // namespace TarelBarcode::Core
