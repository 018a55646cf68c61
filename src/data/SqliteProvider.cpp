#include "data/SqliteProvider.h"

#include "data/FileProviders.h"
#include "data/SqlParameters.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace TarelBarcode::Data {

QString SqliteProvider::Quote(const QString& name) const
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

SqlCommand SqliteProvider::TablesQuery(const Core::DataConnection&) const
{
    return {QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE "
                           "'sqlite_%' ORDER BY name"),
            {}};
}

void SqliteProvider::Configure(QSqlDatabase& db, const Core::DataConnection& connection,
                               const std::optional<QString>&) const
{
    db.setDatabaseName(FileProviders::RequireFile(connection.FilePath));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_ENABLE_SHARED_CACHE;QSQLITE_BUSY_TIMEOUT=")
                         + QString::number(std::chrono::milliseconds(commandTimeout_).count()));
}

namespace {

// Functions that load code or touch files stay off whatever an extension of the file's own
// registered, and whatever the statement (views of the file included).
int DenyForbiddenFunctions(void*, int action, const char*, const char* function, const char*, const char*)
{
    if (action == SQLITE_FUNCTION && function && SqlParameters::IsForbiddenFunction(QString::fromUtf8(function)))
        return SQLITE_DENY;
    return SQLITE_OK;
}

// Asked every few thousand steps of the statement: non-zero interrupts it.
int StopWhenFired(void* watch)
{
    return static_cast<const DbProvider::ReadWatch*>(watch)->Fired() ? 1 : 0;
}

}  // namespace

void SqliteProvider::Prepare(QSqlDatabase& db, bool userSql, const ReadWatch& watch) const
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h) return;
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_set_authorizer(h, DenyForbiddenFunctions, nullptr);
    sqlite3_progress_handler(h, 4000, StopWhenFired, const_cast<ReadWatch*>(&watch));
    // A blob's cell is four bytes a byte once it is text, and passes through about twelve in
    // copies on its way there (SQLite's, the driver's, the hex digits, the text, the row's).
    const qint64 longest = std::clamp<qint64>(memoryBudget_ / 12, 1, INT32_MAX);
    if (longest < sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1)) sqlite3_limit(h, SQLITE_LIMIT_LENGTH, int(longest));
    if (userSql) return;  // a user's query keeps SQLite's usual reading
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

DataSourceException SqliteProvider::Translate(const QSqlError& error) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    const QString message = DetailOf(error).value_or(QString());
    QString key = QStringLiteral("DataServerError");
    if (ok && code == 18) FileProviders::TooLarge(memoryBudget_ + 1);  // a value past the length limit
    if (ok && (code == 5 || code == 6 || code == 9))
        key = QStringLiteral("DataTimeout");
    else if (ok && code == 14)
        key = QStringLiteral("DataFileNotFound");
    else if (ok && code == 26)
        key = QStringLiteral("DataNotSqlite");
    else if (message.contains(u"no such table", Qt::CaseInsensitive))
        key = QStringLiteral("DataTableNotFound");
    else if (message.contains(u"no such column", Qt::CaseInsensitive))
        key = QStringLiteral("DataColumnNotFound");
    return DataSourceException(key, message);
}

}  // namespace TarelBarcode::Data
