#include "core/languages/RecordCompiler.h"

#include "core/languages/RecordTemplate.h"
#include "core/values/VariableEvaluator.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>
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

using CounterStart = RecordCompiler::CounterStart;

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

// The ends of a pass's code written at offset, added to ends; a pass whose language marks none
// is one end.
void AddPassEnds(std::vector<LabelEnd>& ends, const CompileResult& pass, qsizetype offset, int32_t labels)
{
    if (pass.LabelEnds.empty())
        AddLabelEnd(ends, offset + pass.Data.size(), labels);
    else
        AppendLabelEnds(ends, pass.LabelEnds, offset);
}

// What a run of passes wrote besides the job's buffers, joined in their order.
struct Joined {
    std::vector<LabelEnd> Ends;  // within the job's data
    std::vector<PrintWarning> Warnings;
    std::optional<QString> StoredFormat;
    QString Recall;
    std::exception_ptr Error;
    // Of a run written from the template: the records it refused, compiled into Data and Text,
    // with where each one's code ends in them and in Recall, and the bytes and characters of all
    // the run's labels.
    QByteArray Data;
    QString Text;
    qsizetype Bytes = 0;
    qsizetype Characters = 0;
    struct CompiledEnd {
        size_t Record = 0;
        qsizetype Data = 0;
        qsizetype Text = 0;
        qsizetype Recall = 0;
        size_t Ends = 0;  // in CompiledEnds
    };
    std::vector<CompiledEnd> Compiled;
    // The label ends of the compiled records, within Data, each record's after the one's before.
    std::vector<LabelEnd> CompiledEnds;
};

// The passes split into runs of records for the threads that compile them side by side, each
// run least passes at least; a job too small to gain from threads is one run.
std::vector<std::pair<size_t, size_t>> Runs(size_t passes, size_t least)
{
    const size_t threads = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 8), 1,
                                              std::max<size_t>(passes / least, 1));
    std::vector<std::pair<size_t, size_t>> runs;
    if (passes == 0) return runs;
    for (size_t t = 0; t < threads; ++t) runs.emplace_back(passes * t / threads, passes * (t + 1) / threads);
    return runs;
}

// The passes a run takes at least, for the run to cost more than waking its thread: a few
// thousand labels written from the template, a few hundred compiled ones, or compiled pictures
// worth a megabyte of code, however few labels that is.
size_t Least(bool fromTemplate, qsizetype firstBytes)
{
    if (fromTemplate) return 8192;
    constexpr qsizetype enough = qsizetype{1} << 20;
    return static_cast<size_t>(std::clamp<qsizetype>(enough / std::max<qsizetype>(firstBytes, 1), 2, 256));
}

// A run's stretch of one of the job's buffers, as long as its records are expected to write:
// the run writes there from its own thread, and what the stretch can't hold goes on into a
// buffer of the run's own.
template <class Buffer>
struct Stretch {
    qsizetype From = 0;  // in the job's buffer
    qsizetype Room = 0;
    decltype(std::declval<Buffer&>().data()) At = nullptr;
    qsizetype Used = 0;
    Buffer Over;

    void Append(const Buffer& piece)
    {
        if (Over.isEmpty() && piece.size() <= Room - Used) {
            std::copy_n(piece.constData(), piece.size(), At + Used);
            Used += piece.size();
        } else {
            Over += piece;
        }
    }
    // What the run wrote so far.
    qsizetype Size() const { return Used + Over.size(); }
};

// The stretches laid one after another after what the buffer holds, with room for more at the end.
template <class Buffer>
void Lay(Buffer& buffer, std::vector<Stretch<Buffer>>& stretches, qsizetype more)
{
    qsizetype end = buffer.size();
    for (auto& s : stretches) {
        s.From = end;
        end += s.Room;
    }
    ReserveLarge(buffer, end + more);
    buffer.resize(end);
    auto* const start = buffer.data();
    for (auto& s : stretches) s.At = start + s.From;
}

