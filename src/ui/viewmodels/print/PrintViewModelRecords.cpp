#include "ui/viewmodels/print/PrintViewModel.h"

#include "app/localization/Texts.h"
#include "data/DataService.h"
#include "data/DataSourceException.h"
#include "data/SqlParameters.h"
#include "ui/viewmodels/data/DataErrors.h"
#include "ui/viewmodels/data/DataViewerViewModel.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorofuture.h>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

// ---- Prompts

void PrintViewModel::OnPromptChanged(PromptItem* item)
{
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
        recordColumns_ = *columns;
        Notify(&PrintViewModel::RecordColumnsChanged);
        SetProperty(recordsWidth_, width, &PrintViewModel::RecordsWidthChanged);
        SetRecordsScrollX(0);

        if (currentRecord_) {
            currentRecord_ = nullptr;
            Notify(&PrintViewModel::CurrentRecordChanged);
        }
        for (RecordRow* row : loaded_) row->disconnect(this);
        records_.clear();
        qDeleteAll(loaded_);
        loaded_.clear();
        marked_ = 0;
        const ViewModels::RecordColumns shared = columns;
        for (qsizetype r = 0; r < read->Rows.size(); ++r) {
            QStringList cells;
            for (const int32_t position : positions) cells.append(read->Rows.Cell(r, position));
            auto* row = new RecordRow(static_cast<int>(r), cells, shared, false, this);
            connect(row, &RecordRow::IsSelectedChanged, this, [this, row] { OnRecordMarked(row); });
            loaded_.append(row);
        }
        loadedTable_ = std::move(*read);
        ShowRecords();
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

void PrintViewModel::ShowRecords()
{
    const QString search = recordSearch_.trimmed();
    records_.clear();
    for (RecordRow* row : loaded_) {
        if (onlyMarked_ && !row->IsSelected()) continue;
        bool keep = search.isEmpty();
        for (qsizetype i = 0; !keep && i < row->Cells().size(); ++i)
            keep = DataViewerViewModel::Matches(row->Cells()[i], search);
        if (keep) records_.append(row);
    }
    Notify(&PrintViewModel::RecordsChanged);
    UpdateRecordsStatus();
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
    if (code.isEmpty() || loaded_.isEmpty()) return;
    const auto matches = [&code](const RecordRow* row) {
        for (const QString& cell : row->Cells())
            if (cell.trimmed().compare(code, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    int found = 0;
    for (const RecordRow* row : loaded_) found += matches(row) ? 1 : 0;
    if (found == 0) {
        SetProperty(recordsAreError_, true, &PrintViewModel::RecordsAreErrorChanged);
        SetRecordsStatus([code] { return Texts::Current().Format(QStringLiteral("PrintScanNotFound"), code); });
        return;
    }
    MarkRows(loaded_, matches);
    SetRecordSearch(code);
    Rebuild();
    SetRecordsStatus([found, code] { return Texts::Current().Format(QStringLiteral("PrintScanFound"), found, code); });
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
    // Counting needs only the copies: no field is copied for a hundred thousand records.
    const Core::DataSourceBinding& binding = *document_.DataSource;
    const int32_t quantity = loadedTable_->IndexOf(binding.QuantityField);
    std::vector<Core::PrintRecord> records;
    records.reserve(loaded_.size());
    for (const RecordRow* row : loaded_) {
        if (!row->IsSelected()) continue;
        Core::PrintRecord record;
        if (binding.CopiesMode == Core::DataCopiesMode::FromField) {
            record.Copies = Data::DataService::CopiesOf(loadedTable_->Rows.Cell(row->Index(), quantity));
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
