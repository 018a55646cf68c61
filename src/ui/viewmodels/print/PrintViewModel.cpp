#include "ui/viewmodels/print/PrintViewModel.h"

#include "app/localization/Texts.h"
#include "core/editing/LabelValidator.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/PrinterLanguages.h"
#include "core/languages/RecordCompiler.h"
#include "core/languages/ZplCompiler.h"
#include "core/values/PromptCheck.h"
#include "data/DataService.h"
#include "ui/viewmodels/common/Rounding.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::PrinterProfile;

namespace {

const char* const FillOrderKeys[] = {"OrderHTopLeft", "OrderHTopRight", "OrderHBottomLeft", "OrderHBottomRight",
                                     "OrderVTopLeft", "OrderVTopRight", "OrderVBottomLeft", "OrderVBottomRight"};

int32_t ClampedCount(const PrintViewModel::OptionalDecimal& value, int64_t hi)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value.value_or(Core::Decimal(1)).ToInt64Clamped(1, hi), 1, hi));
}

// Millimetres in the system's own culture, as the roll texts show them.
QString Millimetres(int64_t micrometres, const char* pattern)
{
    const double mm = static_cast<double>(micrometres) / 1000.0;
    if (QLatin1String(pattern) == QLatin1String("0.#")) {
        QString text = QLocale::system().toString(mm, 'f', 1);
        const QString zero = QLocale::system().decimalPoint() + QLatin1Char('0');
        if (text.endsWith(zero)) text.chop(zero.size());
        return text;
    }
    return QLocale::system().toString(mm, 'f', 1);
}

}  // namespace

// ---- Prompt items

PromptItem::PromptItem(QString name, QString label, const Core::Variable& variable, QString value, QObject* parent)
    : ObservableObject(parent),
      name_(std::move(name)),
      label_(std::move(label)),
      variable_(Core::CloneOf(variable)),
      value_(std::move(value))
{}

bool PromptItem::IsCounter() const
{
    return dynamic_cast<const Core::CounterVariable*>(variable_.get()) != nullptr;
}

void PromptItem::SetError(const QString& error)
{
    if (SetProperty(error_, error, &PromptItem::ErrorChanged)) Notify(&PromptItem::HasErrorChanged);
}

QString PromptItem::Validate() const
{
    std::optional<Core::PromptProblem> problem;
    if (IsCounter())
        problem = Core::PromptCheck::CounterStart(value_);
    else if (const auto* keyboard = dynamic_cast<const Core::KeyboardInputVariable*>(variable_.get()))
        problem = Core::PromptCheck::Keyboard(*keyboard, value_);
    if (!problem) return {};
    const Texts& texts = Texts::Current();
    return problem->Argument ? texts.Format(problem->Key, *problem->Argument) : texts[problem->Key];
}

// ---- Construction