// The runs' code one after another, each run's start in the buffer: the gaps the runs left moved
// out, or where one went past its stretch, all joined into a buffer of their exact size.
template <class Buffer>
std::vector<qsizetype> Close(Buffer& buffer, std::vector<Stretch<Buffer>>& stretches, qsizetype more)
{
    std::vector<qsizetype> starts;
    if (stretches.empty()) return starts;
    const qsizetype base = stretches.front().From;
    if (std::none_of(stretches.begin(), stretches.end(), [](const auto& s) { return !s.Over.isEmpty(); })) {
        // Each run moves back onto the end of the one before, never onto code not yet moved.
        auto* const start = buffer.data();
        qsizetype end = base;
        for (const auto& s : stretches) {
            if (end != s.From) std::copy(start + s.From, start + s.From + s.Used, start + end);
            starts.push_back(end);
            end += s.Used;
        }
        buffer.resize(end);
        return starts;
    }
    qsizetype total = base;
    for (const auto& s : stretches) total += s.Size();
    Buffer joined;
    ReserveLarge(joined, total + more);
    joined.append(buffer.constData(), base);
    for (auto& s : stretches) {
        starts.push_back(joined.size());
        joined.append(buffer.constData() + s.From, s.Used);
        joined += std::exchange(s.Over, {});
    }
    buffer = std::move(joined);
    return starts;
}

// One record job: the first record's pass builds the parts the others share; the later passes
// run side by side on runs of records and are joined in record order.
class RecordJob {
public:
    RecordJob(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
              const CompileOptions& options, std::vector<const PrintRecord*> selected);

    CompileResult Compile()
    {
        CompileFirst();
        PlanRuns();
        JoinFirst();
        if (runs_.size() == 1)
            WriteOneRun();
        else if (fast_)
            WriteFromTemplate();
        else if (!runs_.empty())
            CompileIntoStretches();
        JoinRuns();
        return Finish();
    }

private:
    void CompileFirst();
    void PlanRuns();
    void JoinFirst();
    void WriteOneRun();
    void CompileIntoStretches();
    void WriteFromTemplate();
    void MeasureRun(size_t run);
    void WriteRun(size_t run, char* dataStart, QChar* textStart, const std::pair<qsizetype, qsizetype>& from);
    void JoinRuns();
    CompileResult Finish();
    // Later record i's pass, its recall and warnings kept in the run's out.
    CompileResult CompileLater(Joined& out, size_t i, const std::vector<CounterStart>& at) const;
    // What each run's records are expected to write, at the first record's length a label.
    std::vector<qsizetype> Expected(qsizetype first, int64_t most) const;
    void RethrowErrors() const;

    const IPrinterLanguage& language_;
    const LabelDocument& document_;
    const PrintJob& job_;
    const std::vector<const PrintRecord*> selected_;
    CompileOptions shared_;
    bool own_;  // the parts are this job's, not a stream's
    JobParts& parts_;
    bool texts_;
    std::vector<CounterStart> starts_;  // at the first record not planned yet
    CompileResult first_;
    const RecordTemplate* fast_ = nullptr;
    CompileResult joined_;
    std::optional<QString> storedFormat_;
    QString recall_;
    std::vector<std::pair<size_t, size_t>> runs_;  // of the records after the first
    std::vector<std::vector<CounterStart>> runStarts_;
    std::vector<Joined> results_;
};

// The passes share what does not change from record to record: the first builds it.
CompileOptions Shared(const IPrinterLanguage& language, const LabelDocument& document, const CompileOptions& options,
                      size_t records)
{
    CompileOptions shared = options;
    if (!options.Parts || !options.Parts->Serves(document)) {
        shared.Parts = std::make_shared<JobParts>(document);
        shared.Parts->StoreGraphics =
            language.Capabilities().StoredGraphics && !document.Storage.Enabled && records >= 2;
    }
    return shared;
}

RecordJob::RecordJob(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                     const CompileOptions& options, std::vector<const PrintRecord*> selected)
    : language_(language),
      document_(document),
      job_(job),
      selected_(std::move(selected)),
      shared_(Shared(language, document, options, selected_.size())),
      own_(shared_.Parts != options.Parts),
      parts_(*shared_.Parts),
      texts_(!parts_.BytesOnly),
      starts_(Starts(document, job))
{}

