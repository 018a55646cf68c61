#include "data/DbProvider.h"

#include "data/ConnectionStrings.h"
#include "data/FileProviders.h"
#include "data/SqlParameters.h"

#include <QAtomicInteger>
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <cmath>
#include <functional>

namespace TarelBarcode::Data {

using namespace Core;

namespace {

bool IsBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// One Qt SQL connection of our own for one read: a name no other read uses, removed at the end.
// Qt's connections belong to the thread that opened them, so the whole life is on this thread.
class OwnConnection {
public:
    explicit OwnConnection(const QString& driver)
    {
        static QAtomicInteger<quint64> counter;
        name_ = QStringLiteral("tarel-data-") + QString::number(counter.fetchAndAddRelaxed(1));
        db_ = QSqlDatabase::addDatabase(driver, name_);
    }
    ~OwnConnection()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;
    QSqlDatabase& Db() { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
};

}  // namespace

QStringList DbProvider::ColumnsToRead(const DataSourceBinding& binding)
{
    QStringList columns;
    const auto add = [&columns](const QString& name) {
        if (!name.isEmpty() && !columns.contains(name, Qt::CaseInsensitive)) columns.append(name);
    };
    for (const QString& f : binding.Fields) add(f);
    for (const DataFilter& f : binding.Filters) add(f.Field);
    for (const DataSortKey& k : binding.Sort) add(k.Field);
    add(binding.QuantityField.value_or(QString()));
    return columns;
}

QString DbProvider::QuoteTable(const QString& name) const
{
    const qsizetype point = name.indexOf(u'.');
    if (point < 0) return Quote(name);
    return Quote(name.left(point)) + u'.' + Quote(name.mid(point + 1));
}

QString DbProvider::EscapeLikeWith(const QString& value, QChar escape)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == escape || c == u'%' || c == u'_') out += escape;
        out += c;
    }
    return out;
}

QString DbProvider::SelectWithLimit(const QString& columns, const QString& table, const QString& where,
                                    const QString& order, int64_t rows)
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table + where + order
        + QStringLiteral(" LIMIT ") + QString::number(rows);
}

QString DbProvider::Condition(const ResolvedFilter& filter, QStringList& parameters) const
{
    QString op = QStringLiteral(" = ");
    QString value = filter.Value;
    QString after;
    switch (filter.Operator) {
    case DataFilterOperator::Equals:
        break;
    case DataFilterOperator::NotEquals:
        op = QStringLiteral(" <> ");
        break;
    case DataFilterOperator::Greater:
        op = QStringLiteral(" > ");
        break;
    case DataFilterOperator::GreaterOrEqual:
        op = QStringLiteral(" >= ");
        break;
    case DataFilterOperator::Less:
        op = QStringLiteral(" < ");
        break;
    case DataFilterOperator::LessOrEqual:
        op = QStringLiteral(" <= ");
        break;
    case DataFilterOperator::Contains:
        op = QStringLiteral(" LIKE ");
        value = u'%' + EscapeLike(filter.Value) + u'%';
        after = LikeEscapeClause();
        break;
    case DataFilterOperator::StartsWith:
        op = QStringLiteral(" LIKE ");
        value = EscapeLike(filter.Value) + u'%';
        after = LikeEscapeClause();
        break;
    }
    const QString marker = Marker(static_cast<int>(parameters.size()));
    parameters.append(value);
    return Quote(filter.Field) + op + marker + after;
}

QString DbProvider::Where(const std::vector<ResolvedFilter>& filters, QStringList& parameters) const
{
    const auto groups = ResolvedFilter::Groups(filters);
    if (groups.empty()) return QString();
    QStringList parts;
    for (const auto& group : groups) {
        QStringList conditions;
        for (const ResolvedFilter& f : group) conditions.append(Condition(f, parameters));
        parts.append(conditions.join(QStringLiteral(" AND ")));
    }
    if (parts.size() == 1) return QStringLiteral(" WHERE ") + parts.front();
    for (QString& p : parts) p = u'(' + p + u')';
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" OR "));
}

DbProvider::Statement DbProvider::Build(const DataReadRequest& request) const
{
    return Build(request, SqlParameters::DialectOf(Kind()));
}

