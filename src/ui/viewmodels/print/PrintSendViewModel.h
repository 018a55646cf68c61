#pragma once

#include "app/services/StorageFile.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "core/model/PrintWarning.h"
#include "core/values/GlobalCounters.h"
#include "printing/PrintHistory.h"
#include "printing/PrinterProfile.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/PrintPartLinks.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

// The print page's way out: the checks before a job goes, the reservation of global counters,
// the send in one go or part by part, the save to a file, and the watch of the printer after.
// Every send path takes the same steps: check, reserve, send, watch.
class PrintSendViewModel : public ObservableObject {
    Q_OBJECT
public:
    // The file chosen for the job's bytes, or none when cancelled; the page writes it whole.
    using PickSaveFileHook =
        std::function<QCoro::Task<Services::StorageFile>(QString suggestedName, QString extension)>;
    // Reserves the starts of the job's global counters; fails with GlobalReservationError.
    using ReserveGlobalsHook = std::function<QCoro::Task<Core::CounterStarts>(Core::PrintJob job)>;

    static constexpr int32_t LargePrint = 100;

    // The document must outlive the part.
    PrintSendViewModel(Core::LabelDocument& document, PrintSendLinks links, QObject* parent = nullptr);
    ~PrintSendViewModel() override;

    void SetPickSaveFile(PickSaveFileHook hook) { pickSaveFile_ = std::move(hook); }
    void SetReserveGlobals(ReserveGlobalsHook hook) { reserveGlobals_ = std::move(hook); }

    const QString& Status() const { return status_; }
    bool StatusIsError() const { return statusIsError_; }
    bool IsBusy() const;
    bool HasPrinted() const { return hasPrinted_; }
    // The live view of a sent job, kept for the page's life.
    PrintProgressViewModel* Progress() const { return progress_; }
    // The starts reserved for the job's global counters; none until a print reserves them.
    const std::optional<Core::CounterStarts>& ReservedStarts() const { return reservedStarts_; }

    QCoro::Task<> PrintAsync();
    QCoro::Task<> StoreFormatAsync();
    // The page is being left: a job still followed is written to the history as interrupted; a
    // job still being sent goes on, open in its progress view, and is recorded when it ends.
    void Leave();
    // The page is shown again after Leave while its job was still being sent.
    void Return() { left_ = false; }
    bool IsSendingJob() const;
    // The page goes: a job still being made stops; the worker holds only its own copies.
    void StopJob();

    AsyncCommand* PrintCommand();
    AsyncCommand* StoreFormatCommand();
    bool CanPrint() const;
    void NotifyPrintCommands();

    void SetStatus(const QString& text, bool isError);
    void SetStatusText(const QString& text) { SetProperty(status_, text, &PrintSendViewModel::StatusChanged); }
    // A rebuilt job is asked about again: errors, size and a printer not ready are confirmed anew.
    void ForgetConfirmations() { errorsConfirmed_ = largeConfirmed_ = notReadyAcknowledged_ = false; }

signals:
    void IsBusyChanged();
    void StatusChanged();
    void StatusIsErrorChanged();
    // After a job was sent or saved to a file.
    void JobPrinted(const Core::PrintJob& job);

private:
    // Where the send's print stands. Only Idle and Watching leave the page free; Watching lasts
    // from a good send until the job's line is written to the history.
    enum class SendState {
        Idle,
        Checking,  // the printer is asked for its state
        Reserving,  // the global counters' starts are reserved
        Sending,  // the job, or a stored format, goes to the printer
        Saving,  // the job is made and written to a file
        Watching,  // the printer is followed after the job went
    };
    // What the checks let go: the job as made then, and what its bytes were made of.
    struct CheckedJob {
        Printing::PrinterProfile Printer;
        Core::PrintJob Job;
        QString Fingerprint;
        bool Waited = false;  // a wait came after the job was made: it is made again before it goes
    };
    void SetStatusIsError(bool value) { SetProperty(statusIsError_, value, &PrintSendViewModel::StatusIsErrorChanged); }
    // Announces IsBusy and the print commands when the page goes from free to busy or back.
    void SetState(SendState state);

