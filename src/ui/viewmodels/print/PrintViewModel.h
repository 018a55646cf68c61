#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/CompileResult.h"
#include "core/languages/PrinterTalk.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "data/DataTable.h"
#include "data/access/DataAccess.h"
#include "printing/PrinterProfile.h"
#include "ui/services/StoredFormats.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/PrintPartLinks.h"
#include "ui/viewmodels/print/PrintPreviewViewModel.h"
#include "ui/viewmodels/print/PrintRecordsViewModel.h"
#include "ui/viewmodels/print/PrintSendViewModel.h"
#include "ui/viewmodels/print/PrintSettingsViewModel.h"
#include "ui/viewmodels/print/PrintWarningList.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {
class IPrinterLanguage;
}

namespace TarelBarcode::UI::ViewModels {

// The print page of the backstage: it owns its parts (the settings, the records and prompts, the
// preview, and the send) and the job they make together, rebuilt whenever one of them changes:
// its code, its counts and its checks. It works on the open document: roll settings, speed and
// darkness are written into it at once and announced by DocumentEdited; the host keeps them as
// one undo step. Everything runs on the user-interface thread.
class PrintViewModel : public IPrintResults, public IPrintJobSource {
    Q_OBJECT
public:
    using OptionalDecimal = PrintSettingsViewModel::OptionalDecimal;
    using PickSaveFileHook = PrintSendViewModel::PickSaveFileHook;
    using ReserveGlobalsHook = PrintSendViewModel::ReserveGlobalsHook;

    static constexpr int32_t MaxCodeCharacters = 60000;
    // The most a compile of the page holds; a larger job is compiled for its first labels only.
    static constexpr int64_t MostCompiled = int64_t{64} << 20;
    static constexpr int32_t PreviewRecords = PrintRecordsViewModel::PreviewRecords;
    static constexpr int32_t SearchOnWorker = PrintRecordsViewModel::SearchOnWorker;

    // The document must outlive the page; so must the stored formats and the data access, when given.
    PrintViewModel(Core::LabelDocument& document, const std::vector<Printing::PrinterProfile>& profiles,
                   const Printing::PrinterProfile* selected, Services::StoredFormats* storedFormats,
                   Data::DataAccess* data, PrintPageServices parts = {}, QObject* parent = nullptr);
    ~PrintViewModel() override;

    Core::LabelDocument& Document() { return document_; }
    const Core::LabelDocument& Document() const { return document_; }
    const PrintPageServices& PageServices() const { return parts_; }
    Services::StoredFormats* StoredFormats() const { return storedFormats_; }
    void SetPickSaveFile(PickSaveFileHook hook) { send_->SetPickSaveFile(std::move(hook)); }
    void SetReserveGlobals(ReserveGlobalsHook hook) { send_->SetReserveGlobals(std::move(hook)); }

    // ---- The parts
    PrintSettingsViewModel& Settings() { return *settings_; }
    const PrintSettingsViewModel& Settings() const { return *settings_; }
    PrintRecordsViewModel& Records() { return *records_; }
    const PrintRecordsViewModel& Records() const { return *records_; }
    PrintPreviewViewModel& Preview() { return *preview_; }
    const PrintPreviewViewModel& Preview() const { return *preview_; }
    PrintSendViewModel& Send() { return *send_; }
    const PrintSendViewModel& Send() const { return *send_; }

    bool HasDataSource() const { return document_.DataSource.has_value(); }
    bool IsStorageMode() const override { return document_.Storage.Enabled; }
    QString StoredPath() const override;

    // ---- Results of the rebuild
    const QString& RowsText() const override { return rowsText_; }
    const QString& TooWideText() const override { return tooWideText_; }
    bool IsTooWide() const override { return isTooWide_; }
    const QString& Code() const override { return code_; }
    const QString& Summary() const override { return summary_; }
    const QString& StorageNote() const override { return storageNote_; }
    const QString& LabelsToPrintText() const override { return labelsToPrintText_; }
    PrintWarningList& Warnings() { return warnings_; }
    const PrintWarningList& Warnings() const { return warnings_; }
    int ErrorCount() const override;
    QString WarningSummary() const;
    // What Print sends or saves, as the last rebuild chose it.
    const QByteArray& SendBytes() const override { return toSend_.Bytes; }
    const std::vector<Core::LabelEnd>& SendEnds() const override { return toSend_.Ends; }
    const std::optional<Core::CompileResult>& LastResult() const override { return lastResult_; }
    bool StoreFirst() const override { return storeFirst_; }
    // Of a large job the page shows only what its first records or labels give; the bytes are made when printed.
    bool CodeIsPartial() const override { return codeIsPartial_; }