void RecordJob::CompileFirst()
{
    // A stream's slice writes into the bytes its sink is done with.
    joined_.Data = std::exchange(parts_.SpentBuffer, {});
    joined_.Data.resize(0);
    const size_t known = parts_.Pictures.size();
    const PrintJob firstJob = PassJob(job_, *selected_[0], starts_, job_.IncludeStoredFormat());
    first_ = language_.Compile(document_, firstJob, shared_);
    Advance(starts_, selected_[0]->Copies);
    // Later records whose values the label's template takes are written from it, not compiled;
    // it serves while the first pass warned all its labels warn.
    if (!parts_.Template && selected_.size() >= 2)
        parts_.Template = language_.TemplateFor(document_, firstJob, shared_);
    fast_ = parts_.Template && parts_.Template->WarnsWithin(first_.Warnings) ? parts_.Template.get() : nullptr;
    // A picture stored by the first pass goes to the printer before its first recall.
    for (size_t p = known; p < parts_.Pictures.size(); ++p) {
        if (texts_) joined_.Text += parts_.Pictures[p].Download;
        joined_.Data += parts_.Pictures[p].Download.toUtf8();
    }
}

void RecordJob::PlanRuns()
{
    runs_ = Runs(selected_.size() - 1, Least(fast_ != nullptr, first_.Data.size()));
    results_.resize(runs_.size());
    for (const auto& [begin, end] : runs_) {
        runStarts_.push_back(starts_);
        for (size_t i = begin; i < end; ++i) Advance(starts_, selected_[1 + i]->Copies);
    }
}

void RecordJob::JoinFirst()
{
    // One run writes straight after the first record, and later records are mostly as long as
    // the first: one buffer instead of growing copies. A first record of many labels says little
    // about the rest, hence the bound.
    if (runs_.size() == 1) {
        constexpr qsizetype most = qsizetype{64} << 20;
        const auto records = static_cast<qsizetype>(selected_.size());
        ReserveLarge(joined_.Data, std::min(joined_.Data.size() + first_.Data.size() * records, most));
        if (texts_) ReserveLarge(joined_.Text, std::min(joined_.Text.size() + first_.Text.size() * records, most));
    }
    if (first_.Recall) {
        storedFormat_ = first_.StoredFormat;
        recall_ = *first_.Recall;
    }
    if (texts_) joined_.Text += first_.Text;
    AddPassEnds(joined_.LabelEnds, first_, joined_.Data.size(), selected_[0]->Copies);
    joined_.Data += first_.Data;
    joined_.Warnings = first_.Warnings;
}

CompileResult RecordJob::CompileLater(Joined& out, size_t i, const std::vector<CounterStart>& at) const
{
    CompileResult r = language_.Compile(document_, PassJob(job_, *selected_[1 + i], at, false), shared_);
    if (r.Recall) {
        if (!out.StoredFormat) out.StoredFormat = r.StoredFormat;
        if (texts_) out.Recall += *r.Recall;
    }
    PrintWarnings::Merge(out.Warnings, r.Warnings);
    return r;
}

