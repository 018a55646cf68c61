#include "ui/viewmodels/print/PrintViewModel.h"

#include "app/localization/Texts.h"
#include "app/services/PrintErrors.h"
#include "app/services/PrinterStatusText.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/Cancellation.h"
#include "core/model/TlabSerializer.h"
#include "data/DataService.h"
#include "printing/PrintException.h"
#include "printing/PrintMonitor.h"
#include "printing/PrinterStatus.h"
#include "printing/PrinterThreadPool.h"
#include "printing/PrinterTransports.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::PrinterProfile;

namespace {

const char* const SendingKey = "PrinterSending";

// The printer's failure as its text, or none when every byte went.
QCoro::Task<std::optional<QString>> SendAsync(PrinterProfile printer, QByteArray bytes)
{
    try {
        std::unique_ptr<Printing::IPrinterTransport> transport = Printing::PrinterTransports::Create(printer);
        co_await transport->SendAsync(bytes);
    } catch (const Printing::PrintException& e) {
        co_return PrintErrors::Describe(e);
    }
    co_return std::nullopt;
}

// A large job as the worker makes it: copies of everything, nothing of the page.
struct JobPlan {
    const Core::IPrinterLanguage* Language = nullptr;
    Core::LabelDocument Document;
    Core::PrintJob Job;
    Core::DataSourceBinding Binding;
    Data::DataTableResult Table;
    std::vector<int32_t> Indexes;
    int32_t Quantity = 1;
    int32_t Copies = 1;
    Core::CompileOptions Options;
};

// What a worker needs to make the job without the page: copies of the label, the table and the
// marked rows. The job's own records are left out; the stream reads them from the table.
std::shared_ptr<JobPlan> PlanOf(const Core::IPrinterLanguage* language, const Core::LabelDocument& document,
                                const Core::PrintJob& job, bool storeFirst, const Data::DataTableResult& table,
                                std::vector<int32_t> indexes, int32_t quantity, const Core::CompileOptions& options)
{
    auto plan = std::make_shared<JobPlan>();
    plan->Language = language;
    plan->Document = document;
    Core::PrintJobChange change;
    change.Records = std::vector<Core::PrintRecord>{};
    change.IncludeStoredFormat = storeFirst;
    plan->Job = job.With(std::move(change));
    plan->Binding = *document.DataSource;
    plan->Table = table;
    plan->Indexes = std::move(indexes);
    plan->Quantity = quantity;
    plan->Copies = Core::JobCompiler::Clamped(job.Copies());
    plan->Options = options;
    return plan;
}

struct JobOutcome {
    int64_t Written = 0;  // labels handed on
    int32_t Formats = 0;
    bool Cancelled = false;
    std::exception_ptr Failure;
    Core::JobStream::Result Result;
    int64_t Bytes = 0;  // handed on
};

// Where the labels of a job end in its bytes, and the stream they go on. The labels whose bytes
// all left are counted by the worker at the end and by the window's clock while it sends.
class SentLabels {
public:
    // The next part of the job: record by record where the compile marks them, so that a job
    // that breaks off counts the labels that went whole; else the part's labels end with its bytes.
    void Add(qsizetype size, int64_t labels, const std::vector<Core::LabelEnd>& ends)
    {
        std::lock_guard lock(mutex_);
        int64_t counted = 0;
        for (const Core::LabelEnd& end : ends) {
            counted = std::min(counted + end.Labels, labels);
            ends_.emplace_back(bytes_ + end.End, labels_ + counted);
        }
        if (labels > counted) ends_.emplace_back(bytes_ + size, labels_ + labels);
        bytes_ += size;
        labels_ += labels;
    }
    // Counts by the stream until the next Follow; the one before keeps its last count.
    void Follow(const Printing::IPrinterStream* stream)
    {
        std::lock_guard lock(mutex_);
        if (stream_) delivered_ = stream_->Delivered();
        stream_ = stream;
    }
    // The labels whose bytes all left.
    int64_t Count() const
    {
        std::lock_guard lock(mutex_);
        const int64_t bytes = stream_ ? stream_->Delivered() : delivered_;
        // The labels whose bytes all lie in the first bytes of the job.
        const auto after =
            std::upper_bound(ends_.begin(), ends_.end(), bytes,
                             [](int64_t b, const std::pair<int64_t, int64_t>& e) { return b < e.first; });
        return after == ends_.begin() ? 0 : std::prev(after)->second;
    }

private:
    mutable std::mutex mutex_;
    // Bytes before a label's end, labels up to there.
    std::vector<std::pair<int64_t, int64_t>> ends_;
    int64_t bytes_ = 0, labels_ = 0;
    const Printing::IPrinterStream* stream_ = nullptr;
    int64_t delivered_ = 0;
};

// Reads, compiles and hands on the job part by part; off the UI thread. The control's hold keeps
// the next part back; its cancel ends the job between parts. Sent learns where the labels end.
JobOutcome MakeJob(const JobPlan& plan, SendControl& control, SentLabels& sent,
                   const std::function<void(const QByteArray&)>& sink)
{
    JobOutcome out;
    const Core::CancellationToken token = control.Cancel.Token();
    const auto records = [&](int64_t first, int32_t max) {
        token.ThrowIfCancellationRequested();
        const size_t begin = std::min(plan.Indexes.size(), static_cast<size_t>(std::max<int64_t>(first, 0)));
        const size_t end = std::min(plan.Indexes.size(), begin + static_cast<size_t>(std::max(max, 0)));
        const std::vector<int32_t> part(plan.Indexes.begin() + static_cast<std::ptrdiff_t>(begin),
                                        plan.Indexes.begin() + static_cast<std::ptrdiff_t>(end));
        return Data::DataService::ToRecords(plan.Binding, plan.Table, part, plan.Quantity);
    };
    const auto hand = [&](const QByteArray& bytes, int64_t labels, const std::vector<Core::LabelEnd>& ends) {
        while (control.Held && !token.IsCancellationRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        token.ThrowIfCancellationRequested();
        // Marked before the bytes go: a part that breaks off on its way counts what left of it.
        sent.Add(bytes.size(), labels, ends);
        sink(bytes);
        out.Written += labels;
        out.Bytes += bytes.size();
        out.Formats += Printing::PrintMonitor::CountFormats(bytes);
    };
    try {
        out.Result = Core::JobStream::Compile(*plan.Language, plan.Document, plan.Job, records, hand, plan.Options);
    } catch (const Core::OperationCanceledException&) {
        out.Cancelled = true;
    } catch (...) {
        out.Failure = std::current_exception();
    }
    return out;
}

// What left of a job sent in one go.
struct SendResult {
    std::exception_ptr Failure;  // a PrintException; none when every byte went
    int64_t Sent = 0;  // labels whose bytes all left
};

// Sends a job in one go on the printer threads. Its labels end where ends marks them, else with its bytes.
QCoro::Task<SendResult> SendJobAsync(PrinterProfile printer, QByteArray bytes, int64_t labels,
                                     std::vector<Core::LabelEnd> ends)
{
    QFuture<SendResult> work = QtConcurrent::run(Printing::PrinterThreadPool(), [printer, bytes, labels, ends] {
        SendResult result;
        SentLabels sent;
        sent.Add(bytes.size(), labels, ends);
        try {
            std::unique_ptr<Printing::IPrinterTransport> transport = Printing::PrinterTransports::Create(printer);
            std::unique_ptr<Printing::IPrinterStream> stream = transport->Open({});
            sent.Follow(stream.get());
            try {
                stream->Write(bytes);
                stream->Finish();
            } catch (const Printing::PrintException&) {
                result.Failure = std::current_exception();
            }
            sent.Follow(nullptr);
        } catch (const Printing::PrintException&) {
            result.Failure = std::current_exception();
        }
        result.Sent = sent.Count();
        return result;
    });
    co_return co_await work;
}

Core::PrintJob SentPart(const Core::PrintJob& job, int32_t sentLabels, int64_t copies);

// What a failed send says, and whether the connection was lost after it was made.
std::pair<std::optional<QString>, bool> DescribeFailure(const std::exception_ptr& failure)
{
    if (!failure) return {std::nullopt, false};
    try {
        std::rethrow_exception(failure);
    } catch (const Printing::PrintException& e) {
        return {PrintErrors::Describe(e), e.Error() == Printing::PrintError::ConnectionLost};
    } catch (const std::exception& e) {
        return {QString::fromUtf8(e.what()), false};
    }
}

}  // namespace

// What makes up the bytes of a job, except the clock: the label, the page's job settings and the
// printer they are compiled for. Two equal fingerprints compile to the same code. The settings
// are those of BaseJob, taken from the page without making its records.
QCoro::Task<QString> PrintViewModel::FingerprintAsync(PrinterProfile profile)
{
    auto document = std::make_shared<const Core::LabelDocument>(document_);
    QStringList parts{QString::number(CurrentQuantity()),
                      QString::number(CurrentCopies()),
                      QString::number(CurrentSets()),
                      profile.Name,
                      profile.LanguageId,
                      QString::number(profile.Dpi),
                      profile.ConnectionText()};
    for (const auto& [name, value] : PromptValues()) parts << name << value;
    // The records are rows of the table read: which ones, and of which read. Their fields and
    // copies follow from those rows, the label and the quantity.
    std::vector<int32_t> rows;
    if (document_.DataSource) {
        parts << QString::number(loadGeneration_);
        rows = SelectedIndexes();
    }
    auto hash = [document, parts, rows = std::move(rows), data = document_.DataSource.has_value()]() mutable {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(Core::TlabSerializer::Serialize(*document));
        if (data) {
            const QByteArrayView bytes(reinterpret_cast<const char*>(rows.data()),
                                       static_cast<qsizetype>(rows.size() * sizeof(int32_t)));
            parts << QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
        for (QString& part : parts) part = QString::number(part.size()) + QLatin1Char(':') + part;
        hash.addData(parts.join(QChar(0)).toUtf8());
        return QString::fromLatin1(hash.result().toHex());
    };
    // Fewer rows are hashed on the spot: the print goes on without a wait.
    if (!CountsOnWorker()) co_return hash();
    QFuture<QString> hashing = QtConcurrent::run(std::move(hash));
    co_return co_await hashing;
}

QCoro::Task<bool> PrintViewModel::JobChangedAsync(QString checked)
{
    const PrinterProfile* now = Printer();
    if (!now) co_return true;
    const uint64_t generation = jobGeneration_;
    QPointer<PrintViewModel> alive(this);
    const QString fingerprint = co_await FingerprintAsync(*now);
    co_return !alive || fingerprint != checked || generation != jobGeneration_;
}

QCoro::Task<PrintViewModel::Rebuilt> PrintViewModel::RebuildOffThreadAsync()
{
    std::optional<PendingCompile> pending = PrepareRebuild(true);
    if (!pending) co_return Rebuilt{};
    const uint64_t generation = jobGeneration_;
    QPointer<PrintViewModel> alive(this);
    struct Made {
        Core::PrintJob Counted;
        int32_t Pages = 0;
        Core::CompileResult Result;
    };
    // Handed back shared: the answer of a future is copied, and a counted job holds a record a row.
    QFuture<std::shared_ptr<Made>> making = QtConcurrent::run(
        [language = pending->Language, document = document_, job = std::move(pending->Job),
         counted = std::move(pending->Counted), marked = std::move(pending->Marked), large = pending->Large,
         binding = document_.DataSource, table = loadedTable_, options = parts_.Compile]() mutable {
            auto made = std::make_shared<Made>();
            if (large && binding && table) {
                Core::PrintJobChange change;
                change.Records = CountedRecords(*binding, *table, marked);
                made->Counted = counted.With(std::move(change));
                made->Pages = LargeJobPages(document, made->Counted);
            } else {
                made->Counted = std::move(counted);
            }
            made->Result = Core::JobCompiler::Compile(*language, document, job, options);
            return made;
        });
    const std::shared_ptr<Made> made = co_await making;
    if (!alive || generation != jobGeneration_) co_return Rebuilt{false, std::nullopt};
    pending->Counted = std::move(made->Counted);
    if (pending->Large) UpdateRowsText(pending->Counted, made->Pages);
    FinishRebuild(*pending, std::move(made->Result));
    co_return Rebuilt{true, std::move(pending->Counted)};
}

QCoro::Task<> PrintViewModel::PrintAsync()
{
    const PrinterProfile* chosen = Printer();
    if (!chosen) co_return;
    const PrinterProfile printer = *chosen;
    const Texts& texts = Texts::Current();
    if (!ValidatePrompts()) {
        SetStatus(texts[QStringLiteral("PrintFixData")], true);
        co_return;
    }
    const bool errorsWere = errorsConfirmed_, largeWas = largeConfirmed_, notReadyWas = notReadyAcknowledged_;
    QPointer<PrintViewModel> alive(this);
    // Many records are counted and their first ones compiled on a worker; the counted job is made once and kept.
    std::optional<Core::PrintJob> counted;
    if (CountsOnWorker()) {
        Rebuilt rebuilt = co_await RebuildOffThreadAsync();
        if (!alive) co_return;
        counted = std::move(rebuilt.Counted);
        if (!rebuilt.Current) {
            SetStatus(texts[QStringLiteral("PrintJobChanged")], true);
            co_return;
        }
    } else {
        Rebuild();
    }
    if (HasDataSource() && marked_ == 0) {
        SetStatus(texts[QStringLiteral("PrintNoRecordsMarked")], true);
        co_return;
    }
    // No bytes is never a print, whatever the compile reported.
    if (!lastResult_ || sendBytes_.isEmpty()) {
        SetStatus(texts[QStringLiteral("PrintNothing")], true);
        co_return;
    }
    const int errors = ErrorCount();
    if (errors > 0 && !errorsWere) {
        errorsConfirmed_ = true;
        SetStatus(texts.Format(QStringLiteral("PrintConfirmErrors"), errors), true);
        co_return;
    }
    Core::PrintJob current = counted ? std::move(*counted) : CurrentJob(printer);
    const int32_t labels = Core::JobCompiler::PrintedLabels(document_, current);
    if (labels >= LargePrint && !largeWas) {
        largeConfirmed_ = true;
        errorsConfirmed_ = errorsWere || errors > 0;
        SetStatus(texts.Format(QStringLiteral("PrintConfirmLarge"), labels), true);
        co_return;
    }

    // What was checked is what may go out: after every wait the job is compared with it.
    const uint64_t generation = jobGeneration_;
    const QString checked = co_await FingerprintAsync(printer);
    if (!alive) co_return;
    const auto stopChanged = [this, &texts]() {
        reservedStarts_.reset();
        Rebuild();
        SetStatus(texts[QStringLiteral("PrintJobChanged")], true);
    };
    if (generation != jobGeneration_) {
        // Changed while it was hashed: the job made above is no longer the page's.
        stopChanged();
        co_return;
    }
    bool waited = false;

    if (!printToFile_ && !notReadyWas && Printing::PrinterStatus::CanQuery(printer)) {
        waited = true;
        SetIsBusy(true);
        SetStatus(texts[QStringLiteral("PrinterStatusChecking")], false);
        const auto timeout =
            std::chrono::milliseconds(printer.Connection == Printing::ConnectionKind::Network ? 3000 : 4000);
        std::optional<Printing::PrinterStatus> answer;
        try {
            Printing::PrinterStatus status = co_await Printing::PrinterStatus::QueryAsync(printer, timeout);
            answer = std::move(status);
        } catch (const Printing::PrintException&) {
            // A printer that can't tell its state is taken as ready.
        }
        if (!alive) co_return;
        SetIsBusy(false);
        const bool changed = co_await JobChangedAsync(checked);
        if (!alive) co_return;
        if (changed) {
            stopChanged();
            co_return;
        }
        if (answer && !answer->Problems.empty()) {
            notReadyAcknowledged_ = true;
            errorsConfirmed_ = errorsWere || errors > 0;
            largeConfirmed_ = largeWas || labels >= LargePrint;
            SetStatus(texts.Format(QStringLiteral("PrintPrinterNotReady"), PrinterStatusText::Describe(*answer)), true);
            co_return;
        }
    }

    if (!Core::GlobalCounters::Of(document_).empty()) {
        waited = true;
        const bool reserved = co_await ReserveGlobalStartsAsync(printer);
        if (!alive) co_return;
        if (!reserved) co_return;
        const bool changed = co_await JobChangedAsync(checked);
        if (!alive) co_return;
        if (changed) {
            // The reserved numbers are dropped: a gap in the series, never a duplicate.
            stopChanged();
            co_return;
        }
    }

    // After a wait the job is made again, with the reserved starts and the clock of now.
    Core::PrintJob job = waited ? CurrentJob(printer) : std::move(current);
    if (printToFile_) {
        co_await SaveToFileAsync(printer, std::move(job));
        if (!alive) co_return;
        reservedStarts_.reset();
        co_return;
    }

    if (codeIsPartial_) {
        const int32_t requested = Core::JobCompiler::PrintedLabels(document_, job);
        co_await StreamAsync(printer, std::move(job), requested);
        co_return;
    }
    SetIsBusy(true);
    SetStatus(texts[QString::fromLatin1(SendingKey)], false);
    const int32_t requested = Core::JobCompiler::PrintedLabels(document_, job);
    const QByteArray bytes = sendBytes_;
    const std::optional<QString> storedFormat = lastResult_ ? lastResult_->StoredFormat : std::nullopt;
    // The records' ends lie in the compiled data, which a stored format's code is not.
    const std::vector<Core::LabelEnd> ends =
        lastResult_ && !storedFormat ? lastResult_->LabelEnds : std::vector<Core::LabelEnd>{};
    const bool storeFirst = storeFirst_;
    const QString storedPath = StoredPath();
    watchedPrinter_ = printer;
    watchedRequested_ = requested;
    progressRecorded_ = false;
    QStringList data;
    for (const PromptItem* item : prompts_)
        if (!item->Value().isEmpty()) data << item->Name() + QLatin1Char('=') + item->Value();
    watchedData_ = data.join(QStringLiteral("; "));
    progress_->Start(printer, requested);

    const SendResult result = co_await SendJobAsync(printer, bytes, requested, ends);
    if (!alive) co_return;
    const auto [failure, lost] = DescribeFailure(result.Failure);
    if (!failure) {
        if (storeFirst && storedFormat && storedFormats_)
            storedFormats_->Remember(printer.Name, storedPath, *storedFormat);
        hasPrinted_ = true;
        const Core::CounterStarts before = CounterStartsNow();
        emit JobPrinted(job);
        FollowCounterStarts(job, before);
        SetStatus(texts.Format(QStringLiteral("PrintSent"), requested, printer.Name), false);
        ResetAfterPrint();
    } else {
        // Only the labels whose bytes all left count as sent; they used their numbers.
        const auto sent = static_cast<int32_t>(std::min<int64_t>(result.Sent, INT32_MAX));
        if (sent > 0) {
            const Core::CounterStarts before = CounterStartsNow();
            const Core::PrintJob part = SentPart(job, sent, Core::JobCompiler::Clamped(job.Copies()));
            emit JobPrinted(part);
            FollowCounterStarts(part, before);
        }
        SetStatus(*failure, true);
        progress_->Fail(*failure);
        const QString notes =
            lost ? *failure + u'\n' + texts.Format(QStringLiteral("PrintSentAtMost"), sent) : *failure;
        Record(printer, requested, sent, Services::PrintOutcome::Failed, notes);
    }
    SetIsBusy(false);
    reservedStarts_.reset();
    if (failure) co_return;
    if (left_) {
        RecordLeftJob(printer, requested);
        co_return;
    }

    co_await progress_->WatchAsync(printer, Printing::PrintMonitor::CountFormats(bytes));
    if (!alive) co_return;
    if (!progressRecorded_) RecordProgress(printer, requested, false);
}

namespace {

// The part of a job that reached the printer: its first labels, each label counted once however
// many copies of it were asked for. A later set repeats the first, so it uses no new labels.
Core::PrintJob SentPart(const Core::PrintJob& job, int32_t sentLabels, int64_t copies)
{
    const int64_t labels = (int64_t{sentLabels} + std::max<int64_t>(copies, 1) - 1) / std::max<int64_t>(copies, 1);
    Core::PrintJobChange change;
    if (!job.Records()) {
        change.Quantity = static_cast<int32_t>(std::min<int64_t>(labels, job.Quantity()));
        return job.With(std::move(change));
    }
    std::vector<Core::PrintRecord> records;
    int64_t left = labels;
    for (const Core::PrintRecord& record : *job.Records()) {
        if (left <= 0) break;
        Core::PrintRecord cut = record;
        cut.Copies = static_cast<int32_t>(std::min<int64_t>(std::max(record.Copies, 0), left));
        left -= cut.Copies;
        records.push_back(std::move(cut));
    }
    change.Records = std::move(records);
    return job.With(std::move(change));
}

}  // namespace

QCoro::Task<> PrintViewModel::StreamAsync(PrinterProfile printer, Core::PrintJob job, int32_t requested)
{
    const Texts& texts = Texts::Current();
    if (!Core::PrinterLanguages::Find(printer.LanguageId) || !loadedTable_) {
        SetStatus(texts[QStringLiteral("PrintNothing")], true);
        co_return;
    }
    SetIsBusy(true);
    SetStatus(texts[QString::fromLatin1(SendingKey)], false);
    watchedPrinter_ = printer;
    watchedRequested_ = requested;
    progressRecorded_ = false;
    QStringList data;
    for (const PromptItem* item : prompts_)
        if (!item->Value().isEmpty()) data << item->Name() + QLatin1Char('=') + item->Value();
    watchedData_ = data.join(QStringLiteral("; "));
    progress_->Start(printer, requested);
    auto control = std::make_shared<SendControl>();
    sending_ = control;
    progress_->Sending(control);

    const std::shared_ptr<JobPlan> plan =
        PlanOf(Core::PrinterLanguages::Find(printer.LanguageId), document_, job, storeFirst_, *loadedTable_,
               SelectedIndexes(), CurrentQuantity(), parts_.Compile);
    const std::optional<QString> storedFormat = lastResult_ ? lastResult_->StoredFormat : std::nullopt;
    const bool storeFirst = storeFirst_;
    const QString storedPath = StoredPath();

    // The live count is of labels whose bytes left, never more than the final count.
    auto sentLabels = std::make_shared<SentLabels>();
    QTimer follow;
    connect(&follow, &QTimer::timeout, progress_, [progress = progress_, sentLabels] {
        progress->SentSoFar(static_cast<int32_t>(std::min<int64_t>(sentLabels->Count(), INT32_MAX)));
    });
    follow.start(100);
    QPointer<PrintViewModel> alive(this);
    // Made outside the co_await: a capturing temporary inside it is destroyed twice by this compiler.
    QFuture<JobOutcome> work = QtConcurrent::run([plan, control, printer, sentLabels]() {
        JobOutcome out;
        std::unique_ptr<Printing::IPrinterTransport> transport;
        std::unique_ptr<Printing::IPrinterStream> stream;
        try {
            transport = Printing::PrinterTransports::Create(printer);
            stream = transport->Open(control->Cancel.Token());
        } catch (...) {
            out.Failure = std::current_exception();
            return out;
        }
        sentLabels->Follow(stream.get());
        out = MakeJob(*plan, *control, *sentLabels, [&stream](const QByteArray& bytes) { stream->Write(bytes); });
        try {
            // A later part that could not be made still lets the earlier ones print.
            if (!out.Failure && !out.Cancelled) stream->Finish();
        } catch (...) {
            out.Failure = std::current_exception();
        }
        // Sent are the labels whose bytes all left, not those handed to the connection.
        sentLabels->Follow(nullptr);
        out.Written = sentLabels->Count();
        return out;
    });
    JobOutcome outcome = co_await work;
    if (!alive) co_return;
    follow.stop();
    sending_.reset();
    const auto sent = static_cast<int32_t>(std::min<int64_t>(outcome.Written, INT32_MAX));
    auto [failure, lost] = DescribeFailure(outcome.Failure);
    SetIsBusy(false);
    reservedStarts_.reset();
    if ((outcome.Cancelled || failure || outcome.Result.Stopped) && sent > 0) {
        // The labels that went used their numbers: the next job goes on after them.
        const Core::CounterStarts before = CounterStartsNow();
        const Core::PrintJob part = SentPart(job, sent, plan->Copies);
        emit JobPrinted(part);
        FollowCounterStarts(part, before);
    }
    if (outcome.Cancelled) {
        progress_->SendCancelled(sent);
        SetStatus(texts[QStringLiteral("PrintLiveCancelledHeader")], true);
        progressRecorded_ = true;
        Record(printer, requested, sent, Services::PrintOutcome::Cancelled, QString());
        co_return;
    }
    if (!failure && outcome.Result.Stopped) {
        // A part further on has errors: it and what follows were not sent; the list shows why.
        warnings_.Clear();
        for (const Core::PrintWarning& warning : outcome.Result.Warnings) warnings_.Append(warning);
        Notify(&PrintViewModel::ErrorCountChanged);
        Notify(&PrintViewModel::WarningSummaryChanged);
        failure = texts.Format(QStringLiteral("PrintStoppedPart"), sent, requested);
    }
    if (failure) {
        SetStatus(*failure, true);
        progress_->Fail(*failure);
        progressRecorded_ = true;
        // What left may still have been lost in the printer's own buffer.
        const QString notes =
            lost ? *failure + u'\n' + texts.Format(QStringLiteral("PrintSentAtMost"), sent) : *failure;
        Record(printer, requested, sent, Services::PrintOutcome::Failed, notes);
        co_return;
    }
    if (storeFirst && storedFormat && storedFormats_) storedFormats_->Remember(printer.Name, storedPath, *storedFormat);
    hasPrinted_ = true;
    const Core::CounterStarts before = CounterStartsNow();
    emit JobPrinted(job);
    FollowCounterStarts(job, before);
    SetStatus(texts.Format(QStringLiteral("PrintSent"), requested, printer.Name), false);
    ResetAfterPrint();
    if (left_) {
        RecordLeftJob(printer, requested);
        co_return;
    }
    co_await progress_->WatchAsync(printer, outcome.Formats);
    if (!alive) co_return;
    if (!progressRecorded_) RecordProgress(printer, requested, false);
}

Core::CounterStarts PrintViewModel::CounterStartsNow() const
{
    Core::CounterStarts starts;
    for (const auto& variable : document_.Variables)
        if (const auto* counter = dynamic_cast<const Core::CounterVariable*>(variable.get()))
            starts.emplace(counter->Name, counter->InitialValue);
    return starts;
}

void PrintViewModel::FollowCounterStarts(const Core::PrintJob& job, const Core::CounterStarts& before)
{
    const Core::CounterStarts after = CounterStartsNow();
    for (PromptItem* item : prompts_) {
        if (!item->IsCounter()) continue;
        const auto used = job.Values().find(item->Name());
        const auto was = before.find(item->Name());
        const auto now = after.find(item->Name());
        if (used == job.Values().end() || used->second != item->Value() || was == before.end() || now == after.end()
            || was->second == now->second)
            continue;
        item->SetValue(QString::number(now->second));
    }
}

void PrintViewModel::ResetAfterPrint()
{
    const QString status = status_;
    suspendRebuild_ = true;
    try {
        copies_ = sets_ = quantity_ = Core::Decimal(1);
        Notify(&PrintViewModel::CopiesChanged);
        Notify(&PrintViewModel::SetsChanged);
        Notify(&PrintViewModel::QuantityChanged);
        MarkRows(loaded_, [](const RecordRow*) { return false; });
        onlyMarked_ = false;
        Notify(&PrintViewModel::OnlyMarkedChanged);
        recordSearch_.clear();
        Notify(&PrintViewModel::RecordSearchChanged);
        ShowRecords();
    } catch (...) {
        suspendRebuild_ = false;
        throw;
    }
    suspendRebuild_ = false;
    Rebuild();
    SetStatus(status, false);
}

QCoro::Task<bool> PrintViewModel::ReserveGlobalStartsAsync(PrinterProfile printer)
{
    const Texts& texts = Texts::Current();
    if (!reserveGlobals_) {
        SetStatus(texts[QStringLiteral("PrintGlobalNoStore")], true);
        co_return false;
    }
    SetIsBusy(true);
    SetStatus(texts[QStringLiteral("PrintGlobalReserving")], false);
    QPointer<PrintViewModel> alive(this);
    std::optional<Core::CounterStarts> starts;
    QString failure;
    bool cancelled = false;
    try {
        Core::CounterStarts answer = co_await reserveGlobals_(BaseJob(printer));
        starts = std::move(answer);
    } catch (const GlobalReservationError& e) {
        failure = e.Text();
    } catch (const Core::OperationCanceledException&) {
        cancelled = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive) co_return false;
    SetIsBusy(false);
    if (cancelled) {
        SetStatusText(QString());
        co_return false;
    }
    if (!starts) {
        SetStatus(failure, true);
        co_return false;
    }
    reservedStarts_ = std::move(starts);
    Rebuild();
    co_return true;
}

QCoro::Task<> PrintViewModel::SaveToFileAsync(PrinterProfile printer, Core::PrintJob job)
{
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(printer.LanguageId);
    const QString extension = language ? language->FileExtension() : QStringLiteral(".prn");
    if (!pickSaveFile_) co_return;
    const QString name = document_.Name && !document_.Name->isEmpty() ? *document_.Name : QStringLiteral("etiqueta");
    // The bytes checked are the bytes written, whatever happens while the dialog is open.
    QByteArray bytes = sendBytes_;
    std::shared_ptr<JobPlan> plan;
    if (codeIsPartial_) {
        plan = PlanOf(language, document_, job, storeFirst_, *loadedTable_, SelectedIndexes(), CurrentQuantity(),
                      parts_.Compile);
    }
    QPointer<PrintViewModel> alive(this);
    Services::StorageFile file = co_await pickSaveFile_(name, extension);
    if (!alive || !file) co_return;
    if (plan && plan->Language) {
        SetIsBusy(true);
        auto control = std::make_shared<SendControl>();
        sending_ = control;
        QFuture<std::pair<bool, QByteArray>> work = QtConcurrent::run([plan, control] {
            QByteArray whole;
            SentLabels unused;
            JobOutcome out = MakeJob(*plan, *control, unused, [&whole](const QByteArray& part) { whole.append(part); });
            return std::make_pair(out.Result.Stopped || out.Failure || out.Cancelled, whole);
        });
        std::pair<bool, QByteArray> made = co_await work;
        work = QFuture<std::pair<bool, QByteArray>>();  // its own copy of the bytes goes with it
        if (!alive) co_return;
        sending_.reset();
        SetIsBusy(false);
        if (made.first) {
            SetStatus(Texts::Current()[QStringLiteral("PrintNothing")], true);
            co_return;
        }
        bytes = std::move(made.second);
    }
    // Tens of megabytes are written and let go off the window's thread.
    const qsizetype size = bytes.size();
    SetIsBusy(true);
    QFuture<std::optional<QString>> writing =
        QtConcurrent::run([file, bytes = std::move(bytes)]() -> std::optional<QString> {
            try {
                file->WriteAll(bytes);
            } catch (const Services::StorageError& e) {
                return e.Message();
            }
            return std::nullopt;
        });
    const std::optional<QString> unwritten = co_await writing;
    if (!alive) co_return;
    SetIsBusy(false);
    if (unwritten) {
        SetStatus(*unwritten, true);
        co_return;
    }
    hasPrinted_ = true;
    const Core::CounterStarts before = CounterStartsNow();
    emit JobPrinted(job);
    FollowCounterStarts(job, before);
    SetStatus(Texts::Current().Format(QStringLiteral("PrintSavedFile"),
                                      Core::JobCompiler::PrintedLabels(document_, job), static_cast<qlonglong>(size)),
              false);
}

QCoro::Task<> PrintViewModel::StoreFormatAsync()
{
    QPointer<PrintViewModel> alive(this);
    if (CountsOnWorker()) {
        const Rebuilt rebuilt = co_await RebuildOffThreadAsync();
        if (!alive) co_return;
        if (!rebuilt.Current) {
            SetStatus(Texts::Current()[QStringLiteral("PrintJobChanged")], true);
            co_return;
        }
    } else {
        Rebuild();
    }
    const PrinterProfile* chosen = Printer();
    if (!chosen || !lastResult_ || !lastResult_->StoredFormat) co_return;
    const PrinterProfile printer = *chosen;
    const QString format = *lastResult_->StoredFormat;
    const QString storedPath = StoredPath();
    const Texts& texts = Texts::Current();
    SetIsBusy(true);
    SetStatus(texts[QString::fromLatin1(SendingKey)], false);
    const std::optional<QString> failure = co_await SendAsync(printer, format.toUtf8());
    if (!alive) co_return;
    if (!failure) {
        if (storedFormats_) storedFormats_->Remember(printer.Name, storedPath, format);
        Rebuild();
        SetStatus(texts.Format(QStringLiteral("PrintStorageSaved"), storedPath, printer.Name), false);
    } else {
        SetStatus(*failure, true);
    }
    SetIsBusy(false);
}

bool PrintViewModel::IsSendingJob() const
{
    return progress_->IsOpen() && progress_->Phase() == PrintPhase::Sending;
}

void PrintViewModel::Leave()
{
    if (reloadTimer_) reloadTimer_->stop();
    left_ = true;
    // Its clock keeps running, so the history gets the job's real time.
    if (IsSendingJob()) return;
    const bool live = progress_->Abandon();
    if (live && watchedPrinter_) {
        progressRecorded_ = true;
        RecordProgress(*watchedPrinter_, watchedRequested_, true);
    }
}

void PrintViewModel::RecordLeftJob(const PrinterProfile& printer, int32_t requested)
{
    // Nobody watches a left page: the job is recorded as sent, with the time its sending took.
    progress_->Abandon();
    progressRecorded_ = true;
    Record(printer, requested, std::nullopt, Services::PrintOutcome::Sent, QString());
}

void PrintViewModel::RecordProgress(const PrinterProfile& printer, int32_t requested, bool interrupted)
{
    using Services::PrintOutcome;
    PrintOutcome outcome = PrintOutcome::Sent;
    if (interrupted)
        outcome = PrintOutcome::Interrupted;
    else if (progress_->Phase() == PrintPhase::Done)
        outcome = PrintOutcome::Completed;
    else if (progress_->Phase() == PrintPhase::Lost)
        outcome = PrintOutcome::NoAnswer;
    else if (progress_->Phase() == PrintPhase::Cancelled)
        outcome = PrintOutcome::Cancelled;
    const std::optional<int32_t> printed =
        progress_->Tracking() ? std::optional<int32_t>(progress_->Printed()) : std::nullopt;
    Record(printer, requested, printed, outcome, progress_->ProblemsSeen().join(QStringLiteral(" · ")));
}

void PrintViewModel::Record(const PrinterProfile& printer, int32_t requested, std::optional<int32_t> printed,
                            Services::PrintOutcome outcome, const QString& notes)
{
    Services::PrintHistoryEntry entry;
    entry.When = Now();
    entry.User = parts_.UserName ? parts_.UserName() : Services::PrintHistory::CurrentUser();
    entry.Label = document_.Name.value_or(QString());
    entry.Printer = printer.Name;
    entry.Language = printer.LanguageId.toUpper();
    entry.Requested = requested;
    entry.Printed = printed;
    entry.Outcome = outcome;
    entry.Notes = notes;
    entry.Data = watchedData_;
    // Tenths with halves to even.
    const double tenths = static_cast<double>(progress_->Elapsed().count()) / 100.0;
    entry.Seconds = std::nearbyint(tenths) / 10.0;
    Services::PrintHistory::Add(entry);
}

}  // namespace TarelBarcode::UI::ViewModels
