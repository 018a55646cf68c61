#include "data/AccessProvider.h"

#include "data/FileProviders.h"

namespace TarelBarcode::Data {

QString AccessProvider::Quote(const QString& name) const
{
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

QString AccessProvider::EscapeLike(const QString& value) const
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (QStringView(u"[%_*?#").contains(c))
            out += u'[' + c + u']';
        else
            out += c;
    }
    return out;
}

QString AccessProvider::Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                              int64_t rows) const
{
    return QStringLiteral("SELECT TOP ") + QString::number(rows) + u' ' + columns + QStringLiteral(" FROM ") + table
        + where + order;
}

QString AccessProvider::ConnectionString(const Core::DataConnection& connection,
                                         const std::optional<QString>& password) const
{
    ConnectionStrings::Pairs pairs{{QStringLiteral("Driver"), DriverName},
                                   {QStringLiteral("DBQ"), FileProviders::RequireFile(connection.FilePath)},
                                   {QStringLiteral("ReadOnly"), QStringLiteral("1")}};
    if (password && !password->isEmpty()) pairs.emplace_back(QStringLiteral("PWD"), *password);
    return ConnectionStrings::Build(pairs);
}

DataSourceException AccessProvider::TranslateNative(const OdbcNativeException& failure) const
{
    if (failure.State() == u"IM002")
        return DataSourceException(QStringLiteral("DataAccessDriverMissing"), failure.Message(),
                                   std::make_exception_ptr(failure));
    return OdbcProvider::TranslateNative(failure);
}

}  // namespace TarelBarcode::Data
