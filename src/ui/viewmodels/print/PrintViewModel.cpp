/*
 * Turns the page's choices into a print job and shows what it gives: preview, warnings, code and
 * counts. Separate parts for settings, records, preview and sending are joined by callbacks, and a
 * changed setting leads to Rebuild. PrepareRebuild clears the old results, refreshes the preview
 * and returns the job to compile; FinishRebuild publishes the compiled result. For many marked
 * records, the counting and compiling between those two run on a worker, and jobGeneration_ tells
 * whether the answer still belongs to the current state.
 */
#include "ui/viewmodels/print/PrintViewModel.h"

#include "core/editing/LabelValidator.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/PrinterLanguages.h"
#include "core/languages/PrinterTalk.h"
#include "core/languages/RecordCompiler.h"
#include "core/values/GlobalCounters.h"
#include "data/DataService.h"
#include "ui/localization/Texts.h"

#include <QPointer>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::PrinterProfile;

// The order matters: send_ takes references to the settings and records parts, so it is made after
// them. Callbacks handed out earlier name send_ and preview_ before these exist; they look the
// pointers up when called, so no part may call them while the parts are still being made.
PrintViewModel::PrintViewModel(Core::LabelDocument& document, const std::vector<PrinterProfile>& profiles,
                               const PrinterProfile* selected, Services::StoredFormats* storedFormats,
                               Data::DataAccess* data, PrintPageServices parts, QObject* parent)
    : IPrintResults(parent),
      document_(document),
      storedFormats_(storedFormats),
      parts_(std::move(parts))
{
    // The one place the parts meet: each gets only what it uses of the others.
    const auto rebuild = [this] { Rebuild(); };
    const auto printStateChanged = [this] { send_->NotifyPrintCommands(); };
    settings_ = new PrintSettingsViewModel(document, profiles, selected, {rebuild, printStateChanged}, this);
    PrintRecordsLinks recordLinks{
        .Rebuild = rebuild,
        .MarkJobChanged = [this] { MarkJobChanged(); },
        .PrintStateChanged = printStateChanged,
        .RowsReplaced = [this] { preview_->ForgetCurrentRecord(); },
        .Quantity = [this] { return settings_->CurrentQuantity(); },
        .ReloadDelay = parts_.ReloadDelay,
    };
    records_ = new PrintRecordsViewModel(document, data, std::move(recordLinks), this);
    PrintPreviewLinks previewLinks{
        .LoadedRecords = [this]() -> const RecordRowList& { return records_->LoadedRecords(); },
        .Table = [this]() -> const std::optional<Data::DataTableResult>& { return records_->Table(); },
        .ShownJob = [this] { return records_->ShownJob(PrinterJobOrDefault()); },
        .Copies = [this] { return settings_->CurrentCopies(); },
    };
    preview_ = new PrintPreviewViewModel(document, std::move(previewLinks), this);
    send_ = new PrintSendViewModel(
        document, PrintSendLinks{*this, *settings_, *records_, storedFormats, parts_.Compile, parts_.UserName}, this);

    connect(settings_, &PrintSettingsViewModel::DocumentEdited, this, &PrintViewModel::DocumentEdited);
    connect(settings_, &PrintSettingsViewModel::ManagePrintersRequested, this,
            &PrintViewModel::ManagePrintersRequested);
    connect(send_, &PrintSendViewModel::JobPrinted, this, &PrintViewModel::JobPrinted);
    connect(send_, &PrintSendViewModel::FilePrinted, this, &PrintViewModel::FilePrinted);

    // The text service announces nothing but a language switch.
    connect(&Texts::Current(), &Texts::LanguageChanged, this, &PrintViewModel::RefreshTexts);

    // Comes last because loading can call back into the preview and send parts.
    if (HasDataSource()) records_->LoadRecordsAsync();
}

// The parts are children of this object and outlive this body, but send_ holds a reference to the
// page itself, so its job must stop while the page is still whole.
PrintViewModel::~PrintViewModel()
{
    // Before the view hears of the page's end: its job stops and its rows go.
    send_->StopJob();
    records_->ReleaseRows();
}

