#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include "printing/PrintException.h"
#include "printing/PrinterStatus.h"
#include "ui/localization/Texts.h"
#include "ui/services/PrintErrors.h"
#include "ui/services/PrinterStatusText.h"

#include <QMetaObject>
#include <QPointer>
#include <QTime>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace TarelBarcode::UI::ViewModels {

using namespace std::chrono;
using Localization::Texts;
using Printing::PrinterProblem;
using Printing::PrintMonitor;
using Printing::PrintProgress;

namespace {

const QString Dash = QStringLiteral("\u2014");

}  // namespace

LiveText LiveText::Of(const QString& key)
{
    auto make = [key] { return Texts::Current()[key]; };
    return {make(), make};
}

namespace {

// Texts of the table carry how they are made, so a language switch makes them again.
LiveText Text(const char* key)
{
    auto make = [key] { return Texts::Current()[QString::fromLatin1(key)]; };
    return {make(), make};
}

template <class... Args>
LiveText Format(const char* key, const Args&... arguments)
{
    auto make = [key, ... values = static_cast<qint64>(arguments)] {
        return Texts::Current().Format(QString::fromLatin1(key), values...);
    };
    return {make(), make};
}

// A count of labels alone in its text; the table's text picks the singular or plural form.
LiveText Counted(const char* key, qint64 count)
{
    return Format(key, count);
}

QCoro::Task<> SendThrough(std::shared_ptr<PrintMonitor> monitor, Core::HostCommand command)
{
    QFuture<void> sent = monitor->SendAsync(command);
    co_await sent;
}

// Made outside the coroutines: GCC 12 mishandles temporaries of lambdas inside them.
std::function<QCoro::Task<>()> Sender(std::shared_ptr<PrintMonitor> monitor, Core::HostCommand command)
{
    return [monitor = std::move(monitor), command] { return SendThrough(monitor, command); };
}

}  // namespace

PrintProgressViewModel::PrintProgressViewModel(QObject* parent) : PrintProgressViewModel(Clocks{}, parent)
{}

PrintProgressViewModel::PrintProgressViewModel(Clocks clocks, QObject* parent)
    : ObservableObject(parent),
      clocks_(std::move(clocks))
{
    if (!clocks_.Now) clocks_.Now = [] { return steady_clock::now(); };
    if (!clocks_.Monitor) clocks_.Monitor = Printing::MonitorClock::System();
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { RefreshTimes(); });
    connect(&Texts::Current(), &Texts::LanguageChanged, this, &PrintProgressViewModel::Retranslate);
}

PrintProgressViewModel::~PrintProgressViewModel()
{
    EndFollowUp();
}

bool PrintProgressViewModel::IsIndeterminate() const
{
    // A send that counts its labels as they go out shows how far it is.
    return phase_ == PrintPhase::Sending && (!sendControl_ || ahead_);
}

bool PrintProgressViewModel::ShowSpinner() const
{
    return (phase_ == PrintPhase::Sending && !SendHeld()) || phase_ == PrintPhase::Printing;
}

bool PrintProgressViewModel::ShowAlert() const
{
    switch (phase_) {
    case PrintPhase::Paused:
    case PrintPhase::Stopped:
    case PrintPhase::Lost:
    case PrintPhase::Cancelled:
    case PrintPhase::Failed:
        return true;
    case PrintPhase::Sending:
    case PrintPhase::Printing:
    case PrintPhase::Done:
    case PrintPhase::Sent:
        break;
    }
    return false;
}

bool PrintProgressViewModel::IsWarning() const
{
    return ShowAlert();
}

bool PrintProgressViewModel::ShowCheck() const
{
    return phase_ == PrintPhase::Done || phase_ == PrintPhase::Sent;
}

bool PrintProgressViewModel::IsSuccess() const
{
    return phase_ == PrintPhase::Done;
}

bool PrintProgressViewModel::ShowSentNote() const
{
    return phase_ == PrintPhase::Sent;
}

