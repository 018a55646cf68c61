#pragma once

#include "core/model/Cancellation.h"
#include "core/model/EnumNames.h"
#include "printing/PrintMonitor.h"
#include "printing/PrinterProfile.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The page's hold on a job still being made and sent on a worker: Cancel ends it after the part
// on its way, Held keeps the next part back until it is cleared.
struct SendControl {
    Core::CancellationSource Cancel;
    std::atomic<bool> Held{false};
};

// A text of the table with the way to make it again in another language; a text from outside (a
// printer's name, an error's detail) has no way and stays as it is.
struct LiveText {
    LiveText() = default;
    LiveText(QString value) : Value(std::move(value)) {}
    LiveText(QString value, std::function<QString()> remake) : Value(std::move(value)), Remake(std::move(remake)) {}
    // The table's text of the key, made again in each language.
    static LiveText Of(const QString& key);
    operator const QString&() const { return Value; }
    QString Value;
    std::function<QString()> Remake;
};

// Where a sent job stands, as the live progress view shows it.
TAREL_ENUM(PrintPhase, Sending, Printing, Paused, Stopped, Done, Sent, Lost, Cancelled, Failed)

// The live view of a job: what the printer is doing, how many labels are out, the times, the
// problems met and the pause, resume, cancel and close commands. Its job owns one: Start at the
// press that starts the job, Ahead for each step before the bytes go, Going as they go, then
// WatchAsync after a good send or Fail after a failed one.
// A printer whose language talks to it, on a network or serial link, is followed through a
// PrintMonitor; any other printer is only shown as sent. Lives on the UI thread; the monitor's
// reports are applied there.
class PrintProgressViewModel : public ObservableObject {
    Q_OBJECT
public:
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    // What the view model reads time from and how it follows a printer; tests replace them.
    struct Clocks {
        SteadyNow Now;  // none: the steady clock
        std::shared_ptr<Printing::MonitorClock> Monitor;  // none: the monitor's real clock
    };

    explicit PrintProgressViewModel(QObject* parent = nullptr);
    PrintProgressViewModel(Clocks clocks, QObject* parent);
    ~PrintProgressViewModel() override;

    // Bound state; each change is announced by the property's change signal. A phase change also
    // announces every derived flag below and the commands' CanExecuteChanged.
    bool IsOpen() const { return isOpen_; }
    PrintPhase Phase() const { return phase_; }
    bool Tracking() const { return tracking_; }
    const QString& Header() const { return header_; }
    const QString& Subtitle() const { return subtitle_; }
    const QString& BigText() const { return bigText_; }
    const QString& SubText() const { return subText_; }
    double Percent() const { return percent_; }
    const QString& AlertTitle() const { return alertTitle_; }
    const QString& AlertText() const { return alertText_; }
    const QString& ElapsedText() const { return elapsedText_; }
    const QString& EtaText() const { return etaText_; }
    const QString& SpeedText() const { return speedText_; }
    // The count's own caveat where there is one: that at most so many labels reached the printer.
    // The history's line says the same.
    const QString& CountNote() const { return countNote_; }
    // One line per event, never trimmed; LogChanged follows every line and the clear of each Start.
    const QStringList& Log() const { return log_; }

    bool IsIndeterminate() const;
    bool ShowSpinner() const;
    bool ShowAlert() const;
    bool IsWarning() const;
    bool ShowCheck() const;
    bool IsSuccess() const;
    bool ShowSentNote() const;
    bool ShowStats() const { return tracking_; }
    bool HasAlert() const { return !alertTitle_.isEmpty() || !alertText_.isEmpty(); }
    bool CanPause() const;
    bool CanResume() const;
    bool CanCancel() const;
    bool CanClose() const;

    // Read by the print command when it records the job.
    int32_t Printed() const { return printed_; }
    // Printed where a followed job's end gives a figure: none for a job only sent, nor for one
    // cancelled before its printer ever answered.
    std::optional<int32_t> KnownPrinted() const;
    int32_t Total() const { return total_; }
    // Every distinct problem text met during the job, in order of first appearance.
    const QStringList& ProblemsSeen() const { return problemsSeen_; }
    // Time since Start; it stops with the job.
    std::chrono::milliseconds Elapsed() const;

    // Opens the view for a new job of that many labels (at least 1); resets everything.
    void Start(const Printing::PrinterProfile& profile, int32_t labels);
    // A step before the bytes go, named by its header; the job can be cancelled meanwhile.
    void Ahead(const LiveText& header);
    // The bytes go.
    void Going();
    // The job is made and sent part by part under that control: pause, resume and cancel act on it
    // until WatchAsync, Fail or SendCancelled.
    void Sending(std::shared_ptr<SendControl> control);
    // Labels handed to the printer so far, while sending.
    void SentSoFar(int32_t labels);
    // The send stopped on Cancel with that many labels handed to the printer; cleared when the
    // printer was told to drop what it still held, and then the figure counts them as sent, how
    // many printed unknown. The note qualifies the count.
    void SendCancelled(int32_t sent, bool cleared = false, const QString& note = {});
    // The job was sent; formats is the number of label formats in its bytes. Ends when the job's
    // follow-up ends; a follow-up stopped by the view model ends it quietly.
    QCoro::Task<> WatchAsync(Printing::PrinterProfile profile, int32_t formats);
    // The send failed; the detail is the failure's text, sent the labels that reached the
    // printer whole and the note what qualifies that count.
    void Fail(const QString& detail, int32_t sent = 0, const QString& note = {});
    // Stops following the job: true when a followed job was still printing, paused or stopped.
    bool Abandon();
    // A cancel of a followed job whose command is still on its way.
    bool IsCancelling() const { return cancelling_; }
    // One report of the monitor, on the UI thread.
    void Apply(const Printing::PrintProgress& report);
    void Show(int32_t printed);
    void RefreshTimes();
    // "0:07", "12:34", "1:00:00".
    static QString Clock(std::chrono::milliseconds span);
    void AddLog(const QString& line);
    void Stop();
    void Close();

