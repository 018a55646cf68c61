#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "core/model/PrintWarning.h"
#include "core/values/GlobalCounters.h"
#include "printing/PrintHistory.h"
#include "printing/PrinterProfile.h"
#include "ui/services/StorageFile.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/PrintPartLinks.h"
#include "ui/viewmodels/print/SentJob.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QPointer>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

// The print page's way out: the checks before a job goes, the save to a file, and the start of
// a sent job. From the press that starts it, a job is its own object (SentJob), announced by
// JobStarted so that the window can own it; the page hands it copies of all it needs at the
// press, and the job checks the printer, reserves its numbers, sends, watches and records on its
// own, the page only telling it whether its job changed meanwhile while the page is there.
// Every send takes the same steps: check, reserve, prepare, send, watch.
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
    // The label's format went to the printer from this page: stored alone, or with a job.
    bool HasStored() const { return hasStored_; }
    // The job the page shows: the last it started, or one given by ShowJob; none before. "Job"
    // is announced when it changes or goes.
    SentJob* Job() const { return job_; }
    // Its live view, or none.
    PrintProgressViewModel* Progress() const { return job_ ? &job_->Progress() : nullptr; }
    // A page opened again over a job that still runs shows it (and waits for it).
    void ShowJob(SentJob* job);
    // The starts reserved for the job's global counters; none until a print reserves them.
    const std::optional<Core::CounterStarts>& ReservedStarts() const { return reservedStarts_; }

    QCoro::Task<> PrintAsync();
    QCoro::Task<> StoreFormatAsync();
    // The page goes: a file still being made stops; a sent job is its owner's.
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
    // After a job was sent or saved to a file: the labels that used their numbers.
    void JobPrinted(const Core::PrintJob& job);
    // The same of a job saved to a file, just before JobPrinted: a sent job tells its own labels.
    void FilePrinted(const Core::PrintJob& job);
    // A job was started at a press; it is a child of the page until someone takes it.
    void JobStarted(SentJob* job);
    void JobChanged();

private:
    // What the checks let go: the job as made then, and what its bytes were made of.
    struct CheckedJob {
        Printing::PrinterProfile Printer;
        Core::PrintJob Job;
        QString Fingerprint;
        bool Waited = false;  // a wait came after the job was made: it is made again before it goes
        int64_t Labels = 0;
        // The printer's state is asked, and what was confirmed before, should it be not ready.
        bool AskPrinter = false;
        int Errors = 0;
        bool ErrorsWere = false, LargeWas = false;
    };
    void SetStatusIsError(bool value) { SetProperty(statusIsError_, value, &PrintSendViewModel::StatusIsErrorChanged); }
    // Work of the page's own (a save, a stored format, a reservation for a file) keeps it busy.
    void SetPageBusy(bool busy);
    void NotifyBusy();

    // The steps of a print.
    // Prompts, records, bytes, errors and size; none when the job may not go.
    QCoro::Task<std::optional<CheckedJob>> CheckAsync();
    // The global counters' starts of a job saved to a file, when the label has any; false when
    // the job may not go. A sent job reserves its own.
    QCoro::Task<bool> ReserveAsync(CheckedJob& checked);
    // A new job for the press, announced; the one before is let go when the page owns it.
    SentJob* StartJob(const Printing::PrinterProfile& printer, int32_t requested);
    // What the job goes with, copied from the page; none when there is nothing to send.
    std::optional<JobOrder> OrderOf(const Printing::PrinterProfile& printer, Core::PrintJob job);
    // The page follows how the send of its job ended.
    void Sent(const Printing::PrinterProfile& printer, const JobSent& sent, const Core::CounterStarts& before,
              int64_t requested);
    QCoro::Task<> SaveToFileAsync(Printing::PrinterProfile printer, Core::PrintJob job);
    // A job made part by part stopped at a part with errors: the list shows that part's warnings,
    // and the text says so.
    QString StoppedPart(const std::vector<Core::PrintWarning>& warnings, const QString& text);
    // The job's labels used their numbers: the host advances its counters and the prompts follow.
    void AnnouncePrinted(const Core::PrintJob& job);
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
    // Whether the page's job differs from the one pressed; false once the page went.
    static QCoro::Task<bool> ChangedSince(QPointer<PrintSendViewModel> page, QString fingerprint);
    // The history's line of a job started now.
    JobLine LineNow() const;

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
    bool statusIsError_ = false;
    int pageBusy_ = 0;
    QPointer<SentJob> job_;
    std::shared_ptr<SendControl> making_;  // a file being made, cancelled when the page goes
    // What the user confirmed of the job as it stands.
    bool errorsConfirmed_ = false, largeConfirmed_ = false, notReadyAcknowledged_ = false;
    std::optional<Core::CounterStarts> reservedStarts_;
    bool hasPrinted_ = false;
    bool hasStored_ = false;

    AsyncCommand *print_ = nullptr, *storeFormat_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
