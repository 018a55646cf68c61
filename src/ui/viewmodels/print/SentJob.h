#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/CompileResult.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "core/model/PrintWarning.h"
#include "core/values/GlobalCounters.h"
#include "printing/PrintHistory.h"
#include "printing/PrinterProfile.h"
#include "printing/PrinterStatus.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/PrintJobWork.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::Services {
class StoredFormats;
}

namespace TarelBarcode::UI::ViewModels {

// Where a sent job stands, from the press that starts it until it has ended. Only Checking to
// Stopping keep a page that shows it busy.
enum class JobStage {
    Checking,  // the printer is asked for its state
    Reserving,  // the global counters' starts are reserved
    Preparing,  // what the worker needs is copied from the page
    Sending,
    Stopping,  // cancelled while sending: what left still reaches the printer
    Watching,  // sent; the printer is followed
    Ended,
};

// What a job goes out with: copies of everything, nothing of the page.
struct JobOrder {
    Core::PrintJob Job;  // its labels use their numbers once they went
    // Sent in one go: the bytes and where the labels end in them; else made part by part by Plan.
    QByteArray Bytes;
    std::vector<Core::LabelEnd> Ends;
    std::shared_ptr<PrintWork::JobPlan> Plan;
    int64_t Copies = 1;
    // Remembered as stored on the printer once the job went, when StoreFirst.
    std::optional<QString> StoredFormat;
    bool StoreFirst = false;
    QString StoredPath;
    Services::StoredFormats* StoredFormats = nullptr;  // must outlive the job
};

// What a job takes at the press, so that nothing of the page is needed from there on: its order
// as the page made it, and what the steps before its bytes go use.
struct JobPress {
    JobOrder Order;
    bool AskPrinter = false;  // the printer's state is asked first
    // Reserves the starts of the job's global counters; none when the label has none. The job's
    // code is then made again with them, from the document as it was pressed.
    std::function<QCoro::Task<Core::CounterStarts>(Core::PrintJob job)> Reserve;
    Core::LabelDocument Document;
    Core::CompileOptions Compile;
    // Asked after each wait: whether the page's job is no longer the one pressed. Once the page
    // went there is nothing to change it.
    std::function<QCoro::Task<bool>()> Changed;
};

// How the sending of a job ended, for the page that made it.
struct JobSent {
    bool Cancelled = false;
    // Held before it went: the printer not ready, the page's job changed, or no numbers reserved
    // (the reservation's failure; empty when it was cancelled).
    std::optional<Printing::PrinterStatus> NotReady;
    bool Changed = false;
    std::optional<QString> Unreserved;
    std::optional<QString> Failure;  // the reason the job could not go on; with Stopped, the part's
    bool Stopped = false;  // a later part had errors: it and what follows were not sent
    std::vector<Core::PrintWarning> Warnings;  // of that part
    int32_t Sent = 0;  // labels that reached the printer whole
    // The labels that used their numbers; shared, as a large job holds a record for each row.
    std::shared_ptr<const Core::PrintJob> Announced;
};

// The history's line of a job, known from its start.
struct JobLine {
    QDateTime When;
    QString User;
    QString Label;
    QString Data;
};

// A job from the press that starts it until it has ended: its control (cancel and hold), its
// live progress, its stage and its history line, which it writes once. The page that made it
// hands it, at the press, copies of all it needs; from there the job checks the printer,
// reserves its numbers, sends, watches and records on its own, so whoever owns it (the window's
// printing part) may let the page go at any time.
class SentJob : public ObservableObject {
    Q_OBJECT
public:
    SentJob(Printing::PrinterProfile printer, int32_t requested, JobLine line, QObject* parent = nullptr);
    // A job still followed is recorded as interrupted; one still being sent is cancelled.
    ~SentJob() override;

    PrintProgressViewModel& Progress() { return *progress_; }
    const PrintProgressViewModel& Progress() const { return *progress_; }
    const Printing::PrinterProfile& Printer() const { return printer_; }
    int32_t Requested() const { return requested_; }
    JobStage Stage() const { return stage_; }
    // From the press until its bytes stopped going: the page waits for it.
    bool IsBusy() const;
    bool HasEnded() const { return stage_ == JobStage::Ended; }

    // The steps before the bytes go (Checking, Reserving, Preparing); a cancel meanwhile ends the
    // job at once with nothing sent.
    void EnterStage(JobStage stage);
    // The job never went (the printer not ready, the job changed, no numbers): its panel closes
    // and no line is written.
    void Drop();
    // Asks the printer, reserves the numbers and sends, as pressed; a good send is then followed
    // by the job itself.
    QCoro::Task<JobSent> RunAsync(JobPress press);
    // Sends the order; a good send is then followed by the job itself.
    QCoro::Task<JobSent> SendAsync(JobOrder order);

signals:
    void StageChanged();
    // The labels that used their numbers: all of a good send, those that went of one cut short.
    void Printed(const Core::PrintJob& job);

private:
    void SetStage(JobStage stage);
    // The order made again with the reserved starts; false when its language is gone.
    bool Restart(JobPress& press, const Core::CounterStarts& starts) const;
    void CancelRequested();
    QCoro::Task<> WatchAsync(int32_t formats);
    void RecordProgress(bool interrupted);
    void Record(std::optional<int32_t> printed, Printing::PrintOutcome outcome, const QString& notes);

    Printing::PrinterProfile printer_;
    int32_t requested_;
    JobLine line_;
    JobStage stage_ = JobStage::Checking;
    std::shared_ptr<SendControl> control_;
    PrintProgressViewModel* progress_;
};

}  // namespace TarelBarcode::UI::ViewModels