// Makes the texts again from kept results, without compiling: lastResult_ and toSend_ feed
// ShowCompiledTexts, and rowsPages_ spares counting the pages again.
void PrintViewModel::RefreshTexts()
{
    settings_->RefreshFillOrders();
    records_->RefreshPromptTexts();
    UpdateRowsText(PrinterJobOrDefault(), rowsPages_);
    ShowCompiledTexts();
    preview_->UpdateCaption();
    records_->RefreshStatusText();
    // Texts made on every read.
    emit settings_->CopiesTextChanged();
    Notify(&PrintViewModel::WarningSummaryChanged);
    emit preview_->ZoomTextChanged();
    emit settings_->RollWidthTextChanged();
    // The warnings' texts are made by whoever shows them: the same rows announced again.
    warnings_.Refresh();
}

QDateTime PrintViewModel::Now() const
{
    // A clock given in parts_ replaces the system's; PageSettings passes this time on as the job's
    // FixedTime.
    return parts_.Now ? parts_.Now() : QDateTime::currentDateTime();
}

QString PrintViewModel::StoredPath() const
{
    const PrinterProfile* printer = settings_->Printer();
    return Core::PrinterTalk::StoredPathFor(printer ? Core::PrinterLanguages::Find(printer->LanguageId) : nullptr,
                                            document_.Storage, document_.Name)
        .value_or(QString());  // only a language that stores formats has a compile that uses it
}

// A large job with no more marked rows than SearchOnWorker is still rebuilt at once on the calling
// thread.
bool PrintViewModel::CountsOnWorker() const
{
    return records_->IsLargeJob() && records_->MarkedCount() > SearchOnWorker;
}

int PrintViewModel::ErrorCount() const
{
    return static_cast<int>(std::count_if(warnings_.Items().begin(), warnings_.Items().end(),
                                          [](const auto& w) { return w.Severity == Core::WarningSeverity::Error; }));
}

QString PrintViewModel::WarningSummary() const
{
    const int errors = ErrorCount();
    const auto warnings =
        static_cast<int>(std::count_if(warnings_.Items().begin(), warnings_.Items().end(),
                                       [](const auto& w) { return w.Severity == Core::WarningSeverity::Warning; }));
    // Warnings of other severities stay in the list but make no summary on their own.
    if (errors == 0 && warnings == 0) return {};
    return Texts::Current().Format(QStringLiteral("PrintCheckSummary"), errors, warnings);
}

void PrintViewModel::SetIsTooWide(bool value)
{
    if (!SetProperty(isTooWide_, value, &PrintViewModel::IsTooWideChanged)) return;
    send_->NotifyPrintCommands();
}

// ---- Jobs

Core::PrintJobSettings PrintViewModel::PageSettings(int32_t dpi, bool withRecords) const
{
    // The counts arrive clamped from the settings part. Records are added only on request, since
    // there can be one for each marked row.
    Core::PrintJobSettings settings;
    settings.Quantity = settings_->CurrentQuantity();
    settings.Copies = settings_->CurrentCopies();
    settings.Sets = settings_->CurrentSets();
    settings.Dpi = dpi;
    settings.FixedTime = Now();
    settings.Values = records_->PromptValues();
    if (withRecords) settings.Records = records_->JobRecords();
    return settings;
}

// Serves a count made on a worker, which adds the records there. Apart from them it must match
// PrinterJobOrDefault: the printer's resolution or else the document's, and reserved counter
// starts only with a printer.
Core::PrintJob PrintViewModel::JobWithoutRecords() const
{
    const PrinterProfile* printer = settings_->Printer();
    Core::PrintJobSettings settings = PageSettings(printer ? printer->Dpi : document_.Printer.Dpi, false);
    if (printer) settings.PrinterHasRfid = printer->HasRfid;
    Core::PrintJob job(std::move(settings));
    if (!printer || !send_->ReservedStarts()) return job;
    return Core::GlobalCounters::WithStarts(job, *send_->ReservedStarts());
}