DbProvider::Statement DbProvider::Build(const DataReadRequest& request, std::optional<SqlDialect> dialect) const
{
    const DataSourceBinding& binding = request.Binding;
    const int64_t rows = int64_t(std::max(1, request.MaxRows)) + 1;
    Statement statement;
    statement.RowsToRead = rows;
    if (binding.CommandKind == DataSourceCommandKind::Query) {
        const QString sql = binding.Sql.value_or(QString());
        if (IsBlank(sql)) throw DataSourceException(QStringLiteral("DataSqlMissing"));
        // A label file is outside input: its query may read, never change, lock or run more.
        if (std::optional<SqlRefusal> refused =
                dialect ? SqlParameters::Check(sql, *dialect) : SqlParameters::CheckForAnyServer(sql))
            throw DataSourceException(std::move(refused->Key), std::move(refused->Detail));
        const SqlDialect reading = dialect.value_or(SqlDialect::Unknown);
        auto [text, values] = SqlParameters::Bind(
            sql, request.Parameters, [this](int i) { return Marker(i); }, reading);
        statement.Command = {SqlParameters::AsOneStatement(text, reading), std::move(values)};
        return statement;
    }
    const QString table = binding.Table.value_or(QString());
    if (IsBlank(table)) throw DataSourceException(QStringLiteral("DataPickTable"));
    QStringList parameters;
    const QString where = Where(request.Filters, parameters);
    QStringList order;
    for (const DataSortKey& k : binding.Sort)
        if (!IsBlank(k.Field)) order.append(Quote(k.Field) + (k.Descending ? QStringLiteral(" DESC") : QString()));
    const QString orderClause = order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(u", ");
    QString columns = QStringLiteral("*");
    if (!binding.Fields.isEmpty()) {
        QStringList quoted;
        for (const QString& c : ColumnsToRead(binding)) quoted.append(Quote(c));
        columns = quoted.join(u", ");
    }
    statement.Command = {Limit(columns, QuoteTable(table), where, orderClause, rows), parameters};
    statement.Pushing = true;
    return statement;
}

DataTableResult DbProvider::Read(const DataReadRequest& request, const CancellationToken& token) const
{
    const Statement statement = Build(request);
    const DataConnection connection = request.Binding.Connection.value_or(DataConnection{});
    DataTableResult read = Query(connection, request.Password, statement.Command, statement.RowsToRead, token,
                                 request.Binding.CommandKind == DataSourceCommandKind::Query);
    return Finish(std::move(read), request, statement);
}

DataTableResult DbProvider::Finish(DataTableResult read, const DataReadRequest& request, const Statement& statement)
{
    DataTableResult result;
    result.Columns = std::move(read.Columns);
    const qsizetype max = std::max(1, request.MaxRows);
    result.Truncated = read.Rows.size() > max;
    if (result.Truncated) read.Rows.resize(max);
    result.Rows = std::move(read.Rows);
    result.Filtered = statement.Pushing;
    return result;
}

QStringList DbProvider::Tables(const DataConnection& connection, const std::optional<QString>& password,
                               const CancellationToken& token) const
{
    return TableNames(Query(connection, password, TablesQuery(connection), INT64_MAX, token));
}

QStringList DbProvider::TableNames(const DataTableResult& read)
{
    QStringList names;
    for (const QStringList& row : read.Rows) {
        QStringList parts;
        for (const QString& cell : row)
            if (!cell.trimmed().isEmpty()) parts.append(cell.trimmed());
        names.append(parts.join(u'.'));
    }
    return names;
}

void DbProvider::ReadWatch::ThrowIfFired() const
{
    Token.ThrowIfCancellationRequested();
    if (std::chrono::steady_clock::now() >= Deadline) throw DataSourceException(QStringLiteral("DataTimeout"));
}

void DbProvider::ReadWatch::ThrowIfFailedByIt() const
{
    Token.ThrowIfCancellationRequested();
    if (std::chrono::steady_clock::now() + std::chrono::milliseconds(100) >= Deadline)
        throw DataSourceException(QStringLiteral("DataTimeout"));
}

namespace {

// Bytes a cell's text will hold once read, judged from the client's value before it is made
// into text: a blob becomes two hex digits a byte.
qint64 CellCost(const QVariant& value)
{
    constexpr qint64 cell = qint64(sizeof(QString));
    switch (value.typeId()) {
    case QMetaType::QString:
        return cell + 2 * qint64(value.toString().size());
    case QMetaType::QByteArray:
        return cell + 4 * qint64(value.toByteArray().size());
    default:
        return cell + 64;
    }
}

// Ends the read's transaction on every way out of it.
class ReadEnd {
public:
    ReadEnd(std::function<void()> end) : end_(std::move(end)) {}
    ~ReadEnd()
    {
        try {
            end_();
        } catch (...) {}
    }
    ReadEnd(const ReadEnd&) = delete;
    ReadEnd& operator=(const ReadEnd&) = delete;

private:
    std::function<void()> end_;
};

}  // namespace

DataTableResult DbProvider::Query(const DataConnection& connection, const std::optional<QString>& password,
                                  const SqlCommand& command, int64_t maxRows, const CancellationToken& token,
                                  bool userSql) const
{
    token.ThrowIfCancellationRequested();
    const ReadWatch watch{token, std::chrono::steady_clock::now() + commandTimeout_};
    OwnConnection own(DriverName());
    QSqlDatabase& db = own.Db();
    if (!db.isValid()) throw DataSourceException(QStringLiteral("DataProviderUnavailable"), EnumName(Kind()));
    try {
        Configure(db, connection, password);
    } catch (const BadOptions& e) {
        throw DataSourceException(QStringLiteral("DataBadOptions"), QString::fromUtf8(e.what()),
                                  std::make_exception_ptr(e));
    }
    if (!db.open()) throw Translate(db.lastError());
    token.ThrowIfCancellationRequested();
    Prepare(db, userSql, watch);
    const ReadEnd end([&] { EndRead(db); });
    return ReadRows(db, command, maxRows, watch);
}