PrintViewModel::PrintViewModel(Core::LabelDocument& document, const std::vector<PrinterProfile>& profiles,
                               const PrinterProfile* selected, Services::StoredFormats* storedFormats,
                               Data::DataAccess* data, PrintPageServices parts, QObject* parent)
    : ObservableObject(parent),
      document_(document),
      storedFormats_(storedFormats),
      data_(data),
      parts_(std::move(parts))
{
    const Texts& texts = Texts::Current();
    for (const char* key : FillOrderKeys) fillOrders_.append(texts[QString::fromLatin1(key)]);
    progress_ = new PrintProgressViewModel(this);
    markHook_ = std::make_shared<std::function<void(RecordRow*)>>([this](RecordRow* row) { OnRecordMarked(row); });
    for (const PrinterProfile& profile : profiles) printers_.Append(profile);

    const Core::PrintDefaults& defaults = document_.PrintDefaults;
    useDarkness_ = defaults.Darkness.has_value();
    darkness_ = Core::Decimal(defaults.Darkness.value_or(15));
    useSpeed_ = defaults.Speed.has_value();
    speed_ = Core::Decimal(defaults.Speed.value_or(4));

    for (const auto& variable : document_.Variables) {
        PromptItem* item = nullptr;
        if (const auto* keyboard = dynamic_cast<const Core::KeyboardInputVariable*>(variable.get())) {
            if (!keyboard->PromptAtPrint) continue;
            const QString label =
                keyboard->PromptText && !keyboard->PromptText->isEmpty() ? *keyboard->PromptText : keyboard->Name;
            item = new PromptItem(keyboard->Name, label, *keyboard, keyboard->InitialValue.value_or(QString()), this);
        } else if (const auto* counter = dynamic_cast<const Core::CounterVariable*>(variable.get())) {
            item = new PromptItem(counter->Name, texts.Format(QStringLiteral("PrintCounterStart"), counter->Name),
                                  *counter, QString::number(counter->InitialValue), this);
        }
        if (!item) continue;
        connect(item, &PromptItem::ValueChanged, this, [this, item] { OnPromptChanged(item); });
        prompts_.append(item);
    }

    for (qsizetype i = 0; i < printers_.Count(); ++i) {
        if (selected ? printers_.At(i).Name == selected->Name : true) {
            printerIndex_ = static_cast<int>(i);
            break;
        }
    }

    // The text service announces nothing but a language switch.
    connect(&Texts::Current(), &Texts::LanguageChanged, this, &PrintViewModel::RefreshTexts);

    if (HasDataSource()) LoadRecordsAsync();
}

void PrintViewModel::RefreshTexts()
{
    const Texts& texts = Texts::Current();
    QStringList orders;
    for (const char* key : FillOrderKeys) orders.append(texts[QString::fromLatin1(key)]);
    if (orders != fillOrders_) {
        fillOrders_ = orders;
        Notify(&PrintViewModel::FillOrdersChanged);
    }
    for (PromptItem* item : prompts_) {
        if (item->IsCounter()) item->SetLabel(texts.Format(QStringLiteral("PrintCounterStart"), item->Name()));
        if (item->HasError()) item->SetError(item->Validate());
    }
    UpdateRowsText(PrinterJobOrDefault(), rowsPages_);
    ShowCompiledTexts();
    UpdateCaption();
    if (remakeRecordsStatus_)
        SetProperty(recordsStatus_, remakeRecordsStatus_(), &PrintViewModel::RecordsStatusChanged);
    else
        UpdateRecordsStatus();
    // Texts made on every read.
    for (auto changed : {&PrintViewModel::CopiesTextChanged, &PrintViewModel::WarningSummaryChanged,
                         &PrintViewModel::ZoomTextChanged, &PrintViewModel::RollWidthTextChanged})
        Notify(changed);
    // The warnings' texts are made by whoever shows them: the same rows announced again.
    warnings_.Refresh();
}

PrintViewModel::~PrintViewModel()
{
    // A job still being made stops with the page; the worker holds only its own copies.
    if (sending_) sending_->Cancel.Cancel();
    *markHook_ = nullptr;
    records_.clear();
    DisposeRows(std::move(loaded_), std::move(texts_));
}

QDateTime PrintViewModel::Now() const
{
    return parts_.Now ? parts_.Now() : QDateTime::currentDateTime();
}

// ---- Printer

const PrinterProfile* PrintViewModel::Printer() const
{
    return printerIndex_ >= 0 && printerIndex_ < printers_.Count() ? &printers_.At(printerIndex_) : nullptr;
}

void PrintViewModel::SetPrinter(const PrinterProfile* profile)
{
    int index = -1;
    for (qsizetype i = 0; profile && i < printers_.Count(); ++i)
        if (&printers_.At(i) == profile) index = static_cast<int>(i);
    SetPrinterIndex(index);
}

void PrintViewModel::SetPrinterIndex(int index)
{
    if (index < -1 || index >= printers_.Count()) index = -1;
    if (index == printerIndex_) return;
    printerIndex_ = index;
    Rebuild();
    Notify(&PrintViewModel::PrinterChanged);
    NotifyPrintCommands();
}