Core::PrintJob PrintViewModel::BaseJob(const PrinterProfile& profile) const
{
    Core::PrintJobSettings settings = PageSettings(profile.Dpi);
    settings.PrinterHasRfid = profile.HasRfid;
    return Core::PrintJob(std::move(settings));
}

Core::PrintJob PrintViewModel::CurrentJob(const PrinterProfile& profile) const
{
    Core::PrintJob job = BaseJob(profile);
    // Returned as it is, not copied: a large job holds a record for each marked row.
    if (!send_->ReservedStarts()) return job;
    return Core::GlobalCounters::WithStarts(job, *send_->ReservedStarts());
}

// Without a printer nothing is compiled, yet the preview and the counts still need a job, so the
// document's own resolution is used.
Core::PrintJob PrintViewModel::PrinterJobOrDefault() const
{
    if (const PrinterProfile* printer = settings_->Printer()) return CurrentJob(*printer);
    return Core::PrintJob(PageSettings(document_.Printer.Dpi));
}

// ---- Rebuild

void PrintViewModel::Rebuild()
{
    // A hundred thousand records are counted on a worker, as they are searched; the page shows
    // the counts and the code when it comes back.
    if (CountsOnWorker() && !suspendRebuild_) {
        Detach(RebuildOffThreadAsync());
        return;
    }
    // No value means there is nothing to compile: rebuilding is suspended or no printer language
    // was found.
    if (const std::optional<PendingCompile> pending = PrepareRebuild())
        FinishRebuild(*pending,
                      Core::JobCompiler::Compile(*pending->Language, document_, pending->Job, parts_.Compile));
}

// First half of a rebuild, up to the compile. With countOnWorker, a large job's full records and
// page count are left to the worker and the row texts wait for them.
std::optional<PrintViewModel::PendingCompile> PrintViewModel::PrepareRebuild(bool countOnWorker)
{
    // Raised even while rebuilding is suspended, so a worker's answer for the earlier state is
    // dropped when it comes back.
    ++jobGeneration_;
    warnings_.Clear();
    Notify(&PrintViewModel::WarningSummaryChanged);
    if (suspendRebuild_) return std::nullopt;
    send_->ForgetConfirmations();
    send_->SetStatusText(QString());

    // The counts are the whole job's; the preview and the compile see its first records only.
    const bool large = records_->IsLargeJob();
    countOnWorker = countOnWorker && large;
    std::vector<int32_t> marked;
    Core::PrintJob counted = countOnWorker ? JobWithoutRecords() : PrinterJobOrDefault();
    Core::PrintJob job;
    if (countOnWorker) {
        marked = records_->SelectedIndexes();
        // Taking the smaller count keeps the end inside marked when fewer than PreviewRecords rows
        // are marked.
        const std::vector<int32_t> first(marked.begin(),
                                         marked.begin() + std::min<std::ptrdiff_t>(marked.size(), PreviewRecords));
        Core::PrintJobChange change;
        // The data source and the table are both dereferenced, so a job may count as large only
        // while both are present.
        change.Records = Data::DataService::ToRecords(*document_.DataSource, *records_->Table(), first,
                                                      settings_->CurrentQuantity());
        job = counted.With(std::move(change));
    } else {
        job = records_->ShownJob(counted);
    }
    // Counted on a worker, the pages come with the records.
    int32_t pages = large && !countOnWorker ? LargeJobPages(document_, counted) : 0;
    // For a large job this expansion holds just the first records, so its page count comes from
    // LargeJobPages instead.
    auto [expandedDocument, expandedJob] = Core::JobCompiler::Expand(document_, job);
    if (!large) pages = Core::JobCompiler::Pages(expandedDocument, expandedJob);
    // Both values are moved into the preview, so the pages have to be counted before this.
    preview_->RefreshPreview(std::move(expandedDocument), std::move(expandedJob));
    if (!countOnWorker) UpdateRowsText(counted, pages);
    codeIsPartial_ = large;

    const PrinterProfile* printer = settings_->Printer();
    const Core::IPrinterLanguage* language = printer ? Core::PrinterLanguages::Find(printer->LanguageId) : nullptr;
    if (!language) {
        // Nothing compiled: nothing may be sent, and no earlier result may pass for this one.
        SetText(code_, QString(), &PrintViewModel::CodeChanged);
        SetText(summary_, QString(), &PrintViewModel::SummaryChanged);
        toSend_ = {};
        lastResult_.reset();
        storeFirst_ = false;
        SetText(storageNote_, QString(), &PrintViewModel::StorageNoteChanged);
        Notify(&PrintViewModel::IsStorageModeChanged);
        return std::nullopt;
    }

    // Comes before measuring and compiling because both are given document_, which must already
    // hold the chosen speed and darkness.
    settings_->ApplyDefaults();
    // The page compiles only what it shows; the send makes the whole job part by part.
    if (std::optional<Core::PrintJob> shown = ShownPart(*language, job)) {
        job = std::move(*shown);
        codeIsPartial_ = true;
    }
    return PendingCompile{language, std::move(job), std::move(counted), large, std::move(marked)};
}

