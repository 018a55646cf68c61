#pragma once

#include "app/services/PrinterStore.h"
#include "app/services/StorageFile.h"
#include "app/services/StoredFormats.h"
#include "core/languages/CompileOptions.h"
#include "core/languages/CompileResult.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "core/model/Variables.h"
#include "core/values/Decimal.h"
#include "core/values/GlobalCounters.h"
#include "data/DataTable.h"
#include "data/access/DataAccess.h"
#include "printing/PrintHistory.h"
#include "printing/PrinterProfile.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/PrintWarningList.h"
#include "ui/viewmodels/print/RecordRows.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace TarelBarcode::Core {
class IPrinterLanguage;
}

namespace TarelBarcode::UI::ViewModels {

// One value asked for at print time: a keyboard variable that prompts, or a counter's start.
// It keeps its own copy of the variable, so the rules it checks can't change under it.
class PromptItem : public ObservableObject {
    Q_OBJECT
public:
    PromptItem(QString name, QString label, const Core::Variable& variable, QString value, QObject* parent = nullptr);

    const QString& Name() const { return name_; }
    const QString& Label() const { return label_; }
    void SetLabel(const QString& label) { SetProperty(label_, label, &PromptItem::LabelChanged); }
    const Core::Variable& Variable() const { return *variable_; }
    bool IsCounter() const;
    const QString& Value() const { return value_; }
    void SetValue(const QString& value) { SetProperty(value_, value, &PromptItem::ValueChanged); }
    const QString& Error() const { return error_; }
    // Announces Error, then HasError.
    void SetError(const QString& error);
    bool HasError() const { return !error_.isEmpty(); }
    // The message for the current value in the current language; empty when it is valid.
    QString Validate() const;

private:
    QString name_, label_;
    std::unique_ptr<Core::Variable> variable_;
    QString value_, error_;
signals:
    void ErrorChanged();
    void HasErrorChanged();
    void LabelChanged();
    void ValueChanged();
};

// What the print page is built with besides the document and its printers. Every member has a
// default, so a test gives only what it looks at.
struct PrintPageServices {
    Core::CompileOptions Compile;  // the renderer's options for every compile of the page
    std::function<QDateTime()> Now;  // none: the local clock
    std::function<QString()> UserName;  // none: the operating system's user
    std::chrono::milliseconds ReloadDelay{500};  // wait after a prompt edit that feeds a data filter
};

// The print page of the backstage: the job's settings, the records and prompts, the preview, the
// checks and the print itself. It works on the open document: roll settings, speed and darkness
// are written into it at once and announced by DocumentEdited; the host keeps them as one undo step.
// Everything runs on the user-interface thread.
class PrintViewModel : public ObservableObject {
    Q_OBJECT
public:
    using OptionalDecimal = std::optional<Core::Decimal>;
    // The file chosen for the job's bytes, or none when cancelled; the page writes it whole.
    using PickSaveFileHook =
        std::function<QCoro::Task<Services::StorageFile>(QString suggestedName, QString extension)>;
    // Reserves the starts of the job's global counters; fails with GlobalReservationError.
    using ReserveGlobalsHook = std::function<QCoro::Task<Core::CounterStarts>(Core::PrintJob job)>;

    static constexpr int32_t MaxCodeCharacters = 60000;
    static constexpr int32_t LargePrint = 100;
    static constexpr int32_t RecordLimit = 100000;
    static constexpr int32_t MeasuredRows = 500;
    // A job of more records than this is checked, shown and previewed by its first records and
    // made and sent part by part on a worker when printed.
    static constexpr int32_t PreviewRecords = 200;
    // More loaded records than this are searched and scanned on a worker, the list replaced once
    // with the answer; fewer are searched on the spot.
    static constexpr int32_t SearchOnWorker = 5000;

    // The document must outlive the page; so must the stored formats and the data access, when given.
    PrintViewModel(Core::LabelDocument& document, const std::vector<Printing::PrinterProfile>& profiles,
                   const Printing::PrinterProfile* selected, Services::StoredFormats* storedFormats,
                   Data::DataAccess* data, PrintPageServices parts = {}, QObject* parent = nullptr);
    ~PrintViewModel() override;

    Core::LabelDocument& Document() { return document_; }
    const Core::LabelDocument& Document() const { return document_; }
    void SetPickSaveFile(PickSaveFileHook hook) { pickSaveFile_ = std::move(hook); }
    void SetReserveGlobals(ReserveGlobalsHook hook) { reserveGlobals_ = std::move(hook); }

