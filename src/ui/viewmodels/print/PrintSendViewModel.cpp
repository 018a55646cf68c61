/*
 * Takes a print from the press to its end: it checks the page's data and job, then either saves
 * the bytes to a file or hands a self-contained order to a SentJob. PrintAsync leads: CheckAsync
 * first, then ReserveAsync and SaveToFileAsync for a file, or OrderOf, StartJob and Sent for a
 * printer. Because the user can change the label during any wait, a fingerprint and the job
 * generation tell whether the job is still the one checked. Questions to the user are kept as
 * flags between presses: the first press sets the flag and stops, the next one passes. The
 * coroutines can outlive the page, so after a wait they test a QPointer before they touch a member
 * again.
 */
#include "ui/viewmodels/print/PrintSendViewModel.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/Cancellation.h"
#include "core/model/TlabSerializer.h"
#include "printing/PrintException.h"
#include "printing/PrintMonitor.h"
#include "printing/PrinterStatus.h"
#include "ui/localization/Texts.h"
#include "ui/services/PrinterStatusText.h"
#include "ui/services/StoredFormats.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"
#include "ui/viewmodels/print/PrintJobWork.h"
#include "ui/viewmodels/print/PromptItem.h"

#include <QCryptographicHash>
#include <QPointer>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::PrinterProfile;

namespace {

const char* const SendingKey = "PrinterSending";

// The records' table; an empty one for a label without a data source, whose job has no records.
const Data::DataTableResult& TableOf(const IPrintRecords& records)
{
    // Static, because a reference is returned: it has to stay valid after the call.
    static const Data::DataTableResult none;
    return records.Table() ? *records.Table() : none;
}

}  // namespace

// The job source, the settings and the records are kept as references, so they have to outlive
// this object just as the document does.
PrintSendViewModel::PrintSendViewModel(Core::LabelDocument& document, PrintSendLinks links, QObject* parent)
    : ObservableObject(parent),
      jobSource_(links.Job),
      settings_(links.Settings),
      records_(links.Records),
      storedFormats_(links.StoredFormats),
      compile_(std::move(links.Compile)),
      userName_(std::move(links.UserName)),
      document_(document)
{}

PrintSendViewModel::~PrintSendViewModel()
{
    StopJob();
}

void PrintSendViewModel::StopJob()
{
    // The worker that makes a file holds its own share of the control, so it can still read the
    // cancel after the page has dropped its share. Nothing waits here for the worker to finish.
    if (making_) making_->Cancel.Cancel();
    making_.reset();
}

void PrintSendViewModel::SetStatus(const QString& text, bool isError)
{
    // The flag goes first, so that whoever reacts to the new text already reads the flag that
    // belongs to it.
    SetStatusIsError(isError);
    SetStatusText(text);
}

bool PrintSendViewModel::IsBusy() const
{
    return pageBusy_ > 0 || (job_ && job_->IsBusy());
}

void PrintSendViewModel::SetPageBusy(bool busy)
{
    // A count, not a flag: pieces of work may overlap, and the page is free when the last one
    // ends. Each call with true needs one with false, except where the page itself has gone and
    // its count with it.
    pageBusy_ += busy ? 1 : -1;
    NotifyBusy();
}

void PrintSendViewModel::NotifyBusy()
{
    // CanPrint depends on IsBusy, so the commands have to be asked again whenever it may have
    // changed.
    Notify(&PrintSendViewModel::IsBusyChanged);
    NotifyPrintCommands();
}

// Both commands use this test, so storing a format is held back by a followed job, loading records
// or a label too wide just as a print is.
bool PrintSendViewModel::CanPrint() const
{
    // A job still followed keeps the next one back, so two never share the printer's count.
    return settings_.Printer() && !IsBusy() && !(job_ && !job_->HasEnded()) && !records_.IsLoadingRecords()
        && !jobSource_.IsTooWide();
}

