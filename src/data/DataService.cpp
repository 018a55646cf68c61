#include "data/DataService.h"

#include "core/values/Decimal.h"
#include "core/values/ValueResolver.h"
#include "data/DataSourceException.h"
#include "data/ProviderList.h"
#include "data/SqlParameters.h"
#include "data/TextRules.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <QtConcurrent>

#include <algorithm>
#include <numeric>
#include <type_traits>

namespace TarelBarcode::Data {

using namespace Core;

namespace {

const DataSourceBinding& RequireBinding(const LabelDocument& document)
{
    if (!document.DataSource) throw DataSourceException(QStringLiteral("DataNoSource"));
    return *document.DataSource;
}

bool IsBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

DataReadRequest RequestFor(const LabelDocument& document, const PrintJob& job, std::optional<QString> password,
                           std::vector<ResolvedFilter> filters, int32_t maxRows)
{
    DataReadRequest request;
    request.Binding = RequireBinding(document);
    request.Password = std::move(password);
    request.Filters = std::move(filters);
    request.Parameters = DataService::Parameters(document, job);
    request.MaxRows = std::max(1, maxRows);
    return request;
}

}  // namespace

DataReadRequest DataService::Request(const LabelDocument& document, const PrintJob& job,
                                     std::optional<QString> password, int32_t maxRows)
{
    return RequestFor(document, job, std::move(password), Filters(document, job), maxRows);
}

const IDataProvider& DataService::Provider(DataProviderKind kind)
{
    for (const IDataProvider* p : Providers())
        if (p->Kind() == kind) return *p;
    throw DataSourceException(QStringLiteral("DataProviderUnavailable"), EnumName(kind));
}

QFuture<DataTableResult> DataService::LoadAsync(const LabelDocument& document, const PrintJob& job,
                                                std::optional<QString> password, int32_t maxRows,
                                                CancellationToken token)
{
    try {
        DataReadRequest request = RequestFor(document, job, std::move(password), Filters(document, job), maxRows);
        return QtConcurrent::run(DataThreadPool(),
                                 [request = std::move(request), token] { return Load(request, token); });
    } catch (const DataSourceException& e) {
        QPromise<DataTableResult> failed;
        failed.start();
        failed.setException(e);
        failed.finish();
        return failed.future();
    }
}

DataTableResult DataService::Load(const DataReadRequest& request, const CancellationToken& token)
{
    const DataSourceBinding& binding = request.Binding;
    if (binding.Snapshot && binding.OfflineMode == DataOfflineMode::CopyOnly)
        return FromSnapshot(binding, *binding.Snapshot, request.Filters, request.MaxRows, std::nullopt);
    try {
        token.ThrowIfCancellationRequested();
        DataTableResult result = Provider(binding.Provider).Read(request, token);
        if (!result.Filtered) result = Apply(result, request.Filters, binding.Sort, request.MaxRows);
        return result;
    } catch (const DataSourceException& e) {
        if (IsUnreachable(e.Key()) && binding.Snapshot && binding.OfflineMode == DataOfflineMode::SourceThenCopy)
            return FromSnapshot(binding, *binding.Snapshot, request.Filters, request.MaxRows, e.Key());
        throw;
    }
}

DataTableResult DataService::LoadSnapshot(const LabelDocument& document, const PrintJob& job, int32_t maxRows,
                                          std::optional<QString> reason)
{
    const DataSourceBinding& binding = RequireBinding(document);
    if (!binding.Snapshot) throw DataSourceException(QStringLiteral("DataNoSnapshot"));
    return FromSnapshot(binding, *binding.Snapshot, Filters(document, job), std::max(1, maxRows), std::move(reason));
}

QStringList DataService::NeededFields(const LabelDocument& document)
{
    QStringList needed;
    const auto add = [&needed](const QString& name) {
        if (!name.isEmpty() && !needed.contains(name, Qt::CaseInsensitive)) needed.append(name);
    };
    if (const auto& binding = document.DataSource) {
        for (const DataFilter& f : binding->Filters) add(f.Field);
        for (const DataSortKey& k : binding->Sort) add(k.Field);
        add(binding->QuantityField.value_or(QString()));
    }
    for (const auto& v : document.Variables)
        if (const auto* field = VariableAs<DatabaseFieldVariable>(v.get())) add(field->FieldName);
    return needed;
}

QFuture<DataSnapshot> DataService::TakeSnapshotAsync(const LabelDocument& document, const PrintJob& job,
                                                     std::optional<QString> password, CancellationToken token)
{
    try {
        DataReadRequest request = RequestFor(document, job, std::move(password), {}, SnapshotRows);
        QStringList needed = NeededFields(document);
        return QtConcurrent::run(DataThreadPool(), [request = std::move(request), needed = std::move(needed), token] {
            return TakeSnapshot(request, needed, token);
        });
    } catch (const DataSourceException& e) {
        QPromise<DataSnapshot> failed;
        failed.start();
        failed.setException(e);
        failed.finish();
        return failed.future();
    }
}

DataSnapshot DataService::TakeSnapshot(const DataReadRequest& request, const QStringList& needed,
                                       const CancellationToken& token)
{
    const DataTableResult read = Provider(request.Binding.Provider).Read(request, token);
    std::vector<int32_t> kept;
    for (qsizetype i = 0; i < read.Columns.size(); ++i)
        if (needed.isEmpty() || needed.contains(read.Columns[i], Qt::CaseInsensitive))
            kept.push_back(static_cast<int32_t>(i));
    DataSnapshot copy;
    copy.TakenAt = QDateTime::currentDateTime();
    for (int32_t i : kept) copy.Columns.append(read.Columns[i]);
    // Files hand over every row; a copy keeps as many as a database read would.
    const qsizetype keptRows = std::min<qsizetype>(read.Rows.size(), request.MaxRows);
    copy.Rows.reserve(keptRows);
    for (qsizetype r = 0; r < keptRows; ++r) {
        QStringList cells;
        cells.reserve(static_cast<qsizetype>(kept.size()));
        for (int32_t i : kept) cells.append(read.Rows.Cell(r, i));
        copy.Rows.append(std::move(cells));
    }
    copy.Truncated = read.Truncated || read.Rows.size() > keptRows;
    return copy;
}

std::vector<ResolvedFilter> DataService::Filters(const LabelDocument& document, const PrintJob& job)
{
    std::vector<ResolvedFilter> filters;
    if (!document.DataSource) return filters;
    for (const DataFilter& f : document.DataSource->Filters) {
        if (IsBlank(f.Field)) continue;
        filters.push_back({f.Field, f.Operator, ValueResolver::Resolve(f.Value, document, job, 0).Text, f.Join});
    }
    return filters;
}

TextMap DataService::Parameters(const LabelDocument& document, const PrintJob& job)
{
    TextMap values;
    if (!document.DataSource) return values;
    for (const QString& name :
         SqlParameters::Names(document.DataSource->Sql, SqlParameters::DialectOf(document.DataSource->Provider)))
        values[name] = ValueResolver::Resolve(ValueSource::Variable(name), document, job, 0).Text;
    return values;
}

DataTableResult DataService::Apply(const DataTableResult& table, const std::vector<ResolvedFilter>& filters,
                                   const std::vector<DataSortKey>& sort, int32_t maxRows)
{
    const int32_t limit = std::max(1, maxRows);
    for (const ResolvedFilter& f : filters)
        if (!IsBlank(f.Field) && table.IndexOf(f.Field) < 0)
            throw DataSourceException(QStringLiteral("DataFieldNotFound"), f.Field);
    for (const DataSortKey& k : sort)
        if (!IsBlank(k.Field) && table.IndexOf(k.Field) < 0)
            throw DataSourceException(QStringLiteral("DataFieldNotFound"), k.Field);

    struct Check {
        int32_t Position;
        const ResolvedFilter* Filter;
    };
    const auto groups = ResolvedFilter::Groups(filters);
    std::vector<std::vector<Check>> checks;
    for (const auto& group : groups) {
        auto& g = checks.emplace_back();
        for (const ResolvedFilter& f : group) g.push_back({table.IndexOf(f.Field), &f});
    }
    std::vector<int32_t> passing;
    const DataRows& rows = table.Rows;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const bool passes = checks.empty() || std::any_of(checks.begin(), checks.end(), [&](const auto& g) {
                                return std::all_of(g.begin(), g.end(), [&](const Check& c) {
                                    return Matches(rows.Cell(r, c.Position), c.Filter->Operator, c.Filter->Value);
                                });
                            });
        if (passes) passing.push_back(static_cast<int32_t>(r));
    }