bool PrintProgressViewModel::CanPause() const
{
    // A job that stops ends at the next label's end: there is nothing left to hold.
    if (sendControl_) return phase_ == PrintPhase::Sending && !SendHeld() && !Stopping();
    return tracking_ && phase_ == PrintPhase::Printing;
}

bool PrintProgressViewModel::CanResume() const
{
    if (sendControl_) return phase_ == PrintPhase::Sending && SendHeld() && !Stopping();
    return tracking_ && (phase_ == PrintPhase::Paused || phase_ == PrintPhase::Stopped);
}

bool PrintProgressViewModel::CanCancel() const
{
    if (sendControl_) return phase_ == PrintPhase::Sending && !sendControl_->Cancel.IsCancellationRequested();
    return tracking_ && !cancelling_
        && (phase_ == PrintPhase::Printing || phase_ == PrintPhase::Paused || phase_ == PrintPhase::Stopped);
}

bool PrintProgressViewModel::CanClose() const
{
    return !CanCancel() && !cancelling_ && phase_ != PrintPhase::Sending;
}

std::optional<int32_t> PrintProgressViewModel::KnownPrinted() const
{
    if (!tracking_ || ((phase_ == PrintPhase::Cancelled || phase_ == PrintPhase::Lost) && !heard_)) return std::nullopt;
    return printed_;
}

steady_clock::time_point PrintProgressViewModel::Now() const
{
    return clocks_.Now();
}

milliseconds PrintProgressViewModel::Elapsed() const
{
    const auto end = running_ ? Now() : stopped_;
    return std::max(duration_cast<milliseconds>(end - started_), milliseconds::zero());
}

void PrintProgressViewModel::SetAlert(const LiveText& newTitle, const LiveText& newText)
{
    const bool title = SetProperty(alertTitle_, newTitle, &PrintProgressViewModel::AlertTitleChanged);
    const bool text = SetProperty(alertText_, newText, &PrintProgressViewModel::AlertTextChanged);
    if (title || text) Notify(&PrintProgressViewModel::HasAlertChanged);
}

bool PrintProgressViewModel::SetProperty(QString& field, LiveText value, void (PrintProgressViewModel::*changed)())
{
    const auto known =
        std::find_if(remade_.begin(), remade_.end(), [&field](const Remade& r) { return r.Field == &field; });
    if (value.Remake) {
        if (known != remade_.end())
            *known = {&field, changed, value.Value, value.Remake};
        else
            remade_.push_back({&field, changed, value.Value, value.Remake});
    } else if (known != remade_.end()) {
        remade_.erase(known);
    }
    return ObservableObject::SetProperty(field, std::move(value.Value), changed);
}

void PrintProgressViewModel::Retranslate()
{
    for (Remade& text : remade_) {
        // A text set from outside since keeps its words.
        if (*text.Field != text.Made) continue;
        text.Made = text.Remake();
        ObservableObject::SetProperty(*text.Field, text.Made, text.Changed);
    }
    RefreshTimes();
}

void PrintProgressViewModel::SetPercent(double value)
{
    const bool same = (std::isnan(value) && std::isnan(percent_)) || value == percent_;
    if (same) return;
    percent_ = value;
    Notify(&PrintProgressViewModel::PercentChanged);
}

void PrintProgressViewModel::SetIsOpen(bool open)
{
    SetProperty(isOpen_, open, &PrintProgressViewModel::IsOpenChanged);
}

void PrintProgressViewModel::SetTracking(bool tracking)
{
    SetProperty(tracking_, tracking, &PrintProgressViewModel::TrackingChanged);
}

void PrintProgressViewModel::SetPhase(PrintPhase phase)
{
    if (phase_ == phase) return;
    phase_ = phase;
    Notify(&PrintProgressViewModel::PhaseChanged);
    NotifyCommands();
}

