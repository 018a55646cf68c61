#pragma once

#include "core/model/DataSourceBinding.h"
#include "data/DataTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace TarelBarcode::Data {

// How a database's own reader splits SQL into code, strings, quoted names and comments. Unknown
// is a data source whose server is not known: a check must then hold under every reading.
enum class SqlDialect { Sqlite, SqlServer, MySql, Access, Postgres, Unknown };

// Why a label's query is refused: a "Data…" text key and what its text names.
struct SqlRefusal {
    QString Key;
    std::optional<QString> Detail;
    bool operator==(const SqlRefusal&) const = default;
};

// The {Name} placeholders of a user's query. Nothing inside a string, a quoted name ("", ``, [])
// or a comment is a placeholder, as the dialect's server reads them.
class SqlParameters {
public:
    static SqlDialect DialectOf(Core::DataProviderKind kind);
    // The dialect of a server by the name its ODBC driver gives it (SQL_DBMS_NAME).
    static SqlDialect DialectOfServer(QStringView dbmsName);

    // Distinct names in order of first appearance, case ignored.
    static QStringList Names(const std::optional<QString>& sql, SqlDialect dialect = SqlDialect::Unknown);
    // Each placeholder becomes marker(k), k counting the values so far; one value per occurrence,
    // empty for a name the map lacks.
    static std::pair<QString, QStringList> Bind(const QString& sql, const TextMap& values,
                                                const std::function<QString(int)>& marker,
                                                SqlDialect dialect = SqlDialect::Unknown);

    // A query from a label file runs as one statement that only reads: a SELECT, or a WITH whose
    // common tables and final statement are SELECTs, parentheses allowed before either; comments
    // and a trailing semicolon allowed. It locks no row, never holds INTO, a sequence change or
    // the word that starts a writing statement (SQL Server runs statements that follow without a
    // semicolon), nothing calls a forbidden function, and no word that writes or reads a server
    // file stands anywhere, strings included. A stored procedure is never called: it runs with
    // its definer's rights and may end the read's transaction.
    static bool IsSingleQuery(const QString& sql, SqlDialect dialect = SqlDialect::Unknown);
    // Why a query may not run, or none when it may: the text key of the refusal and what it
    // names as written (the statement's word, the locking clause, the forbidden function).
    static std::optional<SqlRefusal> Check(const QString& sql, SqlDialect dialect = SqlDialect::Unknown);
    // Why a query may run on no server we know, or none when one of them may take it: a source
    // whose server is known only once connected is checked again then.
    static std::optional<SqlRefusal> CheckForAnyServer(const QString& sql);
    // The text the server receives for a checked query: where the driver would send a second
    // statement the check missed, the query stands inside a derived table, where the server
    // reads a semicolon as an error.
    static QString AsOneStatement(const QString& sql, SqlDialect dialect);
    // Why a query may not run, or none when it may: the forbidden function it calls, as the
    // server resolves its name, or empty for any other reason.
    static std::optional<QString> Refusal(const QString& sql, SqlDialect dialect = SqlDialect::Unknown);
    // A function or procedure that loads code, runs commands, reaches another server or another
    // session, runs text as SQL, touches files or acts on the server itself, on any server we
    // read; case ignored, without its schema.
    static bool IsForbiddenFunction(QStringView name);
    // A view or table that reads the server's own files (its configuration), named anywhere.
    static bool IsForbiddenRelation(QStringView name);
    // A MySQL or MariaDB session's sql_mode without every mode that changes how the server splits
    // a statement's text (names in double quotes, no backslash escapes, the other servers' modes
    // that bring them): set on the session, the server reads a query as the check does.
    static QString MySqlModeAsChecked(const QString& mode);
};

}  // namespace TarelBarcode::Data