    // ---- Printer and settings
    // A list model of the profiles (display role: the name); PrintersChanged when replaced.
    Services::PrinterCollection& Printers() { return printers_; }
    bool HasPrinters() const { return printers_.Count() > 0; }
    // Points into Printers; none when no printer is chosen.
    const Printing::PrinterProfile* Printer() const;
    // Must be a profile of Printers (or none); the same one does nothing.
    void SetPrinter(const Printing::PrinterProfile* profile);
    // The chosen printer's row in Printers, -1 without one: what a combo box binds. Announced by PrinterChanged.
    int PrinterIndex() const { return printerIndex_; }
    void SetPrinterIndex(int index);
    void ReloadPrinters(const std::vector<Printing::PrinterProfile>& profiles,
                        const Printing::PrinterProfile* selected);

    const OptionalDecimal& Quantity() const { return quantity_; }
    void SetQuantity(const OptionalDecimal& value);
    const OptionalDecimal& Copies() const { return copies_; }
    void SetCopies(const OptionalDecimal& value);
    const OptionalDecimal& Sets() const { return sets_; }
    void SetSets(const OptionalDecimal& value);
    bool UseSpeed() const { return useSpeed_; }
    void SetUseSpeed(bool value);
    const OptionalDecimal& Speed() const { return speed_; }
    void SetSpeed(const OptionalDecimal& value);
    bool UseDarkness() const { return useDarkness_; }
    void SetUseDarkness(bool value);
    const OptionalDecimal& Darkness() const { return darkness_; }
    void SetDarkness(const OptionalDecimal& value);
    bool PrintToFile() const { return printToFile_; }
    void SetPrintToFile(bool value) { SetProperty(printToFile_, value, &PrintViewModel::PrintToFileChanged); }

    int32_t CurrentQuantity() const;
    int32_t CurrentCopies() const;
    int32_t CurrentSets() const;
    bool AsksQuantity() const;
    QString CopiesText() const;
    bool HasDataSource() const { return document_.DataSource.has_value(); }
    bool IsStorageMode() const { return document_.Storage.Enabled; }
    QString StoredPath() const;

    // ---- Results of the rebuild
    const QString& RowsText() const { return rowsText_; }
    const QString& TooWideText() const { return tooWideText_; }
    bool IsTooWide() const { return isTooWide_; }
    // The printer code as shown; long code is cut, the bytes never are.
    const QString& Code() const { return code_; }
    const QString& Summary() const { return summary_; }
    const QString& StorageNote() const { return storageNote_; }
    const QString& Status() const { return status_; }
    bool StatusIsError() const { return statusIsError_; }
    bool IsBusy() const { return isBusy_; }
    PrintWarningList& Warnings() { return warnings_; }
    const PrintWarningList& Warnings() const { return warnings_; }
    int ErrorCount() const;
    QString WarningSummary() const;
    // What Print sends or saves, as the last rebuild chose it.
    const QByteArray& SendBytes() const { return sendBytes_; }
    const std::optional<Core::CompileResult>& LastResult() const { return lastResult_; }
    bool StoreFirst() const { return storeFirst_; }
    bool HasPrinted() const { return hasPrinted_; }
    // The live view of a sent job, kept for the page's life.
    PrintProgressViewModel* Progress() const { return progress_; }

    // ---- Roll settings (the label's own grid and margins)
    OptionalDecimal RollColumns() const;
    void SetRollColumns(const OptionalDecimal& value);
    OptionalDecimal ColumnGap() const;  // millimetres
    void SetColumnGap(const OptionalDecimal& value);
    OptionalDecimal LeftMargin() const;  // millimetres
    void SetLeftMargin(const OptionalDecimal& value);
    bool HasColumns() const;
    bool FillConsecutive() const;
    void SetFillConsecutive(bool value);
    bool FillSame() const;
    void SetFillSame(bool value);
    int FillOrderIndex() const;
    void SetFillOrderIndex(int index);
    // The eight fill orders in the language current when the page was made.
    const QStringList& FillOrders() const { return fillOrders_; }
    QString RollWidthText() const;