    // ---- The job
    // Recompiles for the current settings; the setters that change the job call it.
    void Rebuild() override;
    using Rebuilt = PrintRebuilt;
    // Rebuild of a large job with its records counted and its first records compiled on a worker.
    QCoro::Task<PrintRebuilt> RebuildOffThreadAsync() override;
    // A large job of more marked rows than SearchOnWorker is counted, compiled and fingerprinted on a worker.
    bool CountsOnWorker() const override;
    // Rises with each rebuild and prompt edit: a print that waited checks it.
    uint64_t JobGeneration() const override { return jobGeneration_; }
    void MarkJobChanged() { ++jobGeneration_; }
    // The job of the page's settings for a profile, without and with the reserved global starts.
    Core::PrintJob BaseJob(const Printing::PrinterProfile& profile) const override;
    Core::PrintJob CurrentJob(const Printing::PrinterProfile& profile) const override;
    // With a printer its CurrentJob, else the same at the document's own resolution.
    Core::PrintJob PrinterJobOrDefault() const;
    QDateTime Now() const override;
    // The list shows the warnings of a job that stopped on its way.
    void ShowWarnings(const std::vector<Core::PrintWarning>& warnings) override;
    // After a print: one label of nothing marked, the page rebuilt, the send's status kept.
    void ResetAfterPrint() override;

    void ShowObject(const Core::PrintWarning* warning);
    // The page is being left: a pending reload is dropped. A job it started is its owner's.
    void Leave();

    Command* ShowObjectCommand();  // parameter: the row of the warning in Warnings

signals:
    void WarningSummaryChanged();
    // The page wrote a setting into the document (roll, speed, darkness): the host records it.
    void DocumentEdited();
    // After a job was sent or saved to a file.
    void JobPrinted(const Core::PrintJob& job);
    void FilePrinted(const Core::PrintJob& job);
    void ManagePrintersRequested();
    void ObjectRequested(const QString& name);
    void CloseRequested();

private:
    void SetIsTooWide(bool value);
    void SetText(QString& field, const QString& value, void (PrintViewModel::*changed)())
    {
        SetProperty(field, value, changed);
    }
    // The pages are those of the job once expanded.
    void UpdateRowsText(const Core::PrintJob& job, int32_t pages);
    // The compiled job's code, summary and storage note in the language of the moment.
    void ShowCompiledTexts();
    // After a language switch: every text the page made is made again, nothing else changes.
    void RefreshTexts();
    // The page's settings, records and prompt values at that resolution.
    Core::PrintJobSettings PageSettings(int32_t dpi, bool withRecords = true) const;
    // PrinterJobOrDefault without its records.
    Core::PrintJob JobWithoutRecords() const;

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
    // The job's first labels when the whole job takes more than the page compiles; none when it doesn't.
    std::optional<Core::PrintJob> ShownPart(const Core::IPrinterLanguage& language, const Core::PrintJob& job) const;
    // The pages of a large job as counted.
    static int32_t LargeJobPages(const Core::LabelDocument& document, const Core::PrintJob& counted);

    Core::LabelDocument& document_;
    Services::StoredFormats* storedFormats_;
    PrintPageServices parts_;

    QString rowsText_, tooWideText_, code_, summary_, storageNote_, labelsToPrintText_;
    bool isTooWide_ = false;
    PrintWarningList warnings_;
    int32_t rowsPages_ = 0;  // the pages the rows text was last made with
    Core::StorageCode toSend_;  // of the last compile, in the storage form the printer needs
    std::optional<Core::CompileResult> lastResult_;
    bool storeFirst_ = false;
    bool codeIsPartial_ = false;
    bool suspendRebuild_ = false;
    uint64_t jobGeneration_ = 0;

    Command* showObject_ = nullptr;

    // Children of the page, as their prompts and the progress are, so they outlive its destroyed signal.
    PrintSettingsViewModel* settings_ = nullptr;
    PrintRecordsViewModel* records_ = nullptr;
    PrintPreviewViewModel* preview_ = nullptr;
    PrintSendViewModel* send_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