// Returns a smaller job when the code would exceed the room, or no value when the job can be
// compiled as it is. The room is a quarter of the memory budget, capped at MostCompiled: a budget
// of 400 leaves 100 unless MostCompiled is lower.
std::optional<Core::PrintJob> PrintViewModel::ShownPart(const Core::IPrinterLanguage& language,
                                                        const Core::PrintJob& job) const
{
    const int64_t room = std::min(parts_.Compile.MemoryBudget / 4, MostCompiled);
    Core::JobCompiler::JobSize size = Core::JobCompiler::Measure(language, document_, job, parts_.Compile, room);
    // The first measure is given the room as a limit; a size above it is measured again without
    // one, and that second size decides.
    if (size.Of(document_, job) > room) size = Core::JobCompiler::Measure(language, document_, job, parts_.Compile);
    if (size.Of(document_, job) <= room) return std::nullopt;
    // The first labels measured together, of the first record that prints.
    Core::PrintJobChange change;
    change.Copies = 1;
    change.Sets = 1;
    if (Core::RecordCompiler::IsRecordJob(document_, job)) {
        // Records with 0 copies print nothing, so the first one above 0 is shown, cut to Unit: 500
        // copies with a Unit of 64 become 64. If none prints, the caller keeps the job unchanged.
        const auto first = std::find_if(job.Records()->begin(), job.Records()->end(),
                                        [](const Core::PrintRecord& r) { return r.Copies > 0; });
        if (first == job.Records()->end()) return std::nullopt;
        Core::PrintRecord record = *first;
        record.Copies = std::min(record.Copies, size.Unit);
        change.Records = std::vector<Core::PrintRecord>{std::move(record)};
    } else {
        // A quantity of 1000 with a Unit of 50 becomes 50; one below 1 is first raised to 1.
        change.Quantity = std::min(std::max(job.Quantity(), 1), size.Unit);
        change.KeepRecords = true;
    }
    return job.With(std::move(change));
}

// The worker calls this too, so it must work from its arguments alone and not touch the page's
// members.
int32_t PrintViewModel::LargeJobPages(const Core::LabelDocument& document, const Core::PrintJob& counted)
{
    // With one label a page, 100000 labels and 3 copies give 300000 pages. The product is made in
    // 64 bits and capped, since 1000000 labels with 9999 copies would pass the 32-bit range. Sets
    // are left out here because UpdateRowsText multiplies by them.
    if (Core::PrintLayout::CellsPerPage(document.Setup) == 1) {
        // One label a page: the pages are the labels, counted without copying the records again.
        return static_cast<int32_t>(std::min<int64_t>(int64_t{Core::RecordCompiler::TotalLabels(document, counted)}
                                                          * Core::JobCompiler::Clamped(counted.Copies()),
                                                      INT32_MAX));
    }
    const auto [countedDocument, countedJob] = Core::JobCompiler::Expand(document, counted);
    return Core::JobCompiler::Pages(countedDocument, countedJob);
}

