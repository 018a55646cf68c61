#pragma once

#include "core/languages/CompileOptions.h"
#include "core/values/GlobalCounters.h"
#include "printing/PrinterProfile.h"
#include "ui/services/PrinterStore.h"
#include "ui/services/StorageFile.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/PartLinks.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {
class PrintJob;
struct PrinterTarget;
}  // namespace TarelBarcode::Core

namespace TarelBarcode::Data {
class DataAccess;
}

namespace TarelBarcode::UI::Services {
struct AppSettings;
class StoredFormats;
}  // namespace TarelBarcode::UI::Services

namespace TarelBarcode::UI::ViewModels {

class AsyncCommand;
class DocumentController;
class ICodePanel;
class PrintProgressViewModel;
class PrintSendViewModel;
class PrintViewModel;
class SentJob;

// What the printing part works with besides the label, the code panel and the settings.
struct PrintingLinks {
    std::optional<QString> SettingsPath;  // none: the settings store's default file
    // What each print page compiles with, and its clock and user (none: the local ones).
    Core::CompileOptions Compile;
    std::function<QDateTime()> Now;
    std::function<QString()> UserName;
    // The data source's access service, which the print page shares.
    std::function<Data::DataAccess&()> Data;
    // Reserves the starts of a job's global counters; fails with GlobalReservationError.
    std::function<QCoro::Task<Core::CounterStarts>(Core::PrintJob)> ReserveGlobals;
    IBackstage& Backstage;  // must outlive the printing part
    // The open label's file; none for a label never saved. A job's counters are written there
    // once the window holds another label.
    std::function<Services::StorageFile()> LabelFile = {};
};

// The active printer and its store, the backstage's print page, and the code panel's send to the
// printer. The label, the code panel and the settings must outlive it.
class PrintingViewModel : public ObservableObject, public IActivePrinter {
    Q_OBJECT

public:
    PrintingViewModel(DocumentController& label, ICodePanel& codePanel, DialogsSource dialogs,
                      Services::AppSettings& settings, PrintingLinks links, QObject* parent = nullptr);
    ~PrintingViewModel() override;

    Services::PrinterStore& PrinterStore() { return printerStore_; }
    const std::optional<Printing::PrinterProfile>& ActivePrinter() const override { return activePrinter_; }
    void OnActivePrinterChanged(std::function<void()> observer) override
    {
        activePrinterObservers_.push_back(std::move(observer));
    }
    // None or the profile already active does nothing; else remembers it and adopts it.
    void SetActivePrinter(const Printing::PrinterProfile* profile);
    // The profile becomes the active printer as it is: not remembered, not adopted by the label.
    void UseActivePrinter(const Printing::PrinterProfile& profile);
    // The label's printer target for a profile: its name, dpi and language.
    static Core::PrinterTarget TargetOf(const Printing::PrinterProfile& profile);
    // Copies the profile's name, dpi and language into the document's target (one undo step when
    // that changes) and selects its language in the code panel.
    void AdoptPrinter(const Printing::PrinterProfile& profile);
    // After the printer list may have changed: the active printer again by name, else the last one.
    void ReloadActivePrinter();
    QCoro::Task<> ManagePrintersAsync();

    // The print page shown in the backstage, or none; "PrintPage" is announced when it is replaced.
    PrintViewModel* PrintPage() const { return printPage_.get(); }
    // Leaves the print page, when one is shown.
    void FinishPrint();
    // The window's sent job that no page shows, or none; "LiveJob" is announced when it comes and
    // goes. A job is this part's from the press that starts it until it has ended and its end
    // was seen (its panel closed, or its page left); the status line shows it with its figure
    // and its cancel wherever the user is.
    SentJob* LiveJob() const;
    // The printer the status line names: while a job no page shows still runs, the one it goes
    // to; else the active printer; none without either. "ShownPrinter" follows both.
    std::optional<QString> ShownPrinterName() const;
    // Opens a new print page over the open label in the backstage (with a host only).
    QCoro::Task<> PrintAsync();
    // The print page with the label's format stored on the printer; the label keeps that mode
    // once the page stored or sent it, and is as it was when the page is left without.
    QCoro::Task<> StoreAsync();
    // After a printed job: counters that remember their last value start after it; one undo step.
    void RememberCounters(const Core::PrintJob& job);
    // The open label was saved, perhaps under another name: its jobs write their counters there.
    void LabelSaved();