void PrintSendViewModel::NotifyPrintCommands()
{
    // Either pointer is null until its command is first asked for.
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

void PrintSendViewModel::ShowJob(SentJob* job)
{
    // Showing the same job again must do nothing: going on would connect it twice, or delete the
    // very job that is shown when the page owns it.
    if (job_ == job) return;
    // Drops every connection from the old job to the page, including those StartJob made, so a
    // replaced job no longer changes the status or raises JobPrinted here.
    if (job_) disconnect(job_, nullptr, this, nullptr);
    // A job the page made and nobody took goes with the next.
    if (job_ && job_->parent() == this) job_->deleteLater();
    job_ = job;
    if (job) {
        connect(job, &SentJob::StageChanged, this, &PrintSendViewModel::NotifyBusy);
        // Announced before the job goes, while its view can still be let go.
        connect(job, &QObject::destroyed, this, [this] {
            // QPointers are cleared before destroyed is emitted, so Job and Progress already
            // answer with nothing when this is announced.
            Notify(&PrintSendViewModel::JobChanged);
            NotifyBusy();
        });
    }
    Notify(&PrintSendViewModel::JobChanged);
    NotifyBusy();
}

JobLine PrintSendViewModel::LineNow() const
{
    JobLine line;
    line.When = jobSource_.Now();
    line.User = userName_ ? userName_() : Printing::PrintHistory::CurrentUser();
    line.Label = document_.Name.value_or(QString());
    QStringList data;
    // Empty prompts are left out. A prompt Lot with 7 and a prompt Size with L give "Lot=7;
    // Size=L".
    for (const PromptItem* item : records_.Prompts())
        if (!item->Value().isEmpty()) data << item->Name() + QLatin1Char('=') + item->Value();
    line.Data = data.join(QStringLiteral("; "));
    return line;
}

SentJob* PrintSendViewModel::StartJob(const PrinterProfile& printer, int32_t requested)
{
    // The page is the parent at first; ShowJob later deletes the job only if that is still so,
    // which lets a receiver of JobStarted take it over.
    auto* job = new SentJob(printer, requested, LineNow(), this);
    // Whatever becomes of it, its bytes may hold the format to store.
    if (jobSource_.LastResult() && jobSource_.LastResult()->StoredFormat) hasStored_ = true;
    // The page tells the job's steps while it is there.
    connect(job, &SentJob::StageChanged, this, [this, job] {
        const Texts& texts = Texts::Current();
        switch (job->Stage()) {
        case JobStage::Checking:
            SetStatus(texts[QStringLiteral("PrinterStatusChecking")], false);
            return;
        case JobStage::Reserving:
            SetStatus(texts[QStringLiteral("PrintGlobalReserving")], false);
            return;
        case JobStage::Preparing:
            SetStatus(texts[QString::fromLatin1(SendingKey)], false);
            return;
        // These stages leave the status as it is; PrintAsync writes the closing text when RunAsync
        // returns.
        case JobStage::Sending:
        case JobStage::Stopping:
        case JobStage::Watching:
        case JobStage::Ended:
            return;
        }
    });
    // The labels of the job that used their numbers, while this page is there to pass them on.
    connect(job, &SentJob::Printed, this, [this](const Core::PrintJob& printed) { emit JobPrinted(printed); });
    // Shown before it is announced, so a receiver of JobStarted already finds it through Job.
    ShowJob(job);
    emit JobStarted(job);
    return job;
}

// ---- The steps of a print

QCoro::Task<> PrintSendViewModel::PrintAsync()
{
    QPointer<PrintSendViewModel> alive(this);
    std::optional<CheckedJob> checked = co_await CheckAsync();
    if (!alive || !checked) co_return;
    const PrinterProfile printer = checked->Printer;
    const Texts& texts = Texts::Current();
    if (settings_.PrintToFile()) {
        const bool reserved = co_await ReserveAsync(*checked);
        if (!alive || !reserved) co_return;
        // After a reservation the page's job was rebuilt, so it is taken anew to match the bytes
        // that will be written. Without global counters there was no such wait and the checked job
        // goes as it is.
        Core::PrintJob job = checked->Waited ? jobSource_.CurrentJob(printer) : std::move(checked->Job);
        co_await SaveToFileAsync(printer, std::move(job));
        if (!alive) co_return;
        // Dropped whatever came of the save, a cancelled dialog included: the next print reserves
        // starts of its own.
        reservedStarts_.reset();
        co_return;
    }

    // What the job needs from here on is copied now: the page may go while it is checked.
    const int64_t requested = Core::JobCompiler::PrintedLabels(document_, checked->Job);
    std::optional<JobOrder> order = OrderOf(printer, std::move(checked->Job));
    if (!order) {
        SetStatus(texts[QStringLiteral("PrintNothing")], true);
        co_return;
    }
    JobPress press;
    press.Order = std::move(*order);
    press.AskPrinter = checked->AskPrinter;
    // The sent job does its own reserving, and its numbers are known only afterwards, so it gets
    // the document and the compile options along with the hook.
    if (!Core::GlobalCounters::Of(document_).empty()) {
        if (!reserveGlobals_) {
            SetStatus(texts[QStringLiteral("PrintGlobalNoStore")], true);
            co_return;
        }
        press.Reserve = reserveGlobals_;
        press.Document = document_;
        press.Compile = compile_;
    }
    // Holds a QPointer and a copy of the fingerprint instead of this, because the job may ask
    // after the page has gone.
    press.Changed = [page = QPointer<PrintSendViewModel>(this), fingerprint = checked->Fingerprint] {
        return ChangedSince(page, fingerprint);
    };
    const bool askPrinter = checked->AskPrinter;
    // Its Job was already moved into the order, so only the counts and the confirmations may be
    // read from here on.
    const CheckedJob confirmed = std::move(*checked);

    // From here the job is in sight and can be cancelled: on the page, and wherever its owner shows it.
    QPointer<SentJob> job = StartJob(printer, Core::SaturatedCount(confirmed.Labels));
    // Taken before the job runs, because the host may advance its counters while the wait below
    // lasts. Sent compares the two states to see which counters moved.
    const Core::CounterStarts before = CounterStartsNow();
    // A job starts at its check, so only the steps after it come as changes.
    if (askPrinter) SetStatus(texts[QStringLiteral("PrinterStatusChecking")], false);
    const JobSent sent = co_await job->RunAsync(std::move(press));
    if (!alive) co_return;
    // These three outcomes return before Sent, so no counters are followed and the page does not
    // count as having printed.
    if (sent.Changed) {
        StopChanged();
        co_return;
    }
    if (sent.NotReady) {
        // The next press then skips the printer query. The other two answers are set again from
        // what the check saw: with 3 errors confirmed on the second press and the printer not
        // ready, the third press goes out without another question.
        notReadyAcknowledged_ = true;
        errorsConfirmed_ = confirmed.ErrorsWere || confirmed.Errors > 0;
        largeConfirmed_ = confirmed.LargeWas || confirmed.Labels >= LargePrint;
        SetStatus(texts.Format(QStringLiteral("PrintPrinterNotReady"), PrinterStatusText::Describe(*sent.NotReady)),
                  true);
        co_return;
    }
    if (sent.Unreserved) {
        // An empty text means there is no failure to tell, so the status is only cleared.
        if (sent.Unreserved->isEmpty())
            SetStatusText(QString());
        else
            SetStatus(*sent.Unreserved, true);
        co_return;
    }
    Sent(printer, sent, before, requested);
}

QCoro::Task<bool> PrintSendViewModel::ChangedSince(QPointer<PrintSendViewModel> page, QString fingerprint)
{
    // Static and with its arguments by value, so that the coroutine needs nothing of a page that
    // may be gone. A missing page counts as unchanged, which lets the job go on without it.
    if (!page) co_return false;
    const bool changed = co_await page->JobChangedAsync(fingerprint);
    co_return page&& changed;
}

std::optional<JobOrder> PrintSendViewModel::OrderOf(const PrinterProfile& printer, Core::PrintJob job)
{
    JobOrder order;
    const std::optional<Core::CompileResult>& compiled = jobSource_.LastResult();
    order.StoredFormat = compiled ? compiled->StoredFormat : std::nullopt;
    order.StoreFirst = jobSource_.StoreFirst();
    order.StoredPath = jobSource_.StoredPath();
    order.StoredFormats = storedFormats_;
    order.Copies = Core::JobCompiler::Clamped(job.Copies());
    // Partial code is not the whole job, so a plan goes instead of bytes and the parts are made
    // from it later.
    if (jobSource_.CodeIsPartial()) {
        const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(printer.LanguageId);
        // A data source whose table is not loaded has to stop here: TableOf would answer with the
        // empty table and the plan would be made without records.
        if (!language || (document_.DataSource && !records_.Table())) return std::nullopt;
        order.Plan = PrintWork::PlanOf(language, document_, job, jobSource_.StoreFirst(), TableOf(records_),
                                       records_.SelectedIndexes(), settings_.CurrentQuantity(), compile_);
        order.Copies = order.Plan->Copies;
    } else {
        order.Bytes = jobSource_.SendBytes();
        if (order.Bytes.isEmpty()) return std::nullopt;
        order.Ends = jobSource_.SendEnds();
    }
    // Moved last, because the copies and the plan above still read it.
    order.Job = std::move(job);
    return order;
}

void PrintSendViewModel::Sent(const PrinterProfile& printer, const JobSent& sent, const Core::CounterStarts& before,
                              int64_t requested)
{
    const Texts& texts = Texts::Current();
    // The host advanced its counters as the job announced its labels: the prompts follow.
    if (sent.Announced) FollowCounterStarts(*sent.Announced, before);
    // The counters were followed before the outcome is looked at: a job cancelled or failed
    // partway may have announced labels whose numbers are used.
    if (sent.Cancelled) {
        SetStatus(texts[QStringLiteral("PrintLiveCancelledHeader")], true);
        return;
    }
    if (sent.Stopped) jobSource_.ShowWarnings(sent.Warnings);
    if (sent.Failure) {
        SetStatus(*sent.Failure, true);
        return;
    }
    // Reached only when the job was neither cancelled nor failed; otherwise the page keeps its job
    // as it is for another try.
    hasPrinted_ = true;
    SetStatus(texts.Format(QStringLiteral("PrintSent"), qlonglong(requested), printer.Name), false);
    jobSource_.ResetAfterPrint();
}

QCoro::Task<std::optional<PrintSendViewModel::CheckedJob>> PrintSendViewModel::CheckAsync()
{
    const PrinterProfile* chosen = settings_.Printer();
    if (!chosen) co_return std::nullopt;
    // A copy, since the chosen printer may change during the waits below.
    const PrinterProfile printer = *chosen;
    const Texts& texts = Texts::Current();
    if (!records_.ValidatePrompts()) {
        SetStatus(texts[QStringLiteral("PrintFixData")], true);
        co_return std::nullopt;
    }
    // Read before the rebuild, because a rebuilt job may have its confirmations forgotten. Read
    // afterwards, they could be false on every press and the question would come back each time.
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
    // With 2 errors the first press sets the flag, shows the question and stops; the second finds
    // errorsWere true and goes on.
    if (errors > 0 && !errorsWere) {
        errorsConfirmed_ = true;
        SetStatus(texts.Format(QStringLiteral("PrintConfirmErrors"), errors), true);
        co_return std::nullopt;
    }
    Core::PrintJob current = counted ? std::move(*counted) : jobSource_.CurrentJob(printer);
    const int64_t labels = Core::JobCompiler::PrintedLabels(document_, current);
    // 99 labels go without a question, 100 ask. The errors' answer is set again, so that each
    // question comes once: 2 errors and 150 labels ask about the errors on the first press and the
    // size on the second, and the third goes.
    if (labels >= LargePrint && !largeWas) {
        largeConfirmed_ = true;
        errorsConfirmed_ = errorsWere || errors > 0;
        SetStatus(texts.Format(QStringLiteral("PrintConfirmLarge"), qlonglong(labels)), true);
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
    // A file needs no printer, and a user already told that the printer is not ready is not held
    // back by it again.
    const bool askPrinter = !settings_.PrintToFile() && !notReadyWas && Printing::StatusQuery::CanQuery(printer);
    CheckedJob job{printer, std::move(current), checked, false, labels};
    job.AskPrinter = askPrinter;
    job.Errors = errors;
    job.ErrorsWere = errorsWere;
    job.LargeWas = largeWas;
    co_return job;
}

QCoro::Task<bool> PrintSendViewModel::ReserveAsync(CheckedJob& checked)
{
    // Without global counters there is no wait, and Waited stays false so that the checked job
    // itself is saved.
    if (Core::GlobalCounters::Of(document_).empty()) co_return true;
    checked.Waited = true;
    QPointer<PrintSendViewModel> alive(this);
    const bool reserved = co_await ReserveGlobalStartsAsync(checked.Printer);
    if (!alive || !reserved) co_return false;
    // Reserving took a wait, so the job is compared again. The reserved starts are not among the
    // fingerprint's parts, so the reservation's own rebuild does not count as a change.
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
    // Cleared before the rebuild, so that the new job cannot pick up starts that were given up.
    reservedStarts_.reset();
    jobSource_.Rebuild();
    SetStatus(Texts::Current()[QStringLiteral("PrintJobChanged")], true);
}

void PrintSendViewModel::AnnouncePrinted(const Core::PrintJob& job)
{
    // Has to come before the signals: their receivers may advance the counters, and
    // FollowCounterStarts needs the values from before.
    const Core::CounterStarts before = CounterStartsNow();
    emit FilePrinted(job);
    emit JobPrinted(job);
    FollowCounterStarts(job, before);
}

// ---- Fingerprints and counters

// What makes up the bytes of a job, except the clock: the label, the page's job settings and the
// printer they are compiled for. Two equal fingerprints compile to the same code. The settings
// are those of BaseJob, taken from the page without making its records.
QCoro::Task<QString> PrintSendViewModel::FingerprintAsync(PrinterProfile profile)
{
    // A copy the worker can read while the user goes on editing the label.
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
        // The same row numbers of a newer read may hold other data, so the number of the read goes
        // in as well.
        parts << QString::number(records_.LoadGeneration());
        rows = records_.SelectedIndexes();
    }
    // Captures copies only and never this, since it may run on a worker after the page has gone.
    // It changes its own parts, so it can be called just once.
    auto hash = [document, parts, rows = std::move(rows), data = document_.DataSource.has_value()]() mutable {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(Core::TlabSerializer::Serialize(*document));
        if (data) {
            // The rows go in as one digest of 64 hex digits, however many are selected, instead of
            // one part each.
            const QByteArrayView bytes(reinterpret_cast<const char*>(rows.data()),
                                       static_cast<qsizetype>(rows.size() * sizeof(int32_t)));
            parts << QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
        // The length in front keeps the borders of the parts clear: "ab", "c" become "2:ab",
        // "1:c", while "a", "bc" become "1:a", "2:bc".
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
    // With no printer chosen any more the job cannot be the checked one.
    if (!now) co_return true;
    const uint64_t generation = jobSource_.JobGeneration();
    QPointer<PrintSendViewModel> alive(this);
    const QString fingerprint = co_await FingerprintAsync(*now);
    // The page is tested first, because reading the generation needs it. The generation catches a
    // change made after the fingerprint copied its data, which the hash alone would miss.
    co_return !alive || fingerprint != checked || generation != jobSource_.JobGeneration();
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
        // A prompt follows only if it still shows the value the job used and its counter really
        // moved. If the job used 10 and the counter went from 10 to 15, the prompt becomes 15; if
        // the user typed 40 meanwhile, 40 stays.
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
    SetPageBusy(true);
    SetStatus(texts[QStringLiteral("PrintGlobalReserving")], false);
    QPointer<PrintSendViewModel> alive(this);
    std::optional<Core::CounterStarts> starts;
    // The handlers below only note what happened; the page is touched after the check that it is
    // still there.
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
    SetPageBusy(false);
    // The user's own cancel is no error: the reserving text is just cleared.
    if (cancelled) {
        SetStatusText(QString());
        co_return false;
    }
    if (!starts) {
        SetStatus(failure, true);
        co_return false;
    }
    // Stored before the rebuild, so that the new bytes are made with the reserved numbers.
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
    // Planned before the dialog opens, for the same reason as the bytes: changes made while it is
    // open do not reach the file.
    std::shared_ptr<PrintWork::JobPlan> plan;
    if (jobSource_.CodeIsPartial()) {
        plan = PrintWork::PlanOf(language, document_, job, jobSource_.StoreFirst(), TableOf(records_),
                                 records_.SelectedIndexes(), settings_.CurrentQuantity(), compile_);
    }
    QPointer<PrintSendViewModel> alive(this);
    Services::StorageFile file = co_await pickSaveFile_(name, extension);
    if (!alive || !file) co_return;
    if (plan && plan->Language) {
        SetPageBusy(true);
        auto control = std::make_shared<SendControl>();
        // The page and the worker share this control, which is how StopJob reaches a file still
        // being made.
        making_ = control;
        struct Made {
            PrintWork::JobOutcome Outcome;
            QByteArray Bytes;
            std::optional<int32_t> Refused;  // the row of the record whose errors stopped the job
        };
        // Handed back shared: the answer of a future is copied, and the bytes may be many megabytes.
        // A file is written at once: a job its bytes would take past the budget is refused, not joined.
        const int64_t most = compile_.MemoryBudget;
        const std::string tooLarge = Texts::Current()[QStringLiteral("WarnJobTooLarge")].toStdString();
        QFuture<std::shared_ptr<Made>> work = QtConcurrent::run([plan, control, most, tooLarge] {
            auto made = std::make_shared<Made>();
            PrintWork::SentLabels unused;
            made->Outcome =
                PrintWork::MakeJob(*plan, *control, unused, [&made, most, &tooLarge](const QByteArray& part) {
                    // Tested before the part is added, so the bytes never pass the budget: with 90
                    // held of 100, a part of 10 still fits and one of 11 is refused.
                    if (made->Bytes.size() + part.size() > most) throw std::runtime_error(tooLarge);
                    made->Bytes.append(part);
                });
            if (made->Outcome.Result.Stopped) {
                // Nothing is saved: the bytes go, and the record that stopped the job is named.
                made->Bytes = QByteArray();
                made->Refused = PrintWork::FirstRefusedRow(*plan, made->Outcome.Result.Records);
            }
            return made;
        });
        const std::shared_ptr<Made> made = co_await work;
        // Lets go of the future's share, so the bytes are not kept alive by it as well.
        work = QFuture<std::shared_ptr<Made>>();
        if (!alive) co_return;
        making_.reset();
        SetPageBusy(false);
        // As a send ends: the failure described, or the part that stopped it with its warnings.
        std::optional<QString> failure = PrintWork::DescribeFailure(made->Outcome.Failure).first;
        if (!failure && made->Outcome.Result.Stopped) {
            // Rows count from zero and the message from one, so row 4 is told as 5. Where no
            // refused row was found, the number of records made stands in for it.
            const int64_t row = made->Refused ? *made->Refused : made->Outcome.Result.Records;
            failure = StoppedPart(made->Outcome.Result.Warnings,
                                  Texts::Current().Format(QStringLiteral("PrintFileStoppedPart"), row + 1));
        }
        // A failure is told even if the job was cancelled too; a plain cancel ends here with no
        // file written and no new status.
        if (!failure && made->Outcome.Cancelled) co_return;
        if (failure) {
            SetStatus(*failure, true);
            co_return;
        }
        bytes = std::move(made->Bytes);
    }
    // Tens of megabytes are written and let go off the window's thread.
    const qsizetype size = bytes.size();
    SetPageBusy(true);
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
    SetPageBusy(false);
    if (unwritten) {
        SetStatus(*unwritten, true);
        co_return;
    }
    // Only a file that was written uses up its numbers: after a failed write nothing is announced
    // and the counters stay.
    hasPrinted_ = true;
    AnnouncePrinted(job);
    SetStatus(Texts::Current().Format(QStringLiteral("PrintSavedFile"),
                                      qlonglong(Core::JobCompiler::PrintedLabels(document_, job)),
                                      static_cast<qlonglong>(size)),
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
    // Asked for after the wait, so the format is made for the printer chosen now.
    const PrinterProfile* chosen = settings_.Printer();
    if (!chosen) co_return;
    const Core::PrinterTalk* talk = Printing::TalkOf(*chosen);
    // No format comes out when the printer has no talk or nothing was compiled; both end in the
    // same message.
    const std::optional<Core::StorageCode> format = talk && jobSource_.LastResult()
        ? talk->Storage(*jobSource_.LastResult(), Core::StorageForm::Store)
        : std::nullopt;
    if (!format) {
        SetStatus(Texts::Current()[QStringLiteral("PrintStorageNoFormat")], true);
        co_return;
    }
    const PrinterProfile printer = *chosen;
    // Kept from before the send, so that what is remembered and told is the path sent, even if the
    // page changes meanwhile.
    const QString storedPath = jobSource_.StoredPath();
    const Texts& texts = Texts::Current();
    SetPageBusy(true);
    SetStatus(texts[QString::fromLatin1(SendingKey)], false);
    const std::optional<QString> failure = co_await PrintWork::SendAsync(printer, format->Bytes);
    if (!alive) co_return;
    if (!failure) {
        // Remembered only once the send succeeded, and before the rebuild, so that the new job is
        // made with the format already on record.
        if (storedFormats_) storedFormats_->Remember(printer.Name, storedPath, format->Text);
        hasStored_ = true;
        jobSource_.Rebuild();
        SetStatus(texts.Format(QStringLiteral("PrintStorageSaved"), storedPath, printer.Name), false);
    } else {
        SetStatus(*failure, true);
    }
    SetPageBusy(false);
}

QString PrintSendViewModel::StoppedPart(const std::vector<Core::PrintWarning>& warnings, const QString& text)
{
    // The text passes through unchanged, so a caller can show the warnings and set its failure in
    // one expression.
    jobSource_.ShowWarnings(warnings);
    return text;
}

}  // namespace TarelBarcode::UI::ViewModels
