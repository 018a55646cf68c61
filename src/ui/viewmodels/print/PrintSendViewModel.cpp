#include "ui/viewmodels/print/PrintSendViewModel.h"

#include "app/localization/Texts.h"
#include "app/services/PrinterStatusText.h"
#include "app/services/StoredFormats.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/Cancellation.h"
#include "core/model/TlabSerializer.h"
#include "printing/PrintException.h"
#include "printing/PrintMonitor.h"
#include "printing/PrinterStatus.h"
#include "printing/PrinterTransports.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"
#include "ui/viewmodels/print/PrintJobWork.h"
#include "ui/viewmodels/print/PromptItem.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::PrinterProfile;

namespace {

const char* const SendingKey = "PrinterSending";

}  // namespace

PrintSendViewModel::PrintSendViewModel(Core::LabelDocument& document, PrintSendLinks links, QObject* parent)
    : ObservableObject(parent),
      jobSource_(links.Job),
      settings_(links.Settings),
      records_(links.Records),
      storedFormats_(links.StoredFormats),
      compile_(std::move(links.Compile)),
      userName_(std::move(links.UserName)),
      document_(document),
      progress_(new PrintProgressViewModel(this))
{}

PrintSendViewModel::~PrintSendViewModel()
{
    StopJob();
}

void PrintSendViewModel::StopJob()
{
    if (sending_) sending_->Cancel.Cancel();
    sending_.reset();
}

void PrintSendViewModel::SetStatus(const QString& text, bool isError)
{
    SetStatusIsError(isError);
    SetStatusText(text);
}

bool PrintSendViewModel::IsBusy() const
{
    switch (state_) {
    case SendState::Idle:
    case SendState::Watching:
        return false;
    case SendState::Checking:
    case SendState::Reserving:
    case SendState::Sending:
    case SendState::Saving:
        return true;
    }
    return false;
}

void PrintSendViewModel::SetState(SendState state)
{
    const bool wasBusy = IsBusy();
    state_ = state;
    if (wasBusy == IsBusy()) return;
    Notify(&PrintSendViewModel::IsBusyChanged);
    NotifyPrintCommands();
}

bool PrintSendViewModel::CanPrint() const
{
    return settings_.Printer() && !IsBusy() && !records_.IsLoadingRecords() && !jobSource_.IsTooWide();
}

void PrintSendViewModel::NotifyPrintCommands()
{
    if (print_) print_->NotifyCanExecuteChanged();
    if (storeFormat_) storeFormat_->NotifyCanExecuteChanged();
}

AsyncCommand* PrintSendViewModel::PrintCommand()
{
    return LazyCommand(
        print_, this, Keys{{QKeySequence(Qt::CTRL | Qt::Key_P)}}, [this] { return PrintAsync(); },
        [this](const QVariant&) { return CanPrint(); });
}

AsyncCommand* PrintSendViewModel::StoreFormatCommand()
{
    return LazyCommand(
        storeFormat_, this, [this] { return StoreFormatAsync(); }, [this](const QVariant&) { return CanPrint(); });
}

// ---- The steps of a print

QCoro::Task<> PrintSendViewModel::PrintAsync()
{
    QPointer<PrintSendViewModel> alive(this);
    std::optional<CheckedJob> checked = co_await CheckAsync();
    if (!alive || !checked) co_return;
    const bool reserved = co_await ReserveAsync(*checked);
    if (!alive || !reserved) co_return;

    const PrinterProfile printer = checked->Printer;
    // After a wait the job is made again, with the reserved starts and the clock of now.
    Core::PrintJob job = checked->Waited ? jobSource_.CurrentJob(printer) : std::move(checked->Job);
    if (settings_.PrintToFile()) {
        co_await SaveToFileAsync(printer, std::move(job));
        if (!alive) co_return;
        reservedStarts_.reset();
        co_return;
    }
    if (jobSource_.CodeIsPartial()) {
        const int32_t requested = Core::JobCompiler::PrintedLabels(document_, job);
        co_await StreamAsync(printer, std::move(job), requested);
        co_return;
    }
    co_await SendWholeAsync(printer, std::move(job));
}