void PrintViewModel::ReloadPrinters(const std::vector<PrinterProfile>& profiles, const PrinterProfile* selected)
{
    // The selected profile may live in the list being replaced.
    const std::optional<QString> wanted = selected ? std::optional<QString>(selected->Name) : std::nullopt;
    printerIndex_ = -1;
    printers_.Clear();
    for (const PrinterProfile& profile : profiles) printers_.Append(profile);
    Notify(&PrintViewModel::PrintersChanged);
    Notify(&PrintViewModel::HasPrintersChanged);
    int index = printers_.Count() > 0 ? 0 : -1;
    for (qsizetype i = 0; wanted && i < printers_.Count(); ++i)
        if (printers_.At(i).Name == *wanted) {
            index = static_cast<int>(i);
            break;
        }
    // The old row is gone, so the choice counts as new even at the same index.
    printerIndex_ = -2;
    SetPrinterIndex(index);
    if (printerIndex_ == -2) printerIndex_ = -1;
}

// ---- Settings

void PrintViewModel::SetQuantity(const OptionalDecimal& value)
{
    SetJobSetting(quantity_, value, &PrintViewModel::QuantityChanged);
}

void PrintViewModel::SetCopies(const OptionalDecimal& value)
{
    SetJobSetting(copies_, value, &PrintViewModel::CopiesChanged);
}

void PrintViewModel::SetSets(const OptionalDecimal& value)
{
    SetJobSetting(sets_, value, &PrintViewModel::SetsChanged);
}

void PrintViewModel::SetSpeed(const OptionalDecimal& value)
{
    SetJobSetting(speed_, value, &PrintViewModel::SpeedChanged);
}

void PrintViewModel::SetDarkness(const OptionalDecimal& value)
{
    SetJobSetting(darkness_, value, &PrintViewModel::DarknessChanged);
}

void PrintViewModel::SetUseSpeed(bool value)
{
    SetJobSetting(useSpeed_, value, &PrintViewModel::UseSpeedChanged);
}

void PrintViewModel::SetUseDarkness(bool value)
{
    SetJobSetting(useDarkness_, value, &PrintViewModel::UseDarknessChanged);
}

int32_t PrintViewModel::CurrentQuantity() const
{
    return ClampedCount(quantity_, 99999);
}

int32_t PrintViewModel::CurrentCopies() const
{
    return ClampedCount(copies_, 9999);
}

int32_t PrintViewModel::CurrentSets() const
{
    return ClampedCount(sets_, 9999);
}

bool PrintViewModel::AsksQuantity() const
{
    return !document_.DataSource || document_.DataSource->CopiesMode == Core::DataCopiesMode::SameRecord;
}

QString PrintViewModel::CopiesText() const
{
    if (!document_.DataSource) return {};
    const Core::DataSourceBinding& binding = *document_.DataSource;
    const Texts& texts = Texts::Current();
    if (binding.CopiesMode == Core::DataCopiesMode::Fixed)
        return texts.Format(QStringLiteral("PrintCopiesFixed"), binding.Copies);
    if (binding.CopiesMode == Core::DataCopiesMode::FromField)
        return texts.Format(QStringLiteral("PrintCopiesField"),
                            binding.QuantityField && !binding.QuantityField->isEmpty() ? *binding.QuantityField
                                                                                       : QStringLiteral("—"));
    return {};
}

QString PrintViewModel::StoredPath() const
{
    return Core::ZplCompiler::StoredPath(document_.Storage, document_.Name);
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
    if (errors == 0 && warnings == 0) return {};
    return Texts::Current().Format(QStringLiteral("PrintCheckSummary"), errors, warnings);
}

void PrintViewModel::SetStatus(const QString& text, bool isError)
{
    SetStatusIsError(isError);
    SetStatusText(text);
}

void PrintViewModel::SetIsBusy(bool value)
{
    if (!SetProperty(isBusy_, value, &PrintViewModel::IsBusyChanged)) return;
    NotifyPrintCommands();
}