// The one run on this thread, straight after the first record.
void RecordJob::WriteOneRun()
{
    Joined& out = results_[0];
    auto at = runStarts_[0];
    // One run alone writes every record in order, so it may cut more templates into the parts.
    std::vector<const RecordTemplate*> others;
    if (fast_)
        for (const auto& other : parts_.Others)
            if (other->WarnsWithin(first_.Warnings)) others.push_back(other.get());
    constexpr size_t mostOthers = 4;
    constexpr int32_t mostTries = 8;
    for (size_t i = runs_[0].first; i < runs_[0].second; ++i) {
        const PrintRecord& record = *selected_[1 + i];
        const qsizetype before = joined_.Text.size();
        QString* text = texts_ ? &joined_.Text : nullptr;
        const RecordTemplate* took = fast_ && fast_->Write(record, joined_.Data, text) ? fast_ : nullptr;
        for (size_t k = 0; !took && k < others.size(); ++k)
            if (others[k]->Write(record, joined_.Data, text)) took = others[k];
        if (took) {
            if (took->Recalls() && texts_) out.Recall += QStringView(joined_.Text).sliced(before);
            AddLabelEnd(out.Ends, joined_.Data.size(), record.Copies);
        } else {
            const CompileResult r = CompileLater(out, i, at);
            if (texts_) joined_.Text += r.Text;
            AddPassEnds(out.Ends, r, joined_.Data.size(), record.Copies);
            joined_.Data += r.Data;
            if (fast_ && parts_.Others.size() < mostOthers && parts_.OtherTries < mostTries) {
                ++parts_.OtherTries;
                auto other = language_.TemplateFor(document_, PassJob(job_, record, at, false), shared_);
                if (other && other->WarnsWithin(r.Warnings)) {
                    others.push_back(other.get());
                    parts_.Others.push_back(std::move(other));
                }
            }
        }
        Advance(at, record.Copies);
    }
}

std::vector<qsizetype> RecordJob::Expected(qsizetype first, int64_t most) const
{
    // A record's code is mostly as long as the first record's, label for label. Where copies add
    // no code (a printer-side quantity) that would expect far too much, so a run expects at most
    // the first record's length a record or a bounded stretch; what it writes past that is copied.
    constexpr __int128 bound = __int128{64} << 20;
    const int64_t copies = std::max(selected_[0]->Copies, 1);
    std::vector<qsizetype> expected;
    for (const auto& [begin, end] : runs_) {
        __int128 length = 0;
        for (size_t i = begin; i < end; ++i) length += __int128{first} * std::max(selected_[1 + i]->Copies, 0) / copies;
        const __int128 alike = __int128{first} * static_cast<int64_t>(end - begin);
        length = std::min({length, std::max(alike, bound), __int128{most / std::max<int64_t>(runs_.size(), 1)}});
        expected.push_back(static_cast<qsizetype>(length));
    }
    return expected;
}

// Without a template every later record is compiled: each run compiles its records straight
// into its stretch of the job's buffers, which a copy of each run's own would cost more than.
void RecordJob::CompileIntoStretches()
{
    const qsizetype more = parts_.CleanUp.size();
    std::vector<Stretch<QByteArray>> data(runs_.size());
    std::vector<Stretch<QString>> text(texts_ ? runs_.size() : 0);
    const std::vector<qsizetype> bytes = Expected(first_.Data.size(), shared_.MemoryBudget);
    const std::vector<qsizetype> characters = Expected(first_.Text.size(), shared_.MemoryBudget / 2);
    for (size_t run = 0; run < runs_.size(); ++run) {
        data[run].Room = bytes[run];
        if (texts_) text[run].Room = characters[run];
    }
    Lay(joined_.Data, data, more);
    if (texts_) Lay(joined_.Text, text, more);
    parts_.Workers().Run(runs_.size(), [&](size_t run) {
        Joined& out = results_[run];
        try {
            auto at = runStarts_[run];
            for (size_t i = runs_[run].first; i < runs_[run].second; ++i) {
                const PrintRecord& record = *selected_[1 + i];
                const CompileResult r = CompileLater(out, i, at);
                // Within the run until the run's place is known.
                AddPassEnds(out.Ends, r, data[run].Size(), record.Copies);
                data[run].Append(r.Data);
                if (texts_) text[run].Append(r.Text);
                Advance(at, record.Copies);
            }
        } catch (...) {
            out.Error = std::current_exception();
        }
    });
    RethrowErrors();
    const std::vector<qsizetype> placed = Close(joined_.Data, data, more);
    if (texts_) Close(joined_.Text, text, more);
    for (size_t run = 0; run < runs_.size(); ++run)
        for (LabelEnd& end : results_[run].Ends) end.End += placed[run];
}