QCoro::Task<std::optional<PrintSendViewModel::CheckedJob>> PrintSendViewModel::CheckAsync()
{
    const PrinterProfile* chosen = settings_.Printer();
    if (!chosen) co_return std::nullopt;
    const PrinterProfile printer = *chosen;
    const Texts& texts = Texts::Current();
    if (!records_.ValidatePrompts()) {
        SetStatus(texts[QStringLiteral("PrintFixData")], true);
        co_return std::nullopt;
    }
    const bool errorsWere = errorsConfirmed_, largeWas = largeConfirmed_, notReadyWas = notReadyAcknowledged_;
    QPointer<PrintSendViewModel> alive(this);
    // Many records are counted and their first ones compiled on a worker; the counted job is made once and kept.
    std::optional<Core::PrintJob> counted;
    if (jobSource_.CountsOnWorker()) {
        PrintRebuilt rebuilt = co_await jobSource_.RebuildOffThreadAsync();
        if (!alive) co_return std::nullopt;
        counted = std::move(rebuilt.Counted);
        if (!rebuilt.Current) {
            SetStatus(texts[QStringLiteral("PrintJobChanged")], true);
            co_return std::nullopt;
        }
    } else {
        jobSource_.Rebuild();
    }
    if (document_.DataSource.has_value() && records_.MarkedCount() == 0) {
        SetStatus(texts[QStringLiteral("PrintNoRecordsMarked")], true);
        co_return std::nullopt;
    }
    // No bytes is never a print, whatever the compile reported.
    if (!jobSource_.LastResult() || jobSource_.SendBytes().isEmpty()) {
        SetStatus(texts[QStringLiteral("PrintNothing")], true);
        co_return std::nullopt;
    }
    const int errors = jobSource_.ErrorCount();
    if (errors > 0 && !errorsWere) {
        errorsConfirmed_ = true;
        SetStatus(texts.Format(QStringLiteral("PrintConfirmErrors"), errors), true);
        co_return std::nullopt;
    }
    Core::PrintJob current = counted ? std::move(*counted) : jobSource_.CurrentJob(printer);
    const int32_t labels = Core::JobCompiler::PrintedLabels(document_, current);
    if (labels >= LargePrint && !largeWas) {
        largeConfirmed_ = true;
        errorsConfirmed_ = errorsWere || errors > 0;
        SetStatus(texts.Format(QStringLiteral("PrintConfirmLarge"), labels), true);
        co_return std::nullopt;
    }

    // What was checked is what may go out: after every wait the job is compared with it.
    const uint64_t generation = jobSource_.JobGeneration();
    const QString checked = co_await FingerprintAsync(printer);
    if (!alive) co_return std::nullopt;
    if (generation != jobSource_.JobGeneration()) {
        // Changed while it was hashed: the job made above is no longer the page's.
        StopChanged();
        co_return std::nullopt;
    }
    bool waited = false;

    if (!settings_.PrintToFile() && !notReadyWas && Printing::PrinterStatus::CanQuery(printer)) {
        waited = true;
        SetState(SendState::Checking);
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
        if (!alive) co_return std::nullopt;
        SetState(SendState::Idle);
        const bool changed = co_await JobChangedAsync(checked);
        if (!alive) co_return std::nullopt;
        if (changed) {
            StopChanged();
            co_return std::nullopt;
        }
        if (answer && !answer->Problems.empty()) {
            notReadyAcknowledged_ = true;
            errorsConfirmed_ = errorsWere || errors > 0;
            largeConfirmed_ = largeWas || labels >= LargePrint;
            SetStatus(texts.Format(QStringLiteral("PrintPrinterNotReady"), PrinterStatusText::Describe(*answer)), true);
            co_return std::nullopt;
        }
    }
    co_return CheckedJob{printer, std::move(current), checked, waited};
}