void PrintViewModel::SetIsTooWide(bool value)
{
    if (!SetProperty(isTooWide_, value, &PrintViewModel::IsTooWideChanged)) return;
    NotifyPrintCommands();
}

void PrintViewModel::SetLoadingCount(int count)
{
    const bool was = IsLoadingRecords();
    pendingLoads_ = std::max(0, count);
    if (was == IsLoadingRecords()) return;
    Notify(&PrintViewModel::IsLoadingRecordsChanged);
    NotifyPrintCommands();
}

bool PrintViewModel::CanPrint() const
{
    return Printer() && !isBusy_ && !IsLoadingRecords() && !isTooWide_;
}

void PrintViewModel::NotifyPrintCommands()
{
    if (print_) print_->NotifyCanExecuteChanged();
    if (storeFormat_) storeFormat_->NotifyCanExecuteChanged();
}

// ---- Jobs

Core::TextMap PrintViewModel::PromptValues() const
{
    Core::TextMap values;
    for (const PromptItem* item : prompts_) values.insert_or_assign(item->Name(), item->Value());
    return values;
}

Core::PrintJobSettings PrintViewModel::PageSettings(int32_t dpi, bool withRecords) const
{
    Core::PrintJobSettings settings;
    settings.Quantity = CurrentQuantity();
    settings.Copies = CurrentCopies();
    settings.Sets = CurrentSets();
    settings.Dpi = dpi;
    settings.FixedTime = Now();
    settings.Values = PromptValues();
    if (withRecords) settings.Records = JobRecords();
    return settings;
}

Core::PrintJob PrintViewModel::JobWithoutRecords() const
{
    const PrinterProfile* printer = Printer();
    Core::PrintJobSettings settings = PageSettings(printer ? printer->Dpi : document_.Printer.Dpi, false);
    if (printer) settings.PrinterHasRfid = printer->HasRfid;
    Core::PrintJob job(std::move(settings));
    if (!printer || !reservedStarts_) return job;
    return Core::GlobalCounters::WithStarts(job, *reservedStarts_);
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
    if (!reservedStarts_) return job;
    return Core::GlobalCounters::WithStarts(job, *reservedStarts_);
}

Core::PrintJob PrintViewModel::PrinterJobOrDefault() const
{
    if (const PrinterProfile* printer = Printer()) return CurrentJob(*printer);
    return Core::PrintJob(PageSettings(document_.Printer.Dpi));
}

void PrintViewModel::ApplyDefaults()
{
    Core::PrintDefaults& defaults = document_.PrintDefaults;
    const Core::PrintDefaults before = defaults;
    defaults.Darkness = useDarkness_
        ? std::optional<int32_t>(static_cast<int32_t>(darkness_.value_or(Core::Decimal(15)).ToInt64Clamped(0, 30)))
        : std::nullopt;
    defaults.Speed = useSpeed_
        ? std::optional<int32_t>(static_cast<int32_t>(speed_.value_or(Core::Decimal(4)).ToInt64Clamped(1, 14)))
        : std::nullopt;
    if (defaults.Darkness != before.Darkness || defaults.Speed != before.Speed) emit DocumentEdited();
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
    if (const std::optional<PendingCompile> pending = PrepareRebuild())
        FinishRebuild(*pending,
                      Core::JobCompiler::Compile(*pending->Language, document_, pending->Job, parts_.Compile));
}