    // Whether a job is on its way to the printer (checked, reserved, prepared or sent): quitting
    // now would cut it. "Printing" follows it.
    bool IsPrinting() const;
    // The printer of the first such job, or none.
    std::optional<QString> PrintingOn() const;
    // Every job on its way stops as Cancel stops it: after a whole label, the printer told to drop
    // what it holds, its history line written and its counters kept.
    void StopJobs();
    // Completes once no job is on its way.
    QCoro::Task<> JobsStoppedAsync();
    // The run ends without the label being saved: every job writes its counters to its label's
    // file, and those on their way stop; returns once they stopped or the time is up.
    void EndJobs(std::chrono::milliseconds within);
    // The print page's save hook: the file chosen for the job's bytes, or none when cancelled. The page
    // writes it whole (IStorageFile::WriteAll), so a failed write leaves the old file as it was.
    QCoro::Task<Services::StorageFile> PickPrintFileAsync(QString suggestedName, QString extension);

    bool CanSendToPrinter() const;
    // The code panel's bytes straight to the active printer, when its language is the printer's.
    QCoro::Task<> SendToPrinterAsync();
    void NotifySend();

    AsyncCommand* ManagePrintersCommand();
    AsyncCommand* PrintCommand();
    AsyncCommand* SendToPrinterCommand();

    // The code panel shows the language, when it is a known one.
    void SelectLanguageOf(const QString& languageId);

private:
    void NotifyActivePrinter();
    void HookPrintPage(PrintViewModel& page);
    void HookPageRequests(PrintViewModel& page);
    // A job a page started becomes this part's.
    void AdoptJob(SentJob* job);
    // A job whose end was seen goes.
    void ForgetJob(SentJob* job);
    void NotifyLiveJob();
    QCoro::Task<> ManagePrintersFromPageAsync();
    void ShowObjectsNamed(const QString& name);
    // The label a job was started on: what its counters were, and where their next starts go.
    struct JobLabel {
        Core::LabelDocument Counters;  // its variables and data source as pressed
        Services::StorageFile File;
        bool Open = true;  // still the window's label
        QPointer<SentJob> Job;  // none for the code panel's send
    };
    std::shared_ptr<JobLabel> LabelOfJob() const;
    void RememberCounters(JobLabel& label, const Core::PrintJob& job);
    // Next starts into a label that is not open; a failure is told once the host can.
    void WriteCounters(const JobLabel& label, const std::vector<std::pair<QString, int64_t>>& next);
    std::vector<SentJob*> BusyJobs() const;

    DocumentController& label_;
    ICodePanel& codePanel_;
    DialogsSource dialogs_;
    Services::AppSettings& settings_;
    PrintingLinks links_;
    Services::PrinterStore printerStore_;
    std::optional<Printing::PrinterProfile> activePrinter_;
    std::vector<std::function<void()>> activePrinterObservers_;
    std::unique_ptr<Services::StoredFormats> storedFormats_;
    std::unique_ptr<PrintViewModel> printPage_;
    int pageVisits_ = 0;
    bool storeTried_ = false;  // the shown page stores a label that did not store before
    QPointer<SentJob> liveJob_;  // the last job started, a child of this part
    bool liveJobOfThisLabel_ = false;  // no other label was opened since it started
    std::vector<std::weak_ptr<JobLabel>> jobLabels_;

    AsyncCommand* managePrintersCommand_ = nullptr;
    AsyncCommand* printCommand_ = nullptr;
    AsyncCommand* sendToPrinterCommand_ = nullptr;
signals:
    void ActivePrinterChanged();
    void LiveJobChanged();
    void ShownPrinterChanged();
    void PrintPageChanged();
    void PrintingChanged();
};

}  // namespace TarelBarcode::UI::ViewModels