void PrintProgressViewModel::NotifyCommands()
{
    for (auto changed : {&PrintProgressViewModel::ShowSpinnerChanged, &PrintProgressViewModel::ShowAlertChanged,
                         &PrintProgressViewModel::ShowCheckChanged, &PrintProgressViewModel::IsIndeterminateChanged,
                         &PrintProgressViewModel::CanPauseChanged, &PrintProgressViewModel::CanResumeChanged,
                         &PrintProgressViewModel::CanCancelChanged, &PrintProgressViewModel::CanCloseChanged,
                         &PrintProgressViewModel::ShowStatsChanged, &PrintProgressViewModel::IsWarningChanged,
                         &PrintProgressViewModel::IsSuccessChanged, &PrintProgressViewModel::ShowSentNoteChanged})
        Notify(changed);
    for (Command* command : {static_cast<Command*>(pauseCommand_), static_cast<Command*>(resumeCommand_),
                             static_cast<Command*>(cancelCommand_), closeCommand_})
        if (command) command->NotifyCanExecuteChanged();
}

void PrintProgressViewModel::EndFollowUp()
{
    if (followUp_) {
        followUp_->Cancel();
        followUp_.reset();
    }
    ++generation_;
}

void PrintProgressViewModel::Start(const Printing::PrinterProfile& profile, int32_t labels)
{
    EndFollowUp();
    monitor_.reset();
    sendControl_.reset();
    if (!log_.isEmpty()) {
        log_.clear();
        Notify(&PrintProgressViewModel::LogChanged);
    }
    SetTracking(false);
    printed_ = 0;
    ahead_ = false;
    cancelling_ = false;
    heard_ = false;
    heldReport_.reset();
    SetProperty(countNote_, QString(), &PrintProgressViewModel::CountNoteChanged);
    lastProblems_.clear();
    firstPrinted_.reset();
    problemsSeen_.clear();
    total_ = labels < 2 ? 1 : labels;

    SetProperty(header_, Text("PrintLiveSending"), &PrintProgressViewModel::HeaderChanged);
    SetProperty(subtitle_, profile.Name + QStringLiteral(" \u00B7 ") + profile.LanguageId.toUpper(),
                &PrintProgressViewModel::SubtitleChanged);
    SetProperty(bigText_, Counted("PrintLiveLabels", total_), &PrintProgressViewModel::BigTextChanged);
    SetProperty(subText_, Text("PrintLiveSendingSub"), &PrintProgressViewModel::SubTextChanged);
    SetPercent(0);
    SetAlert({}, {});
    SetProperty(elapsedText_, QStringLiteral("0:00"), &PrintProgressViewModel::ElapsedTextChanged);
    SetProperty(speedText_, Dash, &PrintProgressViewModel::SpeedTextChanged);
    SetProperty(etaText_, Dash, &PrintProgressViewModel::EtaTextChanged);
    SetPhase(PrintPhase::Sending);

    started_ = Now();
    running_ = true;
    timer_.start();
    SetIsOpen(true);
}

QCoro::Task<> PrintProgressViewModel::WatchAsync(Printing::PrinterProfile profile, int32_t formats)
{
    if (sendControl_) {
        // Labels handed over while sending are not labels printed.
        sendControl_.reset();
        printed_ = 0;
        NotifyCommands();
    }
    AddLog(Format("PrintLiveLogSent", total_));
    if (!Printing::StatusQuery::CanQuery(profile)) {
        Stop();
        SetProperty(header_, Text("PrintLiveSentHeader"), &PrintProgressViewModel::HeaderChanged);
        SetProperty(subText_, Text("PrintLiveSentSub"), &PrintProgressViewModel::SubTextChanged);
        SetAlert({}, {});
        SetPercent(100);
        SetPhase(PrintPhase::Sent);
        co_return;
    }
    SetTracking(true);
    SetProperty(header_, Text("PrintLivePrinting"), &PrintProgressViewModel::HeaderChanged);
    SetPhase(PrintPhase::Printing);
    Show(0);

    EndFollowUp();
    monitor_ = std::make_shared<PrintMonitor>(std::move(profile), total_, formats, clocks_.Monitor);
    followUp_.emplace();
    const Core::CancellationToken token = followUp_->Token();
    const uint64_t generation = generation_;
    QFuture<void> run = monitor_->RunAsync(Reporter(generation), token);
    QPointer<PrintProgressViewModel> self(this);
    try {
        co_await run;
    } catch (const Core::OperationCanceledException&) {
        // Stopped from here: the job's view already says how it ended.
    }
    // A cancel on its way when the follow-up ended decides how the job ends.
    if (self && cancelling_) {
        QTimer tick;
        tick.start(20);
        while (self && self->cancelling_) co_await qCoro(&tick, &QTimer::timeout);
    }
}

