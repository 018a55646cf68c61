#pragma once

#include "data/DataProvider.h"
#include "data/DataTable.h"
#include "data/SqlParameters.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace TarelBarcode::Data {

// A failed ODBC call: the SQLSTATE of its first diagnostic record (empty when none) and every
// record as "ERROR [state] message", one per line.
class OdbcNativeException : public std::runtime_error {
public:
    OdbcNativeException(QString state, QString message, int32_t native = 0)
        : std::runtime_error(message.toStdString()),
          state_(std::move(state)),
          message_(std::move(message)),
          native_(native)
    {}
    const QString& State() const { return state_; }
    // The driver's own error number of the first record (SQL Server's error numbers).
    int32_t Native() const { return native_; }
    const QString& Message() const { return message_; }

private:
    QString state_;
    QString message_;
    int32_t native_ = 0;
};

// The driver manager or one of its functions could not be loaded.
class OdbcLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command that ran past its time-out and was cancelled.
class OdbcTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OdbcDataSource {
    QString Name;
    QString Driver;
    bool IsSystem = false;
    bool operator==(const OdbcDataSource&) const = default;
};

// What a query's read may hold.
struct OdbcReadBounds {
    qint64 MemoryBudget = INT64_MAX;
};

// The ODBC driver manager, loaded by name at run time so that a machine without it, or with a
// broken driver, gives a clear failure instead of a crash. Nothing lives between calls: each
// one loads the library, allocates its handles and releases everything before returning.
class OdbcClient {
public:
    static inline const char* Library = "libodbc.so.2";

    // One statement with text parameters; at most maxRows rows, inside a transaction that is
    // read-only where the server has one and always rolled back where the driver takes one. A
    // statement still running when the token is cancelled or the command time-out passes is
    // cancelled in the driver; once its rows are read, the read stops between cells and pieces
    // (OperationCanceledException, OdbcTimeout). Past the memory budget, when the driver runs out
    // of memory, or past the length the budget gives an SQLite driver's values: "DataFileTooLarge".
    // A value MySQL or MariaDB cut at a limit of theirs: "DataValueCut". PostgreSQL must still
    // say, once the rows are read, that the read is in the read-only transaction it began in
    // ("DataNotReadOnly").
    static DataTableResult Query(const QString& connectionString, const QString& sql, const QStringList& parameters,
                                 int64_t maxRows, std::chrono::seconds loginTimeout,
                                 std::chrono::seconds commandTimeout, const CancellationToken& token,
                                 const OdbcReadBounds& bounds = {});
    // The same with a statement made once connected: names quoted with the driver's identifier
    // quote (a double quote when it has none), a query checked and sent as the server the
    // driver names reads it.
    struct Statement {
        QString Sql;
        QStringList Parameters;
    };
    using StatementFor = std::function<Statement(QChar quote, SqlDialect dialect)>;
    static DataTableResult Query(const QString& connectionString, const StatementFor& statement, int64_t maxRows,
                                 std::chrono::seconds loginTimeout, std::chrono::seconds commandTimeout,
                                 const CancellationToken& token, const OdbcReadBounds& bounds = {});
    // Tables and views from the catalogue, schema-qualified where the source has schemas; only
    // those of the connection's current database when the driver names one.
    static QStringList ListTables(const QString& connectionString, int32_t maxNames, std::chrono::seconds loginTimeout,
                                  std::chrono::seconds commandTimeout, const CancellationToken& token);
    // User data sources, then system ones not already listed; sorted by name. Empty when the
    // driver manager can't be loaded.
    static std::vector<OdbcDataSource> ListDataSources();

    // A connection of its own for work that needs a transaction (the global-counter table). Each
    // statement is cancelled as a query's is: by the token, or once the command time-out passes.
    class Session {
    public:
        Session(const QString& connectionString, std::chrono::seconds loginTimeout, std::chrono::seconds commandTimeout,
                CancellationToken token = {});
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        void BeginSerializable();
        void Commit();
        void Rollback();
        void Execute(const QString& sql, const std::vector<QString>& parameters);
        // The first column of the first row, or none when there is no row or it is null.
        std::optional<QString> Scalar(const QString& sql, const std::vector<QString>& parameters);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

private:
    static DataTableResult Read(const QString& connectionString, const StatementFor& statementFor, int64_t maxRows,
                                std::chrono::seconds loginTimeout, std::chrono::seconds commandTimeout,
                                const CancellationToken& token, const OdbcReadBounds& bounds);
};

}  // namespace TarelBarcode::Data
