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

// What a run of passes wrote, joined in their order.
struct Joined {
    QByteArray Data;
    std::vector<LabelEnd> Ends;  // within the job's data
    QString Text;
    std::vector<PrintWarning> Warnings;
    std::optional<QString> StoredFormat;
    QString Recall;
    std::exception_ptr Error;
    // Of a run joined afterwards: the bytes and characters of all its labels, and the records
    // compiled rather than written from the template, with where each one's code ends in Data,
    // Text and Recall.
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

    // The passes share what does not change from record to record: the first builds it.
    CompileOptions shared = options;
    const bool own = !options.Parts || !options.Parts->Serves(document);
    if (own) {
        shared.Parts = std::make_shared<JobParts>(document);
        shared.Parts->StoreGraphics =
            language.Capabilities().StoredGraphics && !document.Storage.Enabled && selected.size() >= 2;
    }
    JobParts& parts = *shared.Parts;

    auto starts = Starts(document, job);
    CompileResult joined;
    joined.Data = std::exchange(parts.SpentBuffer, {});
    joined.Data.resize(0);
    // The first pass builds the shared parts; the later ones only read them, so they may run
    // side by side, each on a run of records, and are joined in record order.
    const size_t known = parts.Pictures.size();
    const PrintJob firstJob = PassJob(job, *selected[0], starts, job.IncludeStoredFormat());
    const CompileResult first = language.Compile(document, firstJob, shared);
    Advance(starts, selected[0]->Copies);
    // Later records whose values the label's template takes are written from it, not compiled;
    // it serves while the first pass warned all its labels warn.
    if (!parts.Template && selected.size() >= 2) parts.Template = language.TemplateFor(document, firstJob, shared);
    const RecordTemplate* fast =
        parts.Template && parts.Template->WarnsWithin(first.Warnings) ? parts.Template.get() : nullptr;
    // A picture stored by the first pass goes to the printer before its first recall.
    for (size_t p = known; p < parts.Pictures.size(); ++p) {
        if (!parts.BytesOnly) joined.Text += parts.Pictures[p].Download;
        joined.Data += parts.Pictures[p].Download.toUtf8();
    }
    // Labels written from the template cost less than waking a thread for a few thousand of them.
    const auto runs = Runs(selected.size() - 1, fast ? 8192 : 256);
    // One run writes straight after the first record, without bytes of its own to join.
    const bool direct = runs.size() == 1;
    // Later records are mostly as long as the first: one buffer instead of growing copies.
    // A first record of many labels says little about the rest, hence the bound. Runs joined
    // afterwards are joined into a buffer of their exact size.
    constexpr qsizetype most = qsizetype{64} << 20;
    if (direct) {
        const auto records = static_cast<qsizetype>(selected.size());
        ReserveLarge(joined.Data, std::min(joined.Data.size() + first.Data.size() * records, most));
        if (!parts.BytesOnly)
            ReserveLarge(joined.Text, std::min(joined.Text.size() + first.Text.size() * records, most));
    }
    std::optional<QString> storedFormat;
    QString recall;
    if (first.Recall) {
        storedFormat = first.StoredFormat;
        recall = *first.Recall;
    }
    if (!parts.BytesOnly) joined.Text += first.Text;
    AddPassEnds(joined.LabelEnds, first, joined.Data.size(), selected[0]->Copies);
    joined.Data += first.Data;
    joined.Warnings = first.Warnings;