std::function<void(const PrintProgress&)> PrintProgressViewModel::Reporter(uint64_t generation)
{
    // The monitor reports on a pool thread: each report is posted to this object's thread through a
    // relay, and dropped there once the follow-up is over. This object keeps the relay too, so it is
    // never deleted while reports are queued for it (that would drop the last one, Done or Lost);
    // only when this object is gone first does the pool's copy delete it.
    if (!relay_) relay_ = std::shared_ptr<QObject>(new QObject, [](QObject* object) { object->deleteLater(); });
    std::shared_ptr<QObject> relay = relay_;
    QPointer<PrintProgressViewModel> self(this);
    return [relay, self, generation](const PrintProgress& progress) {
        QMetaObject::invokeMethod(
            relay.get(),
            [self, generation, progress] {
                if (self && self->generation_ == generation) self->Apply(progress);
            },
            Qt::QueuedConnection);
    };
}

void PrintProgressViewModel::Ahead(const LiveText& header)
{
    ahead_ = true;
    SetProperty(header_, header, &PrintProgressViewModel::HeaderChanged);
    SetProperty(subText_, QString(), &PrintProgressViewModel::SubTextChanged);
    NotifyCommands();
}

void PrintProgressViewModel::Going()
{
    ahead_ = false;
    // A cancel that came meanwhile keeps its header until the send has stopped.
    if (!sendControl_ || !sendControl_->Cancel.IsCancellationRequested()) {
        SetProperty(header_, SendHeld() ? Text("PrintLivePausedHeader") : Text("PrintLiveSending"),
                    &PrintProgressViewModel::HeaderChanged);
        SetProperty(subText_, SendHeld() ? Text("PrintLiveHeldSub") : Text("PrintLiveSendingSub"),
                    &PrintProgressViewModel::SubTextChanged);
    }
    NotifyCommands();
}

void PrintProgressViewModel::Sending(std::shared_ptr<SendControl> control)
{
    sendControl_ = std::move(control);
    NotifyCommands();
}

void PrintProgressViewModel::SentSoFar(int32_t labels)
{
    if (phase_ != PrintPhase::Sending) return;
    printed_ = std::clamp(labels, 0, total_);
    SetProperty(bigText_, Format("PrintLiveCount", printed_, total_), &PrintProgressViewModel::BigTextChanged);
    SetPercent(static_cast<double>(printed_) * 100.0 / static_cast<double>(total_));
}

// An end where every label went and the printer never said how many it printed: the labels sent,
// no count, and the note that says why.
void PrintProgressViewModel::EndUnknown(const LiveText& title, const char* textKey, const char* noteKey,
                                        const char* logKey, PrintPhase phase)
{
    const LiveText note = Text(noteKey);
    SetProperty(countNote_, note, &PrintProgressViewModel::CountNoteChanged);
    SetProperty(bigText_, Counted("PrintLiveSentCount", total_), &PrintProgressViewModel::BigTextChanged);
    SetProperty(subText_, Text("PrintLiveCancelledUnknownSub"), &PrintProgressViewModel::SubTextChanged);
    SetAlert(title, LiveText(Text(textKey).Value + u'\n' + note.Value, [textKey, noteKey] {
                 return Text(textKey).Value + u'\n' + Text(noteKey).Value;
             }));
    AddLog(Text(logKey));
    SetPhase(phase);
}

