#include "ui/viewmodels/print/SentJob.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/languages/PrinterTalk.h"
#include "core/model/Cancellation.h"
#include "printing/PrintException.h"
#include "printing/PrintMonitor.h"
#include "printing/PrinterStatus.h"
#include "printing/PrinterThreadPool.h"
#include "printing/PrinterTransports.h"
#include "ui/localization/Texts.h"
#include "ui/services/StoredFormats.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"

#include <QPointer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

namespace {

// What the worker knows once the job's link has ended.
struct WorkDone {
    PrintWork::JobOutcome Outcome;
    bool Aborted = false;  // the link was given up on: what was queued never went
    bool Cleared = false;  // the printer was told to drop what it holds
};

// A job in one go takes the link as a stream's part does: held at a label's end while paused,
// not begun once cancelled, and ended on a label when cancelled while it goes.
PrintWork::JobOutcome SendWhole(const Core::IPrinterLanguage* language, const JobOrder& order, int64_t labels,
                                SendControl& control, PrintWork::SentLabels& sent, Printing::IPrinterStream& stream)
{
    PrintWork::JobOutcome out;
    try {
        PrintWork::HandPart(order.Bytes, labels, order.Ends, control, sent,
                            [&stream, &control](const QByteArray& bytes, const std::vector<qsizetype>& labelEnds) {
                                stream.Write(bytes, labelEnds, &control.Held);
                            });
        out.Written = labels;
        out.Bytes = order.Bytes.size();
    } catch (const Core::OperationCanceledException&) {
        out.Cancelled = true;
    } catch (...) {
        out.Failure = std::current_exception();
    }
    out.Formats = Core::PrinterTalk::FormatsIn(language, order.Bytes);
    return out;
}

// The whole of a job on a worker: its link opened, its bytes made or taken and written, the link
// ended, the labels that reached the printer counted, and after a cancel the printer told to
// drop what it holds, once the job's link is closed or aborted.
std::shared_ptr<WorkDone> RunJob(Printing::PrinterProfile printer, std::shared_ptr<const JobOrder> order,
                                 int64_t labels, std::shared_ptr<SendControl> control,
                                 std::shared_ptr<PrintWork::SentLabels> sent)
{
    auto done = std::make_shared<WorkDone>();
    PrintWork::JobOutcome& out = done->Outcome;
    std::unique_ptr<Printing::IPrinterTransport> transport;
    std::unique_ptr<Printing::IPrinterStream> stream;
    try {
        transport = Printing::PrinterTransports::Create(printer);
        stream = transport->Open(control->Cancel.Token());
    } catch (...) {
        out.Failure = std::current_exception();
        return done;
    }
    sent->Follow(stream.get());
    if (order->Plan) {
        out = PrintWork::MakeJob(
            *order->Plan, *control, *sent,
            PrintWork::PartSink([&stream, &control](const QByteArray& bytes, const std::vector<qsizetype>& labelEnds) {
                stream->Write(bytes, labelEnds, &control->Held);
            }));
    } else {
        out = SendWhole(Core::PrinterLanguages::Find(printer.LanguageId), *order, labels, *control, *sent, *stream);
    }
    try {
        // A later part that could not be made still lets the earlier ones print. A cancelled
        // job ends after its last whole label, and what was written of it is read to its end.
        if (out.Cancelled)
            stream->Abandon();
        else if (!out.Failure)
            stream->Finish();
    } catch (const Core::OperationCanceledException&) {
        // Cancelled while the printer read the end, or given up on after a cancel.
        out.Cancelled = true;
    } catch (const Printing::PrintException&) {
        if (!out.Cancelled) out.Failure = std::current_exception();
    } catch (...) {
        out.Failure = std::current_exception();
    }
    // Sent are the labels whose bytes all left; at most those the connection took.
    sent->Follow(nullptr);
    out.Written = sent->Count();
    out.AtMost = std::max(sent->AtMost(), out.Written);
    done->Aborted = stream->Aborted();
    const bool reached = stream->Delivered() > 0;
    stream.reset();
    // A printer that takes a cancel command drops what it holds of the job, whole labels or not;
    // the command goes once the job's link is over, so nothing of the job comes after it.
    if (out.Cancelled && reached && Printing::StatusQuery::CanQuery(printer)) {
        try {
            Printing::PrintMonitor::SendCommand(printer, Core::HostCommand::Cancel);
            done->Cleared = true;
        } catch (const Printing::PrintException&) {
            // The count stands; the printer prints what it holds.
        }
    }
    return done;
}

}  // namespace

