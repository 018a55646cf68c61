#pragma once

#include "data/DbProvider.h"
#include "data/ibmi/IbmiConnection.h"

namespace TarelBarcode::Data {

// IBM i (Db2 for i) tables and queries: through our own host-server client, or through an
// installed IBM i Access ODBC driver when the connection asks for it.
class Db2iProvider : public DbProvider {
public:
    explicit Db2iProvider(IbmiSeams seams = {}) : seams_(std::move(seams)) {}

    // The ODBC driver names tried, in this order.
    static const QStringList& DriverNames();
    // What a new IBM i binding starts with: a TLS link.
    static Core::DataConnection NewConnection();

    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::Db2i; }
    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<Db2iProvider>(*this); }
    bool IsAvailable() const override { return true; }
    QString Quote(const QString& name) const override;
    QString Marker(int) const override { return QStringLiteral("?"); }
    QString EscapeLike(const QString& value) const override { return EscapeLikeWith(value, u'!'); }
    QString LikeEscapeClause() const override { return QStringLiteral(" ESCAPE '!'"); }
    QString Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                  int64_t rows) const override;
    SqlCommand TablesQuery(const Core::DataConnection& connection) const override;

    QStringList Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                       const CancellationToken& token) const override;
    DataTableResult Read(const DataReadRequest& request, const CancellationToken& token) const override;

    // Each "?" outside quotes and comments becomes the next value as a quoted literal (quotes doubled).
    static QString Inline(const QString& sql, const QStringList& values);
    // The own client's options for a connection.
    static IbmiOptions OptionsFor(const Core::DataConnection& connection, const std::optional<QString>& password);
    // The ODBC connection string for one driver name; values with separators are braced.
    static QString OdbcConnectionString(const QString& driver, const Core::DataConnection& connection,
                                        const std::optional<QString>& password);

protected:
    QString DriverName() const override { return QStringLiteral("QODBC"); }
    void Configure(QSqlDatabase& db, const Core::DataConnection& connection,
                   const std::optional<QString>& password) const override;
    // The driver's reads run inside a transaction that is rolled back.
    void Prepare(QSqlDatabase& db, bool userSql, const ReadWatch& watch) const override;
    void EndRead(QSqlDatabase& db) const override;
    DataSourceException Translate(const QSqlError& error) const override;

private:
    DataTableResult OwnQuery(const Core::DataConnection& connection, const std::optional<QString>& password,
                             const SqlCommand& command, int64_t maxRows, const CancellationToken& token) const;
    template <class F>
    auto OverOdbc(F&& run) const;

    IbmiSeams seams_;
};

// Puts the IBM i provider into the data service's list (once; later calls do nothing).
void RegisterIbmiProvider();

}  // namespace TarelBarcode::Data