void PrintProgressViewModel::SendCancelled(int32_t sent, bool cleared, const QString& note)
{
    sendControl_.reset();
    ahead_ = false;
    Stop();
    printed_ = std::clamp(sent, 0, total_);
    // What the printer dropped of the labels it held is not known here: they were sent, no more.
    LiveText counted = note;
    if (cleared && printed_ > 0)
        counted = note.isEmpty() ? Text("PrintLiveClearedNote")
                                 : LiveText(Text("PrintLiveClearedNote").Value + u'\n' + note,
                                            [note] { return Text("PrintLiveClearedNote").Value + u'\n' + note; });
    SetProperty(countNote_, counted, &PrintProgressViewModel::CountNoteChanged);
    SetProperty(header_, Text("PrintLiveCancelledHeader"), &PrintProgressViewModel::HeaderChanged);
    if (cleared && printed_ > 0) {
        SetProperty(bigText_, Counted("PrintLiveSentCount", printed_), &PrintProgressViewModel::BigTextChanged);
        SetProperty(subText_, Text("PrintLiveCancelledUnknownSub"), &PrintProgressViewModel::SubTextChanged);
    } else {
        SetProperty(bigText_, Format("PrintLiveCount", printed_, total_), &PrintProgressViewModel::BigTextChanged);
        SetProperty(subText_, Format("PrintLiveCancelledSub", static_cast<qint64>(total_) - printed_),
                    &PrintProgressViewModel::SubTextChanged);
    }
    LiveText alert = cleared ? Text("PrintLiveCancelledText") : LiveText();
    if (!counted.Value.isEmpty())
        alert = alert.Value.isEmpty() ? counted : LiveText(alert.Value + u'\n' + counted.Value);
    SetAlert(Text("PrintLiveCancelled"), alert);
    AddLog(cleared && printed_ > 0 ? Text("PrintLiveLogCancelUnknown").Value
                                   : Format("PrintLiveLogCancel", printed_).Value);
    if (!counted.Value.isEmpty()) AddLog(counted.Value);
    SetPhase(PrintPhase::Cancelled);
    NotifyCommands();
}

void PrintProgressViewModel::Fail(const QString& detail, int32_t sent, const QString& note)
{
    sendControl_.reset();
    ahead_ = false;
    Stop();
    printed_ = std::clamp(sent, 0, total_);
    SetProperty(countNote_, note, &PrintProgressViewModel::CountNoteChanged);
    SetProperty(header_, Text("PrintLiveFailedHeader"), &PrintProgressViewModel::HeaderChanged);
    // The same count as the history's: the labels that reached the printer whole.
    SetProperty(bigText_, Format("PrintLiveCount", printed_, total_), &PrintProgressViewModel::BigTextChanged);
    SetProperty(subText_, note, &PrintProgressViewModel::SubTextChanged);
    SetPercent(static_cast<double>(printed_) * 100.0 / static_cast<double>(total_));
    SetAlert(Text("PrintLiveFailed"), note.isEmpty() ? detail : detail + u'\n' + note);
    AddLog(detail);
    if (!note.isEmpty()) AddLog(note);
    SetPhase(PrintPhase::Failed);
}

bool PrintProgressViewModel::Abandon()
{
    const bool running =
        phase_ == PrintPhase::Printing || phase_ == PrintPhase::Paused || phase_ == PrintPhase::Stopped;
    Stop();
    SetIsOpen(false);
    return running;
}

