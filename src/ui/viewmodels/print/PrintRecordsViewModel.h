#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "core/model/Variables.h"
#include "data/DataTable.h"
#include "data/access/DataAccess.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/PrintPartLinks.h"
#include "ui/viewmodels/print/PromptItem.h"
#include "ui/viewmodels/print/RecordRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace TarelBarcode::UI::ViewModels {

// The print page's records and prompts: the rows read from the data source, their marks, the
// search and the scanner box, and the values asked at print time. A change of what is marked or
// asked rebuilds the page's job.
class PrintRecordsViewModel : public ObservableObject, public IPrintRecords {
    Q_OBJECT
public:
    static constexpr int32_t RecordLimit = 100000;
    static constexpr int32_t MeasuredRows = 500;
    // A job of more records than this is checked, shown and previewed by its first records and
    // made and sent part by part on a worker when printed.
    static constexpr int32_t PreviewRecords = 200;
    // More loaded records than this are searched and scanned on a worker, the list replaced once
    // with the answer; fewer are searched on the spot.
    static constexpr int32_t SearchOnWorker = 5000;

    // The document and the data access must outlive the part.
    PrintRecordsViewModel(Core::LabelDocument& document, Data::DataAccess* data, PrintRecordsLinks links,
                          QObject* parent = nullptr);
    ~PrintRecordsViewModel() override;

    const QList<PromptItem*>& Prompts() const override { return prompts_; }
    // The grid's columns and the rows shown; RecordColumnsChanged and RowsChanged when replaced.
    // RecordMarksChanged comes once whenever rows' marks change, by one click or a whole batch.
    // The rows of a new read replace the shown ones in the step that lets the old read go.
    const QList<RecordColumn>& RecordColumns() const { return recordColumns_; }
    const ShownRows& Rows() const { return records_; }
    // Every row of the last successful load, in the order read.
    const RecordRowList& LoadedRecords() const;
    // Marks or unmarks the loaded row at that position, as its own click does.
    void SetRecordMarked(int32_t position, bool marked);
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
    bool IsLoadingRecords() const override { return pendingLoads_ > 0; }
    const QString& ScanText() const { return scanText_; }
    void SetScanText(const QString& value) { SetProperty(scanText_, value, &PrintRecordsViewModel::ScanTextChanged); }
    bool CanScanWithCamera() const { return false; }
    bool RecordsLoaded() const { return loadedTable_.has_value(); }
    // The table of the last successful load; none before one.
    const std::optional<Data::DataTableResult>& Table() const override { return loadedTable_; }
    // Marked rows among the loaded ones.
    int32_t MarkedCount() const override { return marked_; }
    // Rises with each load: the rows of one read are told from another's.
    uint64_t LoadGeneration() const override { return loadGeneration_; }

    // Keyboard values of the prompts by variable name.
    Core::TextMap PromptValues() const override;
    // The loaded positions of the marked rows, in the order read.
    std::vector<int32_t> SelectedIndexes() const override;
    // None without a data source; empty until records are loaded.
    std::optional<std::vector<Core::PrintRecord>> SelectedRecords() const;
    // True when the job holds more than PreviewRecords records.
    bool IsLargeJob() const;
    // The job's records as the page counts them: of a large job only their copies, no fields.
    std::optional<std::vector<Core::PrintRecord>> JobRecords() const;
    // The job with its first PreviewRecords records, fields and all: what the page compiles and previews.
    Core::PrintJob ShownJob(const Core::PrintJob& job) const;
    // The records of a large job as counted: their copies only.
    static std::vector<Core::PrintRecord> CountedRecords(const Core::DataSourceBinding& binding,
                                                         const Data::DataTableResult& table,
                                                         const std::vector<int32_t>& marked);
    // Checks every prompt and marks the invalid ones; true when all are valid.
    bool ValidatePrompts() override;
    // Whether the data source reads the prompt of that name (a filter or a SQL placeholder).
    bool FiltersUse(const QString& name) const;

    QCoro::Task<> LoadRecordsAsync();
    // Reloads the records after the reload delay, counted from the last call.
    void ScheduleReload();
    // A pending reload is dropped: the page is being left.
    void StopReload();
    void SelectRecords(std::optional<bool> mark);
    void FindScanned();
    QCoro::Task<> ScanWithCameraAsync() { co_return; }
    // After a print: nothing marked, nothing searched, every row shown; the page rebuilds after.
    void ClearMarksAndSearch();
    // The page goes: its rows are let go of, freed on a worker when many.
    void ReleaseRows();
    // After a language switch: the prompts' captions and errors, then the records' line.
    void RefreshPromptTexts();
    void RefreshStatusText();

    AsyncCommand* LoadRecordsCommand();
    Command* SelectRecordsCommand();  // parameter: true, false or nothing (all)
    Command* FindScannedCommand();
    AsyncCommand* ScanWithCameraCommand();

signals:
    void AllVisibleMarkedChanged();
    void IsLoadingRecordsChanged();
    void OnlyMarkedChanged();
    void RecordColumnsChanged();
    void RecordMarksChanged();
    void RecordSearchChanged();
    void RecordsAreErrorChanged();
    void RowsChanged();
    void RecordsScrollXChanged();
    void RecordsStatusChanged();
    void RecordsWidthChanged();
    void ScanTextChanged();

private:
    // What searches read of the loaded rows, made with them and never changed: a worker reads
    // it while the rows may go.
    struct RecordTexts {
        std::vector<QStringList> Cells;
        std::vector<QString> Folded;  // each row's cells joined and folded as a search compares them
        size_t size() const { return Folded.size(); }
    };
    void SetLoadingCount(int count);
    void ShowRecords();
    // Shows the loaded rows at those positions (all of them with none) that the only-marked box lets through.
    void ShowMatching(const std::vector<int32_t>* matching);
    QCoro::Task<> SearchAsync(QString search, uint64_t generation);
    QCoro::Task<> FindScannedAsync(QString code);
    void ApplyScan(const QString& code, const std::vector<int32_t>& found);
    void UpdateRecordsStatus();
    // Shows the records' status and keeps how to make it again in another language.
    void SetRecordsStatus(std::function<QString()> make);
    // Marks the shown rows, or all loaded ones, as one batch: one notice, the count in the same pass.
    void MarkRows(bool shownOnly, const std::function<bool(const RecordRow&)>& mark);
    void OnPromptChanged(PromptItem* item);
    std::optional<QString> KnownPassword() const;

    Core::LabelDocument& document_;
    Data::DataAccess* data_;
    PrintRecordsLinks links_;

    QList<PromptItem*> prompts_;
    QList<RecordColumn> recordColumns_;
    std::shared_ptr<RecordRowList> loaded_;  // only this thread changes a mark
    ShownRows records_;
    std::shared_ptr<const RecordTexts> texts_;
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

    AsyncCommand *loadRecords_ = nullptr, *scanWithCamera_ = nullptr;
    Command *selectRecords_ = nullptr, *findScanned_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