SentJob::SentJob(Printing::PrinterProfile printer, int32_t requested, JobLine line, QObject* parent)
    : ObservableObject(parent),
      printer_(std::move(printer)),
      requested_(requested),
      line_(std::move(line)),
      control_(std::make_shared<SendControl>()),
      progress_(new PrintProgressViewModel(this))
{
    progress_->Start(printer_, requested_);
    progress_->Sending(control_);
    connect(progress_, &PrintProgressViewModel::CancelRequested, this, &SentJob::CancelRequested);
}

SentJob::~SentJob()
{
    control_->Cancel.Cancel();
    if (stage_ == JobStage::Watching) RecordProgress(true);
}

bool SentJob::IsBusy() const
{
    switch (stage_) {
    case JobStage::Checking:
    case JobStage::Reserving:
    case JobStage::Preparing:
    case JobStage::Sending:
    case JobStage::Stopping:
        return true;
    case JobStage::Watching:
    case JobStage::Ended:
        break;
    }
    return false;
}

void SentJob::SetStage(JobStage stage)
{
    if (stage_ == stage) return;
    stage_ = stage;
    Notify(&SentJob::StageChanged);
}

void SentJob::EnterStage(JobStage stage)
{
    if (HasEnded()) return;
    switch (stage) {
    case JobStage::Checking:
        progress_->Ahead(LiveText::Of(QStringLiteral("PrinterStatusChecking")));
        break;
    case JobStage::Reserving:
        progress_->Ahead(LiveText::Of(QStringLiteral("PrintGlobalReserving")));
        break;
    case JobStage::Preparing:
        progress_->Ahead(LiveText::Of(QStringLiteral("PrintLiveSending")));
        break;
    case JobStage::Sending:
    case JobStage::Stopping:
    case JobStage::Watching:
    case JobStage::Ended:
        return;
    }
    SetStage(stage);
}

void SentJob::Drop()
{
    if (HasEnded()) return;
    control_->Cancel.Cancel();
    progress_->Close();
    SetStage(JobStage::Ended);
}

void SentJob::CancelRequested()
{
    switch (stage_) {
    case JobStage::Checking:
    case JobStage::Reserving:
    case JobStage::Preparing:
        // Nothing went: the job ends here, whatever the step still running answers.
        progress_->SendCancelled(0);
        Record(0, Printing::PrintOutcome::Cancelled, QString());
        SetStage(JobStage::Ended);
        return;
    case JobStage::Sending:
        SetStage(JobStage::Stopping);
        return;
    case JobStage::Stopping:
    case JobStage::Watching:
    case JobStage::Ended:
        return;
    }
}