DataTableResult DbProvider::ReadRows(QSqlDatabase& db, const SqlCommand& command, int64_t maxRows,
                                     const ReadWatch& watch) const
{
    // A failure after the watch fired is the watch's: the client was stopped from inside.
    const auto failed = [&](const QSqlError& error) {
        watch.ThrowIfFailedByIt();
        return Translate(error);
    };
    DataTableResult result;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(Precision());
        if (!query.prepare(command.Sql)) throw failed(query.lastError());
        for (qsizetype i = 0; i < command.Parameters.size(); ++i) query.bindValue(int(i), command.Parameters[i]);
        if (!query.exec()) throw failed(query.lastError());
        const QSqlRecord record = query.record();
        QStringList header;
        for (int i = 0; i < record.count(); ++i) header.append(record.fieldName(i));
        result.Columns = FileProviders::ColumnNames(header, record.count());
        // What the rows hold, counted as each cell is read, before its text is made.
        const qint64 rowCost = qint64(sizeof(QStringList)) + 16;
        while (result.Rows.size() < maxRows && query.next()) {
            if ((result.Rows.size() & 0xFF) == 0) watch.ThrowIfFired();
            QStringList row;
            row.reserve(record.count());
            qint64 held = result.Rows.Bytes() + rowCost;
            for (int i = 0; i < record.count(); ++i) {
                const QVariant v = query.value(i);
                held += CellCost(v);
                if (held > memoryBudget_) FileProviders::TooLarge(held);
                row.append(v.isNull() ? QString() : CellText(record.field(i), v));
            }
            result.Rows.append(std::move(row));
        }
        if (query.lastError().isValid()) throw failed(query.lastError());
    }
    return result;
}

QString DbProvider::Text(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().trimmed();
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        if (at.timeSpec() == Qt::OffsetFromUTC)
            return at.toOffsetFromUtc(at.offsetFromUtc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                        : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Float:
        return QString::number(value.toFloat(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString().trimmed();
    }
}

std::vector<std::pair<QString, QString>> DbProvider::ParseOptions(const QString& text)
{
    std::vector<std::pair<QString, QString>> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text[i].isSpace() || text[i] == u';')) ++i;
        if (i >= n) break;
        QString key;
        for (;;) {
            if (i >= n) throw BadOptions("a key without a value: " + key.trimmed().toStdString());
            if (text[i] == u'=') {
                if (i + 1 < n && text[i + 1] == u'=') {  // "==" is an equals sign inside the key
                    key += u'=';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            if (text[i] == u';') throw BadOptions("a key without a value: " + key.trimmed().toStdString());
            key += text[i++];
        }
        key = key.trimmed();
        if (key.isEmpty()) throw BadOptions("an empty key");
        while (i < n && text[i].isSpace() && text[i] != u';') ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i++];
            for (;;) {
                if (i >= n) throw BadOptions("an unterminated quoted value for " + key.toStdString());
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            while (i < n && text[i].isSpace()) ++i;
            if (i < n && text[i] != u';') throw BadOptions("text after the quoted value of " + key.toStdString());
        } else {
            while (i < n && text[i] != u';') value += text[i++];
            value = value.trimmed();
        }
        pairs.emplace_back(key, value);
    }
    return pairs;
}

std::vector<std::pair<QString, QString>> DbProvider::ExtraOptions(const DataConnection& connection)
{
    std::vector<std::pair<QString, QString>> pairs;
    if (!connection.Options || IsBlank(*connection.Options)) return pairs;
    for (auto& [key, value] : ParseOptions(*connection.Options)) {
        if (key.contains(u"password", Qt::CaseInsensitive) || key.compare(u"pwd", Qt::CaseInsensitive) == 0) continue;
        pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

std::vector<std::pair<QString, QString>> DbProvider::CheckedOptions(const DataConnection& connection,
                                                                    DataProviderKind kind)
{
    if (!connection.Options || IsBlank(*connection.Options)) return {};
    std::vector<std::pair<QString, QString>> pairs;
    try {
        pairs = ParseOptions(*connection.Options);
    } catch (const BadOptions& e) {
        throw DataSourceException(QStringLiteral("DataBadOptions"), QString::fromUtf8(e.what()),
                                  std::make_exception_ptr(e));
    }
    ConnectionStrings::CheckOptions(kind, pairs);
    return pairs;
}

DataSourceException DbProvider::Translate(const QSqlError& error) const
{
    return DataSourceException(QStringLiteral("DataServerError"), DetailOf(error));
}

std::optional<QString> DbProvider::DetailOf(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty()) text = error.driverText();
    return text.trimmed();
}

}  // namespace TarelBarcode::Data