// With a template, each run first compiles the records the template refuses into buffers of
// its own and adds up the size of every label; then, the sizes known, each writes its labels
// into its own stretch of the job's buffers, side by side.
void RecordJob::WriteFromTemplate()
{
    parts_.RunBuffers.resize(std::max(parts_.RunBuffers.size(), runs_.size()));
    parts_.Workers().Run(runs_.size(), [this](size_t run) { MeasureRun(run); });
    RethrowErrors();
    std::vector<std::pair<qsizetype, qsizetype>> from;  // of each run in the buffers
    qsizetype bytes = joined_.Data.size();
    qsizetype characters = joined_.Text.size();
    for (const Joined& r : results_) {
        from.emplace_back(bytes, characters);
        bytes += r.Bytes;
        characters += r.Characters;
    }
    ReserveLarge(joined_.Data, bytes + parts_.CleanUp.size());
    joined_.Data.resize(bytes);
    if (texts_) {
        ReserveLarge(joined_.Text, characters + parts_.CleanUp.size());
        joined_.Text.resize(characters);
    }
    ReserveLarge(joined_.LabelEnds, joined_.LabelEnds.size() + selected_.size() - 1);
    char* const dataStart = joined_.Data.data();
    QChar* const textStart = texts_ ? joined_.Text.data() : nullptr;
    parts_.Workers().Run(runs_.size(), [&](size_t run) { WriteRun(run, dataStart, textStart, from[run]); });
    RethrowErrors();
    // Kept for the job's next compile, a stream's next slice.
    for (size_t run = 0; run < runs_.size(); ++run) parts_.RunBuffers[run] = std::move(results_[run].Data);
}

void RecordJob::MeasureRun(size_t run)
{
    Joined& out = results_[run];
    try {
        out.Data = std::exchange(parts_.RunBuffers[run], {});
        out.Data.resize(0);
        auto at = runStarts_[run];
        for (size_t i = runs_[run].first; i < runs_[run].second; ++i) {
            const PrintRecord& record = *selected_[1 + i];
            if (const auto size = fast_->Measure(record)) {
                out.Bytes += size->Bytes;
                out.Characters += size->Characters;
            } else {
                const CompileResult r = CompileLater(out, i, at);
                if (texts_) out.Text += r.Text;
                AddPassEnds(out.CompiledEnds, r, out.Data.size(), record.Copies);
                out.Data += r.Data;
                out.Compiled.push_back(
                    {i, out.Data.size(), out.Text.size(), out.Recall.size(), out.CompiledEnds.size()});
                out.Bytes += r.Data.size();
                if (texts_) out.Characters += r.Text.size();
            }
            Advance(at, record.Copies);
        }
    } catch (...) {
        out.Error = std::current_exception();
    }
}

void RecordJob::WriteRun(size_t run, char* dataStart, QChar* textStart, const std::pair<qsizetype, qsizetype>& from)
{
    Joined& out = results_[run];
    try {
        char* data = dataStart + from.first;
        QChar* text = texts_ ? textStart + from.second : nullptr;
        QString recall;
        auto compiled = out.Compiled.begin();
        Joined::CompiledEnd last;
        for (size_t i = runs_[run].first; i < runs_[run].second; ++i) {
            const PrintRecord& record = *selected_[1 + i];
            if (compiled != out.Compiled.end() && compiled->Record == i) {
                const qsizetype at = data - dataStart - last.Data;  // from out.Data to the job's
                for (size_t e = last.Ends; e < compiled->Ends; ++e)
                    AddLabelEnd(out.Ends, at + out.CompiledEnds[e].End, out.CompiledEnds[e].Labels);
                const qsizetype length = compiled->Data - last.Data;
                std::memcpy(data, out.Data.constData() + last.Data, static_cast<size_t>(length));
                data += length;
                if (texts_) {
                    const qsizetype shown = compiled->Text - last.Text;
                    std::memcpy(static_cast<void*>(text), out.Text.constData() + last.Text,
                                static_cast<size_t>(shown) * sizeof(QChar));
                    text += shown;
                    recall += QStringView(out.Recall).sliced(last.Recall, compiled->Recall - last.Recall);
                }
                last = *compiled++;
            } else {
                QChar* const before = text;
                if (!fast_->WriteAt(record, data, text)) throw std::logic_error("record template changed");
                if (fast_->Recalls() && texts_) recall.append(before, text - before);
                AddLabelEnd(out.Ends, data - dataStart, record.Copies);
            }
        }
        out.Recall = std::move(recall);
    } catch (...) {
        out.Error = std::current_exception();
    }
}