QCoro::Task<JobSent> SentJob::RunAsync(JobPress press)
{
    QPointer<SentJob> self(this);
    JobSent held;
    held.Cancelled = true;
    if (press.AskPrinter && !HasEnded()) {
        EnterStage(JobStage::Checking);
        const auto timeout =
            std::chrono::milliseconds(printer_.Connection == Printing::ConnectionKind::Network ? 3000 : 4000);
        std::optional<Printing::PrinterStatus> answer;
        try {
            Printing::PrinterStatus status = co_await Printing::StatusQuery::QueryAsync(printer_, timeout);
            answer = std::move(status);
        } catch (const Printing::PrintException&) {
            // A printer that can't tell its state is taken as ready.
        }
        if (!self || HasEnded()) co_return held;
        const bool changed = press.Changed && co_await press.Changed();
        if (!self || HasEnded()) co_return held;
        held.Cancelled = false;
        if (changed) {
            held.Changed = true;
            Drop();
            co_return held;
        }
        if (answer && !answer->Problems.empty()) {
            held.NotReady = std::move(answer);
            Drop();
            co_return held;
        }
        held.Cancelled = true;
    }
    if (press.Reserve && !HasEnded()) {
        EnterStage(JobStage::Reserving);
        std::optional<Core::CounterStarts> starts;
        QString failure;
        try {
            Core::CounterStarts answer = co_await press.Reserve(press.Order.Job);
            starts = std::move(answer);
        } catch (const GlobalReservationError& e) {
            failure = e.Text();
        } catch (const Core::OperationCanceledException&) {
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self || HasEnded()) co_return held;
        held.Cancelled = false;
        if (!starts) {
            held.Unreserved = failure;
            Drop();
            co_return held;
        }
        // The reserved numbers are dropped when the job changed: a gap in the series, never a duplicate.
        const bool changed = press.Changed && co_await press.Changed();
        if (!self || HasEnded()) {
            held.Cancelled = true;
            co_return held;
        }
        if (changed || !Restart(press, *starts)) {
            held.Changed = true;
            Drop();
            co_return held;
        }
    }
    if (HasEnded()) co_return held;
    EnterStage(JobStage::Preparing);
    co_return co_await SendAsync(std::move(press.Order));
}

bool SentJob::Restart(JobPress& press, const Core::CounterStarts& starts) const
{
    JobOrder& order = press.Order;
    order.Job = Core::GlobalCounters::WithStarts(order.Job, starts);
    if (order.Plan) {
        order.Plan->Job = Core::GlobalCounters::WithStarts(order.Plan->Job, starts);
        return true;
    }
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(printer_.LanguageId);
    if (!language) return false;
    const Core::CompileResult result = Core::JobCompiler::Compile(*language, press.Document, order.Job, press.Compile);
    const Core::StorageCode code = Core::PrinterTalk::CodeToSend(
        *language, result, order.StoreFirst ? Core::StorageForm::StoreAndPrint : Core::StorageForm::Recall);
    order.Bytes = code.Bytes;
    order.Ends = code.Ends;
    order.StoredFormat = result.StoredFormat;
    return !order.Bytes.isEmpty();
}