std::optional<PrintViewModel::PendingCompile> PrintViewModel::PrepareRebuild(bool countOnWorker)
{
    ++jobGeneration_;
    warnings_.Clear();
    Notify(&PrintViewModel::ErrorCountChanged);
    Notify(&PrintViewModel::WarningSummaryChanged);
    if (suspendRebuild_) return std::nullopt;
    errorsConfirmed_ = largeConfirmed_ = notReadyAcknowledged_ = false;
    SetStatusText(QString());

    // The counts are the whole job's; the preview and the compile see its first records only.
    const bool large = IsLargeJob();
    countOnWorker = countOnWorker && large;
    std::vector<int32_t> marked;
    Core::PrintJob counted = countOnWorker ? JobWithoutRecords() : PrinterJobOrDefault();
    Core::PrintJob job;
    if (countOnWorker) {
        marked = SelectedIndexes();
        const std::vector<int32_t> first(marked.begin(),
                                         marked.begin() + std::min<std::ptrdiff_t>(marked.size(), PreviewRecords));
        Core::PrintJobChange change;
        change.Records = Data::DataService::ToRecords(*document_.DataSource, *loadedTable_, first, CurrentQuantity());
        job = counted.With(std::move(change));
    } else {
        job = ShownJob(counted);
    }
    // Counted on a worker, the pages come with the records.
    int32_t pages = large && !countOnWorker ? LargeJobPages(document_, counted) : 0;
    auto [expandedDocument, expandedJob] = Core::JobCompiler::Expand(document_, job);
    if (!large) pages = Core::JobCompiler::Pages(expandedDocument, expandedJob);
    RefreshPreview(std::move(expandedDocument), std::move(expandedJob));
    if (!countOnWorker) UpdateRowsText(counted, pages);
    codeIsPartial_ = large;

    const PrinterProfile* printer = Printer();
    const Core::IPrinterLanguage* language = printer ? Core::PrinterLanguages::Find(printer->LanguageId) : nullptr;
    if (!language) {
        // Nothing compiled: nothing may be sent, and no earlier result may pass for this one.
        SetText(code_, QString(), &PrintViewModel::CodeChanged);
        SetText(summary_, QString(), &PrintViewModel::SummaryChanged);
        sendBytes_.clear();
        lastResult_.reset();
        storeFirst_ = false;
        SetText(storageNote_, QString(), &PrintViewModel::StorageNoteChanged);
        Notify(&PrintViewModel::IsStorageModeChanged);
        return std::nullopt;
    }

    ApplyDefaults();
    return PendingCompile{language, std::move(job), std::move(counted), large, std::move(marked)};
}

int32_t PrintViewModel::LargeJobPages(const Core::LabelDocument& document, const Core::PrintJob& counted)
{
    if (Core::PrintLayout::CellsPerPage(document.Setup) == 1) {
        // One label a page: the pages are the labels, counted without copying the records again.
        return static_cast<int32_t>(std::min<int64_t>(int64_t{Core::RecordCompiler::TotalLabels(document, counted)}
                                                          * Core::JobCompiler::Clamped(counted.Copies()),
                                                      INT32_MAX));
    }
    const auto [countedDocument, countedJob] = Core::JobCompiler::Expand(document, counted);
    return Core::JobCompiler::Pages(countedDocument, countedJob);
}

void PrintViewModel::FinishRebuild(const PendingCompile& pending, Core::CompileResult compiled)
{
    const bool large = pending.Large;
    const Core::PrintJob& counted = pending.Counted;
    const PrinterProfile* printer = Printer();
    lastResult_ = std::move(compiled);
    if (large)
        // The count the compile of the first records gave is not the job's.
        for (Core::PrintWarning& warning : lastResult_->Warnings)
            if (warning.Code == Core::WarningCode::DataRecords)
                warning.Argument = QString::number(std::count_if(counted.Records()->begin(), counted.Records()->end(),
                                                                 [](const auto& r) { return r.Copies > 0; }));
    const Core::CompileResult& result = *lastResult_;
    const QString storedPath = StoredPath();
    storeFirst_ = result.StoredFormat.has_value()
        && !(storedFormats_ && storedFormats_->IsStored(printer->Name, storedPath, *result.StoredFormat));

    if (!result.StoredFormat)
        sendBytes_ = result.Data;
    else if (storeFirst_)
        sendBytes_ = result.Text.toUtf8();
    else
        sendBytes_ = result.Recall.value_or(QString()).toUtf8();
    ShowCompiledTexts();
    Notify(&PrintViewModel::IsStorageModeChanged);

    const std::vector<Core::PrintWarning> merged =
        Core::LabelValidator::Merge(Core::LabelValidator::Validate(document_, printer->Dpi), result.Warnings);
    // Nothing marked is told by the print check once the records are in; while they are read, not at all.
    const bool dropNoRecords = HasDataSource() && ((loadedTable_ && marked_ == 0) || IsLoadingRecords());
    for (const Core::PrintWarning& warning : merged)
        if (!(dropNoRecords && warning.Code == Core::WarningCode::DataNoRecords)) warnings_.Append(warning);
    Notify(&PrintViewModel::ErrorCountChanged);
    Notify(&PrintViewModel::WarningSummaryChanged);
}