    QCoro::Task<> PauseAsync();
    QCoro::Task<> ResumeAsync();
    QCoro::Task<> CancelAsync();
    // True when the action ran; a PrintException is logged and gives false.
    QCoro::Task<bool> Safely(std::function<QCoro::Task<>()> action);

    AsyncCommand* PauseCommand();
    AsyncCommand* ResumeCommand();
    AsyncCommand* CancelCommand();
    Command* CloseCommand();

signals:
    void AlertTextChanged();
    void AlertTitleChanged();
    void BigTextChanged();
    void CanCancelChanged();
    void CanCloseChanged();
    void CanPauseChanged();
    void CanResumeChanged();
    void CountNoteChanged();
    void ElapsedTextChanged();
    void EtaTextChanged();
    void HasAlertChanged();
    void HeaderChanged();
    void IsIndeterminateChanged();
    void IsOpenChanged();
    void IsSuccessChanged();
    void IsWarningChanged();
    void LogChanged();
    void PercentChanged();
    void PhaseChanged();
    void ShowAlertChanged();
    void ShowCheckChanged();
    void ShowSentNoteChanged();
    void ShowSpinnerChanged();
    void ShowStatsChanged();
    void SpeedTextChanged();
    void SubTextChanged();
    void SubtitleChanged();
    void TrackingChanged();
    // Cancel was pressed while the job was being made or sent; it ends the send.
    void CancelRequested();

private:
    // A text property set from the table is made again after a language switch, unless it was
    // set otherwise since.
    struct Remade {
        QString* Field;
        void (PrintProgressViewModel::*Changed)();
        QString Made;
        std::function<QString()> Remake;
    };
    using ObservableObject::SetProperty;
    bool SetProperty(QString& field, LiveText value, void (PrintProgressViewModel::*changed)());
    void Retranslate();
    void SetAlert(const LiveText& title, const LiveText& text);
    void EndUnknown(const LiveText& title, const char* textKey, const char* noteKey, const char* logKey,
                    PrintPhase phase);
    void SetPercent(double value);
    void SetPhase(PrintPhase phase);
    void NotifyCommands();
    bool SendHeld() const { return sendControl_ && sendControl_->Held; }
    bool Stopping() const { return sendControl_ && sendControl_->Cancel.IsCancellationRequested(); }
    void SetIsOpen(bool open);
    void SetTracking(bool tracking);
    void EndFollowUp();
    QCoro::Task<> SendAsync(Core::HostCommand command, QString logKey);
    std::function<void(const Printing::PrintProgress&)> Reporter(uint64_t generation);
    std::chrono::steady_clock::time_point Now() const;

    Clocks clocks_;
    bool isOpen_ = false;
    PrintPhase phase_ = PrintPhase::Sending;
    bool tracking_ = false;
    QString header_, subtitle_, bigText_, subText_;
    double percent_ = 0;
    QString alertTitle_, alertText_;
    QString elapsedText_ = QStringLiteral("0:00");
    QString etaText_ = QStringLiteral("\u2014");
    QString speedText_ = QStringLiteral("\u2014");
    QString countNote_;
    bool ahead_ = false;  // a step before the bytes go
    bool cancelling_ = false;
    bool heard_ = false;  // the followed printer answered a poll
    std::optional<Printing::PrintProgress> heldReport_;  // the follow-up's last, come while cancelling
    QStringList log_;

    int32_t printed_ = 0;
    int32_t total_ = 1;
    QStringList problemsSeen_;
    QString lastProblems_;
    std::optional<std::chrono::milliseconds> firstPrinted_;  // the elapsed time at the first label out

    // The elapsed clock: running from started_ while running_, else frozen at stopped_.
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point stopped_{};
    bool running_ = false;
    QTimer timer_;

    std::shared_ptr<Printing::PrintMonitor> monitor_;
    std::shared_ptr<SendControl> sendControl_;
    std::optional<Core::CancellationSource> followUp_;
    // Tells the reports of one follow-up from those of an earlier one still in the event queue.
    uint64_t generation_ = 0;
    std::shared_ptr<QObject> relay_;  // made on this object's thread; reports reach it through here

    std::vector<Remade> remade_;

    AsyncCommand* pauseCommand_ = nullptr;
    AsyncCommand* resumeCommand_ = nullptr;
    AsyncCommand* cancelCommand_ = nullptr;
    Command* closeCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
