/*
 * Serves SQL Server as a data source over ODBC and keeps named global counters in a table there.
 * For data reading it quotes names, escapes LIKE text, limits rows, lists tables, builds the
 * connection string and turns native error numbers into text keys. For counters, a session factory
 * opens a session from that connection string, the table is created when absent, and a number is
 * reserved inside one serializable transaction. The counter code talks only to the abstract
 * session, so a caller may pass its own factory; an empty one selects the ODBC session defined
 * here.
 */
#include "data/SqlServerProvider.h"

#include "core/values/InvariantReading.h"

#include <QSysInfo>

#include <stdexcept>

namespace TarelBarcode::Data {

using namespace Core;

// The OBJECT_ID test makes this harmless to repeat, which matters because it runs before each
// reservation. The primary key on Name allows one row per counter, and NextValue holds the number
// to hand out next, not the last one used.
const QString SqlServerProvider::CreateGlobalTableSql = QStringLiteral(
    "IF OBJECT_ID(N'dbo.TarelBarcodeGlobalCounters', N'U') IS NULL CREATE TABLE dbo.TarelBarcodeGlobalCounters (Name "
    "NVARCHAR(100) NOT NULL CONSTRAINT PK_TarelBarcodeGlobalCounters PRIMARY KEY, NextValue BIGINT NOT NULL, "
    "UpdatedAt DATETIME2 NOT NULL CONSTRAINT DF_TarelBarcodeGlobalCounters_UpdatedAt DEFAULT SYSUTCDATETIME(), "
    "UpdatedBy NVARCHAR(128) NULL)");
// The ODBC client takes positional markers; the parameters follow in the order shown.
const QString SqlServerProvider::ReadAndLockSql = QStringLiteral(
    "SELECT NextValue FROM dbo.TarelBarcodeGlobalCounters WITH (UPDLOCK, HOLDLOCK) WHERE Name = ?");  // name
// UpdatedAt is left out because the column's default fills it on insert.
const QString SqlServerProvider::InsertSql = QStringLiteral(
    "INSERT INTO dbo.TarelBarcodeGlobalCounters (Name, NextValue, UpdatedBy) VALUES (?, ?, ?)");  // name, next, by
// The name comes last here but first in the insert, so the two parameter lists are not
// interchangeable. A column default does not apply to an update, hence the explicit time.
const QString SqlServerProvider::UpdateSql =
    QStringLiteral("UPDATE dbo.TarelBarcodeGlobalCounters SET NextValue = ?, UpdatedAt = SYSUTCDATETIME(), "
                   "UpdatedBy = ? WHERE Name = ?");  // next, by, name

// Doubling the closing bracket keeps it from ending the name early: a]b becomes [a]]b]. An opening
// bracket needs no such care inside the brackets.
QString SqlServerProvider::Quote(const QString& name) const
{
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

// The opening bracket must be replaced first, since the later steps add brackets of their own. For
// example, a[% becomes a[[]% and then a[[][%]; with the percent sign done first, its new bracket
// would be escaped again and the pattern would be wrong.
QString SqlServerProvider::EscapeLike(const QString& value) const
{
    return QString(value)
        .replace(u'[', QStringLiteral("[[]"))
        .replace(u'%', QStringLiteral("[%]"))
        .replace(u'_', QStringLiteral("[_]"));
}

// The row limit stands ahead of the columns, as T-SQL wants it. Nothing is put between table,
// where and order, so each non-empty clause must bring its own leading space and keyword, and an
// empty string simply drops out.
QString SqlServerProvider::Limit(const QString& columns, const QString& table, const QString& where,
                                 const QString& order, int64_t rows) const
{
    return QStringLiteral("SELECT TOP (") + QString::number(rows) + QStringLiteral(") ") + columns
        + QStringLiteral(" FROM ") + table + where + order;
}

// The schema comes first and the table name second in each row. INFORMATION_SCHEMA.TABLES lists
// views as well as base tables.
SqlCommand SqlServerProvider::TablesQuery(const DataConnection&) const
{
    return {QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_SCHEMA, "
                           "TABLE_NAME"),
            {}};
}

QStringList SqlServerProvider::Tables(const DataConnection& connection, const std::optional<QString>& password,
                                      const CancellationToken& token) const
{
    return DbProvider::Tables(connection, password, token);  // the catalogue query, not the ODBC catalogue
}

QString SqlServerProvider::ConnectionString(const DataConnection& connection,
                                            const std::optional<QString>& password) const
{
    const QString server = connection.Server.value_or(QString()).trimmed();
    // A missing server name and one of spaces only both end here, before any option is looked at.
    if (server.isEmpty()) throw DataSourceException(QStringLiteral("DataServerMissing"));
    ConnectionStrings::Pairs pairs = CheckedOptions(connection, Kind());
    ConnectionStrings::Set(pairs, QStringLiteral("Driver"), DriverName);
    ConnectionStrings::Set(pairs, QStringLiteral("Server"), server);
    if (connection.Port) ConnectionStrings::Set(pairs, QStringLiteral("Port"), QString::number(*connection.Port));
    const QString database = connection.Database.value_or(QString());
    // Trimming serves only the test for blank; the name itself goes in as given. Without this
    // entry the server picks the login's default database.
    if (!database.trimmed().isEmpty()) ConnectionStrings::Set(pairs, QStringLiteral("Database"), database);
    // With integrated security the stored user and password are left out of the string altogether.
    if (connection.IntegratedSecurity) {
        ConnectionStrings::Set(pairs, QStringLiteral("Trusted_Connection"), QStringLiteral("Yes"));
    } else {
        ConnectionStrings::Set(pairs, QStringLiteral("UID"), connection.User.value_or(QString()));
        ConnectionStrings::Set(pairs, QStringLiteral("PWD"), password.value_or(QString()));
    }
    // Always encrypted; only a trusted certificate skips the checks of chain and host name.
    ConnectionStrings::Set(pairs, QStringLiteral("Encryption"), QStringLiteral("require"));
    if (!connection.TrustServerCertificate) {
        ConnectionStrings::Set(pairs, QStringLiteral("ca file"), QStringLiteral("system"));
        ConnectionStrings::Set(pairs, QStringLiteral("check certificate hostname"), QStringLiteral("yes"));
    }
    ConnectionStrings::Set(pairs, QStringLiteral("APP"), ApplicationName);
    ConnectionStrings::Set(pairs, QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
    ConnectionStrings::Set(pairs, QStringLiteral("Timeout"), QString::number(LoginTimeout.count()));
    return ConnectionStrings::Build(pairs);
}

// Numbers listed here get a key of their own, with the driver's message and the original exception
// kept alongside: 4060 gives DataDatabaseNotFound. Any other number yields no key and falls
// through to the general ODBC translation.
DataSourceException SqlServerProvider::TranslateNative(const OdbcNativeException& failure) const
{
    const auto inner = std::make_exception_ptr(failure);
    const auto key = [&]() -> std::optional<QString> {
        switch (failure.Native()) {
        case 18452:
        case 18456:
        case 18486:
        case 18487:
        case 18488:
            return QStringLiteral("DataLoginFailed");
        case 4060:
            return QStringLiteral("DataDatabaseNotFound");
        case 207:
            return QStringLiteral("DataColumnNotFound");
        case 208:
            return QStringLiteral("DataTableNotFound");
        // The client library's own numbers: time-outs and connections that never came up.
        case 20003:
            return QStringLiteral("DataTimeout");
        case 2:
        case 26:
        case 40:
        case 53:
        case 10060:
        case 10061:
        case 11001:
        case 20009:
        case 20002:
            return QStringLiteral("DataServerUnreachable");
        default:
            return std::nullopt;
        }
    }();
    if (key) return DataSourceException(*key, failure.Message(), inner);
    return OdbcProvider::TranslateNative(failure);
}

namespace {

// Counter session over a real ODBC connection. It keeps a reference to the provider, which must
// therefore outlive it.
class OdbcCounterSession : public GlobalCounterSession {
public:
    OdbcCounterSession(const SqlServerProvider& provider, const QString& connectionString,
                       std::optional<QString> password, std::chrono::seconds commandTimeout,
                       const CancellationToken& token)
        : provider_(provider),
          password_(std::move(password)),
          session_(Guard([&] {
              return std::make_unique<OdbcClient::Session>(connectionString, OdbcProvider::LoginTimeout, commandTimeout,
                                                           token);
          }))
    {}
    void Execute(const QString& sql, const std::vector<QString>& parameters) override
    {
        Guard([&] { session_->Execute(sql, parameters); });
    }
    std::optional<QString> Scalar(const QString& sql, const std::vector<QString>& parameters) override
    {
        return Guard([&] { return session_->Scalar(sql, parameters); });
    }
    void BeginSerializable() override
    {
        Guard([&] { session_->BeginSerializable(); });
    }
    void Commit() override
    {
        Guard([&] { session_->Commit(); });
    }

private:
    // Opening the session and every later call go through here, so failures take the provider's
    // one translation path. The deduced return type lets it wrap work that returns nothing as well
    // as work that returns a value.
    template <class F>
    auto Guard(F&& work) -> decltype(work())
    {
        return provider_.Translated(password_, std::forward<F>(work));
    }
    // The order of these members matters: they are initialised as declared, and opening session_
    // already uses provider_ and password_ through Guard.
    const SqlServerProvider& provider_;
    std::optional<QString> password_;
    std::unique_ptr<OdbcClient::Session> session_;
};

}  // namespace

// The returned factory captures this provider by pointer, so it must not be called after the
// provider is gone. The connection string is built only when the factory is called.
SqlServerProvider::SessionFactory SqlServerProvider::OdbcSessions(const CancellationToken& token) const
{
    return [this, token](const DataConnection& connection, const std::optional<QString>& password) {
        return std::make_unique<OdbcCounterSession>(*this, ConnectionString(connection, password), password,
                                                    commandTimeout_, token);
    };
}

void SqlServerProvider::EnsureGlobalTable(GlobalCounterSession& session)
{
    session.Execute(CreateGlobalTableSql, {});
}

// The check goes as far as creating the table if it is absent, so it also shows whether the login
// may do that. No number is reserved.
void SqlServerProvider::TestGlobalStore(const DataConnection& connection, const std::optional<QString>& password,
                                        const SessionFactory& sessions, const CancellationToken& token) const
{
    auto session = (sessions ? sessions : OdbcSessions(token))(connection, password);
    EnsureGlobalTable(*session);
}

// Returns the number reserved and stores its successor. With initial 1 and a next that adds 1, the
// first call returns 1 and stores 2, and the second returns 2 and stores 3.
int64_t SqlServerProvider::ReserveGlobal(const DataConnection& connection, const std::optional<QString>& password,
                                         const QString& name, int64_t initial,
                                         const std::function<int64_t(int64_t)>& next, const SessionFactory& sessions,
                                         const QString& station, const CancellationToken& token) const
{
    // Names differing only in surrounding spaces share one counter. Both arguments are checked
    // before a connection is opened.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) throw std::invalid_argument("name");
    if (!next) throw std::invalid_argument("next");
    auto session = (sessions ? sessions : OdbcSessions(token))(connection, password);
    EnsureGlobalTable(*session);
    // The read and the write must share this transaction. The update lock makes a second station
    // wait at the read instead of seeing the same number, and HOLDLOCK covers a name with no row
    // yet, so two stations cannot both insert it.
    session->BeginSerializable();
    const std::optional<QString> stored = session->Scalar(ReadAndLockSql, {trimmed});
    const std::optional<int64_t> current = stored ? ReadWholeNumber(*stored) : std::nullopt;
    const int64_t start = current.value_or(initial);
    const QString by = station.isEmpty() ? QSysInfo::machineHostName() : station;
    // The callback runs while the row is locked, so a slow one holds up other stations using this
    // counter. If it throws, the commit is never reached.
    const QString following = QString::number(next(start));
    if (current)
        session->Execute(UpdateSql, {following, by, trimmed});
    else
        session->Execute(InsertSql, {trimmed, following, by});
    // The number is handed back only after the commit succeeds; a failure here throws instead of
    // returning start.
    session->Commit();
    return start;
}

}  // namespace TarelBarcode::Data