void PrintProgressViewModel::Apply(const PrintProgress& report)
{
    if (phase_ == PrintPhase::Done || phase_ == PrintPhase::Cancelled) return;
    // A cancel on its way decides how the job ends; should it fail, this report still counts.
    if (cancelling_) {
        heldReport_ = report;
        return;
    }
    if (!report.Lost) heard_ = true;
    if (report.Printed > 0 && !firstPrinted_) firstPrinted_ = Elapsed();
    printed_ = report.Printed;
    Show(printed_);

    if (report.Done) {
        Stop();
        SetProperty(header_, Text("PrintLiveDoneHeader"), &PrintProgressViewModel::HeaderChanged);
        const LiveText done = Format("PrintLiveDone", total_, total_);
        SetProperty(bigText_, done, &PrintProgressViewModel::BigTextChanged);
        SetProperty(subText_, Text("PrintLiveDoneSub"), &PrintProgressViewModel::SubTextChanged);
        SetAlert({}, {});
        SetProperty(etaText_, Dash, &PrintProgressViewModel::EtaTextChanged);
        AddLog(done);
        SetPhase(PrintPhase::Done);
        return;
    }
    if (report.Lost) {
        Stop();
        SetProperty(header_, Text("PrintLiveLostHeader"), &PrintProgressViewModel::HeaderChanged);
        if (!heard_) {
            // Never answered: all went, and no figure says how many printed.
            EndUnknown(Text("PrintLiveLost"), "PrintLiveLostText", "PrintLiveSilentNote", "PrintLiveLogLostUnknown",
                       PrintPhase::Lost);
            return;
        }
        SetAlert(Text("PrintLiveLost"), Text("PrintLiveLostText"));
        AddLog(Format("PrintLiveLogLost", report.Printed));
        SetPhase(PrintPhase::Lost);
        return;
    }

    const auto problemTexts = [found = report.Problems] {
        QStringList texts;
        for (PrinterProblem problem : found) texts << PrinterStatusText::Problem(problem);
        return texts;
    };
    const QStringList texts = problemTexts();
    const QString problems = texts.join(QStringLiteral(" \u00B7 "));
    if (problems != lastProblems_) {
        AddLog(problems.isEmpty() ? Text("PrintLiveLogResumed").Value
                                  : Texts::Current().Format(QStringLiteral("PrintLiveLogProblem"),
                                                            static_cast<qint64>(report.Printed) + 1, problems));
        lastProblems_ = problems;
        for (const QString& text : texts)
            if (!problemsSeen_.contains(text)) problemsSeen_ << text;
    }
    if (report.Problems.size() == 1 && report.Problems.front() == PrinterProblem::Paused) {
        SetProperty(header_, Text("PrintLivePausedHeader"), &PrintProgressViewModel::HeaderChanged);
        SetAlert(Text("PrintLivePaused"), Text("PrintLivePausedText"));
        SetPhase(PrintPhase::Paused);
    } else if (!report.Problems.isEmpty()) {
        SetProperty(header_, Text("PrintLiveStoppedHeader"), &PrintProgressViewModel::HeaderChanged);
        SetProperty(subText_, Format("PrintLiveStoppedAt", static_cast<qint64>(printed_) + 1, total_ - printed_),
                    &PrintProgressViewModel::SubTextChanged);
        SetAlert(LiveText(problems, [problemTexts] { return problemTexts().join(QStringLiteral(" \u00B7 ")); }),
                 Text("PrintLiveStoppedText"));
        SetPhase(PrintPhase::Stopped);
    } else {
        SetProperty(header_, Text("PrintLivePrinting"), &PrintProgressViewModel::HeaderChanged);
        SetAlert({}, {});
        SetPhase(PrintPhase::Printing);
    }
}

void PrintProgressViewModel::Show(int32_t printed)
{
    SetProperty(bigText_, Format("PrintLiveCount", printed, total_), &PrintProgressViewModel::BigTextChanged);
    SetProperty(subText_, Counted("PrintLiveRemaining", static_cast<qint64>(total_) - printed),
                &PrintProgressViewModel::SubTextChanged);
    SetPercent(static_cast<double>(printed) * 100.0 / total_);
    RefreshTimes();
}

