#pragma once

#include "data/DbProvider.h"

namespace TarelBarcode::Data {

// SQLite files, always opened read-only.
class SqliteProvider : public DbProvider {
public:
    using DbProvider::DbProvider;
    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::Sqlite; }
    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<SqliteProvider>(*this); }
    bool IsServer() const override { return false; }
    QString Quote(const QString& name) const override;
    // Backslash escapes the wildcards; the condition carries ESCAPE '\' so SQLite honours it.
    QString EscapeLike(const QString& value) const override { return EscapeLikeWith(value, u'\\'); }
    QString LikeEscapeClause() const override { return QStringLiteral(" ESCAPE '\\'"); }
    QString Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                  int64_t rows) const override
    {
        return SelectWithLimit(columns, table, where, order, rows);
    }
    SqlCommand TablesQuery(const Core::DataConnection& connection) const override;

protected:
    QString DriverName() const override { return QStringLiteral("QSQLITE"); }
    void Configure(QSqlDatabase& db, const Core::DataConnection& connection,
                   const std::optional<QString>& password) const override;
    // Extensions can't be loaded and forbidden functions can't run on the connection. Our own SQL
    // quotes names with double quotes; SQLite would read a missing column so quoted as a text
    // literal, so that fallback is turned off for it. A running statement stops once the watch
    // fires, and no one value may grow past what the memory budget could hold.
    void Prepare(QSqlDatabase& db, bool userSql, const ReadWatch& watch) const override;
    DataSourceException Translate(const QSqlError& error) const override;
};

// While one lives, each SQLite connection this thread opens (an ODBC driver's) has the provider's
// printf and format, which fail for a text past the length limit instead of answering NULL, and
// a length limit of at most `longest`.
class SqliteSizedPrintf {
public:
    explicit SqliteSizedPrintf(qint64 longest = INT64_MAX);
    ~SqliteSizedPrintf();
    SqliteSizedPrintf(const SqliteSizedPrintf&) = delete;
    SqliteSizedPrintf& operator=(const SqliteSizedPrintf&) = delete;

private:
    qint64 outer_;
};

}  // namespace TarelBarcode::Data