// Second half of a rebuild. The printer chosen now must be the one PrepareRebuild saw: the direct
// path runs straight on, and the worker path compares generations first.
void PrintViewModel::FinishRebuild(const PendingCompile& pending, Core::CompileResult compiled)
{
    const bool large = pending.Large;
    const Core::PrintJob& counted = pending.Counted;
    const PrinterProfile* printer = settings_->Printer();
    lastResult_ = std::move(compiled);
    // Records with 0 copies are left out of the corrected number: of 5000 marked records with 20
    // at 0 copies, 4980 are reported.
    if ((large || codeIsPartial_) && counted.Records())
        // The count the compile of the first records gave is not the job's.
        for (Core::PrintWarning& warning : lastResult_->Warnings)
            if (warning.Code == Core::WarningCode::DataRecords)
                warning.Argument = QString::number(std::count_if(counted.Records()->begin(), counted.Records()->end(),
                                                                 [](const auto& r) { return r.Copies > 0; }));
    const Core::CompileResult& result = *lastResult_;
    const QString storedPath = StoredPath();
    // The format is sent along unless the store already knows this format under this printer and
    // path. Without a store nothing is known, so it goes along each time.
    storeFirst_ = result.StoredFormat.has_value()
        && !(storedFormats_ && storedFormats_->IsStored(printer->Name, storedPath, *result.StoredFormat));

    toSend_ = Core::PrinterTalk::CodeToSend(*pending.Language, result,
                                            storeFirst_ ? Core::StorageForm::StoreAndPrint : Core::StorageForm::Recall);
    // Reads lastResult_, toSend_ and storeFirst_, so these must be set before the call.
    ShowCompiledTexts();
    Notify(&PrintViewModel::IsStorageModeChanged);

    const std::vector<Core::PrintWarning> merged = Core::LabelValidator::Merge(
        Core::LabelValidator::Validate(document_, printer->Dpi, parts_.Compile.Renderer.get()), result.Warnings);
    // Nothing marked is told by the print check once the records are in; while they are read, not at all.
    const bool dropNoRecords =
        HasDataSource() && ((records_->Table() && records_->MarkedCount() == 0) || records_->IsLoadingRecords());
    for (const Core::PrintWarning& warning : merged)
        if (!(dropNoRecords && warning.Code == Core::WarningCode::DataNoRecords)) warnings_.Append(warning);
    Notify(&PrintViewModel::WarningSummaryChanged);
}

// RefreshTexts calls this as well, to put the same result into a new language. Without a printer
// language or a result it leaves the texts as they are.
void PrintViewModel::ShowCompiledTexts()
{
    const PrinterProfile* printer = settings_->Printer();
    const Core::IPrinterLanguage* language = printer ? Core::PrinterLanguages::Find(printer->LanguageId) : nullptr;
    if (!language || !lastResult_) return;
    const Core::CompileResult& result = *lastResult_;
    QString text = toSend_.Text;
    const Texts& texts = Texts::Current();
    // Shortens the shown text only; toSend_ keeps its code. The right side is complete before text
    // is overwritten, so the size in it is still the full one: 250 characters over the limit are
    // reported as 250.
    if (text.size() > MaxCodeCharacters)
        text = text.left(MaxCodeCharacters) + QLatin1Char('\n')
            + texts.Format(QStringLiteral("PrintCodeTruncated"),
                           static_cast<qlonglong>(text.size() - MaxCodeCharacters));
    SetText(code_, text, &PrintViewModel::CodeChanged);
    SetText(summary_,
            texts.Format(QStringLiteral("PrintSummary"), language->DisplayName(), printer->Dpi,
                         printer->ConnectionText(), static_cast<qlonglong>(toSend_.Bytes.size())),
            &PrintViewModel::SummaryChanged);
    QString note;
    if (result.StoredFormat)
        note = texts.Format(storeFirst_ ? QStringLiteral("PrintStorageFirst") : QStringLiteral("PrintStorageRecall"),
                            StoredPath());
    SetText(storageNote_, note, &PrintViewModel::StorageNoteChanged);
}

