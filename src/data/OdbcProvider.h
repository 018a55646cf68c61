#pragma once

#include "data/ConnectionStrings.h"
#include "data/DbProvider.h"
#include "data/FileProviders.h"
#include "data/OdbcClient.h"

#include <chrono>

namespace TarelBarcode::Data {

// ODBC states to the data layer's keys.
class OdbcErrors {
public:
    static bool Available() { return true; }  // the driver manager is a system library
    static DataSourceException FromState(const QString& state, const QString& detail, std::exception_ptr inner);
};

// A configured ODBC data source (DSN), read through the driver manager.
class OdbcProvider : public DbProvider {
public:
    explicit OdbcProvider(std::chrono::seconds commandTimeout = DefaultCommandTimeout, QChar quote = u'"',
                          qint64 memoryBudget = FileProviders::DefaultMemoryBudget())
        : DbProvider(memoryBudget, commandTimeout),
          quote_(quote)
    {}
    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::Odbc; }
    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<OdbcProvider>(*this); }
    bool IsAvailable() const override { return OdbcErrors::Available(); }
    QString Quote(const QString& name) const override;
    QString Marker(int) const override { return QStringLiteral("?"); }
    // The row count is not written: the reader stops after it.
    QString Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                  int64_t rows) const override;
    SqlCommand TablesQuery(const Core::DataConnection&) const override { return {}; }
    // "!" rather than a backslash: some servers read a backslash inside a literal as an escape.
    QString EscapeLike(const QString& value) const override { return EscapeLikeWith(value, u'!'); }
    QString LikeEscapeClause() const override { return QStringLiteral(" ESCAPE '!'"); }

    QStringList Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                       const CancellationToken& token) const override;
    // A data source's server is known only once connected: names are quoted as its driver says.
    DataTableResult Read(const DataReadRequest& request, const CancellationToken& token) const override;
    DataTableResult Query(const Core::DataConnection& connection, const std::optional<QString>& password,
                          const SqlCommand& command, int64_t maxRows, const CancellationToken& token,
                          bool userSql = false) const override;

    // Every value comes from the typed fields, quoted; extra options may add settings but never
    // name the endpoint, the identity, the driver or transport security.
    virtual QString ConnectionString(const Core::DataConnection& connection,
                                     const std::optional<QString>& password) const;
    virtual DataSourceException TranslateNative(const OdbcNativeException& failure) const;

    // Drivers may echo the connection string in their messages: the password never leaves.
    static OdbcNativeException WithoutPassword(const OdbcNativeException& failure,
                                               const std::optional<QString>& password);
    // Runs work with the client's failures as the data layer's: the driver's by TranslateNative,
    // without the password; its time-out and a driver that can't be loaded by their keys.
    template <class F>
    auto Translated(const std::optional<QString>& password, F&& work) const -> decltype(work())
    {
        try {
            return work();
        } catch (const OdbcNativeException& e) {
            throw TranslateNative(WithoutPassword(e, password));
        } catch (const OdbcTimeout& e) {
            throw DataSourceException(QStringLiteral("DataTimeout"), QString::fromUtf8(e.what()),
                                      std::make_exception_ptr(e));
        } catch (const OdbcLoadError& e) {
            throw DataSourceException(QStringLiteral("DataDriverMissing"), QString::fromUtf8(e.what()),
                                      std::make_exception_ptr(e));
        }
    }

    static constexpr int32_t MaxTables = 5000;

private:
    QChar quote_;
};

}  // namespace TarelBarcode::Data