    std::vector<std::pair<int32_t, bool>> keys;
    for (const DataSortKey& k : sort)
        if (!IsBlank(k.Field)) keys.emplace_back(table.IndexOf(k.Field), k.Descending);
    if (!keys.empty()) {
        std::stable_sort(passing.begin(), passing.end(), [&](int32_t a, int32_t b) {
            for (const auto& [position, descending] : keys) {
                const int c = TextRules::CompareValues(rows.Cell(a, position), rows.Cell(b, position));
                if (c != 0) return descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    DataTableResult result;
    result.Columns = table.Columns;
    // The result shares the table's cells.
    const auto taken = std::min<size_t>(passing.size(), static_cast<size_t>(limit));
    result.Truncated = table.Truncated || passing.size() > taken;
    passing.resize(taken);
    // Unsorted positions only grow: the first ones are a plain cut of the table.
    if (keys.empty() && (passing.empty() || passing.back() == static_cast<int32_t>(taken) - 1))
        result.Rows = rows.first(static_cast<qsizetype>(taken));
    else
        result.Rows = rows.Select(passing);
    result.Filtered = true;
    return result;
}

DataTableResult DataService::FromSnapshot(const DataSourceBinding& binding, const DataSnapshot& snapshot,
                                          const std::vector<ResolvedFilter>& filters, int32_t maxRows,
                                          std::optional<QString> reason)
{
    DataTableResult copy;
    copy.Columns = snapshot.Columns;
    copy.Rows = snapshot.Rows;
    DataTableResult result = Apply(copy, filters, binding.Sort, maxRows);
    result.FromSnapshot = true;
    result.SnapshotTakenAt = snapshot.TakenAt;
    result.SnapshotReason = std::move(reason);
    return result;
}

bool DataService::IsUnreachable(const std::optional<QString>& key)
{
    static const QStringList keys{
        QStringLiteral("DataServerUnreachable"),   QStringLiteral("DataIbmiPortClosed"),
        QStringLiteral("DataIbmiNoAnswer"),        QStringLiteral("DataTimeout"),
        QStringLiteral("DataConnectionLost"),      QStringLiteral("DataLoginFailed"),
        QStringLiteral("DataFileNotFound"),        QStringLiteral("DataDriverMissing"),
        QStringLiteral("DataAccessDriverMissing"), QStringLiteral("DataDb2iDriverMissing"),
        QStringLiteral("DataProviderUnavailable"),
    };
    return key && keys.contains(*key);
}

bool DataService::Matches(const QString& cell, DataFilterOperator op, const QString& value)
{
    switch (op) {
    case DataFilterOperator::Equals:
        return TextRules::EqualTexts(cell, value);
    case DataFilterOperator::NotEquals:
        return !TextRules::EqualTexts(cell, value);
    case DataFilterOperator::Greater:
        return TextRules::CompareValues(cell, value) > 0;
    case DataFilterOperator::GreaterOrEqual:
        return TextRules::CompareValues(cell, value) >= 0;
    case DataFilterOperator::Less:
        return TextRules::CompareValues(cell, value) < 0;
    case DataFilterOperator::LessOrEqual:
        return TextRules::CompareValues(cell, value) <= 0;
    case DataFilterOperator::Contains:
        return TextRules::Folded(cell).contains(TextRules::Folded(value));
    case DataFilterOperator::StartsWith:
        return TextRules::Folded(cell).startsWith(TextRules::Folded(value));
    }
    return true;  // an operator number from a newer file filters nothing out
}

QString DataService::Cell(const QStringList& row, int32_t index)
{
    return index >= 0 && index < row.size() ? row[index] : QString();
}

int32_t DataService::CopiesOf(const QString& text)
{
    const auto number = Decimal::Parse(text.trimmed());
    if (!number || number->IsNegative() || number->IsZero()) return 0;
    return static_cast<int32_t>(number->ToInt64Clamped(0, MaxCopiesPerRecord));
}

int32_t DataService::FixedCopiesOf(const DataSourceBinding& binding)
{
    return std::clamp(binding.Copies, 1, MaxCopiesPerRecord);
}

std::vector<PrintRecord> DataService::ToRecords(const DataSourceBinding& binding, const DataTableResult& table,
                                                const std::vector<int32_t>& rowIndexes, int32_t labelCount)
{
    std::vector<PrintRecord> records;
    FillRecords(binding, table, rowIndexes, labelCount, records);
    return records;
}

namespace {

// The cell's text written into the one there, in its room where it has enough; a null cell reads
// as a null text, as the cell's own text does.
void WriteCell(QString& target, QAnyStringView cell)
{
    if (cell.isNull()) {
        target.clear();
        return;
    }
    // A text of the cell's length that is the record's alone is written over as it is: the
    // codes of a column are mostly all of one length.
    const auto fit = [&target](qsizetype size) {
        if (target.size() != size || !target.isDetached()) target.resize(size);
    };
    cell.visit([&target, &fit](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QLatin1StringView>) {
            fit(view.size());
            char16_t* out = reinterpret_cast<char16_t*>(target.data());
            const char* in = view.data();
            for (qsizetype i = 0; i < view.size(); ++i) out[i] = static_cast<uchar>(in[i]);
        } else if constexpr (std::is_same_v<View, QStringView>) {
            fit(view.size());
            std::copy(view.begin(), view.end(), target.begin());
        } else {
            target = view.toString();
        }
    });
}

// Whether the record's fields are the shape's keys, in its order. Keys copied from the table's
// column names share their characters, which is what a record written over before holds.
bool SameKeys(const TextMap& fields, const std::vector<const QString*>& shape)
{
    return fields.size() == shape.size()
        && std::equal(fields.begin(), fields.end(), shape.begin(), [](const auto& a, const QString* b) {
               return (a.first.constData() == b->constData() && a.first.size() == b->size()) || a.first == *b;
           });
}

}  // namespace

void DataService::FillRecords(const DataSourceBinding& binding, const DataTableResult& table,
                              const std::vector<int32_t>& rowIndexes, int32_t labelCount,
                              std::vector<PrintRecord>& records)
{
    std::vector<int32_t> rows;
    rows.reserve(rowIndexes.size());
    for (int32_t i : rowIndexes)
        if (i >= 0 && i < table.Rows.size()) rows.push_back(i);
    if (binding.CopiesMode == DataCopiesMode::SameRecord) {
        records.clear();
        if (!rows.empty()) records.push_back({table.Record(rows.front()), std::max(1, labelCount)});
        return;
    }
    const int32_t quantity = table.IndexOf(binding.QuantityField);
    // Every record has the same keys: their tree is made once and copied, which compares no
    // names, and each key takes the cell of the last column of its name, as Record gives it.
    TextMap shape;
    for (const QString& column : table.Columns) shape[column];
    std::vector<qsizetype> cellOfKey;
    std::vector<const QString*> keys;  // the shape's, in its order
    cellOfKey.reserve(shape.size());
    keys.reserve(shape.size());
    for (const auto& [key, unused] : shape) {
        keys.push_back(&key);
        qsizetype last = 0;
        for (qsizetype c = 0; c < table.Columns.size(); ++c)
            if (!NameLess()(key, table.Columns[c]) && !NameLess()(table.Columns[c], key)) last = c;
        cellOfKey.push_back(last);
    }
    // A row's cells are read in one call, up to the last column a key takes.
    const qsizetype width = cellOfKey.empty() ? 0 : *std::max_element(cellOfKey.begin(), cellOfKey.end()) + 1;
    QVarLengthArray<QAnyStringView, 16> cells(width);
    records.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const int32_t i = rows[r];
        PrintRecord& record = records[r];
        record.Copies = binding.CopiesMode == DataCopiesMode::FromField ? CopiesOf(table.Rows.Cell(i, quantity))
                                                                        : FixedCopiesOf(binding);
        if (!SameKeys(record.Fields, keys)) record.Fields = shape;
        table.Rows.CellViews(i, cells.data(), width);
        auto cell = cellOfKey.begin();
        for (auto& [key, value] : record.Fields) WriteCell(value, cells[*cell++]);
    }
}

void DataService::ApplySample(LabelDocument& document, const DataTableResult& table, const QStringList& fields)
{
    const std::optional<TextMap> sample = table.Rows.isEmpty() ? std::nullopt : std::optional(table.Record(0));
    for (const QString& field : fields) {
        DatabaseFieldVariable* variable = nullptr;
        for (auto& v : document.Variables) {
            auto* f = VariableAs<DatabaseFieldVariable>(v.get());
            if (f && f->FieldName.compare(field, Qt::CaseInsensitive) == 0) {
                variable = f;
                break;
            }
        }
        if (!variable) {
            auto created = std::make_unique<DatabaseFieldVariable>();
            created->Name = UniqueName(document, field);
            created->FieldName = field;
            variable = created.get();
            document.Variables.emplace_back(std::move(created));
        }
        if (sample) {
            const auto it = sample->find(field);
            if (it != sample->end()) variable->SampleValue = it->second;
        }
    }
}

QString DataService::UniqueName(const LabelDocument& document, const QString& fieldName)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString base = fieldName.trimmed().replace(blanks, QStringLiteral("_"));
    if (base.isEmpty()) base = QStringLiteral("Campo");
    if (!ValueResolver::Find(document, base)) return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + u'_' + QString::number(n);
        if (!ValueResolver::Find(document, candidate)) return candidate;
    }
}

}  // namespace TarelBarcode::Data
