#pragma once

#include "data/DataProvider.h"
#include "data/DataSourceException.h"
#include "data/FileProviders.h"
#include "data/SqlParameters.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace TarelBarcode::Data {

// SQL text with its parameter values, one per marker in order.
struct SqlCommand {
    QString Sql;
    QStringList Parameters;
    bool operator==(const SqlCommand&) const = default;
};

// A connection string the client can't take (malformed, or an option it does not know).
class BadOptions : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The base of every provider that reads a database through SQL. Values from labels and users
// always travel as parameters; table and field names always pass through the dialect's Quote.
class DbProvider : public IDataProvider {
public:
    static constexpr std::chrono::seconds LoginTimeout{15};
    static constexpr std::chrono::seconds DefaultCommandTimeout{60};

    // memoryBudget: "DataFileTooLarge" once the rows read would hold more bytes than this, as
    // for a data file. commandTimeout: a read still running after it ends with "DataTimeout".
    explicit DbProvider(qint64 memoryBudget = FileProviders::DefaultMemoryBudget(),
                        std::chrono::seconds commandTimeout = DefaultCommandTimeout)
        : memoryBudget_(memoryBudget),
          commandTimeout_(commandTimeout)
    {}

    bool IsServer() const override { return true; }
    QStringList Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                       const CancellationToken& token) const override;
    DataTableResult Read(const DataReadRequest& request, const CancellationToken& token) const override;

    // The dialect.
    virtual QString Quote(const QString& name) const = 0;
    virtual QString Marker(int index) const { return QStringLiteral("@p") + QString::number(index); }
    virtual QString Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                          int64_t rows) const = 0;
    virtual QString EscapeLike(const QString& value) const { return value; }
    // The value with the escape character, "%" and "_" preceded by the escape character: the
    // form SQL's LIKE ... ESCAPE takes in every dialect.
    static QString EscapeLikeWith(const QString& value, QChar escape);
    // SELECT ... with the row count after the order, as "LIMIT n": the form of the dialects that take one.
    static QString SelectWithLimit(const QString& columns, const QString& table, const QString& where,
                                   const QString& order, int64_t rows);
    // Said after a LIKE's marker when the dialect needs its escape character named.
    virtual QString LikeEscapeClause() const { return QString(); }
    virtual SqlCommand TablesQuery(const Core::DataConnection& connection) const = 0;

    // The statement a request reads with, and how many rows to read.
    struct Statement {
        SqlCommand Command;
        int64_t RowsToRead = 0;
        bool Pushing = false;
    };
    Statement Build(const DataReadRequest& request) const;
    // The same with a label's query checked, bound and sent as the dialect's server reads it;
    // without one, while the server is not known, a query is refused only where no server we
    // know would take it.
    Statement Build(const DataReadRequest& request, std::optional<SqlDialect> dialect) const;

    // Opens a connection of its own on the calling thread, runs the command and reads at most
    // maxRows rows. The connection is gone when this returns.
    virtual DataTableResult Query(const Core::DataConnection& connection, const std::optional<QString>& password,
                                  const SqlCommand& command, int64_t maxRows, const CancellationToken& token,
                                  bool userSql = false) const;

    static QStringList ColumnsToRead(const Core::DataSourceBinding& binding);
    QString QuoteTable(const QString& name) const;
    QString Where(const std::vector<ResolvedFilter>& filters, QStringList& parameters) const;
    QString Condition(const ResolvedFilter& filter, QStringList& parameters) const;
    static QString Text(const QVariant& value);

    // Key=value pairs separated by semicolons, values optionally quoted; BadOptions when malformed.
    static std::vector<std::pair<QString, QString>> ParseOptions(const QString& text);
    // The connection's extra options without any password key.
    static std::vector<std::pair<QString, QString>> ExtraOptions(const Core::DataConnection& connection);
    // The extra options a label may set for the provider: a key outside its list of harmless
    // driver settings is a "DataBadOptions" failure, as is a text that can't be parsed.
    static std::vector<std::pair<QString, QString>> CheckedOptions(const Core::DataConnection& connection,
                                                                   Core::DataProviderKind kind);

    // How one read stands against its time-out and its caller's cancel, for a client that can
    // only be asked from inside its own statement (a progress callback).
    struct ReadWatch {
        CancellationToken Token;
        std::chrono::steady_clock::time_point Deadline;
        bool Fired() const { return Token.IsCancellationRequested() || std::chrono::steady_clock::now() >= Deadline; }
        // The cancel or the time-out, when either came.
        void ThrowIfFired() const;
        // The same for a statement that failed: the client library's read time-out, set to the
        // same length, may end it a few milliseconds before the deadline by this clock.
        void ThrowIfFailedByIt() const;
    };

protected:
    // The rows read for a request, cut to its maximum.
    static DataTableResult Finish(DataTableResult read, const DataReadRequest& request, const Statement& statement);
    // The rows of a catalogue query as names: a row's non-blank cells (schema, table) joined by dots.
    static QStringList TableNames(const DataTableResult& read);
    // The Qt SQL driver, e.g. "QSQLITE", for providers that read through Qt SQL.
    virtual QString DriverName() const { return QString(); }
    // Checks the connection (DataSourceException before any network or file access) and sets the
    // driver's settings; BadOptions for options the client can't take.
    virtual void Configure(QSqlDatabase& db, const Core::DataConnection& connection,
                           const std::optional<QString>& password) const
    {}
    // Work on the open connection before a query runs (read-only transactions, session settings);
    // the watch lives until the connection closes.
    virtual void Prepare(QSqlDatabase& db, bool userSql, const ReadWatch& watch) const {}
    // Work on the connection once the read is over, whether it succeeded or not (the rollback of
    // its transaction). Failures here are not the read's.
    virtual void EndRead(QSqlDatabase& db) const {}
    // Runs the command on the open connection and reads at most maxRows rows, holding no more
    // than the memory budget and stopping once the watch fires.
    virtual DataTableResult ReadRows(QSqlDatabase& db, const SqlCommand& command, int64_t maxRows,
                                     const ReadWatch& watch) const;
    virtual DataSourceException Translate(const QSqlError& error) const;
    // How the client hands over numbers; decimals keep their scale where it can say so.
    virtual QSql::NumericalPrecisionPolicy Precision() const { return QSql::LowPrecisionDouble; }
    // A cell whose text the column's type decides beyond its value (bit columns).
    virtual QString CellText(const QSqlField& field, const QVariant& value) const { return Text(value); }
    // A failure with the client's message as detail; passwords never travel in it.
    static std::optional<QString> DetailOf(const QSqlError& error);

    qint64 memoryBudget_;
    std::chrono::seconds commandTimeout_;
};

}  // namespace TarelBarcode::Data