void PrintViewModel::UpdateRowsText(const Core::PrintJob& job, int32_t pages)
{
    rowsPages_ = pages;
    const Core::LabelSetup& setup = document_.Setup;
    const Texts& texts = Texts::Current();
    const int32_t width = Core::PrintLayout::PageWidth(setup);
    const PrinterProfile* printer = settings_->Printer();
    // A printer without a stated maximum is not reported as too narrow, and a page exactly as wide
    // as the maximum still fits.
    const bool tooWide = printer && printer->MaxPrintWidth && *printer->MaxPrintWidth < width;
    SetIsTooWide(tooWide);
    SetText(tooWideText_,
            tooWide ? texts.Format(QStringLiteral("PrintTooWide"), PrintSettingsViewModel::Millimetres(width, "0.0"),
                                   PrintSettingsViewModel::Millimetres(*printer->MaxPrintWidth, "0.#"))
                    : QString(),
            &PrintViewModel::TooWideTextChanged);

    const int32_t cells = Core::PrintLayout::CellsPerPage(setup);
    const int64_t labels = Core::RecordCompiler::TotalLabels(document_, job);
    const int64_t copies = Core::JobCompiler::Clamped(job.Copies());
    const int64_t sets = Core::JobCompiler::Clamped(job.Sets());
    // Needs 64 bits: 99999 labels with 9999 copies and 9999 sets come to almost ten million
    // million.
    const int64_t printed = labels * copies * sets;
    SetText(labelsToPrintText_,
            HasDataSource() ? texts.Format(QStringLiteral("PrintLabelsToPrint"),
                                           texts.Culture().toString(static_cast<qlonglong>(printed)))
                            : QString(),
            &PrintViewModel::LabelsToPrintTextChanged);

    // A sheet's labels fill whole sheets; a roll's fill rows across it.
    const bool sheet = setup.Media == Core::MediaKind::Sheet;
    QString rows;
    // For one copy and one set with one label a page, the text stays empty, as the pages would
    // only repeat the labels.
    if (job.Copies() <= 1 && job.Sets() <= 1) {
        if (cells != 1)
            rows = texts.Format(sheet ? QStringLiteral("PrintSheetsText") : QStringLiteral("PrintRowsText"),
                                static_cast<qlonglong>(labels), pages);
    } else if (cells == 1) {
        rows =
            texts.Format(QStringLiteral("PrintTotalText"), static_cast<qlonglong>(labels),
                         static_cast<qlonglong>(copies), static_cast<qlonglong>(sets), static_cast<qlonglong>(printed));
    } else {
        // The page count is for one set, so 4 pages and 3 sets show 12.
        rows =
            texts.Format(sheet ? QStringLiteral("PrintTotalSheetsText") : QStringLiteral("PrintTotalRowsText"),
                         static_cast<qlonglong>(labels), static_cast<qlonglong>(copies), static_cast<qlonglong>(sets),
                         static_cast<qlonglong>(printed), static_cast<qlonglong>(int64_t{pages} * sets));
    }
    SetText(rowsText_, rows, &PrintViewModel::RowsTextChanged);
}

