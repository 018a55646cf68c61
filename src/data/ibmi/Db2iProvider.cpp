#include "data/ibmi/Db2iProvider.h"

#include "data/ConnectionStrings.h"
#include "data/FileProviders.h"
#include "data/ProviderList.h"

#include <QSqlDatabase>

#include <algorithm>
#include <mutex>

namespace TarelBarcode::Data {

namespace {

bool IsBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

const QString MissingDriver = QStringLiteral("DataDb2iDriverMissing");

// The driver name the ODBC route is trying on this thread.
thread_local QString currentDriver;

}  // namespace

const QStringList& Db2iProvider::DriverNames()
{
    static const QStringList names{QStringLiteral("IBM i Access ODBC Driver"),
                                   QStringLiteral("iSeries Access ODBC Driver")};
    return names;
}

Core::DataConnection Db2iProvider::NewConnection()
{
    Core::DataConnection connection;
    connection.Secure = true;
    return connection;
}

QString Db2iProvider::Quote(const QString& name) const
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString Db2iProvider::Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                            int64_t rows) const
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table + where + order
        + QStringLiteral(" FETCH FIRST ") + QString::number(rows) + QStringLiteral(" ROWS ONLY");
}

SqlCommand Db2iProvider::TablesQuery(const Core::DataConnection& connection) const
{
    if (IsBlank(connection.Database))
        return {QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM QSYS2.SYSTABLES WHERE TABLE_TYPE IN "
                               "('T','P','V','L') AND SYSTEM_TABLE = 'N' AND TABLE_SCHEMA NOT LIKE 'Q%' ORDER BY "
                               "TABLE_SCHEMA, TABLE_NAME FETCH FIRST 5000 ROWS ONLY"),
                {}};
    return {QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM QSYS2.SYSTABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE "
                           "IN ('T','P','V','L') ORDER BY TABLE_NAME"),
            {connection.Database->trimmed().toUpper()}};
}

QString Db2iProvider::Inline(const QString& sql, const QStringList& values)
{
    if (values.isEmpty()) return sql;
    QString out;
    qsizetype next = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Copied up to the same quote; a doubled quote closes and reopens, copied as it is.
            const qsizetype close = sql.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            out += sql.mid(i, end - i);
            i = end - 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype eol = sql.indexOf(u'\n', i);
            const qsizetype end = eol < 0 ? n : eol;
            out += sql.mid(i, end - i);
            i = end - 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            out += sql.mid(i, end - i);
            i = end - 1;
        } else if (c == u'?' && next < values.size()) {
            QString value = values[next++];
            value.replace(u'\'', QStringLiteral("''"));
            out += u'\'' + value + u'\'';
        } else {
            out += c;
        }
    }
    return out;
}

IbmiOptions Db2iProvider::OptionsFor(const Core::DataConnection& connection, const std::optional<QString>& password)
{
    IbmiOptions options;
    options.Host = connection.Server.value_or(QString());
    options.User = connection.User.value_or(QString());
    options.Password = password.value_or(QString());
    options.Port = connection.Port;
    options.Library = connection.Database.value_or(QString());
    options.Secure = connection.Secure;
    options.TrustCertificate = connection.TrustServerCertificate;
    options.TimeoutSeconds = 60;
    return options;
}

DataTableResult Db2iProvider::OwnQuery(const Core::DataConnection& connection, const std::optional<QString>& password,
                                       const SqlCommand& command, int64_t maxRows, const CancellationToken& token) const
{
    auto link = IbmiConnection::Open(OptionsFor(connection, password), token, seams_);
    const auto read =
        link->Query(Inline(command.Sql, command.Parameters), qsizetype(std::min<int64_t>(maxRows, INT32_MAX)), token);
    link->Close();
    DataTableResult result;
    result.Columns = FileProviders::ColumnNames(read.Columns, read.Columns.size());
    result.Rows = read.Rows;
    return result;
}

template <class F>
auto Db2iProvider::OverOdbc(F&& run) const
{
    if (!QSqlDatabase::isDriverAvailable(DriverName())) throw DataSourceException(MissingDriver);
    std::optional<DataSourceException> last;
    for (const QString& driver : DriverNames()) {
        currentDriver = driver;
        try {
            auto result = run();
            currentDriver.clear();
            return result;
        } catch (const DataSourceException& e) {
            currentDriver.clear();
            if (e.Key() != MissingDriver) throw;
            last = e;
        }
    }
    throw DataSourceException(MissingDriver, last ? last->Detail() : std::nullopt,
                              last ? std::make_exception_ptr(*last) : nullptr);
}