    // ---- Records, prompts and scanning
    const QList<PromptItem*>& Prompts() const { return prompts_; }
    // The grid's columns and the rows shown; RecordColumnsChanged and RecordsChanged when replaced.
    // RecordMarksChanged comes once whenever rows' marks change, by one click or a whole batch.
    const QList<RecordColumn>& RecordColumns() const { return recordColumns_; }
    const QList<RecordRow*>& Records() const { return records_; }
    // Every row of the last successful load, in the order read.
    const QList<RecordRow*>& LoadedRecords() const { return loaded_; }
    double RecordsWidth() const { return recordsWidth_; }
    double RecordsScrollX() const { return recordsScrollX_; }
    void SetRecordsScrollX(double value);
    const QString& RecordSearch() const { return recordSearch_; }
    void SetRecordSearch(const QString& value);
    bool OnlyMarked() const { return onlyMarked_; }
    void SetOnlyMarked(bool value);
    // None: some of the shown rows are marked (the box's third state).
    std::optional<bool> AllVisibleMarked() const;
    void SetAllVisibleMarked(std::optional<bool> value);
    const QString& RecordsStatus() const { return recordsStatus_; }
    bool RecordsAreError() const { return recordsAreError_; }
    // True while any load is under way.
    bool IsLoadingRecords() const { return pendingLoads_ > 0; }
    const QString& ScanText() const { return scanText_; }
    void SetScanText(const QString& value) { SetProperty(scanText_, value, &PrintViewModel::ScanTextChanged); }
    bool CanScanWithCamera() const { return false; }
    const QString& LabelsToPrintText() const { return labelsToPrintText_; }
    bool RecordsLoaded() const { return loadedTable_.has_value(); }

    // ---- Preview
    // The document the single-label preview and the strip draw; none before the first rebuild.
    const Core::LabelDocument* PreviewDocument() const;
    const std::optional<Core::PrintJob>& PreviewJob() const { return previewJob_; }
    const std::optional<Core::PrintJob>& StripJob() const { return stripJob_; }
    int PreviewIndex() const { return previewIndex_; }
    void SetPreviewIndex(int index);
    const QString& PreviewCaption() const { return previewCaption_; }
    int PreviewTab() const { return previewTab_; }
    void SetPreviewTab(int tab);
    bool ShowsZoom() const { return previewTab_ != 2; }
    double PreviewZoom() const { return previewZoom_; }
    void SetPreviewZoom(double zoom);
    QString ZoomText() const;
    RecordRow* CurrentRecord() const { return currentRecord_; }
    void SetCurrentRecord(RecordRow* row);

    // ---- Operations
    // Recompiles for the current settings; the setters that change the job call it.
    void Rebuild();
    // The job of the page's settings for a profile, without and with the reserved global starts.
    Core::PrintJob BaseJob(const Printing::PrinterProfile& profile) const;
    Core::PrintJob CurrentJob(const Printing::PrinterProfile& profile) const;
    // With a printer its CurrentJob, else the same at the document's own resolution.
    Core::PrintJob PrinterJobOrDefault() const;
    // Keyboard values of the prompts by variable name.
    Core::TextMap PromptValues() const;
    // None without a data source; empty until records are loaded.
    std::optional<std::vector<Core::PrintRecord>> SelectedRecords() const;
    // True when the job holds more than PreviewRecords records.
    bool IsLargeJob() const;
    // Of a large job the page shows only what its first records give; the bytes are made when printed.
    bool CodeIsPartial() const { return codeIsPartial_; }
    // Checks every prompt and marks the invalid ones; true when all are valid.
    bool ValidatePrompts();
    // Whether the data source reads the prompt of that name (a filter or a SQL placeholder).
    bool FiltersUse(const QString& name) const;
    void ApplyDefaults();

    QCoro::Task<> PrintAsync();
    QCoro::Task<> StoreFormatAsync();
    QCoro::Task<> LoadRecordsAsync();
    // Reloads the records after the reload delay, counted from the last call.
    void ScheduleReload();
    void SelectRecords(std::optional<bool> mark);
    void FindScanned();
    QCoro::Task<> ScanWithCameraAsync() { co_return; }
    void ManagePrinters() { emit ManagePrintersRequested(); }
    void ShowObject(const Core::PrintWarning* warning);
    void ZoomIn();
    void ZoomOut();
    void ZoomFit();
    void PreviewPrevious();
    void PreviewNext();
    // The page is being left: a job still followed is written to the history as interrupted; a
    // job still being sent goes on, open in its progress view, and is recorded when it ends.
    void Leave();
    // The page is shown again after Leave while its job was still being sent.
    void Return() { left_ = false; }
    bool IsSendingJob() const;

