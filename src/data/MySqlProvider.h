#pragma once

#include "data/DbProvider.h"

namespace TarelBarcode::Data {

// MySQL and MariaDB through Qt's MariaDB client.
class MySqlProvider : public DbProvider {
public:
    using DbProvider::DbProvider;
    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::MySql; }
    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<MySqlProvider>(*this); }
    QString Quote(const QString& name) const override;
    // The client's prepared statements take positional markers.
    QString Marker(int) const override { return QStringLiteral("?"); }
    QString EscapeLike(const QString& value) const override { return EscapeLikeWith(value, u'\\'); }
    QString Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                  int64_t rows) const override
    {
        return SelectWithLimit(columns, table, where, order, rows);
    }
    SqlCommand TablesQuery(const Core::DataConnection& connection) const override;

    // Extra options the client takes, by the names a user of such a connection types. A time-out
    // they set may be shorter than the program's, never longer.
    static QString ClientOptions(const Core::DataConnection& connection,
                                 std::chrono::seconds commandTimeout = DefaultCommandTimeout);
    // "DataValueCut" with the server's message when a warning of the statement (its number, its
    // text) says a value was cut at a limit (max_allowed_packet, group_concat_max_len): the
    // server then sends NULL or the shortened text.
    static void RefuseCutValue(int code, const QString& message);

protected:
    QString DriverName() const override { return QStringLiteral("QMYSQL"); }
    void Configure(QSqlDatabase& db, const Core::DataConnection& connection,
                   const std::optional<QString>& password) const override;
    // One statement per call, the check's reading of the text, a statement time limit, and every
    // read inside a read-only transaction of a read-only session.
    void Prepare(QSqlDatabase& db, bool userSql, const ReadWatch& watch) const override;
    // The transaction is rolled back.
    void EndRead(QSqlDatabase& db) const override;
    // Row by row from the server, each cell judged by the size the server gives before it is
    // read: Qt's client would first hold the whole result.
    DataTableResult ReadRows(QSqlDatabase& db, const SqlCommand& command, int64_t maxRows,
                             const ReadWatch& watch) const override;
    DataSourceException Translate(const QSqlError& error) const override;
    QSql::NumericalPrecisionPolicy Precision() const override { return QSql::HighPrecision; }
    // BIT columns arrive as raw bytes: read them as the number they hold.
    QString CellText(const QSqlField& field, const QVariant& value) const override;
    static QString BitNumber(const QByteArray& bytes);
};

}  // namespace TarelBarcode::Data
