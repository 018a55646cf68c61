#include "ui/viewmodels/print/PrintViewModel.h"

#include "app/localization/Texts.h"
#include "data/DataService.h"
#include "data/DataSourceException.h"
#include "data/SqlParameters.h"
#include "ui/viewmodels/data/DataErrors.h"
#include "ui/viewmodels/data/DataViewerViewModel.h"

#include <QPointer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

// ---- Prompts

void PrintViewModel::OnPromptChanged(PromptItem* item)
{
    ++jobGeneration_;  // a value that feeds a filter rebuilds only once the records are read again
    if (FiltersUse(item->Name()))
        ScheduleReload();
    else
        Rebuild();
}

bool PrintViewModel::FiltersUse(const QString& name) const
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

bool PrintViewModel::ValidatePrompts()
{
    bool valid = true;
    for (PromptItem* item : prompts_) {
        item->SetError(item->Validate());
        valid = valid && !item->HasError();
    }
    return valid;
}

void PrintViewModel::ScheduleReload()
{
    if (!reloadTimer_) {
        reloadTimer_ = new QTimer(this);
        reloadTimer_->setSingleShot(true);
        connect(reloadTimer_, &QTimer::timeout, this, [this] { Detach(LoadRecordsAsync()); });
    }
    reloadTimer_->start(parts_.ReloadDelay);
}

// ---- Loading

std::optional<QString> PrintViewModel::KnownPassword() const
{
    return data_ && document_.DataSource ? data_->KnownPassword(*document_.DataSource) : std::nullopt;
}

QCoro::Task<> PrintViewModel::LoadRecordsAsync()
{
    if (!data_ || !document_.DataSource) co_return;
    const uint64_t generation = ++loadGeneration_;
    SetLoadingCount(pendingLoads_ + 1);
    SetProperty(recordsAreError_, false, &PrintViewModel::RecordsAreErrorChanged);
    SetRecordsStatus([] { return Texts::Current()[QStringLiteral("DataWorking")]; });

    Core::PrintJobSettings settings;
    settings.Values = PromptValues();
    const Core::PrintJob job(std::move(settings));
    // The read works on its own copy, so nothing the page does meanwhile reaches it.
    const Core::LabelDocument snapshot = document_;
    QPointer<PrintViewModel> alive(this);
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
            QList<RecordRow*> Rows;
            std::shared_ptr<RecordTexts> Texts = std::make_shared<RecordTexts>();
        };
        auto table = std::make_shared<Data::DataTableResult>(std::move(*read));
        QFuture<Made> making =
            QtConcurrent::run([table, positions, shared = ViewModels::RecordColumns(columns), hook = markHook_] {
                Made made;
                const qsizetype count = table->Rows.size();
                made.Rows.reserve(count);
                made.Texts->Cells.reserve(static_cast<size_t>(count));
                made.Texts->Folded.reserve(static_cast<size_t>(count));
                for (qsizetype r = 0; r < count; ++r) {
                    QStringList cells;
                    cells.reserve(static_cast<qsizetype>(positions.size()));
                    for (const int32_t position : positions) cells.append(table->Rows.Cell(r, position));
                    auto* row = new RecordRow(static_cast<int>(r), cells, shared, false);
                    row->SetMarkHook(hook);
                    made.Rows.append(row);
                    made.Texts->Folded.push_back(DataViewerViewModel::Fold(cells.join(QChar(0x1F))));
                    made.Texts->Cells.push_back(std::move(cells));
                }
                return made;
            });
        Made made = co_await making;
        if (!alive) {
            DisposeRows(std::move(made.Rows));
            co_return;
        }
        if (generation != loadGeneration_) {
            DisposeRows(std::move(made.Rows));
        } else {
            recordColumns_ = *columns;
            Notify(&PrintViewModel::RecordColumnsChanged);
            SetProperty(recordsWidth_, width, &PrintViewModel::RecordsWidthChanged);
            SetRecordsScrollX(0);
            if (currentRecord_) {
                currentRecord_ = nullptr;
                Notify(&PrintViewModel::CurrentRecordChanged);
            }
            QList<RecordRow*> old = std::move(loaded_);
            std::shared_ptr<const RecordTexts> oldTexts = std::move(texts_);
            records_.clear();
            loaded_ = std::move(made.Rows);
            texts_ = std::move(made.Texts);
            marked_ = 0;
            loadedTable_ = std::move(*table);
            ShowRecords();
            // The list shows the new rows now; the old ones go off this thread.
            DisposeRows(std::move(old), std::move(oldTexts));
        }
    } else if (newest) {
        SetProperty(recordsAreError_, true, &PrintViewModel::RecordsAreErrorChanged);
        SetRecordsStatus(failure ? failure : [] { return QString(); });
    }
    SetLoadingCount(pendingLoads_ - 1);
    Rebuild();
    if (unexpected) std::rethrow_exception(unexpected);
}

