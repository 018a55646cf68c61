#include "data/ConnectionStrings.h"

#include "data/DataSourceException.h"

#include <QStringList>

namespace TarelBarcode::Data {

QString ConnectionStrings::QuoteValue(const QString& value)
{
    const bool plain = !value.isEmpty() && !value.front().isSpace() && !value.back().isSpace() && !value.contains(u';')
        && !value.contains(u'{') && !value.contains(u'}') && !value.contains(u'=') && !value.contains(u'\0');
    if (plain) return value;
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

void ConnectionStrings::Set(Pairs& pairs, const QString& key, const QString& value)
{
    for (auto& [k, v] : pairs)
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    pairs.emplace_back(key, value);
}

QString ConnectionStrings::Build(const Pairs& pairs)
{
    Pairs merged;
    for (const auto& [k, v] : pairs) Set(merged, k, v);
    QStringList parts;
    for (const auto& [k, v] : merged) parts.append(k + u'=' + QuoteValue(v));
    return parts.join(u';');
}

bool ConnectionStrings::IsRefusedOptionKey(const QString& key)
{
    QString k = key.toLower();
    k.remove(u' ').remove(u'_').remove(u'-');
    static const QStringList refused{
        // endpoint
        QStringLiteral("server"), QStringLiteral("servername"), QStringLiteral("address"), QStringLiteral("addr"),
        QStringLiteral("host"), QStringLiteral("hostname"), QStringLiteral("datasource"),
        QStringLiteral("networkaddress"), QStringLiteral("system"), QStringLiteral("port"), QStringLiteral("dsn"),
        QStringLiteral("filedsn"), QStringLiteral("savefile"), QStringLiteral("driver"), QStringLiteral("dbq"),
        QStringLiteral("database"), QStringLiteral("initialcatalog"), QStringLiteral("db"), QStringLiteral("socket"),
        QStringLiteral("unixsocket"), QStringLiteral("pipe"), QStringLiteral("pipename"), QStringLiteral("protocol"),
        QStringLiteral("connectionprotocol"),
        // identity
        QStringLiteral("uid"), QStringLiteral("user"), QStringLiteral("userid"), QStringLiteral("username"),
        QStringLiteral("trustedconnection"), QStringLiteral("integratedsecurity"),
        // transport security
        QStringLiteral("encrypt"), QStringLiteral("encryption"), QStringLiteral("trustservercertificate"),
        QStringLiteral("ssl"), QStringLiteral("sslmode"), QStringLiteral("cafile"),
        QStringLiteral("checkcertificatehostname")};
    return refused.contains(k) || k.contains(u"password") || k == u"pwd";
}

void ConnectionStrings::RefuseEndpointKeys(const Pairs& options)
{
    for (const auto& [key, value] : options)
        if (IsRefusedOptionKey(key))
            throw DataSourceException(QStringLiteral("DataBadOptions"),
                                      QStringLiteral("This option is set by the connection's own fields: ") + key);
}

}  // namespace TarelBarcode::Data