QStringList Db2iProvider::Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                                 const CancellationToken& token) const
{
    if (connection.UseOdbcDriver) return OverOdbc([&] { return DbProvider::Tables(connection, password, token); });
    return TableNames(OwnQuery(connection, password, TablesQuery(connection), INT64_MAX, token));
}

DataTableResult Db2iProvider::Read(const DataReadRequest& request, const CancellationToken& token) const
{
    const Core::DataConnection connection = request.Binding.Connection.value_or(Core::DataConnection{});
    if (connection.UseOdbcDriver) return OverOdbc([&] { return DbProvider::Read(request, token); });
    const Statement statement = Build(request);
    return Finish(OwnQuery(connection, request.Password, statement.Command, statement.RowsToRead, token), request,
                  statement);
}

QString Db2iProvider::OdbcConnectionString(const QString& driver, const Core::DataConnection& connection,
                                           const std::optional<QString>& password)
{
    std::vector<std::pair<QString, QString>> pairs{{QStringLiteral("Driver"), driver},
                                                   {QStringLiteral("SYSTEM"), connection.Server.value_or(QString())},
                                                   {QStringLiteral("UID"), connection.User.value_or(QString())},
                                                   {QStringLiteral("PWD"), password.value_or(QString())}};
    if (!IsBlank(connection.Database)) pairs.emplace_back(QStringLiteral("DBQ"), *connection.Database);
    pairs.emplace_back(QStringLiteral("NAM"), QStringLiteral("0"));
    pairs.emplace_back(QStringLiteral("UNICODESQL"), QStringLiteral("1"));
    if (connection.Secure) pairs.emplace_back(QStringLiteral("SSL"), QStringLiteral("1"));
    // The same guard as every other driver: extra options are harmless driver settings only.
    for (const auto& [key, value] : CheckedOptions(connection, Core::DataProviderKind::Db2i))
        ConnectionStrings::Set(pairs, key, value);
    return ConnectionStrings::Build(pairs);
}

void Db2iProvider::Configure(QSqlDatabase& db, const Core::DataConnection& connection,
                             const std::optional<QString>& password) const
{
    if (IsBlank(connection.Server)) throw DataSourceException(QStringLiteral("DataServerMissing"));
    const QString driver = currentDriver.isEmpty() ? DriverNames().first() : currentDriver;
    db.setDatabaseName(OdbcConnectionString(driver, connection, password));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=15"));
}

void Db2iProvider::Prepare(QSqlDatabase& db, bool, const ReadWatch&) const
{
    // Under commitment control: what the read might write is rolled back, and a table that is
    // not journalled can't be written at all.
    db.transaction();
}

void Db2iProvider::EndRead(QSqlDatabase& db) const
{
    db.rollback();
}

DataSourceException Db2iProvider::Translate(const QSqlError& error) const
{
    const QString native = error.nativeErrorCode();
    const std::optional<QString> detail = DetailOf(error);
    // The driver is not installed: "data source name not found, no default driver" (IM002), which
    // unixODBC reports as a driver library it can't open.
    const QString message = detail.value_or(QString());
    if (native.contains(QStringLiteral("IM002")) || message.contains(QStringLiteral("IM002"))
        || message.contains(QStringLiteral("Can't open lib")))
        return DataSourceException(MissingDriver, detail);
    const QString text = detail.value_or(QString());
    QString key = QStringLiteral("DataServerError");
    if (text.contains(QStringLiteral("42704")) || text.contains(QStringLiteral("SQL0204")))
        key = QStringLiteral("DataTableNotFound");
    else if (text.contains(QStringLiteral("42703")) || text.contains(QStringLiteral("SQL0206")))
        key = QStringLiteral("DataColumnNotFound");
    else if (text.contains(QStringLiteral("28000")) || text.contains(QStringLiteral("08004")))
        key = QStringLiteral("DataLoginFailed");
    else if (text.contains(QStringLiteral("08001")) || text.contains(QStringLiteral("HYT00")))
        key = QStringLiteral("DataServerUnreachable");
    return DataSourceException(key, detail);
}

void RegisterIbmiProvider()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const Db2iProvider provider;
        RegisterProvider(provider);
    });
}

}  // namespace TarelBarcode::Data