void RecordJob::RethrowErrors() const
{
    for (const Joined& r : results_)
        if (r.Error) std::rethrow_exception(r.Error);
}

void RecordJob::JoinRuns()
{
    for (Joined& r : results_) {
        if (!storedFormat_) storedFormat_ = std::move(r.StoredFormat);
        recall_ += r.Recall;
        PrintWarnings::Merge(joined_.Warnings, r.Warnings);
        AppendLabelEnds(joined_.LabelEnds, r.Ends, 0);
    }
}

CompileResult RecordJob::Finish()
{
    joined_.Warnings.insert(
        joined_.Warnings.begin(),
        PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(selected_.size())));
    if (own_ && !parts_.Pictures.empty()) {
        joined_.Text += parts_.CleanUp;
        joined_.Data += parts_.CleanUp.toUtf8();
        CloseLabelEnds(joined_.LabelEnds, joined_.Data.size());
        joined_.Warnings.push_back(
            PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QString::number(parts_.Pictures.size())));
    }
    if (storedFormat_) {
        joined_.StoredFormat = storedFormat_;
        joined_.Recall = recall_;
    }
    return std::move(joined_);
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
    auto selected = Selected(job);
    if (selected.empty()) {
        CompileResult empty;
        empty.Warnings.push_back(PrintWarning::Of(WarningCode::DataNoRecords));
        return empty;
    }
    return RecordJob(language, document, job, options, std::move(selected)).Compile();
}

std::optional<RecordCompiler::LabelInJob> RecordCompiler::LabelAt(const LabelDocument& document, const PrintJob& job,
                                                                  int64_t index)
{
    LabelWalk walk(document, job);
    auto label = walk.At(index);
    if (!label) return std::nullopt;
    return LabelInJob{*label->Job, label->LabelIndex, label->RecordNumber};
}

RecordCompiler::LabelWalk::LabelWalk(const LabelDocument& document, const PrintJob& job)
    : job_(job),
      records_(IsRecordJob(document, job)),
      total_(TotalLabels(document, job))
{
    if (!records_) {
        pass_ = std::make_shared<const PrintJob>(job);
        return;
    }
    starts_ = Starts(document, job);
}

RecordCompiler::LabelWalk::~LabelWalk() = default;

bool RecordCompiler::LabelWalk::MoveTo(int64_t index)
{
    if (index < 0 || index >= total_) return false;
    if (!records_) return true;
    const auto& records = *job_.Records();
    while (index >= first_ + copies_) {
        if (copies_ > 0) Advance(starts_, copies_);
        first_ += copies_;
        copies_ = 0;
        while (next_ < records.size() && records[next_].Copies <= 0) ++next_;
        if (next_ == records.size()) return false;
        copies_ = records[next_++].Copies;
        ++number_;
        stale_ = true;
    }
    return true;
}

std::optional<RecordCompiler::LabelWalk::Label> RecordCompiler::LabelWalk::At(int64_t index)
{
    if (!MoveTo(index)) return std::nullopt;
    if (!records_) return Label{pass_, static_cast<int32_t>(index), 0};
    if (stale_) {
        pass_ = std::make_shared<const PrintJob>(PassJob(job_, (*job_.Records())[next_ - 1], starts_, std::nullopt));
        stale_ = false;
    }
    return Label{pass_, static_cast<int32_t>(index - first_), number_};
}

const PrintRecord* RecordCompiler::LabelWalk::RecordAt(int64_t index)
{
    if (!records_ || !MoveTo(index)) return nullptr;
    return &(*job_.Records())[next_ - 1];
}

int64_t RecordCompiler::TotalLabels(const LabelDocument& document, const PrintJob& job)
{
    if (!IsRecordJob(document, job)) return std::max(job.Quantity(), 1);
    int64_t total = 0;
    for (const auto& r : *job.Records()) total += std::max(r.Copies, 0);
    return total;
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