QCoro::Task<bool> PrintSendViewModel::ReserveAsync(CheckedJob& checked)
{
    if (Core::GlobalCounters::Of(document_).empty()) co_return true;
    checked.Waited = true;
    QPointer<PrintSendViewModel> alive(this);
    const bool reserved = co_await ReserveGlobalStartsAsync(checked.Printer);
    if (!alive || !reserved) co_return false;
    const bool changed = co_await JobChangedAsync(checked.Fingerprint);
    if (!alive) co_return false;
    if (changed) {
        // The reserved numbers are dropped: a gap in the series, never a duplicate.
        StopChanged();
        co_return false;
    }
    co_return true;
}

void PrintSendViewModel::StopChanged()
{
    reservedStarts_.reset();
    jobSource_.Rebuild();
    SetStatus(Texts::Current()[QStringLiteral("PrintJobChanged")], true);
}

QCoro::Task<> PrintSendViewModel::SendWholeAsync(PrinterProfile printer, Core::PrintJob job)
{
    const Texts& texts = Texts::Current();
    SetState(SendState::Sending);
    SetStatus(texts[QString::fromLatin1(SendingKey)], false);
    const int32_t requested = Core::JobCompiler::PrintedLabels(document_, job);
    const QByteArray bytes = jobSource_.SendBytes();
    const std::optional<Core::CompileResult>& compiled = jobSource_.LastResult();
    const std::optional<QString> storedFormat = compiled ? compiled->StoredFormat : std::nullopt;
    // The records' ends lie in the compiled data, which a stored format's code is not.
    const std::vector<Core::LabelEnd> ends =
        compiled && !storedFormat ? compiled->LabelEnds : std::vector<Core::LabelEnd>{};
    const bool storeFirst = jobSource_.StoreFirst();
    const QString storedPath = jobSource_.StoredPath();
    StartWatching(printer, requested);

    QPointer<PrintSendViewModel> alive(this);
    const PrintWork::SendResult result = co_await PrintWork::SendJobAsync(printer, bytes, requested, ends);
    if (!alive) co_return;
    const auto [failure, lost] = PrintWork::DescribeFailure(result.Failure);
    if (!failure) {
        Delivered(printer, job, requested, storedFormat, storeFirst, storedPath);
    } else {
        // Only the labels whose bytes all left count as sent; they used their numbers.
        const auto sent = static_cast<int32_t>(std::min<int64_t>(result.Sent, INT32_MAX));
        CountSent(job, sent, Core::JobCompiler::Clamped(job.Copies()));
        Failed(printer, requested, sent, *failure, lost || PrintWork::Unconfirmed(result.Failure));
    }
    SetState(SendState::Idle);
    reservedStarts_.reset();
    if (failure) co_return;
    co_await WatchAsync(printer, requested, Printing::PrintMonitor::CountFormats(bytes));
}

void PrintSendViewModel::StartWatching(const PrinterProfile& printer, int32_t requested)
{
    watchedPrinter_ = printer;
    watchedRequested_ = requested;
    QStringList data;
    for (const PromptItem* item : records_.Prompts())
        if (!item->Value().isEmpty()) data << item->Name() + QLatin1Char('=') + item->Value();
    watchedData_ = data.join(QStringLiteral("; "));
    progress_->Start(printer, requested);
}

void PrintSendViewModel::Delivered(const PrinterProfile& printer, const Core::PrintJob& job, int32_t requested,
                                   const std::optional<QString>& storedFormat, bool storeFirst,
                                   const QString& storedPath)
{
    if (storeFirst && storedFormat && storedFormats_) storedFormats_->Remember(printer.Name, storedPath, *storedFormat);
    hasPrinted_ = true;
    AnnouncePrinted(job);
    SetStatus(Texts::Current().Format(QStringLiteral("PrintSent"), requested, printer.Name), false);
    jobSource_.ResetAfterPrint();
}

void PrintSendViewModel::CountSent(const Core::PrintJob& job, int32_t sent, int64_t copies)
{
    if (sent <= 0) return;
    AnnouncePrinted(PrintWork::SentPart(job, sent, copies));
}