    // ---- Commands, made on first use and kept
    AsyncCommand* PrintCommand();
    AsyncCommand* StoreFormatCommand();
    Command* ManagePrintersCommand();
    Command* ShowObjectCommand();  // parameter: the row of the warning in Warnings
    AsyncCommand* LoadRecordsCommand();
    Command* SelectRecordsCommand();  // parameter: true, false or nothing (all)
    Command* FindScannedCommand();
    AsyncCommand* ScanWithCameraCommand();
    Command* ZoomInCommand();
    Command* ZoomOutCommand();
    Command* ZoomFitCommand();
    Command* PreviewPreviousCommand();
    Command* PreviewNextCommand();
    bool CanPrint() const;

signals:
    void AllVisibleMarkedChanged();
    void CodeChanged();
    void ColumnGapChanged();
    void CopiesChanged();
    void CopiesTextChanged();
    void CurrentRecordChanged();
    void DarknessChanged();
    void ErrorCountChanged();
    void FillConsecutiveChanged();
    void FillOrderIndexChanged();
    void FillOrdersChanged();
    void FillSameChanged();
    void HasColumnsChanged();
    void HasPrintersChanged();
    void IsBusyChanged();
    void IsLoadingRecordsChanged();
    void IsStorageModeChanged();
    void IsTooWideChanged();
    void LabelsToPrintTextChanged();
    void LeftMarginChanged();
    void OnlyMarkedChanged();
    void PreviewCaptionChanged();
    void PreviewDocumentChanged();
    void PreviewIndexChanged();
    void PreviewJobChanged();
    void PreviewTabChanged();
    void PreviewZoomChanged();
    void PrintToFileChanged();
    void PrinterChanged();
    void PrintersChanged();
    void QuantityChanged();
    void RecordColumnsChanged();
    void RecordMarksChanged();
    void RecordSearchChanged();
    void RecordsAreErrorChanged();
    void RecordsChanged();
    void RecordsScrollXChanged();
    void RecordsStatusChanged();
    void RecordsWidthChanged();
    void RollColumnsChanged();
    void RollWidthTextChanged();
    void RowsTextChanged();
    void ScanTextChanged();
    void SetsChanged();
    void ShowsZoomChanged();
    void SpeedChanged();
    void StatusChanged();
    void StatusIsErrorChanged();
    void StorageNoteChanged();
    void StripJobChanged();
    void SummaryChanged();
    void TooWideTextChanged();
    void UseDarknessChanged();
    void UseSpeedChanged();
    void WarningSummaryChanged();
    void ZoomTextChanged();
    // The page wrote a setting into the document (roll, speed, darkness): the host records it.
    void DocumentEdited();
    // After a job was sent or saved to a file.
    void JobPrinted(const Core::PrintJob& job);
    void ManagePrintersRequested();
    void ObjectRequested(const QString& name);
    void CloseRequested();

private:
    struct Frozen;
    // What searches read of the loaded rows, made with them and never changed: a worker reads
    // it while the rows may go.
    struct RecordTexts {
        std::vector<QStringList> Cells;
        std::vector<QString> Folded;  // each row's cells joined and folded as a search compares them
    };
    void SetStatus(const QString& text, bool isError);
    void SetStatusText(const QString& text) { SetProperty(status_, text, &PrintViewModel::StatusChanged); }
    void SetStatusIsError(bool value) { SetProperty(statusIsError_, value, &PrintViewModel::StatusIsErrorChanged); }
    void SetIsBusy(bool value);
    void SetIsTooWide(bool value);
    void SetText(QString& field, const QString& value, void (PrintViewModel::*changed)())
    {
        SetProperty(field, value, changed);
    }
    void SetLoadingCount(int count);
    void NotifyPrintCommands();
    // Stores a setting of the job, recompiles, then announces it.
    template <class T>
    void SetJobSetting(T& field, const T& value, void (PrintViewModel::*changed)())
    {
        if (field == value) return;
        field = value;
        Rebuild();
        Notify(changed);
    }
    void ColumnsChanged();
    // The pages are those of the job once expanded.
    void UpdateRowsText(const Core::PrintJob& job, int32_t pages);
    // Shows the page's job as expanded.
    void RefreshPreview(Core::LabelDocument document, Core::PrintJob job);
    void UpdateCaption();
    void OnCurrentRecordChanged(RecordRow* row);
    void NotifyPreviewCommands();
    void NotifyZoomCommands();
    void ShowRecords();
    // Shows the loaded rows at those positions (all of them with none) that the only-marked box lets through.
    void ShowMatching(const std::vector<int32_t>* matching);
    QCoro::Task<> SearchAsync(QString search, uint64_t generation);
    QCoro::Task<> FindScannedAsync(QString code);
    void ApplyScan(const QString& code, const std::vector<int32_t>& found);
    // Deletes rows no list shows any more, on a worker.
    static void DisposeRows(QList<RecordRow*> rows, std::shared_ptr<const RecordTexts> texts = {});
    void UpdateRecordsStatus();
    // Shows the records' status and keeps how to make it again in another language.
    void SetRecordsStatus(std::function<QString()> make);
    // The compiled job's code, summary and storage note in the language of the moment.
    void ShowCompiledTexts();
    // After a language switch: every text the page made is made again, nothing else changes.
    void RefreshTexts();
    // A row's mark changed by a click of its own: the count and the preview follow.
    void OnRecordMarked(RecordRow* row);
    // Marks the rows as one batch: no notice per row, the count in the same pass.
    void MarkRows(const QList<RecordRow*>& rows, const std::function<bool(const RecordRow*)>& mark);
    void OnPromptChanged(PromptItem* item);
    std::optional<QString> KnownPassword() const;
    QDateTime Now() const;
    // The page's settings, records and prompt values at that resolution.
    Core::PrintJobSettings PageSettings(int32_t dpi, bool withRecords = true) const;
    // PrinterJobOrDefault without its records.
    Core::PrintJob JobWithoutRecords() const;

