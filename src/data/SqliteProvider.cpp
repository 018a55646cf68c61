#include "data/SqliteProvider.h"

#include "data/FileProviders.h"
#include "data/SqlParameters.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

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

// printf and format answer NULL, not "string or blob too big", when their text would pass the
// length limit, so a cut value would read as an empty cell. Each call runs the built-in on a private
// in-memory connection under the same limit; a NULL from a format that is not NULL is asked again
// with one more character in front, which only an empty text survives.
class SizedPrintf {
public:
    SizedPrintf()
    {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~SizedPrintf()
    {
        for (auto& [key, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    SizedPrintf(const SizedPrintf&) = delete;
    SizedPrintf& operator=(const SizedPrintf&) = delete;

    static void Call(sqlite3_context* context, int argc, sqlite3_value** argv)
    {
        static_cast<SizedPrintf*>(sqlite3_user_data(context))->Run(context, argc, argv);
    }
    static void Destroy(void* self) { delete static_cast<SizedPrintf*>(self); }

private:
    void Run(sqlite3_context* context, int argc, sqlite3_value** argv)
    {
        const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, limit);
        if (Answer(context, argc, argv, false) || argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
        // An output of exactly the limit grows by the one character.
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, limit < INT32_MAX ? limit + 1 : limit);
        Answer(context, argc, argv, true);
    }

    // Runs the built-in; true once the context has its answer (a value that is not NULL, or
    // an error). The probe answers only with an error.
    bool Answer(sqlite3_context* context, int argc, sqlite3_value** argv, bool probe)
    {
        sqlite3_stmt* statement = Statement(argc, probe);
        if (!statement) {
            sqlite3_result_error(context, db_ ? sqlite3_errmsg(db_) : "out of memory", -1);
            return true;
        }
        int rc = SQLITE_OK;
        for (int i = 0; i < argc && rc == SQLITE_OK; ++i) rc = sqlite3_bind_value(statement, i + 1, argv[i]);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        bool answered = true;
        if (rc != SQLITE_ROW) {
            if (rc == SQLITE_TOOBIG || sqlite3_errcode(db_) == SQLITE_TOOBIG)
                sqlite3_result_error_toobig(context);
            else
                sqlite3_result_error(context, sqlite3_errmsg(db_), -1);
        } else if (sqlite3_column_type(statement, 0) != SQLITE_NULL) {
            if (!probe) sqlite3_result_value(context, sqlite3_column_value(statement, 0));
            answered = !probe;
        } else if (probe) {
            sqlite3_result_error_toobig(context);
        } else {
            answered = false;
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return answered;
    }

    sqlite3_stmt* Statement(int argc, bool probe)
    {
        if (!db_) return nullptr;
        const int key = argc * 2 + (probe ? 1 : 0);
        if (const auto it = statements_.find(key); it != statements_.end()) return it->second;
        QByteArray sql = "SELECT printf(";
        for (int i = 1; i <= argc; ++i) sql += (i > 1 ? ", ?" : probe ? "'x' || ?" : "?") + QByteArray::number(i);
        sql += ')';
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) return nullptr;
        statements_.emplace(key, statement);
        return statement;
    }

    sqlite3* db_ = nullptr;
    std::map<int, sqlite3_stmt*> statements_;
};

void RegisterSizedPrintf(sqlite3* h)
{
    for (const char* name : {"printf", "format"}) {
        auto* function = new SizedPrintf();
        sqlite3_create_function_v2(h, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, function, &SizedPrintf::Call,
                                   nullptr, nullptr, &SizedPrintf::Destroy);
    }
}

thread_local int sizedPrintfScopes = 0;
thread_local qint64 sizedPrintfLongest = INT64_MAX;

// Called by SQLite for every connection it opens in the process.
int SizedPrintfOnOpen(sqlite3* h, const char**, const sqlite3_api_routines*)
{
    if (sizedPrintfScopes == 0) return SQLITE_OK;
    const qint64 longest = std::clamp<qint64>(sizedPrintfLongest, 1, INT32_MAX);
    if (longest < sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1)) sqlite3_limit(h, SQLITE_LIMIT_LENGTH, int(longest));
    // The functions' own connections open plain.
    const int scopes = std::exchange(sizedPrintfScopes, 0);
    RegisterSizedPrintf(h);
    sizedPrintfScopes = scopes;
    return SQLITE_OK;
}

}  // namespace

SqliteSizedPrintf::SqliteSizedPrintf(qint64 longest) : outer_(sizedPrintfLongest)
{
    static const int registered = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&SizedPrintfOnOpen));
    (void)registered;
    ++sizedPrintfScopes;
    sizedPrintfLongest = std::min(longest, outer_);
}

SqliteSizedPrintf::~SqliteSizedPrintf()
{
    sizedPrintfLongest = outer_;
    --sizedPrintfScopes;
}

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
    RegisterSizedPrintf(h);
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