    std::vector<Joined> results(runs.size());
    parts.RunBuffers.resize(std::max(parts.RunBuffers.size(), runs.size()));
    std::vector<std::vector<CounterStart>> runStarts;
    for (const auto& [begin, end] : runs) {
        runStarts.push_back(starts);
        for (size_t i = begin; i < end; ++i) Advance(starts, selected[1 + i]->Copies);
    }
    const bool texts = !parts.BytesOnly;
    // One run writes straight after the first record. Runs joined afterwards first compile the
    // records the template refuses into buffers of their own and add up the size of every label;
    // then each writes its labels into its own stretch of the job's buffers, side by side:
    // buffers of the runs' own and a copy of them all on one thread cost more than the labels.
    const auto compile = [&](size_t run, size_t i, std::vector<CounterStart>& at, QByteArray& data, QString& text) {
        Joined& out = results[run];
        const PrintRecord& record = *selected[1 + i];
        const CompileResult r = language.Compile(document, PassJob(job, record, at, false), shared);
        AddPassEnds(direct ? out.Ends : out.CompiledEnds, r, data.size(), record.Copies);
        if (r.Recall) {
            if (!out.StoredFormat) out.StoredFormat = r.StoredFormat;
            if (texts) out.Recall += *r.Recall;
        }
        if (texts) text += r.Text;
        data += r.Data;
        PrintWarnings::Merge(out.Warnings, r.Warnings);
    };
    const auto work = [&](size_t run) {
        Joined& out = results[run];
        QByteArray& data = direct ? joined.Data : out.Data;
        QString& text = direct ? joined.Text : out.Text;
        const auto passes = static_cast<qsizetype>(runs[run].second - runs[run].first);
        try {
            if (!direct) {
                out.Data = std::exchange(parts.RunBuffers[run], {});
                out.Data.resize(0);
                // Most records of a template's job are written from it, not into these.
                if (!fast) {
                    ReserveLarge(out.Data, std::min(first.Data.size() * passes, most));
                    if (texts) ReserveLarge(out.Text, std::min(first.Text.size() * passes, most));
                }
            }
            auto at = runStarts[run];
            for (size_t i = runs[run].first; i < runs[run].second; ++i) {
                const PrintRecord& record = *selected[1 + i];
                if (direct) {
                    const qsizetype before = text.size();
                    if (fast && fast->Write(record, data, texts ? &text : nullptr)) {
                        if (fast->Recalls() && texts) out.Recall += QStringView(text).sliced(before);
                        AddLabelEnd(out.Ends, data.size(), record.Copies);
                    } else {
                        compile(run, i, at, data, text);
                    }
                } else if (const auto size = fast ? fast->Measure(record) : std::nullopt) {
                    out.Bytes += size->Bytes;
                    out.Characters += size->Characters;
                } else {
                    const qsizetype bytes = data.size(), characters = text.size();
                    compile(run, i, at, data, text);
                    out.Compiled.push_back({i, data.size(), text.size(), out.Recall.size(), out.CompiledEnds.size()});
                    out.Bytes += data.size() - bytes;
                    out.Characters += text.size() - characters;
                }
                Advance(at, record.Copies);
            }
        } catch (...) {
            out.Error = std::current_exception();
        }
    };
    parts.Workers().Run(runs.size(), work);
    for (const Joined& r : results)
        if (r.Error) std::rethrow_exception(r.Error);
    if (!direct) {
        // The runs' sizes are known now: one buffer for all of them, each run's stretch written
        // by its own thread.
        std::vector<std::pair<qsizetype, qsizetype>> from;  // of each run in the buffers
        qsizetype bytes = joined.Data.size();
        qsizetype characters = joined.Text.size();
        for (const Joined& r : results) {
            from.emplace_back(bytes, characters);
            bytes += r.Bytes;
            characters += r.Characters;
        }
        ReserveLarge(joined.Data, bytes + parts.CleanUp.size());
        joined.Data.resize(bytes);
        if (texts) {
            ReserveLarge(joined.Text, characters + parts.CleanUp.size());
            joined.Text.resize(characters);
        }
        ReserveLarge(joined.LabelEnds, joined.LabelEnds.size() + selected.size() - 1);
        char* const dataStart = joined.Data.data();
        QChar* const textStart = texts ? joined.Text.data() : nullptr;
        const auto write = [&](size_t run) {
            Joined& out = results[run];
            try {
                char* data = dataStart + from[run].first;
                QChar* text = texts ? textStart + from[run].second : nullptr;
                QString recall;
                auto compiled = out.Compiled.begin();
                Joined::CompiledEnd last;
                for (size_t i = runs[run].first; i < runs[run].second; ++i) {
                    const PrintRecord& record = *selected[1 + i];
                    if (compiled != out.Compiled.end() && compiled->Record == i) {
                        const qsizetype at = data - dataStart - last.Data;  // from out.Data to the job's
                        for (size_t e = last.Ends; e < compiled->Ends; ++e)
                            AddLabelEnd(out.Ends, at + out.CompiledEnds[e].End, out.CompiledEnds[e].Labels);
                        const qsizetype length = compiled->Data - last.Data;
                        std::memcpy(data, out.Data.constData() + last.Data, static_cast<size_t>(length));
                        data += length;
                        if (texts) {
                            const qsizetype shown = compiled->Text - last.Text;
                            std::memcpy(static_cast<void*>(text), out.Text.constData() + last.Text,
                                        static_cast<size_t>(shown) * sizeof(QChar));
                            text += shown;
                            recall += QStringView(out.Recall).sliced(last.Recall, compiled->Recall - last.Recall);
                        }
                        last = *compiled++;
                    } else {
                        QChar* const before = text;
                        if (!fast->WriteAt(record, data, text)) throw std::logic_error("record template changed");
                        if (fast->Recalls() && texts) recall.append(before, text - before);
                        AddLabelEnd(out.Ends, data - dataStart, record.Copies);
                    }
                }
                out.Recall = std::move(recall);
            } catch (...) {
                out.Error = std::current_exception();
            }
        };
        parts.Workers().Run(runs.size(), write);
    }
    for (size_t run = 0; run < results.size(); ++run) {
        Joined& r = results[run];
        if (r.Error) std::rethrow_exception(r.Error);
        if (!storedFormat) storedFormat = std::move(r.StoredFormat);
        recall += r.Recall;
        PrintWarnings::Merge(joined.Warnings, r.Warnings);
        AppendLabelEnds(joined.LabelEnds, r.Ends, 0);
        if (!direct) parts.RunBuffers[run] = std::move(r.Data);
    }

    joined.Warnings.insert(joined.Warnings.begin(),
                           PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(selected.size())));
    if (own && !parts.Pictures.empty()) {
        joined.Text += parts.CleanUp;
        joined.Data += parts.CleanUp.toUtf8();
        CloseLabelEnds(joined.LabelEnds, joined.Data.size());
        joined.Warnings.push_back(
            PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QString::number(parts.Pictures.size())));
    }
    if (storedFormat) {
        joined.StoredFormat = storedFormat;
        joined.Recall = recall;
    }
    return joined;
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