void PrintProgressViewModel::RefreshTimes()
{
    const milliseconds elapsed = Elapsed();
    SetProperty(elapsedText_, Clock(elapsed), &PrintProgressViewModel::ElapsedTextChanged);
    if (printed_ <= 0 || !firstPrinted_) return;
    const double minutes = duration<double, std::ratio<60>>(elapsed - *firstPrinted_).count();
    if (printed_ <= 1 || minutes <= 0) return;
    const double rate = (printed_ - 1) / minutes;
    // nearbyint rounds halves to even in the default rounding mode.
    const Texts& texts = Texts::Current();
    SetProperty(speedText_,
                texts.Format(QStringLiteral("PrintLiveSpeed"),
                             texts.Culture().toString(static_cast<qlonglong>(std::nearbyint(rate)))),
                &PrintProgressViewModel::SpeedTextChanged);
    if (phase_ == PrintPhase::Printing && rate > 0) {
        const double left = (total_ - printed_) / rate * 60000.0;
        const double capped = std::min(left, static_cast<double>(std::numeric_limits<int32_t>::max()) * 1000.0);
        SetProperty(etaText_, QStringLiteral("\u2248 ") + Clock(milliseconds(static_cast<int64_t>(capped))),
                    &PrintProgressViewModel::EtaTextChanged);
    }
}