void PrintSendViewModel::AnnouncePrinted(const Core::PrintJob& job)
{
    const Core::CounterStarts before = CounterStartsNow();
    emit JobPrinted(job);
    FollowCounterStarts(job, before);
}

void PrintSendViewModel::Failed(const PrinterProfile& printer, int32_t requested, int32_t sent, const QString& failure,
                                bool unconfirmed)
{
    SetStatus(failure, true);
    progress_->Fail(failure);
    // What left may still have been lost in the printer's own buffer.
    const QString notes =
        unconfirmed ? failure + u'\n' + Texts::Current().Format(QStringLiteral("PrintSentAtMost"), sent) : failure;
    Record(printer, requested, sent, Services::PrintOutcome::Failed, notes);
}

QCoro::Task<> PrintSendViewModel::WatchAsync(PrinterProfile printer, int32_t requested, int32_t formats)
{
    if (left_) {
        RecordLeftJob(printer, requested);
        co_return;
    }
    SetState(SendState::Watching);
    QPointer<PrintSendViewModel> alive(this);
    co_await progress_->WatchAsync(printer, formats);
    if (!alive) co_return;
    // A page left meanwhile has written the job's line already.
    if (state_ != SendState::Watching) co_return;
    SetState(SendState::Idle);
    RecordProgress(printer, requested, false);
}

// ---- Checks, sends and the history