    // The steps of a print.
    // Prompts, records, bytes, errors, size and the printer's state; none when the job may not go.
    QCoro::Task<std::optional<CheckedJob>> CheckAsync();
    // The global counters' starts, when the label has any; false when the job may not go.
    QCoro::Task<bool> ReserveAsync(CheckedJob& checked);
    // Sends the compiled bytes in one go.
    QCoro::Task<> SendWholeAsync(Printing::PrinterProfile printer, Core::PrintJob job);
    // Makes and sends a large job part by part on a worker; the page stays free and the progress follows.
    QCoro::Task<> StreamAsync(Printing::PrinterProfile printer, Core::PrintJob job, int32_t requested);
    QCoro::Task<> SaveToFileAsync(Printing::PrinterProfile printer, Core::PrintJob job);
    // A job made part by part stopped at a part with errors: the list shows that part's warnings,
    // and the text says so.
    QString StoppedPart(const std::vector<Core::PrintWarning>& warnings, const QString& text);
    // The job's progress opens and the history will name its printer, count and data.
    void StartWatching(const Printing::PrinterProfile& printer, int32_t requested);
    // Every label went: the stored format is remembered, the counters follow, the page resets.
    void Delivered(const Printing::PrinterProfile& printer, const Core::PrintJob& job, int32_t requested,
                   const std::optional<QString>& storedFormat, bool storeFirst, const QString& storedPath);
    // The labels that went of a job that broke off used their numbers: the next job goes on after them.
    void CountSent(const Core::PrintJob& job, int32_t sent, int64_t copies);
    // The job's labels used their numbers: the host advances its counters and the prompts follow.
    void AnnouncePrinted(const Core::PrintJob& job);
    // Unconfirmed: the printer never showed it read the labels counted as sent.
    void Failed(const Printing::PrinterProfile& printer, int32_t requested, int32_t sent, const QString& failure,
                bool unconfirmed);
    // Follows the printer after a job went, then writes the history; a left page records it at once.
    QCoro::Task<> WatchAsync(Printing::PrinterProfile printer, int32_t requested, int32_t formats);
    // The job changed under a wait: nothing goes, the reserved numbers are dropped.
    void StopChanged();

    // What makes up the bytes of a job as the page stands now; taken here and, when the rows are
    // counted on a worker, hashed on one.
    QCoro::Task<QString> FingerprintAsync(Printing::PrinterProfile profile);
    // Whether the job differs from the checked one, or changed while that was looked at.
    QCoro::Task<bool> JobChangedAsync(QString checked);
    // After the host advanced remembered counters: their prompts follow, so the next job can't repeat numbers.
    Core::CounterStarts CounterStartsNow() const;
    void FollowCounterStarts(const Core::PrintJob& job, const Core::CounterStarts& before);
    QCoro::Task<bool> ReserveGlobalStartsAsync(Printing::PrinterProfile printer);
    void RecordProgress(const Printing::PrinterProfile& printer, int32_t requested, bool interrupted);
    // A job sent while the page was away from the screen.
    void RecordLeftJob(const Printing::PrinterProfile& printer, int32_t requested);
    void Record(const Printing::PrinterProfile& printer, int32_t requested, std::optional<int32_t> printed,
                Services::PrintOutcome outcome, const QString& notes);

    IPrintJobSource& jobSource_;
    const IPrintChoices& settings_;
    IPrintRecords& records_;
    Services::StoredFormats* storedFormats_;
    Core::CompileOptions compile_;
    std::function<QString()> userName_;
    Core::LabelDocument& document_;
    PickSaveFileHook pickSaveFile_;
    ReserveGlobalsHook reserveGlobals_;

    QString status_;
    SendState state_ = SendState::Idle;
    bool statusIsError_ = false;
    PrintProgressViewModel* progress_ = nullptr;
    std::shared_ptr<SendControl> sending_;  // the job on its way, cancelled when the page goes
    // Beside the state: what the user confirmed of the job as it stands.
    bool errorsConfirmed_ = false, largeConfirmed_ = false, notReadyAcknowledged_ = false;
    std::optional<Core::CounterStarts> reservedStarts_;
    bool hasPrinted_ = false;
    std::optional<Printing::PrinterProfile> watchedPrinter_;
    int32_t watchedRequested_ = 0;
    bool left_ = false;  // Leave came and no Return since
    QString watchedData_;

    AsyncCommand *print_ = nullptr, *storeFormat_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