    std::vector<int32_t> SelectedIndexes() const;
    // The job's records as the page counts them: of a large job only their copies, no fields.
    std::optional<std::vector<Core::PrintRecord>> JobRecords() const;
    // The job with its first PreviewRecords records, fields and all: what the page compiles and previews.
    Core::PrintJob ShownJob(const Core::PrintJob& job) const;

    // A large job of more marked rows than SearchOnWorker is counted, compiled and fingerprinted on a worker.
    bool CountsOnWorker() const { return IsLargeJob() && marked_ > SearchOnWorker; }
    // What Rebuild compiles once it has shown the preview.
    struct PendingCompile {
        const Core::IPrinterLanguage* Language = nullptr;
        Core::PrintJob Job;  // the shown job
        Core::PrintJob Counted;  // the whole job as counted; without its records when they are made on a worker
        bool Large = false;
        std::vector<int32_t> Marked;  // the marked rows, when the worker makes the records
    };
    // Rebuild up to its compile; none when nothing is to be compiled. Counted on a worker, the
    // whole job's records and counts are left to it.
    std::optional<PendingCompile> PrepareRebuild(bool countOnWorker = false);
    // Rebuild from its compile on: the bytes, the texts and the checks.
    void FinishRebuild(const PendingCompile& pending, Core::CompileResult result);
    struct Rebuilt {
        bool Current = true;  // false: the page changed meanwhile and another rebuild shows its results
        std::optional<Core::PrintJob> Counted;  // the whole job as counted, when something was compiled
    };
    // Rebuild of a large job with its records counted and its first records compiled on a worker.
    QCoro::Task<Rebuilt> RebuildOffThreadAsync();
    // The pages of a large job as counted.
    static int32_t LargeJobPages(const Core::LabelDocument& document, const Core::PrintJob& counted);
    // The records of a large job as counted: their copies only.
    static std::vector<Core::PrintRecord> CountedRecords(const Core::DataSourceBinding& binding,
                                                         const Data::DataTableResult& table,
                                                         const std::vector<int32_t>& marked);

    // The print road.
    // What makes up the bytes of a job as the page stands now; taken here and, when the rows are
    // counted on a worker, hashed on one.
    QCoro::Task<QString> FingerprintAsync(Printing::PrinterProfile profile);
    // Whether the job differs from the checked one, or changed while that was looked at.
    QCoro::Task<bool> JobChangedAsync(QString checked);
    void ResetAfterPrint();
    // After the host advanced remembered counters: their prompts follow, so the next job can't repeat numbers.
    Core::CounterStarts CounterStartsNow() const;
    void FollowCounterStarts(const Core::PrintJob& job, const Core::CounterStarts& before);
    QCoro::Task<bool> ReserveGlobalStartsAsync(Printing::PrinterProfile printer);
    QCoro::Task<> SaveToFileAsync(Printing::PrinterProfile printer, Core::PrintJob job);
    // Makes and sends a large job part by part on a worker; the page stays free and the progress follows.
    QCoro::Task<> StreamAsync(Printing::PrinterProfile printer, Core::PrintJob job, int32_t requested);
    void RecordProgress(const Printing::PrinterProfile& printer, int32_t requested, bool interrupted);
    // A job sent while the page was away from the screen.
    void RecordLeftJob(const Printing::PrinterProfile& printer, int32_t requested);
    void Record(const Printing::PrinterProfile& printer, int32_t requested, std::optional<int32_t> printed,
                Services::PrintOutcome outcome, const QString& notes);