// What makes up the bytes of a job, except the clock: the label, the page's job settings and the
// printer they are compiled for. Two equal fingerprints compile to the same code. The settings
// are those of BaseJob, taken from the page without making its records.
QCoro::Task<QString> PrintSendViewModel::FingerprintAsync(PrinterProfile profile)
{
    auto document = std::make_shared<const Core::LabelDocument>(document_);
    QStringList parts{QString::number(settings_.CurrentQuantity()),
                      QString::number(settings_.CurrentCopies()),
                      QString::number(settings_.CurrentSets()),
                      profile.Name,
                      profile.LanguageId,
                      QString::number(profile.Dpi),
                      profile.ConnectionText()};
    for (const auto& [name, value] : records_.PromptValues()) parts << name << value;
    // The records are rows of the table read: which ones, and of which read. Their fields and
    // copies follow from those rows, the label and the quantity.
    std::vector<int32_t> rows;
    if (document_.DataSource) {
        parts << QString::number(records_.LoadGeneration());
        rows = records_.SelectedIndexes();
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
    if (!jobSource_.CountsOnWorker()) co_return hash();
    QFuture<QString> hashing = QtConcurrent::run(std::move(hash));
    co_return co_await hashing;
}

QCoro::Task<bool> PrintSendViewModel::JobChangedAsync(QString checked)
{
    const PrinterProfile* now = settings_.Printer();
    if (!now) co_return true;
    const uint64_t generation = jobSource_.JobGeneration();
    QPointer<PrintSendViewModel> alive(this);
    const QString fingerprint = co_await FingerprintAsync(*now);
    co_return !alive || fingerprint != checked || generation != jobSource_.JobGeneration();
}

QCoro::Task<> PrintSendViewModel::StreamAsync(PrinterProfile printer, Core::PrintJob job, int32_t requested)
{
    const Texts& texts = Texts::Current();
    if (!Core::PrinterLanguages::Find(printer.LanguageId) || !records_.Table()) {
        SetStatus(texts[QStringLiteral("PrintNothing")], true);
        co_return;
    }
    SetState(SendState::Sending);
    SetStatus(texts[QString::fromLatin1(SendingKey)], false);
    StartWatching(printer, requested);
    auto control = std::make_shared<SendControl>();
    sending_ = control;
    progress_->Sending(control);

    const std::shared_ptr<PrintWork::JobPlan> plan =
        PrintWork::PlanOf(Core::PrinterLanguages::Find(printer.LanguageId), document_, job, jobSource_.StoreFirst(),
                          *records_.Table(), records_.SelectedIndexes(), settings_.CurrentQuantity(), compile_);
    const std::optional<QString> storedFormat =
        jobSource_.LastResult() ? jobSource_.LastResult()->StoredFormat : std::nullopt;
    const bool storeFirst = jobSource_.StoreFirst();
    const QString storedPath = jobSource_.StoredPath();

    // The live count is of labels whose bytes left, never more than the final count.
    auto sentLabels = std::make_shared<PrintWork::SentLabels>();
    QTimer follow;
    connect(&follow, &QTimer::timeout, progress_, [progress = progress_, sentLabels] {
        progress->SentSoFar(static_cast<int32_t>(std::min<int64_t>(sentLabels->Count(), INT32_MAX)));
    });
    follow.start(100);
    QPointer<PrintSendViewModel> alive(this);
    // Made outside the co_await: a capturing temporary inside it is destroyed twice by this compiler.
    auto cleared = std::make_shared<bool>(false);
    QFuture<PrintWork::JobOutcome> work = QtConcurrent::run([plan, control, printer, sentLabels, cleared]() {
        PrintWork::JobOutcome out;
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
        out = PrintWork::MakeJob(
            *plan, *control, *sentLabels,
            PrintWork::PartSink([&stream](const QByteArray& bytes, const std::vector<qsizetype>& labelEnds) {
                stream->Write(bytes, labelEnds);
            }));
        try {
            // A later part that could not be made still lets the earlier ones print. A cancelled
            // job ends after its last whole label, and what was written of it leaves.
            if (out.Cancelled)
                stream->Abandon();
            else if (!out.Failure)
                stream->Finish();
        } catch (const Printing::PrintException&) {
            if (!out.Cancelled) out.Failure = std::current_exception();
        } catch (...) {
            out.Failure = std::current_exception();
        }
        // Sent are the labels whose bytes all left, not those handed to the connection.
        sentLabels->Follow(nullptr);
        out.Written = sentLabels->Count();
        stream.reset();
        // A printer that takes a cancel command drops what it holds of the job.
        if (out.Cancelled && out.Written > 0 && Printing::PrinterStatus::CanQuery(printer)) {
            try {
                transport->Send(Printing::PrintMonitor::CancelCommand.toLatin1(), {});
                *cleared = true;
            } catch (const Printing::PrintException&) {
                // The count stands; the printer prints what it holds.
            }
        }
        return out;
    });
    PrintWork::JobOutcome outcome = co_await work;
    if (!alive) co_return;
    follow.stop();
    sending_.reset();
    const auto sent = static_cast<int32_t>(std::min<int64_t>(outcome.Written, INT32_MAX));
    auto [failure, lost] = PrintWork::DescribeFailure(outcome.Failure);
    SetState(SendState::Idle);
    reservedStarts_.reset();
    if (outcome.Cancelled || failure || outcome.Result.Stopped) CountSent(job, sent, plan->Copies);
    if (outcome.Cancelled) {
        progress_->SendCancelled(sent, *cleared);
        SetStatus(texts[QStringLiteral("PrintLiveCancelledHeader")], true);
        Record(printer, requested, sent, Services::PrintOutcome::Cancelled, QString());
        co_return;
    }
    // A part further on has errors: it and what follows were not sent.
    if (!failure && outcome.Result.Stopped)
        failure =
            StoppedPart(outcome.Result.Warnings, texts.Format(QStringLiteral("PrintStoppedPart"), sent, requested));
    if (failure) {
        Failed(printer, requested, sent, *failure, lost || PrintWork::Unconfirmed(outcome.Failure));
        co_return;
    }
    Delivered(printer, job, requested, storedFormat, storeFirst, storedPath);
    co_await WatchAsync(printer, requested, outcome.Formats);
}

Core::CounterStarts PrintSendViewModel::CounterStartsNow() const
{
    Core::CounterStarts starts;
    for (const auto& variable : document_.Variables)
        if (const auto* counter = dynamic_cast<const Core::CounterVariable*>(variable.get()))
            starts.emplace(counter->Name, counter->InitialValue);
    return starts;
}

void PrintSendViewModel::FollowCounterStarts(const Core::PrintJob& job, const Core::CounterStarts& before)
{
    const Core::CounterStarts after = CounterStartsNow();
    for (PromptItem* item : records_.Prompts()) {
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

QCoro::Task<bool> PrintSendViewModel::ReserveGlobalStartsAsync(PrinterProfile printer)
{
    const Texts& texts = Texts::Current();
    if (!reserveGlobals_) {
        SetStatus(texts[QStringLiteral("PrintGlobalNoStore")], true);
        co_return false;
    }
    SetState(SendState::Reserving);
    SetStatus(texts[QStringLiteral("PrintGlobalReserving")], false);
    QPointer<PrintSendViewModel> alive(this);
    std::optional<Core::CounterStarts> starts;
    QString failure;
    bool cancelled = false;
    try {
        Core::CounterStarts answer = co_await reserveGlobals_(jobSource_.BaseJob(printer));
        starts = std::move(answer);
    } catch (const GlobalReservationError& e) {
        failure = e.Text();
    } catch (const Core::OperationCanceledException&) {
        cancelled = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive) co_return false;
    SetState(SendState::Idle);
    if (cancelled) {
        SetStatusText(QString());
        co_return false;
    }
    if (!starts) {
        SetStatus(failure, true);
        co_return false;
    }
    reservedStarts_ = std::move(starts);
    jobSource_.Rebuild();
    co_return true;
}

QCoro::Task<> PrintSendViewModel::SaveToFileAsync(PrinterProfile printer, Core::PrintJob job)
{
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(printer.LanguageId);
    const QString extension = language ? language->FileExtension() : QStringLiteral(".prn");
    if (!pickSaveFile_) co_return;
    const QString name = document_.Name && !document_.Name->isEmpty() ? *document_.Name : QStringLiteral("etiqueta");
    // The bytes checked are the bytes written, whatever happens while the dialog is open.
    QByteArray bytes = jobSource_.SendBytes();
    std::shared_ptr<PrintWork::JobPlan> plan;
    if (jobSource_.CodeIsPartial()) {
        plan = PrintWork::PlanOf(language, document_, job, jobSource_.StoreFirst(), *records_.Table(),
                                 records_.SelectedIndexes(), settings_.CurrentQuantity(), compile_);
    }
    QPointer<PrintSendViewModel> alive(this);
    Services::StorageFile file = co_await pickSaveFile_(name, extension);
    if (!alive || !file) co_return;
    if (plan && plan->Language) {
        SetState(SendState::Saving);
        auto control = std::make_shared<SendControl>();
        sending_ = control;
        struct Made {
            PrintWork::JobOutcome Outcome;
            QByteArray Bytes;
        };
        // Handed back shared: the answer of a future is copied, and the bytes may be many megabytes.
        QFuture<std::shared_ptr<Made>> work = QtConcurrent::run([plan, control] {
            auto made = std::make_shared<Made>();
            PrintWork::SentLabels unused;
            made->Outcome = PrintWork::MakeJob(*plan, *control, unused,
                                               [&made](const QByteArray& part) { made->Bytes.append(part); });
            return made;
        });
        const std::shared_ptr<Made> made = co_await work;
        work = QFuture<std::shared_ptr<Made>>();
        if (!alive) co_return;
        sending_.reset();
        SetState(SendState::Idle);
        // As a send ends: the failure described, or the part that stopped it with its warnings.
        std::optional<QString> failure = PrintWork::DescribeFailure(made->Outcome.Failure).first;
        if (!failure && made->Outcome.Result.Stopped) {
            const int32_t requested = Core::JobCompiler::PrintedLabels(document_, job);
            const auto written = static_cast<int32_t>(std::min<int64_t>(made->Outcome.Written, INT32_MAX));
            failure = StoppedPart(made->Outcome.Result.Warnings,
                                  Texts::Current().Format(QStringLiteral("PrintFileStoppedPart"), written, requested));
        }
        if (!failure && made->Outcome.Cancelled) co_return;
        if (failure) {
            SetStatus(*failure, true);
            co_return;
        }
        bytes = std::move(made->Bytes);
    }
    // Tens of megabytes are written and let go off the window's thread.
    const qsizetype size = bytes.size();
    SetState(SendState::Saving);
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
    SetState(SendState::Idle);
    if (unwritten) {
        SetStatus(*unwritten, true);
        co_return;
    }
    hasPrinted_ = true;
    AnnouncePrinted(job);
    SetStatus(Texts::Current().Format(QStringLiteral("PrintSavedFile"),
                                      Core::JobCompiler::PrintedLabels(document_, job), static_cast<qlonglong>(size)),
              false);
}

QCoro::Task<> PrintSendViewModel::StoreFormatAsync()
{
    QPointer<PrintSendViewModel> alive(this);
    if (jobSource_.CountsOnWorker()) {
        const PrintRebuilt rebuilt = co_await jobSource_.RebuildOffThreadAsync();
        if (!alive) co_return;
        if (!rebuilt.Current) {
            SetStatus(Texts::Current()[QStringLiteral("PrintJobChanged")], true);
            co_return;
        }
    } else {
        jobSource_.Rebuild();
    }
    const PrinterProfile* chosen = settings_.Printer();
    if (!chosen) co_return;
    if (!jobSource_.LastResult() || !jobSource_.LastResult()->StoredFormat) {
        SetStatus(Texts::Current()[QStringLiteral("PrintStorageNoFormat")], true);
        co_return;
    }
    const PrinterProfile printer = *chosen;
    const QString format = *jobSource_.LastResult()->StoredFormat;
    const QString storedPath = jobSource_.StoredPath();
    const Texts& texts = Texts::Current();
    // Beside a job still followed the state stays with that job, whose history line is still owed.
    const bool besideWatch = state_ == SendState::Watching;
    if (!besideWatch) SetState(SendState::Sending);
    SetStatus(texts[QString::fromLatin1(SendingKey)], false);
    const std::optional<QString> failure = co_await PrintWork::SendAsync(printer, format.toUtf8());
    if (!alive) co_return;
    if (!failure) {
        if (storedFormats_) storedFormats_->Remember(printer.Name, storedPath, format);
        jobSource_.Rebuild();
        SetStatus(texts.Format(QStringLiteral("PrintStorageSaved"), storedPath, printer.Name), false);
    } else {
        SetStatus(*failure, true);
    }
    if (!besideWatch) SetState(SendState::Idle);
}

QString PrintSendViewModel::StoppedPart(const std::vector<Core::PrintWarning>& warnings, const QString& text)
{
    jobSource_.ShowWarnings(warnings);
    return text;
}

bool PrintSendViewModel::IsSendingJob() const
{
    return progress_->IsOpen() && progress_->Phase() == PrintPhase::Sending;
}

void PrintSendViewModel::Leave()
{
    left_ = true;
    // Its clock keeps running, so the history gets the job's real time.
    if (IsSendingJob()) return;
    const bool live = progress_->Abandon();
    if (live && state_ == SendState::Watching) {
        SetState(SendState::Idle);
        RecordProgress(*watchedPrinter_, watchedRequested_, true);
    }
}

void PrintSendViewModel::RecordLeftJob(const PrinterProfile& printer, int32_t requested)
{
    // Nobody watches a left page: the job is recorded as sent, with the time its sending took.
    progress_->Abandon();
    Record(printer, requested, std::nullopt, Services::PrintOutcome::Sent, QString());
}

void PrintSendViewModel::RecordProgress(const PrinterProfile& printer, int32_t requested, bool interrupted)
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

void PrintSendViewModel::Record(const PrinterProfile& printer, int32_t requested, std::optional<int32_t> printed,
                                Services::PrintOutcome outcome, const QString& notes)
{
    Services::PrintHistoryEntry entry;
    entry.When = jobSource_.Now();
    entry.User = userName_ ? userName_() : Services::PrintHistory::CurrentUser();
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