QCoro::Task<JobSent> SentJob::SendAsync(JobOrder order)
{
    const Texts& texts = Texts::Current();
    JobSent result;
    if (HasEnded()) {
        result.Cancelled = true;
        co_return result;
    }
    SetStage(JobStage::Sending);
    progress_->Going();
    auto shared = std::make_shared<const JobOrder>(std::move(order));
    // The live count is of labels whose bytes left, never more than the final count.
    auto sentLabels = std::make_shared<PrintWork::SentLabels>();
    QTimer follow;
    connect(&follow, &QTimer::timeout, progress_, [progress = progress_, sentLabels] {
        progress->SentSoFar(static_cast<int32_t>(std::min<int64_t>(sentLabels->Count(), INT32_MAX)));
    });
    follow.start(100);
    QPointer<SentJob> self(this);
    // A job made part by part compiles on the global pool; one in one go only waits on its link.
    QFuture<std::shared_ptr<WorkDone>> work = shared->Plan
        ? QtConcurrent::run(RunJob, printer_, shared, int64_t{requested_}, control_, sentLabels)
        : QtConcurrent::run(Printing::PrinterThreadPool(), RunJob, printer_, shared, int64_t{requested_}, control_,
                            sentLabels);
    const std::shared_ptr<WorkDone> done = co_await work;
    if (!self) {
        result.Cancelled = true;
        co_return result;
    }
    follow.stop();
    const PrintWork::JobOutcome& out = done->Outcome;
    const auto sent = static_cast<int32_t>(std::min<int64_t>(out.Written, INT32_MAX));
    // What the printer may hold beyond what it acknowledged: their numbers are used all the same.
    const auto taken = static_cast<int32_t>(std::min<int64_t>(out.AtMost, INT32_MAX));
    auto [failure, lost] = PrintWork::DescribeFailure(out.Failure);
    // Given up on, or lost after bytes went: the printer's side may have dropped some of them.
    const bool atMost = done->Aborted || lost || PrintWork::Unconfirmed(out.Failure);
    const QString atMostNote = atMost ? texts.Format(QStringLiteral("PrintSentAtMost"), taken) : QString();
    result.Sent = sent;
    result.Cancelled = out.Cancelled;
    if (!out.Cancelled && !failure && out.Result.Stopped) {
        result.Stopped = true;
        result.Warnings = out.Result.Warnings;
        failure = texts.Format(QStringLiteral("PrintStoppedPart"), sent, requested_);
    }
    result.Failure = out.Cancelled ? std::nullopt : failure;
    const bool good = !out.Cancelled && !failure;
    // A good send announces the order's own job, not a copy of its records on the window's thread.
    if (good)
        result.Announced = std::shared_ptr<const Core::PrintJob>(shared, &shared->Job);
    else if (taken > 0)
        result.Announced =
            std::make_shared<const Core::PrintJob>(PrintWork::SentPart(shared->Job, taken, shared->Copies));

    if (out.Cancelled) {
        progress_->SendCancelled(sent, done->Cleared, atMostNote);
        // Told to drop what it held, the printer printed an unknown part of what it got.
        const bool unknown = done->Cleared && sent > 0;
        Record(unknown ? std::nullopt : std::optional<int32_t>(sent), Printing::PrintOutcome::Cancelled,
               progress_->CountNote());
    } else if (failure) {
        progress_->Fail(*failure, sent, atMostNote);
        Record(sent, Printing::PrintOutcome::Failed, atMost ? *failure + u'\n' + atMostNote : *failure);
    } else if (shared->StoreFirst && shared->StoredFormat && shared->StoredFormats) {
        shared->StoredFormats->Remember(printer_.Name, shared->StoredPath, *shared->StoredFormat);
    }
    if (result.Announced) emit Printed(*result.Announced);
    if (!self) co_return result;
    if (good)
        Detach(WatchAsync(out.Formats));
    else
        SetStage(JobStage::Ended);
    co_return result;
}

QCoro::Task<> SentJob::WatchAsync(int32_t formats)
{
    SetStage(JobStage::Watching);
    QPointer<SentJob> self(this);
    co_await progress_->WatchAsync(printer_, formats);
    if (!self || HasEnded()) co_return;
    RecordProgress(false);
    SetStage(JobStage::Ended);
}

void SentJob::RecordProgress(bool interrupted)
{
    using Printing::PrintOutcome;
    PrintOutcome outcome = PrintOutcome::Sent;
    if (interrupted)
        outcome = PrintOutcome::Interrupted;
    else if (progress_->Phase() == PrintPhase::Done)
        outcome = PrintOutcome::Completed;
    else if (progress_->Phase() == PrintPhase::Lost)
        outcome = PrintOutcome::NoAnswer;
    else if (progress_->Phase() == PrintPhase::Cancelled)
        outcome = PrintOutcome::Cancelled;
    QString notes = progress_->ProblemsSeen().join(QStringLiteral(" · "));
    if (const QString& note = progress_->CountNote(); !note.isEmpty())
        notes = notes.isEmpty() ? note : notes + u'\n' + note;
    Record(progress_->KnownPrinted(), outcome, notes);
}

void SentJob::Record(std::optional<int32_t> printed, Printing::PrintOutcome outcome, const QString& notes)
{
    // Written once, on the way to its end.
    if (HasEnded()) return;
    Printing::PrintHistoryEntry entry;
    entry.When = line_.When;
    entry.User = line_.User;
    entry.Label = line_.Label;
    entry.Printer = printer_.Name;
    entry.Language = printer_.LanguageId.toUpper();
    entry.Requested = requested_;
    entry.Printed = printed;
    entry.Outcome = outcome;
    entry.Notes = notes;
    entry.Data = line_.Data;
    // Tenths with halves to even.
    const double tenths = static_cast<double>(progress_->Elapsed().count()) / 100.0;
    entry.Seconds = std::nearbyint(tenths) / 10.0;
    Printing::PrintHistory::Add(entry);
}

}  // namespace TarelBarcode::UI::ViewModels