// ---- Marks, search and scanning

void PrintViewModel::MarkRows(const QList<RecordRow*>& rows, const std::function<bool(const RecordRow*)>& mark)
{
    for (RecordRow* row : rows) {
        const bool now = mark(row);
        if (now != row->IsSelected()) marked_ += now ? 1 : -1;
        row->SetIsSelectedQuietly(now);
    }
    Notify(&PrintViewModel::RecordMarksChanged);
}

void PrintViewModel::OnRecordMarked(RecordRow* row)
{
    marked_ += row->IsSelected() ? 1 : -1;
    Notify(&PrintViewModel::RecordMarksChanged);
    if (onlyMarked_ && !row->IsSelected() && records_.removeOne(row)) Notify(&PrintViewModel::RecordsChanged);
    UpdateRecordsStatus();
    Rebuild();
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

void PrintViewModel::DisposeRows(QList<RecordRow*> rows, std::shared_ptr<const RecordTexts> texts)
{
    if (rows.size() <= SearchOnWorker) {
        qDeleteAll(rows);
        return;
    }
    // Nothing else holds them: the rows carry no connection and no parent. Their many small
    // blocks go back to the system once freed.
    (void)QtConcurrent::run([rows = std::move(rows), texts = std::move(texts)]() mutable {
        qDeleteAll(rows);
        rows.clear();
        texts.reset();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

void PrintViewModel::ShowRecords()
{
    const QString search = recordSearch_.trimmed();
    const uint64_t generation = ++searchGeneration_;
    if (search.isEmpty() || !texts_) {
        ShowMatching(nullptr);
        return;
    }
    const QString folded = DataViewerViewModel::Fold(search);
    if (loaded_.size() <= SearchOnWorker) {
        const std::vector<int32_t> found = Matching(texts_->Folded, folded);
        ShowMatching(&found);
        return;
    }
    searchPending_ = true;
    Detach(SearchAsync(folded, generation));
}

QCoro::Task<> PrintViewModel::SearchAsync(QString search, uint64_t generation)
{
    QPointer<PrintViewModel> alive(this);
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

void PrintViewModel::ShowMatching(const std::vector<int32_t>* matching)
{
    if (!matching && !onlyMarked_) {
        records_ = loaded_;
    } else if (!matching) {
        records_.clear();
        for (RecordRow* row : loaded_)
            if (row->IsSelected()) records_.append(row);
    } else {
        records_.clear();
        records_.reserve(static_cast<qsizetype>(matching->size()));
        for (const int32_t at : *matching) {
            RecordRow* row = loaded_.value(at);
            if (row && (!onlyMarked_ || row->IsSelected())) records_.append(row);
        }
    }
    searchPending_ = false;
    Notify(&PrintViewModel::RecordsChanged);
    UpdateRecordsStatus();
    if (statusAfterSearch_) SetRecordsStatus(std::exchange(statusAfterSearch_, nullptr));
}

void PrintViewModel::UpdateRecordsStatus()
{
    Notify(&PrintViewModel::AllVisibleMarkedChanged);
    if (!loadedTable_) return;
    const Texts& texts = Texts::Current();
    const int marked = marked_;
    QString status = texts.Format(loadedTable_->Truncated ? QStringLiteral("PrintRecordsStatusTruncated")
                                                          : QStringLiteral("PrintRecordsStatus"),
                                  marked, static_cast<int>(loaded_.size()));
    bool isError = false;
    if (data_)
        if (const std::optional<QString> notice = data_->SnapshotNotice(*loadedTable_)) {
            status += QLatin1Char('\n') + *notice;
            isError = loadedTable_->SnapshotReason.has_value();
        }
    SetProperty(recordsAreError_, isError, &PrintViewModel::RecordsAreErrorChanged);
    remakeRecordsStatus_ = nullptr;  // the counts are made again by this
    SetProperty(recordsStatus_, status, &PrintViewModel::RecordsStatusChanged);
}

void PrintViewModel::SetRecordsStatus(std::function<QString()> make)
{
    remakeRecordsStatus_ = std::move(make);
    SetProperty(recordsStatus_, remakeRecordsStatus_(), &PrintViewModel::RecordsStatusChanged);
}

std::optional<bool> PrintViewModel::AllVisibleMarked() const
{
    // The shown rows are the loaded ones or some of them: when all are shown the count is kept.
    const auto marked = records_.size() == loaded_.size()
        ? qsizetype(marked_)
        : std::count_if(records_.begin(), records_.end(), [](const RecordRow* row) { return row->IsSelected(); });
    if (marked == 0) return false;
    if (marked == records_.size()) return true;
    return std::nullopt;
}

void PrintViewModel::SetAllVisibleMarked(std::optional<bool> value)
{
    SelectRecords(value.value_or(false));
}

void PrintViewModel::SelectRecords(std::optional<bool> mark)
{
    const bool on = mark.value_or(true);
    MarkRows(records_, [on](const RecordRow*) { return on; });
    if (onlyMarked_) ShowRecords();
    UpdateRecordsStatus();
    Rebuild();
}

void PrintViewModel::SetRecordSearch(const QString& value)
{
    if (recordSearch_ == value) return;
    recordSearch_ = value;
    ShowRecords();
    Notify(&PrintViewModel::RecordSearchChanged);
}

void PrintViewModel::SetOnlyMarked(bool value)
{
    if (onlyMarked_ == value) return;
    onlyMarked_ = value;
    ShowRecords();
    Notify(&PrintViewModel::OnlyMarkedChanged);
}

void PrintViewModel::SetRecordsScrollX(double value)
{
    if (recordsScrollX_ == value || (std::isnan(recordsScrollX_) && std::isnan(value))) return;
    recordsScrollX_ = value;
    Notify(&PrintViewModel::RecordsScrollXChanged);
}

void PrintViewModel::FindScanned()
{
    const QString code = scanText_.trimmed();
    SetScanText(QString());
    if (code.isEmpty() || loaded_.isEmpty() || !texts_) return;
    if (loaded_.size() > SearchOnWorker) {
        Detach(FindScannedAsync(code));
        return;
    }
    ApplyScan(code, Scanned(texts_->Cells, code));
}

QCoro::Task<> PrintViewModel::FindScannedAsync(QString code)
{
    const std::shared_ptr<const RecordTexts> texts = texts_;
    QPointer<PrintViewModel> alive(this);
    QFuture<std::vector<int32_t>> scanning = QtConcurrent::run([texts, code] { return Scanned(texts->Cells, code); });
    const std::vector<int32_t> found = co_await scanning;
    // Rows read again meanwhile were never scanned: the code counts for the rows it was looked up in.
    if (!alive || texts != texts_) co_return;
    ApplyScan(code, found);
}

void PrintViewModel::ApplyScan(const QString& code, const std::vector<int32_t>& found)
{
    if (found.empty()) {
        SetProperty(recordsAreError_, true, &PrintViewModel::RecordsAreErrorChanged);
        SetRecordsStatus([code] { return Texts::Current().Format(QStringLiteral("PrintScanNotFound"), code); });
        return;
    }
    std::vector<char> hit(static_cast<size_t>(loaded_.size()), 0);
    for (const int32_t at : found) hit[static_cast<size_t>(at)] = 1;
    MarkRows(loaded_, [&hit](const RecordRow* row) { return hit[static_cast<size_t>(row->Index())] != 0; });
    SetRecordSearch(code);
    Rebuild();
    const auto count = static_cast<int>(found.size());
    const auto status = [count, code] {
        return Texts::Current().Format(QStringLiteral("PrintScanFound"), count, code);
    };
    SetRecordsStatus(status);
    // The search still on its way shows the counts when it comes back: the scan's line stays.
    if (searchPending_) statusAfterSearch_ = status;
}

std::vector<int32_t> PrintViewModel::SelectedIndexes() const
{
    std::vector<int32_t> indexes;
    for (const RecordRow* row : loaded_)
        if (row->IsSelected()) indexes.push_back(row->Index());
    return indexes;
}

std::optional<std::vector<Core::PrintRecord>> PrintViewModel::SelectedRecords() const
{
    if (!document_.DataSource) return std::nullopt;
    if (!loadedTable_) return std::vector<Core::PrintRecord>();
    return Data::DataService::ToRecords(*document_.DataSource, *loadedTable_, SelectedIndexes(), CurrentQuantity());
}

bool PrintViewModel::IsLargeJob() const
{
    if (!document_.DataSource || !loadedTable_ || document_.DataSource->CopiesMode == Core::DataCopiesMode::SameRecord)
        return false;
    return marked_ > PreviewRecords;
}

std::optional<std::vector<Core::PrintRecord>> PrintViewModel::JobRecords() const
{
    if (!IsLargeJob()) return SelectedRecords();
    return CountedRecords(*document_.DataSource, *loadedTable_, SelectedIndexes());
}

std::vector<Core::PrintRecord> PrintViewModel::CountedRecords(const Core::DataSourceBinding& binding,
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
            record.Copies = std::max(1, binding.Copies);
        }
        records.push_back(std::move(record));
    }
    return records;
}

Core::PrintJob PrintViewModel::ShownJob(const Core::PrintJob& job) const
{
    if (!IsLargeJob()) return job;
    std::vector<int32_t> first = SelectedIndexes();
    first.resize(std::min<size_t>(first.size(), PreviewRecords));
    Core::PrintJobChange change;
    change.Records = Data::DataService::ToRecords(*document_.DataSource, *loadedTable_, first, CurrentQuantity());
    return job.With(std::move(change));
}

}  // namespace TarelBarcode::UI::ViewModels
