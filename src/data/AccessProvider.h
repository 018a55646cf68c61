#pragma once

#include "data/OdbcProvider.h"

namespace TarelBarcode::Data {

// Access files (.mdb, .accdb) through the Access ODBC driver, read-only.
class AccessProvider : public OdbcProvider {
public:
    using OdbcProvider::OdbcProvider;
    // The driver's name as the driver manager knows it.
    static inline const QString DriverName = QStringLiteral("MDBTools");

    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::Access; }
    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<AccessProvider>(*this); }
    bool IsServer() const override { return false; }
    QString Quote(const QString& name) const override;
    // Access knows no ESCAPE clause: a wildcard is taken literally inside brackets.
    QString EscapeLike(const QString& value) const override;
    QString LikeEscapeClause() const override { return QString(); }
    QString Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                  int64_t rows) const override;
    QString ConnectionString(const Core::DataConnection& connection,
                             const std::optional<QString>& password) const override;
    DataSourceException TranslateNative(const OdbcNativeException& failure) const override;
};

}  // namespace TarelBarcode::Data
