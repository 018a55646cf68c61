#include "ui/viewmodels/print/PrintRecordsViewModel.h"

#include "data/DataService.h"
#include "data/DataSourceException.h"
#include "data/SqlParameters.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/data/DataErrors.h"
#include "ui/viewmodels/data/DataViewerViewModel.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

#include <QtConcurrent/QtConcurrentRun>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

namespace {

// Shared rows that are freed on a worker when there are many, whoever lets go of them last:
// their many small blocks go back to the system once freed.
template <class T>
std::shared_ptr<T> FreedOffThread(T value)
{
    return std::shared_ptr<T>(new T(std::move(value)), [](T* owned) {
        if (owned->size() <= size_t(PrintRecordsViewModel::SearchOnWorker)) {
            delete owned;
            return;
        }
        (void)QtConcurrent::run([owned] {
            delete owned;
#ifdef __GLIBC__
            malloc_trim(0);
#endif
        });
    });
}

}  // namespace

// ---- Construction

PrintRecordsViewModel::PrintRecordsViewModel(Core::LabelDocument& document, Data::DataAccess* data,
                                             PrintRecordsLinks links, QObject* parent)
    : ObservableObject(parent),
      document_(document),
      data_(data),
      links_(std::move(links))
{
    const Texts& texts = Texts::Current();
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
}

PrintRecordsViewModel::~PrintRecordsViewModel()
{
    ReleaseRows();
}

void PrintRecordsViewModel::ReleaseRows()
{
    records_ = ShownRows();
    loaded_.reset();
    texts_.reset();
}

const RecordRowList& PrintRecordsViewModel::LoadedRecords() const
{
    static const RecordRowList none;
    return loaded_ ? *loaded_ : none;
}

void PrintRecordsViewModel::RefreshPromptTexts()
{
    const Texts& texts = Texts::Current();
    for (PromptItem* item : prompts_) {
        if (item->IsCounter()) item->SetLabel(texts.Format(QStringLiteral("PrintCounterStart"), item->Name()));
        if (item->HasError()) item->SetError(item->Validate());
    }
}

void PrintRecordsViewModel::RefreshStatusText()
{
    if (remakeRecordsStatus_)
        SetProperty(recordsStatus_, remakeRecordsStatus_(), &PrintRecordsViewModel::RecordsStatusChanged);
    else
        UpdateRecordsStatus();
}

Core::TextMap PrintRecordsViewModel::PromptValues() const
{
    Core::TextMap values;
    for (const PromptItem* item : prompts_) values.insert_or_assign(item->Name(), item->Value());
    return values;
}

// ---- Prompts

void PrintRecordsViewModel::OnPromptChanged(PromptItem* item)
{
    links_.MarkJobChanged();  // a value that feeds a filter rebuilds only once the records are read again
    if (FiltersUse(item->Name()))
        ScheduleReload();
    else
        links_.Rebuild();
}

