#pragma once

#include "data/GlobalCounterSession.h"
#include "data/OdbcProvider.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Data {

// SQL Server through the FreeTDS ODBC driver; it also keeps the shared table of global counters.
class SqlServerProvider : public OdbcProvider {
public:
    using OdbcProvider::OdbcProvider;
    static inline const QString DriverName = QStringLiteral("FreeTDS");
    static inline const QString ApplicationName = QStringLiteral("TAREL Dorivur");

    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::SqlServer; }
    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<SqlServerProvider>(*this); }
    QString Quote(const QString& name) const override;
    QString EscapeLike(const QString& value) const override;
    // Brackets make a wildcard literal; no escape character is needed.
    QString LikeEscapeClause() const override { return QString(); }
    QString Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                  int64_t rows) const override;
    SqlCommand TablesQuery(const Core::DataConnection& connection) const override;
    QStringList Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                       const CancellationToken& token) const override;
    QString ConnectionString(const Core::DataConnection& connection,
                             const std::optional<QString>& password) const override;
    // By SQL Server's error number first, then by the ODBC state.
    DataSourceException TranslateNative(const OdbcNativeException& failure) const override;

    // The global-counter table.
    static inline const QString GlobalTable = QStringLiteral("dbo.TarelBarcodeGlobalCounters");
    static const QString CreateGlobalTableSql;
    static const QString ReadAndLockSql;
    static const QString InsertSql;
    static const QString UpdateSql;

    using SessionFactory = GlobalSessionFactory;
    // Opens a real session on the store (failures already translated); its statements have the
    // command time-out of reads and stop when the token is cancelled.
    SessionFactory OdbcSessions(const CancellationToken& token = {}) const;

    static void EnsureGlobalTable(GlobalCounterSession& session);
    void TestGlobalStore(const Core::DataConnection& connection, const std::optional<QString>& password,
                         const SessionFactory& sessions = {}, const CancellationToken& token = {}) const;
    // The start reserved for this job; the row then holds next(start). One serializable
    // transaction: a failure before the commit consumes nothing.
    int64_t ReserveGlobal(const Core::DataConnection& connection, const std::optional<QString>& password,
                          const QString& name, int64_t initial, const std::function<int64_t(int64_t)>& next,
                          const SessionFactory& sessions = {}, const QString& station = {},
                          const CancellationToken& token = {}) const;
};

}  // namespace TarelBarcode::Data