void PrintViewModel::ShowCompiledTexts()
{
    const PrinterProfile* printer = Printer();
    const Core::IPrinterLanguage* language = printer ? Core::PrinterLanguages::Find(printer->LanguageId) : nullptr;
    if (!language || !lastResult_) return;
    const Core::CompileResult& result = *lastResult_;
    QString text = !result.StoredFormat || storeFirst_ ? result.Text : result.Recall.value_or(QString());
    const Texts& texts = Texts::Current();
    if (text.size() > MaxCodeCharacters)
        text = text.left(MaxCodeCharacters) + QLatin1Char('\n')
            + texts.Format(QStringLiteral("PrintCodeTruncated"),
                           static_cast<qlonglong>(text.size() - MaxCodeCharacters));
    SetText(code_, text, &PrintViewModel::CodeChanged);
    SetText(summary_,
            texts.Format(QStringLiteral("PrintSummary"), language->DisplayName(), printer->Dpi,
                         printer->ConnectionText(), static_cast<qlonglong>(sendBytes_.size())),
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
    const PrinterProfile* printer = Printer();
    const bool tooWide = printer && printer->MaxPrintWidth && *printer->MaxPrintWidth < width;
    SetIsTooWide(tooWide);
    SetText(tooWideText_,
            tooWide ? texts.Format(QStringLiteral("PrintTooWide"), Millimetres(width, "0.0"),
                                   Millimetres(*printer->MaxPrintWidth, "0.#"))
                    : QString(),
            &PrintViewModel::TooWideTextChanged);

    const int32_t cells = Core::PrintLayout::CellsPerPage(setup);
    const int64_t labels = Core::RecordCompiler::TotalLabels(document_, job);
    const int64_t copies = Core::JobCompiler::Clamped(job.Copies());
    const int64_t sets = Core::JobCompiler::Clamped(job.Sets());
    const int64_t printed = labels * copies * sets;
    SetText(labelsToPrintText_,
            HasDataSource() ? texts.Format(QStringLiteral("PrintLabelsToPrint"),
                                           texts.Culture().toString(static_cast<qlonglong>(printed)))
                            : QString(),
            &PrintViewModel::LabelsToPrintTextChanged);

    QString rows;
    if (job.Copies() <= 1 && job.Sets() <= 1) {
        if (cells != 1) rows = texts.Format(QStringLiteral("PrintRowsText"), static_cast<qlonglong>(labels), pages);
    } else if (cells == 1) {
        rows =
            texts.Format(QStringLiteral("PrintTotalText"), static_cast<qlonglong>(labels),
                         static_cast<qlonglong>(copies), static_cast<qlonglong>(sets), static_cast<qlonglong>(printed));
    } else {
        rows = texts.Format(QStringLiteral("PrintTotalRowsText"), static_cast<qlonglong>(labels),
                            static_cast<qlonglong>(copies), static_cast<qlonglong>(sets),
                            static_cast<qlonglong>(printed), static_cast<qlonglong>(int64_t{pages} * sets));
    }
    SetText(rowsText_, rows, &PrintViewModel::RowsTextChanged);
}

// ---- Roll settings

PrintViewModel::OptionalDecimal PrintViewModel::RollColumns() const
{
    return Core::Decimal(std::max(1, document_.Setup.Grid.Columns));
}

PrintViewModel::OptionalDecimal PrintViewModel::ColumnGap() const
{
    return MillimetresOf(document_.Setup.Grid.HorizontalGap);
}

PrintViewModel::OptionalDecimal PrintViewModel::LeftMargin() const
{
    return MillimetresOf(document_.Setup.Margins.Left);
}

bool PrintViewModel::HasColumns() const
{
    return document_.Setup.Grid.Columns >= 2 || document_.Setup.Grid.Rows > 1;
}

bool PrintViewModel::FillConsecutive() const
{
    return document_.Setup.Grid.Fill == Core::GridFill::Consecutive;
}

bool PrintViewModel::FillSame() const
{
    return document_.Setup.Grid.Fill == Core::GridFill::SameInRow;
}

int PrintViewModel::FillOrderIndex() const
{
    const Core::LabelGrid& grid = document_.Setup.Grid;
    return static_cast<int>(grid.StartCorner) + (grid.Direction == Core::FillDirection::Vertical ? 4 : 0);
}

namespace {

int32_t Micrometres(const PrintViewModel::OptionalDecimal& millimetres)
{
    const Core::Decimal mm = std::clamp(millimetres.value_or(Core::Decimal(0)), Core::Decimal(0), Core::Decimal(100));
    return NearestInt32(mm * Core::Decimal(1000));
}

}  // namespace

void PrintViewModel::SetRollColumns(const OptionalDecimal& value)
{
    const auto columns = static_cast<int32_t>(value.value_or(Core::Decimal(1)).ToInt64Clamped(1, 6));
    if (columns == document_.Setup.Grid.Columns) return;
    document_.Setup.Grid.Columns = columns;
    ColumnsChanged();
}

void PrintViewModel::SetColumnGap(const OptionalDecimal& value)
{
    const int32_t gap = Micrometres(value);
    if (gap == document_.Setup.Grid.HorizontalGap) return;
    document_.Setup.Grid.HorizontalGap = gap;
    ColumnsChanged();
}

void PrintViewModel::SetLeftMargin(const OptionalDecimal& value)
{
    const int32_t left = Micrometres(value);
    const Core::Margins& old = document_.Setup.Margins;
    if (left == old.Left) return;
    document_.Setup.Margins = Core::Margins(left, old.Top, old.Right, old.Bottom);
    ColumnsChanged();
}

void PrintViewModel::SetFillConsecutive(bool value)
{
    if (!value || FillConsecutive()) return;
    document_.Setup.Grid.Fill = Core::GridFill::Consecutive;
    ColumnsChanged();
}

void PrintViewModel::SetFillSame(bool value)
{
    if (!value || FillSame()) return;
    document_.Setup.Grid.Fill = Core::GridFill::SameInRow;
    ColumnsChanged();
}

void PrintViewModel::SetFillOrderIndex(int index)
{
    if (index < 0 || index > 7 || index == FillOrderIndex()) return;
    document_.Setup.Grid.Direction = index > 3 ? Core::FillDirection::Vertical : Core::FillDirection::Horizontal;
    document_.Setup.Grid.StartCorner = static_cast<Core::StartCorner>(index % 4);
    ColumnsChanged();
}

void PrintViewModel::ColumnsChanged()
{
    for (auto changed :
         {&PrintViewModel::RollColumnsChanged, &PrintViewModel::ColumnGapChanged, &PrintViewModel::LeftMarginChanged,
          &PrintViewModel::HasColumnsChanged, &PrintViewModel::FillConsecutiveChanged, &PrintViewModel::FillSameChanged,
          &PrintViewModel::FillOrderIndexChanged, &PrintViewModel::RollWidthTextChanged})
        Notify(changed);
    emit DocumentEdited();
    Rebuild();
}

QString PrintViewModel::RollWidthText() const
{
    const Core::LabelSetup& setup = document_.Setup;
    return Texts::Current().Format(
        QStringLiteral("PrintRollWidth"), Millimetres(Core::PrintLayout::PageWidth(setup), "0.0"),
        std::max(1, setup.Grid.Columns), Millimetres(Core::PrintLayout::PrintedWidth(setup), "0.0"),
        Millimetres(setup.Grid.HorizontalGap, "0.0"),
        Millimetres(static_cast<int64_t>(setup.Margins.Left) + setup.Margins.Right, "0.0"));
}

// ---- Commands

AsyncCommand* PrintViewModel::PrintCommand()
{
    return LazyCommand(
        print_, this, Keys{{QKeySequence(Qt::CTRL | Qt::Key_P)}}, [this](QVariant) { return PrintAsync(); },
        [this](const QVariant&) { return CanPrint(); });
}

AsyncCommand* PrintViewModel::StoreFormatCommand()
{
    return LazyCommand(
        storeFormat_, this, [this](QVariant) { return StoreFormatAsync(); },
        [this](const QVariant&) { return CanPrint(); });
}

Command* PrintViewModel::ManagePrintersCommand()
{
    return LazyCommand(
        managePrinters_, this, [this](const QVariant&) { ManagePrinters(); }, Command::Predicate());
}

Command* PrintViewModel::ShowObjectCommand()
{
    return LazyCommand(
        showObject_, this,
        [this](const QVariant& parameter) {
            bool ok = false;
            const int row = parameter.toInt(&ok);
            if (ok && row >= 0 && row < static_cast<int>(warnings_.Items().size()))
                ShowObject(&warnings_.Items()[static_cast<size_t>(row)]);
        },
        Command::Predicate());
}

void PrintViewModel::ShowObject(const Core::PrintWarning* warning)
{
    if (warning && warning->ObjectName && !warning->ObjectName->isEmpty()) emit ObjectRequested(*warning->ObjectName);
}

AsyncCommand* PrintViewModel::LoadRecordsCommand()
{
    return LazyCommand(
        loadRecords_, this, [this](QVariant) { return LoadRecordsAsync(); }, Command::Predicate());
}

Command* PrintViewModel::SelectRecordsCommand()
{
    return LazyCommand(
        selectRecords_, this,
        [this](const QVariant& parameter) {
            SelectRecords(parameter.isValid() && !parameter.isNull() ? std::optional<bool>(parameter.toBool())
                                                                     : std::nullopt);
        },
        Command::Predicate());
}

Command* PrintViewModel::FindScannedCommand()
{
    return LazyCommand(
        findScanned_, this, [this](const QVariant&) { FindScanned(); }, Command::Predicate());
}

AsyncCommand* PrintViewModel::ScanWithCameraCommand()
{
    return LazyCommand(
        scanWithCamera_, this, [this](QVariant) { return ScanWithCameraAsync(); }, Command::Predicate());
}

Command* PrintViewModel::ZoomInCommand()
{
    return LazyCommand(
        zoomIn_, this, [this](const QVariant&) { ZoomIn(); }, [this](const QVariant&) { return previewZoom_ < 6; });
}

Command* PrintViewModel::ZoomOutCommand()
{
    return LazyCommand(
        zoomOut_, this, [this](const QVariant&) { ZoomOut(); }, [this](const QVariant&) { return previewZoom_ > 0.5; });
}

Command* PrintViewModel::ZoomFitCommand()
{
    return LazyCommand(
        zoomFit_, this, [this](const QVariant&) { ZoomFit(); }, Command::Predicate());
}

Command* PrintViewModel::PreviewPreviousCommand()
{
    return LazyCommand(
        previewPrevious_, this, [this](const QVariant&) { PreviewPrevious(); },
        [this](const QVariant&) { return previewIndex_ > 0; });
}

Command* PrintViewModel::PreviewNextCommand()
{
    return LazyCommand(
        previewNext_, this, [this](const QVariant&) { PreviewNext(); },
        [this](const QVariant&) {
            return previewJob_ && PreviewDocument()
                && previewIndex_ < Core::RecordCompiler::TotalLabels(*PreviewDocument(), *previewJob_) - 1;
        });
}

}  // namespace TarelBarcode::UI::ViewModels