bool PrintRecordsViewModel::FiltersUse(const QString& name) const
{
    if (!document_.DataSource) return false;
    const Core::DataSourceBinding& binding = *document_.DataSource;
    for (const Core::DataFilter& filter : binding.Filters)
        if (filter.Value.Kind == Core::ValueSourceKind::Variable && filter.Value.VariableName
            && filter.Value.VariableName->compare(name, Qt::CaseInsensitive) == 0)
            return true;
    for (const QString& placeholder :
         Data::SqlParameters::Names(binding.Sql, Data::SqlParameters::DialectOf(binding.Provider)))
        if (placeholder.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool PrintRecordsViewModel::ValidatePrompts()
{
    bool valid = true;
    for (PromptItem* item : prompts_) {
        item->SetError(item->Validate());
        valid = valid && !item->HasError();
    }
    return valid;
}

void PrintRecordsViewModel::ScheduleReload()
{
    if (!reloadTimer_) {
        reloadTimer_ = new QTimer(this);
        reloadTimer_->setSingleShot(true);
        connect(reloadTimer_, &QTimer::timeout, this, [this] { Detach(LoadRecordsAsync()); });
    }
    reloadTimer_->start(links_.ReloadDelay);
}

void PrintRecordsViewModel::StopReload()
{
    if (reloadTimer_) reloadTimer_->stop();
}

// ---- Loading

void PrintRecordsViewModel::SetLoadingCount(int count)
{
    const bool was = IsLoadingRecords();
    pendingLoads_ = std::max(0, count);
    if (was == IsLoadingRecords()) return;
    Notify(&PrintRecordsViewModel::IsLoadingRecordsChanged);
    links_.PrintStateChanged();
}

std::optional<QString> PrintRecordsViewModel::KnownPassword() const
{
    return data_ && document_.DataSource ? data_->KnownPassword(*document_.DataSource) : std::nullopt;
}

QCoro::Task<> PrintRecordsViewModel::LoadRecordsAsync()
{
    if (!data_ || !document_.DataSource) co_return;
    const uint64_t generation = ++loadGeneration_;
    SetLoadingCount(pendingLoads_ + 1);
    SetProperty(recordsAreError_, false, &PrintRecordsViewModel::RecordsAreErrorChanged);
    SetRecordsStatus([] { return Texts::Current()[QStringLiteral("DataWorking")]; });

    Core::PrintJobSettings settings;
    settings.Values = PromptValues();
    const Core::PrintJob job(std::move(settings));
    // The read works on its own copy, so nothing the page does meanwhile reaches it.
    const Core::LabelDocument snapshot = document_;
    QPointer<PrintRecordsViewModel> alive(this);
    std::optional<Data::DataTableResult> read;
    std::function<QString()> failure;  // made again after a language switch where it can be
    std::exception_ptr unexpected;
    try {
        Data::DataTableResult result = co_await data_->LoadAsync(snapshot, job, RecordLimit);
        read = std::move(result);
    } catch (const Data::OperationCanceledException&) {
        failure = [] { return Texts::Current()[QStringLiteral("DataPasswordCanceled")]; };
    } catch (const Data::DataSourceException& e) {
        failure = [text = DataErrors::Describe(e, KnownPassword())] { return text; };
    } catch (const std::exception& e) {
        failure = [what = QString::fromUtf8(e.what()), password = KnownPassword()] {
            return DataErrors::Scrub(Texts::Current().Format(QStringLiteral("DataErrorGeneric"), what), password);
        };
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (!alive) co_return;
    // Only the newest load speaks: an older one that ends late would show rows about to be replaced.
    const bool newest = generation == loadGeneration_;
    if (newest && read) {
        const Core::DataSourceBinding& binding = *document_.DataSource;
        const QStringList names =
            !binding.Fields.empty() ? QStringList(binding.Fields.begin(), binding.Fields.end()) : read->Columns;
        std::vector<int32_t> positions;
        for (const QString& name : names) positions.push_back(read->IndexOf(name));
        const auto cellOf = [&](const QStringList& row, int32_t position) {
            return position >= 0 && position < row.size() ? row[position] : QString();
        };
        auto columns = std::make_shared<QList<RecordColumn>>();
        const qsizetype measured = std::min<qsizetype>(read->Rows.size(), MeasuredRows);
        double width = 0;
        for (qsizetype c = 0; c < names.size(); ++c) {
            QStringList values;
            for (qsizetype r = 0; r < measured; ++r) values.append(cellOf(read->Rows[r], positions[size_t(c)]));
            columns->append(RecordColumn::Measure(names[c], values));
            width += columns->back().Width;
        }

        // A hundred thousand rows are made on a worker; the page takes them in one step.
        struct Made {
            std::shared_ptr<RecordRowList> Rows;
            std::shared_ptr<RecordTexts> Texts;
        };
        auto table = std::make_shared<Data::DataTableResult>(std::move(*read));
        QFuture<Made> making = QtConcurrent::run([table, positions] {
            RecordRowList rows;
            RecordTexts texts;
            const qsizetype count = table->Rows.size();
            rows.reserve(static_cast<size_t>(count));
            texts.Cells.reserve(static_cast<size_t>(count));
            texts.Folded.reserve(static_cast<size_t>(count));
            for (qsizetype r = 0; r < count; ++r) {
                QStringList cells;
                cells.reserve(static_cast<qsizetype>(positions.size()));
                for (const int32_t position : positions) cells.append(table->Rows.Cell(r, position));
                texts.Folded.push_back(DataViewerViewModel::Fold(cells.join(QChar(0x1F))));
                texts.Cells.push_back(cells);
                rows.push_back(RecordRow{static_cast<int>(r), std::move(cells), false});
            }
            return Made{FreedOffThread(std::move(rows)), FreedOffThread(std::move(texts))};
        });
        Made made = co_await making;
        if (!alive) co_return;
        if (generation == loadGeneration_) {
            recordColumns_ = *columns;
            Notify(&PrintRecordsViewModel::RecordColumnsChanged);
            SetProperty(recordsWidth_, width, &PrintRecordsViewModel::RecordsWidthChanged);
            SetRecordsScrollX(0);
            links_.RowsReplaced();
            // The old read goes with the last list that shows it: ShowRecords hands the list the
            // new rows, or none while they are searched.
            loaded_ = std::move(made.Rows);
            texts_ = std::move(made.Texts);
            marked_ = 0;
            loadedTable_ = std::move(*table);
            ShowRecords();
        }
    } else if (newest) {
        SetProperty(recordsAreError_, true, &PrintRecordsViewModel::RecordsAreErrorChanged);
        SetRecordsStatus(failure ? failure : [] { return QString(); });
    }
    SetLoadingCount(pendingLoads_ - 1);
    links_.Rebuild();
    if (unexpected) std::rethrow_exception(unexpected);
}

// ---- Marks, search and scanning

void PrintRecordsViewModel::MarkRows(bool shownOnly, const std::function<bool(const RecordRow&)>& mark)
{
    if (!loaded_) return;
    const auto markOne = [&](RecordRow& row) {
        const bool now = mark(row);
        if (now != row.IsSelected) marked_ += now ? 1 : -1;
        row.IsSelected = now;
    };
    if (shownOnly && records_.Source() == loaded_) {
        for (qsizetype i = 0; i < records_.size(); ++i)
            markOne((*loaded_)[static_cast<size_t>(records_.PositionAt(i))]);
    } else if (!shownOnly) {
        for (RecordRow& row : *loaded_) markOne(row);
    }
    Notify(&PrintRecordsViewModel::RecordMarksChanged);
}

void PrintRecordsViewModel::SetRecordMarked(int32_t position, bool marked)
{
    if (!loaded_ || position < 0 || position >= static_cast<int32_t>(loaded_->size())) return;
    RecordRow& row = (*loaded_)[static_cast<size_t>(position)];
    if (row.IsSelected == marked) return;
    row.IsSelected = marked;
    marked_ += marked ? 1 : -1;
    Notify(&PrintRecordsViewModel::RecordMarksChanged);
    if (onlyMarked_ && !marked) {
        const qsizetype shown = records_.Find(position);
        if (shown >= 0) {
            auto positions = std::make_shared<std::vector<int32_t>>();
            positions->reserve(static_cast<size_t>(records_.size()));
            for (qsizetype i = 0; i < records_.size(); ++i)
                if (i != shown) positions->push_back(records_.PositionAt(i));
            records_ = ShownRows(records_.Source(), std::move(positions));
            Notify(&PrintRecordsViewModel::RowsChanged);
        }
    }
    UpdateRecordsStatus();
    links_.Rebuild();
}

namespace {

// The positions of the rows whose text holds the folded search.
std::vector<int32_t> Matching(const std::vector<QString>& folded, const QString& search)
{
    std::vector<int32_t> found;
    for (size_t i = 0; i < folded.size(); ++i)
        if (folded[i].contains(search)) found.push_back(static_cast<int32_t>(i));
    return found;
}

// The positions of the rows with a cell that is the code, spaces and case aside.
std::vector<int32_t> Scanned(const std::vector<QStringList>& rows, const QString& code)
{
    std::vector<int32_t> found;
    for (size_t i = 0; i < rows.size(); ++i)
        for (const QString& cell : rows[i])
            if (cell.trimmed().compare(code, Qt::CaseInsensitive) == 0) {
                found.push_back(static_cast<int32_t>(i));
                break;
            }
    return found;
}

}  // namespace

void PrintRecordsViewModel::ShowRecords()
{
    const QString search = recordSearch_.trimmed();
    const uint64_t generation = ++searchGeneration_;
    if (search.isEmpty() || !texts_) {
        ShowMatching(nullptr);
        return;
    }
    const QString folded = DataViewerViewModel::Fold(search);
    if (loaded_->size() <= size_t(SearchOnWorker)) {
        const std::vector<int32_t> found = Matching(texts_->Folded, folded);
        ShowMatching(&found);
        return;
    }
    searchPending_ = true;
    // The rows of another read are not shown while this one's are searched.
    if (records_.Source() && records_.Source() != loaded_) {
        records_ = ShownRows();
        Notify(&PrintRecordsViewModel::RowsChanged);
    }
    Detach(SearchAsync(folded, generation));
}

QCoro::Task<> PrintRecordsViewModel::SearchAsync(QString search, uint64_t generation)
{
    QPointer<PrintRecordsViewModel> alive(this);
    // Keys that come before the window gets back to its events make one search, not one each.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!alive || generation != searchGeneration_) co_return;
    const std::shared_ptr<const RecordTexts> texts = texts_;
    QFuture<std::vector<int32_t>> searching =
        QtConcurrent::run([texts, search] { return Matching(texts->Folded, search); });
    const std::vector<int32_t> found = co_await searching;
    // A later search, or other rows, made this answer old.
    if (!alive || generation != searchGeneration_ || texts != texts_) co_return;
    ShowMatching(&found);
}

void PrintRecordsViewModel::ShowMatching(const std::vector<int32_t>* matching)
{
    if (!loaded_) {
        records_ = ShownRows();
    } else if (!matching && !onlyMarked_) {
        records_ = ShownRows(loaded_);
    } else {
        auto positions = std::make_shared<std::vector<int32_t>>();
        const auto keep = [&](int32_t at) {
            if (!onlyMarked_ || (*loaded_)[static_cast<size_t>(at)].IsSelected) positions->push_back(at);
        };
        if (!matching) {
            for (size_t at = 0; at < loaded_->size(); ++at) keep(static_cast<int32_t>(at));
        } else {
            positions->reserve(matching->size());
            for (const int32_t at : *matching)
                if (at >= 0 && size_t(at) < loaded_->size()) keep(at);
        }
        records_ = ShownRows(loaded_, std::move(positions));
    }
    searchPending_ = false;
    Notify(&PrintRecordsViewModel::RowsChanged);
    UpdateRecordsStatus();
    if (statusAfterSearch_) SetRecordsStatus(std::exchange(statusAfterSearch_, nullptr));
}

void PrintRecordsViewModel::UpdateRecordsStatus()
{
    Notify(&PrintRecordsViewModel::AllVisibleMarkedChanged);
    if (!loadedTable_) return;
    const Texts& texts = Texts::Current();
    const int marked = marked_;
    QString status = texts.Format(loadedTable_->Truncated ? QStringLiteral("PrintRecordsStatusTruncated")
                                                          : QStringLiteral("PrintRecordsStatus"),
                                  marked, static_cast<int>(LoadedRecords().size()));
    bool isError = false;
    if (data_)
        if (const std::optional<QString> notice = data_->SnapshotNotice(*loadedTable_)) {
            status += QLatin1Char('\n') + *notice;
            isError = loadedTable_->SnapshotReason.has_value();
        }
    SetProperty(recordsAreError_, isError, &PrintRecordsViewModel::RecordsAreErrorChanged);
    remakeRecordsStatus_ = nullptr;  // the counts are made again by this
    SetProperty(recordsStatus_, status, &PrintRecordsViewModel::RecordsStatusChanged);
}

void PrintRecordsViewModel::SetRecordsStatus(std::function<QString()> make)
{
    remakeRecordsStatus_ = std::move(make);
    SetProperty(recordsStatus_, remakeRecordsStatus_(), &PrintRecordsViewModel::RecordsStatusChanged);
}

std::optional<bool> PrintRecordsViewModel::AllVisibleMarked() const
{
    // The shown rows are the loaded ones or some of them: when all are shown the count is kept.
    qsizetype marked = 0;
    if (records_.size() == static_cast<qsizetype>(LoadedRecords().size())) {
        marked = marked_;
    } else {
        for (qsizetype i = 0; i < records_.size(); ++i) marked += records_[i].IsSelected ? 1 : 0;
    }
    if (marked == 0) return false;
    if (marked == records_.size()) return true;
    return std::nullopt;
}

void PrintRecordsViewModel::SetAllVisibleMarked(std::optional<bool> value)
{
    SelectRecords(value.value_or(false));
}

void PrintRecordsViewModel::SelectRecords(std::optional<bool> mark)
{
    const bool on = mark.value_or(true);
    MarkRows(true, [on](const RecordRow&) { return on; });
    if (onlyMarked_) ShowRecords();
    UpdateRecordsStatus();
    links_.Rebuild();
}

void PrintRecordsViewModel::ClearMarksAndSearch()
{
    MarkRows(false, [](const RecordRow&) { return false; });
    onlyMarked_ = false;
    Notify(&PrintRecordsViewModel::OnlyMarkedChanged);
    recordSearch_.clear();
    Notify(&PrintRecordsViewModel::RecordSearchChanged);
    ShowRecords();
}

void PrintRecordsViewModel::SetRecordSearch(const QString& value)
{
    if (recordSearch_ == value) return;
    recordSearch_ = value;
    ShowRecords();
    Notify(&PrintRecordsViewModel::RecordSearchChanged);
}

void PrintRecordsViewModel::SetOnlyMarked(bool value)
{
    if (onlyMarked_ == value) return;
    onlyMarked_ = value;
    ShowRecords();
    Notify(&PrintRecordsViewModel::OnlyMarkedChanged);
}

void PrintRecordsViewModel::SetRecordsScrollX(double value)
{
    if (recordsScrollX_ == value || (std::isnan(recordsScrollX_) && std::isnan(value))) return;
    recordsScrollX_ = value;
    Notify(&PrintRecordsViewModel::RecordsScrollXChanged);
}

void PrintRecordsViewModel::FindScanned()
{
    const QString code = scanText_.trimmed();
    SetScanText(QString());
    if (code.isEmpty() || LoadedRecords().empty() || !texts_) return;
    if (LoadedRecords().size() > size_t(SearchOnWorker)) {
        Detach(FindScannedAsync(code));
        return;
    }
    ApplyScan(code, Scanned(texts_->Cells, code));
}

QCoro::Task<> PrintRecordsViewModel::FindScannedAsync(QString code)
{
    const std::shared_ptr<const RecordTexts> texts = texts_;
    QPointer<PrintRecordsViewModel> alive(this);
    QFuture<std::vector<int32_t>> scanning = QtConcurrent::run([texts, code] { return Scanned(texts->Cells, code); });
    const std::vector<int32_t> found = co_await scanning;
    // Rows read again meanwhile were never scanned: the code counts for the rows it was looked up in.
    if (!alive || texts != texts_) co_return;
    ApplyScan(code, found);
}

void PrintRecordsViewModel::ApplyScan(const QString& code, const std::vector<int32_t>& found)
{
    if (found.empty()) {
        SetProperty(recordsAreError_, true, &PrintRecordsViewModel::RecordsAreErrorChanged);
        SetRecordsStatus([code] { return Texts::Current().Format(QStringLiteral("PrintScanNotFound"), code); });
        return;
    }
    std::vector<char> hit(LoadedRecords().size(), 0);
    for (const int32_t at : found) hit[static_cast<size_t>(at)] = 1;
    MarkRows(false, [&hit](const RecordRow& row) { return hit[static_cast<size_t>(row.Index)] != 0; });
    SetRecordSearch(code);
    links_.Rebuild();
    const auto count = static_cast<int>(found.size());
    const auto status = [count, code] {
        return Texts::Current().Format(QStringLiteral("PrintScanFound"), count, code);
    };
    SetRecordsStatus(status);
    // The search still on its way shows the counts when it comes back: the scan's line stays.
    if (searchPending_) statusAfterSearch_ = status;
}

std::vector<int32_t> PrintRecordsViewModel::SelectedIndexes() const
{
    std::vector<int32_t> indexes;
    for (const RecordRow& row : LoadedRecords())
        if (row.IsSelected) indexes.push_back(row.Index);
    return indexes;
}

std::optional<std::vector<Core::PrintRecord>> PrintRecordsViewModel::SelectedRecords() const
{
    if (!document_.DataSource) return std::nullopt;
    if (!loadedTable_) return std::vector<Core::PrintRecord>();
    return Data::DataService::ToRecords(*document_.DataSource, *loadedTable_, SelectedIndexes(), links_.Quantity());
}

bool PrintRecordsViewModel::IsLargeJob() const
{
    if (!document_.DataSource || !loadedTable_ || document_.DataSource->CopiesMode == Core::DataCopiesMode::SameRecord)
        return false;
    return marked_ > PreviewRecords;
}

std::optional<std::vector<Core::PrintRecord>> PrintRecordsViewModel::JobRecords() const
{
    if (!IsLargeJob()) return SelectedRecords();
    return CountedRecords(*document_.DataSource, *loadedTable_, SelectedIndexes());
}

std::vector<Core::PrintRecord> PrintRecordsViewModel::CountedRecords(const Core::DataSourceBinding& binding,
                                                                     const Data::DataTableResult& table,
                                                                     const std::vector<int32_t>& marked)
{
    // Counting needs only the copies: no field is copied for a hundred thousand records.
    const int32_t quantity = table.IndexOf(binding.QuantityField);
    std::vector<Core::PrintRecord> records;
    records.reserve(marked.size());
    for (const int32_t index : marked) {
        Core::PrintRecord record;
        if (binding.CopiesMode == Core::DataCopiesMode::FromField) {
            record.Copies = Data::DataService::CopiesOf(table.Rows.Cell(index, quantity));
        } else {
            record.Copies = Data::DataService::FixedCopiesOf(binding);
        }
        records.push_back(std::move(record));
    }
    return records;
}

Core::PrintJob PrintRecordsViewModel::ShownJob(const Core::PrintJob& job) const
{
    if (!IsLargeJob()) return job;
    std::vector<int32_t> first = SelectedIndexes();
    first.resize(std::min<size_t>(first.size(), PreviewRecords));
    Core::PrintJobChange change;
    change.Records = Data::DataService::ToRecords(*document_.DataSource, *loadedTable_, first, links_.Quantity());
    return job.With(std::move(change));
}

// ---- Commands

AsyncCommand* PrintRecordsViewModel::LoadRecordsCommand()
{
    return LazyCommand(loadRecords_, this, [this] { return LoadRecordsAsync(); });
}

Command* PrintRecordsViewModel::SelectRecordsCommand()
{
    return LazyCommand(selectRecords_, this, [this](const QVariant& parameter) {
        SelectRecords(parameter.isValid() && !parameter.isNull() ? std::optional<bool>(parameter.toBool())
                                                                 : std::nullopt);
    });
}

Command* PrintRecordsViewModel::FindScannedCommand()
{
    return LazyCommand(findScanned_, this, [this] { FindScanned(); });
}

AsyncCommand* PrintRecordsViewModel::ScanWithCameraCommand()
{
    return LazyCommand(scanWithCamera_, this, [this] { return ScanWithCameraAsync(); });
}

}  // namespace TarelBarcode::UI::ViewModels