QString PrintProgressViewModel::Clock(milliseconds span)
{
    const int64_t total = std::max<int64_t>(duration_cast<seconds>(span).count(), 0);
    const int64_t secs = total % 60;
    const auto two = [](int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (total >= 3600) {
        const int64_t hours = (total / 3600) % 24;
        return QString::number(hours) + QLatin1Char(':') + two((total / 60) % 60) + QLatin1Char(':') + two(secs);
    }
    return QString::number(total / 60) + QLatin1Char(':') + two(secs);
}

void PrintProgressViewModel::AddLog(const QString& line)
{
    log_ << QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + line;
    Notify(&PrintProgressViewModel::LogChanged);
}

void PrintProgressViewModel::Stop()
{
    EndFollowUp();
    timer_.stop();
    if (running_) {
        stopped_ = Now();
        running_ = false;
    }
    RefreshTimes();
    // An ended job has no time left, whatever its last estimate was.
    SetProperty(etaText_, Dash, &PrintProgressViewModel::EtaTextChanged);
}

void PrintProgressViewModel::Close()
{
    Stop();
    SetIsOpen(false);
}

QCoro::Task<bool> PrintProgressViewModel::Safely(std::function<QCoro::Task<>()> action)
{
    QPointer<PrintProgressViewModel> self(this);
    QString failure;
    bool ran = false;
    try {
        QCoro::Task<> task = action();
        co_await task;
        ran = true;
    } catch (const Printing::PrintException& error) {
        failure = PrintErrors::Describe(error);
    }
    if (!ran && self) AddLog(failure);
    co_return ran;
}

QCoro::Task<> PrintProgressViewModel::SendAsync(Core::HostCommand command, QString logKey)
{
    if (!monitor_) co_return;
    QPointer<PrintProgressViewModel> self(this);
    QCoro::Task<bool> send = Safely(Sender(monitor_, command));
    co_await send;
    if (self) AddLog(Texts::Current()[logKey]);
}

QCoro::Task<> PrintProgressViewModel::PauseAsync()
{
    if (sendControl_) {
        if (!CanPause()) co_return;
        sendControl_->Held = true;
        SetProperty(header_, Text("PrintLivePausedHeader"), &PrintProgressViewModel::HeaderChanged);
        SetProperty(subText_, Text("PrintLiveHeldSub"), &PrintProgressViewModel::SubTextChanged);
        SetAlert(Text("PrintLivePaused"), QString());
        AddLog(Text("PrintLiveLogPause"));
        NotifyCommands();
        co_return;
    }
    QCoro::Task<> send = SendAsync(Core::HostCommand::Pause, QStringLiteral("PrintLiveLogPause"));
    co_await send;
}

QCoro::Task<> PrintProgressViewModel::ResumeAsync()
{
    if (sendControl_) {
        if (!CanResume()) co_return;
        sendControl_->Held = false;
        SetProperty(header_, Text("PrintLiveSending"), &PrintProgressViewModel::HeaderChanged);
        SetProperty(subText_, Text("PrintLiveSendingSub"), &PrintProgressViewModel::SubTextChanged);
        SetAlert({}, {});
        AddLog(Text("PrintLiveLogResume"));
        NotifyCommands();
        co_return;
    }
    QCoro::Task<> send = SendAsync(Core::HostCommand::Resume, QStringLiteral("PrintLiveLogResume"));
    co_await send;
}

QCoro::Task<> PrintProgressViewModel::CancelAsync()
{
    if (sendControl_) {
        // The job ends the view with SendCancelled once its link has ended; until then it stops.
        const bool cancel = CanCancel();
        if (cancel) sendControl_->Cancel.Cancel();
        sendControl_->Held = false;
        if (cancel) {
            AddLog(Text("PrintLiveLogCancelRequested"));
            SetProperty(header_, Text("PrintLiveStopping"), &PrintProgressViewModel::HeaderChanged);
            SetProperty(subText_, Text("PrintLiveStoppingSub"), &PrintProgressViewModel::SubTextChanged);
            SetAlert({}, {});
        }
        NotifyCommands();
        if (cancel) emit CancelRequested();
        co_return;
    }
    if (!monitor_ || !CanCancel() || cancelling_) co_return;
    QPointer<PrintProgressViewModel> self(this);
    cancelling_ = true;
    NotifyCommands();
    QCoro::Task<bool> send = Safely(Sender(monitor_, Core::HostCommand::Cancel));
    const bool sent = co_await send;
    if (!self) co_return;
    cancelling_ = false;
    std::optional<PrintProgress> held = std::exchange(heldReport_, std::nullopt);
    if (!sent) {
        // The printer goes on: what the follow-up said meanwhile stands.
        if (held) Apply(*held);
        NotifyCommands();
        co_return;
    }
    // Done meanwhile: the job keeps the end it reached.
    if (held && held->Done) {
        Apply(*held);
        co_return;
    }
    // An answer that came meanwhile is the printer's latest word.
    if (held && !held->Lost) {
        heard_ = true;
        printed_ = std::max(printed_, held->Printed);
    }
    Stop();
    SetProperty(header_, Text("PrintLiveCancelledHeader"), &PrintProgressViewModel::HeaderChanged);
    if (!heard_) {
        // All went and the printer never said how far it got: no figure, and no labels named as left.
        EndUnknown(Text("PrintLiveCancelled"), "PrintLiveCancelledText", "PrintLiveUnknownNote",
                   "PrintLiveLogCancelUnknown", PrintPhase::Cancelled);
        co_return;
    }
    SetProperty(bigText_, Format("PrintLiveCount", printed_, total_), &PrintProgressViewModel::BigTextChanged);
    SetProperty(subText_, Format("PrintLiveCancelledSub", static_cast<qint64>(total_) - printed_),
                &PrintProgressViewModel::SubTextChanged);
    SetAlert(Text("PrintLiveCancelled"), Text("PrintLiveCancelledText"));
    AddLog(Format("PrintLiveLogCancel", printed_));
    SetPhase(PrintPhase::Cancelled);
}

AsyncCommand* PrintProgressViewModel::PauseCommand()
{
    return LazyCommand(
        pauseCommand_, this, [this] { return PauseAsync(); }, [this](const QVariant&) { return CanPause(); });
}

AsyncCommand* PrintProgressViewModel::ResumeCommand()
{
    return LazyCommand(
        resumeCommand_, this, [this] { return ResumeAsync(); }, [this](const QVariant&) { return CanResume(); });
}

AsyncCommand* PrintProgressViewModel::CancelCommand()
{
    return LazyCommand(
        cancelCommand_, this, [this] { return CancelAsync(); }, [this](const QVariant&) { return CanCancel(); });
}

Command* PrintProgressViewModel::CloseCommand()
{
    return LazyCommand(
        closeCommand_, this, [this] { Close(); }, [this](const QVariant&) { return CanClose(); });
}

}  // namespace TarelBarcode::UI::ViewModels
