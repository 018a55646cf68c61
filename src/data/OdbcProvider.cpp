/*
 * Reads tables and runs queries through ODBC data sources named by DSN. A call first turns the
 * connection settings and password into a connection string, then hands it to OdbcClient inside
 * Translated, which also receives the password. A table read builds its statement twice: once
 * before connecting, so a bad request fails early, and again once the driver's quote character and
 * dialect are known. Native failures map from their SQLSTATE to the program's own error keys.
 */
#include "data/OdbcProvider.h"

namespace TarelBarcode::Data {

using namespace Core;

// Compares the whole SQLSTATE, not its class: "42S02" gives DataTableNotFound, while "42000", or
// an empty state from a failure with no diagnostic record, falls through to DataServerError. The
// detail and inner exception are passed on either way.
DataSourceException OdbcErrors::FromState(const QString& state, const QString& detail, std::exception_ptr inner)
{
    static const std::pair<const char*, const char*> map[] = {
        {"08001", "DataServerUnreachable"}, {"08004", "DataServerUnreachable"}, {"08S01", "DataServerUnreachable"},
        {"HYT00", "DataServerUnreachable"}, {"HYT01", "DataServerUnreachable"}, {"28000", "DataLoginFailed"},
        {"42S02", "DataTableNotFound"},     {"42704", "DataTableNotFound"},     {"42S22", "DataColumnNotFound"},
        {"42703", "DataColumnNotFound"},    {"IM002", "DataDriverMissing"},
    };
    for (const auto& [s, key] : map)
        if (state == QLatin1String(s)) return DataSourceException(QString::fromLatin1(key), detail, inner);
    return DataSourceException(QStringLiteral("DataServerError"), detail, inner);
}

// Doubles each quote character inside the name so that it can't end the identifier early: with a
// double quote as quote_, a"b becomes "a""b".
QString OdbcProvider::Quote(const QString& name) const
{
    return quote_ + QString(name).replace(quote_, QString(2, quote_)) + quote_;
}

// The row count is left out of the SQL because ODBC servers share no one syntax for it; the cap
// reaches OdbcClient::Query as maxRows instead. The where and order texts must bring their own
// leading spaces.
QString OdbcProvider::Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                            int64_t) const
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table + where + order;
}

QString OdbcProvider::ConnectionString(const DataConnection& connection, const std::optional<QString>& password) const
{
    const QString dsn = connection.Dsn.value_or(QString());
    if (dsn.trimmed().isEmpty()) throw DataSourceException(QStringLiteral("DataDsnMissing"));
    ConnectionStrings::Pairs pairs{{QStringLiteral("DSN"), dsn}};
    const QString user = connection.User.value_or(QString());
    // With a blank user neither UID nor PWD is written, even when a password was given, which
    // leaves the login to the data source's own settings.
    if (!user.trimmed().isEmpty()) {
        pairs.emplace_back(QStringLiteral("UID"), user);
        pairs.emplace_back(QStringLiteral("PWD"), password.value_or(QString()));
    }
    for (auto& option : CheckedOptions(connection, Kind())) pairs.push_back(std::move(option));
    return ConnectionStrings::Build(pairs);
}

DataSourceException OdbcProvider::TranslateNative(const OdbcNativeException& failure) const
{
    // The inner exception holds a copy of the native failure, so its state and driver error number
    // stay available to whoever catches the translated one.
    return OdbcErrors::FromState(failure.State(), failure.Message(), std::make_exception_ptr(failure));
}

OdbcNativeException OdbcProvider::WithoutPassword(const OdbcNativeException& failure,
                                                  const std::optional<QString>& password)
{
    // An empty search text matches at every position in QString::replace, so masking an empty
    // password would scatter asterisks through the whole message.
    if (!password || password->isEmpty()) return failure;
    QString message = failure.Message();
    // The quoted form goes first: once the bare password was replaced, a quoted form containing it
    // would no longer match as a whole.
    message.replace(ConnectionStrings::QuoteValue(*password), QStringLiteral("********"));
    message.replace(*password, QStringLiteral("********"));
    return OdbcNativeException(failure.State(), message, failure.Native());
}

QStringList OdbcProvider::Tables(const DataConnection& connection, const std::optional<QString>& password,
                                 const CancellationToken& token) const
{
    const QString text = ConnectionString(connection, password);
    return Translated(password,
                      [&] { return OdbcClient::ListTables(text, MaxTables, LoginTimeout, commandTimeout_, token); });
}

DataTableResult OdbcProvider::Read(const DataReadRequest& request, const CancellationToken& token) const
{
    if (Kind() != DataProviderKind::Odbc) return DbProvider::Read(request, token);
    // A statement that can't be built, or a query no server we know would take, fails before
    // connecting; once connected the query is checked again as the driver's server reads it.
    Statement statement = Build(request, std::nullopt);
    token.ThrowIfCancellationRequested();
    const DataConnection connection = request.Binding.Connection.value_or(DataConnection{});
    const QString text = ConnectionString(connection, request.Password);
    // Runs inside OdbcClient::Query once connected. It captures statement by reference and
    // overwrites it, so Finish below works with the statement that was really sent.
    const auto built = [&](QChar quote, SqlDialect dialect) {
        statement = OdbcProvider(commandTimeout_, quote).Build(request, dialect);
        return OdbcClient::Statement{statement.Command.Sql, statement.Command.Parameters};
    };
    DataTableResult read = Translated(request.Password, [&] {
        // RowsToRead is copied into the call before built runs, so the cap comes from the first
        // build and must not depend on the quote or dialect.
        return OdbcClient::Query(text, built, statement.RowsToRead, LoginTimeout, commandTimeout_, token,
                                 {memoryBudget_});
    });
    read.Columns = FileProviders::ColumnNames(read.Columns, read.Columns.size());
    return Finish(std::move(read), request, statement);
}

DataTableResult OdbcProvider::Query(const DataConnection& connection, const std::optional<QString>& password,
                                    const SqlCommand& command, int64_t maxRows, const CancellationToken& token,
                                    bool userSql) const
{
    token.ThrowIfCancellationRequested();
    const QString text = ConnectionString(connection, password);
    DataTableResult read = Translated(password, [&] {
        // Sends the command's text as it stands, with no rebuild for the driver's quote or
        // dialect, so any names in it must already be quoted for this server.
        return OdbcClient::Query(text, command.Sql, command.Parameters, maxRows, LoginTimeout, commandTimeout_, token,
                                 {memoryBudget_});
    });
    read.Columns = FileProviders::ColumnNames(read.Columns, read.Columns.size());
    return read;
}

}  // namespace TarelBarcode::Data