    Core::LabelDocument& document_;
    Services::StoredFormats* storedFormats_;
    Data::DataAccess* data_;
    PrintPageServices parts_;
    PickSaveFileHook pickSaveFile_;
    ReserveGlobalsHook reserveGlobals_;

    Services::PrinterCollection printers_;
    int printerIndex_ = -1;
    OptionalDecimal quantity_{1}, copies_{1}, sets_{1}, speed_, darkness_;
    bool useSpeed_ = false, useDarkness_ = false, printToFile_ = false;
    QString rowsText_, tooWideText_, code_, summary_, storageNote_, status_, labelsToPrintText_;
    bool isTooWide_ = false, isBusy_ = false, statusIsError_ = false;
    PrintWarningList warnings_;
    PrintProgressViewModel* progress_ = nullptr;
    QStringList fillOrders_;
    int32_t rowsPages_ = 0;  // the pages the rows text was last made with

    QByteArray sendBytes_;
    std::optional<Core::CompileResult> lastResult_;
    bool storeFirst_ = false;
    bool codeIsPartial_ = false;
    std::shared_ptr<SendControl> sending_;  // the job on its way, cancelled when the page goes
    bool errorsConfirmed_ = false, largeConfirmed_ = false, notReadyAcknowledged_ = false;
    bool suspendRebuild_ = false;
    uint64_t jobGeneration_ = 0;  // rises with each rebuild and prompt edit: a print that waited checks it
    std::optional<Core::CounterStarts> reservedStarts_;
    bool hasPrinted_ = false;
    std::optional<Printing::PrinterProfile> watchedPrinter_;
    int32_t watchedRequested_ = 0;
    bool progressRecorded_ = false;
    bool left_ = false;  // Leave came and no Return since
    QString watchedData_;

    QList<PromptItem*> prompts_;
    QList<RecordColumn> recordColumns_;
    QList<RecordRow*> records_, loaded_;  // the loaded rows are the page's own; they have no parent
    std::shared_ptr<const RecordTexts> texts_;
    RecordMarkHook markHook_;
    uint64_t searchGeneration_ = 0;  // only the newest search shows its rows
    bool searchPending_ = false;  // a search runs on a worker and its rows are not shown yet
    std::function<QString()> statusAfterSearch_;  // what the records' line says once they are
    std::optional<Data::DataTableResult> loadedTable_;
    double recordsWidth_ = 0, recordsScrollX_ = 0;
    QString recordSearch_, recordsStatus_, scanText_;
    std::function<QString()> remakeRecordsStatus_;  // none: the records' counts
    bool onlyMarked_ = false, recordsAreError_ = false;
    int32_t marked_ = 0;  // marked rows among the loaded ones
    int pendingLoads_ = 0;
    uint64_t loadGeneration_ = 0;  // only the newest load applies its rows
    QTimer* reloadTimer_ = nullptr;

    std::optional<Core::LabelDocument> previewDocument_;
    bool previewShowsPage_ = false;  // an unmarked record's preview: the page's own document
    std::optional<Core::PrintJob> previewJob_, stripJob_;
    int previewIndex_ = 0;
    QString previewCaption_;
    int previewTab_ = 0;
    double previewZoom_ = 1.0;
    RecordRow* currentRecord_ = nullptr;

    AsyncCommand *print_ = nullptr, *storeFormat_ = nullptr, *loadRecords_ = nullptr, *scanWithCamera_ = nullptr;
    Command *managePrinters_ = nullptr, *showObject_ = nullptr, *selectRecords_ = nullptr, *findScanned_ = nullptr;
    Command *zoomIn_ = nullptr, *zoomOut_ = nullptr, *zoomFit_ = nullptr, *previewPrevious_ = nullptr,
            *previewNext_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