// The worker's form of Rebuild. PrepareRebuild runs on the caller's thread before the first wait;
// the worker then gets its own document, table and options and no pointer to the page. The answer
// is true with the counted job once the result is shown, and false when there was nothing to
// compile, the page is gone or a newer state took over.
QCoro::Task<PrintRebuilt> PrintViewModel::RebuildOffThreadAsync()
{
    std::optional<PendingCompile> pending = PrepareRebuild(true);
    if (!pending) co_return PrintRebuilt{};
    // Read after PrepareRebuild, which raises it; a number taken earlier would not match after the
    // wait.
    const uint64_t generation = jobGeneration_;
    QPointer<PrintViewModel> alive(this);
    struct Made {
        Core::PrintJob Counted;
        int32_t Pages = 0;
        Core::CompileResult Result;
    };
    // Handed back shared: the answer of a future is copied, and a counted job holds a record a row.
    QFuture<std::shared_ptr<Made>> making = QtConcurrent::run(
        [language = pending->Language, document = document_, job = std::move(pending->Job),
         counted = std::move(pending->Counted), marked = std::move(pending->Marked), large = pending->Large,
         binding = document_.DataSource, table = records_->Table(), options = parts_.Compile]() mutable {
            auto made = std::make_shared<Made>();
            if (large && binding && table) {
                Core::PrintJobChange change;
                // The full records are made here from the marked rows for counting, while job
                // still holds the shortened part that is compiled for the page.
                change.Records = PrintRecordsViewModel::CountedRecords(*binding, *table, marked);
                made->Counted = counted.With(std::move(change));
                made->Pages = LargeJobPages(document, made->Counted);
            } else {
                made->Counted = std::move(counted);
            }
            made->Result = Core::JobCompiler::Compile(*language, document, job, options);
            return made;
        });
    const std::shared_ptr<Made> made = co_await making;
    // The pointer is tested first, because reading jobGeneration_ needs a living page. Members may
    // be changed only past this check.
    if (!alive || generation != jobGeneration_) co_return PrintRebuilt{false, std::nullopt};
    // Filled in before FinishRebuild, which takes the record count for its warning from Counted.
    pending->Counted = std::move(made->Counted);
    if (pending->Large) UpdateRowsText(pending->Counted, made->Pages);
    FinishRebuild(*pending, std::move(made->Result));
    co_return PrintRebuilt{true, std::move(pending->Counted)};
}

void PrintViewModel::ShowWarnings(const std::vector<Core::PrintWarning>& warnings)
{
    warnings_.Clear();
    for (const Core::PrintWarning& warning : warnings) warnings_.Append(warning);
    Notify(&PrintViewModel::WarningSummaryChanged);
}

void PrintViewModel::ResetAfterPrint()
{
    // Kept aside because PrepareRebuild empties the status during the Rebuild below.
    const QString status = send_->Status();
    // The number of labels, copies and sets stay as the user set them; the marked records went.
    suspendRebuild_ = true;
    try {
        // A rebuild asked for while the marks are being cleared stops early in PrepareRebuild; the
        // single call after the flag is reset does the work.
        records_->ClearMarksAndSearch();
    } catch (...) {
        // If the flag stayed set after a failure, later rebuilds would keep stopping in
        // PrepareRebuild.
        suspendRebuild_ = false;
        throw;
    }
    suspendRebuild_ = false;
    Rebuild();
    // Restored after Rebuild. Even on the worker path PrepareRebuild has already run by then,
    // since the coroutine runs up to its first wait before returning.
    send_->SetStatus(status, false);
}

void PrintViewModel::Leave()
{
    records_->StopReload();
}

// ---- Warnings

Command* PrintViewModel::ShowObjectCommand()
{
    // The parameter is a row of warnings_. The row is checked at the time of the call because
    // rebuilds replace the list; a value that is no number or lies outside it does nothing.
    return LazyCommand(showObject_, this, [this](const QVariant& parameter) {
        bool ok = false;
        const int row = parameter.toInt(&ok);
        if (ok && row >= 0 && row < static_cast<int>(warnings_.Items().size()))
            ShowObject(&warnings_.Items()[static_cast<size_t>(row)]);
    });
}

// Null and warnings without an object name ask for nothing.
void PrintViewModel::ShowObject(const Core::PrintWarning* warning)
{
    if (warning && warning->ObjectName && !warning->ObjectName->isEmpty()) emit ObjectRequested(*warning->ObjectName);
}

}  // namespace TarelBarcode::UI::ViewModels
