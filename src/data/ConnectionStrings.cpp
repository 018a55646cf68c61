#include "data/ConnectionStrings.h"

#include "data/DataSourceException.h"

#include <QStringList>

#include <algorithm>

namespace TarelBarcode::Data {

namespace {

bool EndsNoPair(const QString& value)
{
    return !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}');
}

bool IsPasswordKey(const QString& key)
{
    return key.compare(u"PWD", Qt::CaseInsensitive) == 0;
}

// Lower case without blanks and "_", as the MySQL provider reads its option names.
QString Folded(const QString& key)
{
    return key.toLower().remove(u' ').remove(u'_');
}

const QStringList& OdbcKeys(Core::DataProviderKind kind)
{
    // A data source's driver is not known: the harmless settings of the drivers in use.
    static const QStringList dsn{
        // SQLite3
        QStringLiteral("Timeout"), QStringLiteral("StepAPI"), QStringLiteral("ShortNames"), QStringLiteral("LongNames"),
        QStringLiteral("NoTXN"), QStringLiteral("NoWCHAR"), QStringLiteral("NoCreat"), QStringLiteral("FKSupport"),
        QStringLiteral("BigInt"), QStringLiteral("JDConv"), QStringLiteral("OEMCP"),
        // MariaDB and MySQL
        QStringLiteral("CHARSET"), QStringLiteral("CONN_TIMEOUT"), QStringLiteral("READ_TIMEOUT"),
        QStringLiteral("WRITE_TIMEOUT"), QStringLiteral("FORWARDONLY"),
        // FreeTDS
        QStringLiteral("TDS_Version"), QStringLiteral("Language"), QStringLiteral("PacketSize"),
        QStringLiteral("ApplicationIntent"), QStringLiteral("ClientCharset"),
        // any driver
        QStringLiteral("ReadOnly")};
    static const QStringList sqlServer{QStringLiteral("TDS_Version"), QStringLiteral("Language"),
                                       QStringLiteral("PacketSize"), QStringLiteral("ApplicationIntent")};
    static const QStringList db2i{
        QStringLiteral("NAM"),         QStringLiteral("CMT"),         QStringLiteral("CONNTYPE"),
        QStringLiteral("DFT"),         QStringLiteral("DSP"),         QStringLiteral("DEC"),
        QStringLiteral("TFT"),         QStringLiteral("TSP"),         QStringLiteral("BLOCKFETCH"),
        QStringLiteral("BLOCKSIZE"),   QStringLiteral("COMPRESSION"), QStringLiteral("LAZYCLOSE"),
        QStringLiteral("MAXFIELDLEN"), QStringLiteral("PREFETCH"),    QStringLiteral("LIBVIEW"),
        QStringLiteral("REMARKS"),     QStringLiteral("SORTTYPE"),    QStringLiteral("SORTWEIGHT"),
        QStringLiteral("LANGUAGEID"),  QStringLiteral("XDYNAMIC"),    QStringLiteral("QRYSTGLMT"),
        QStringLiteral("UNICODESQL"),  QStringLiteral("CCSID")};
    static const QStringList none;
    switch (kind) {
    case Core::DataProviderKind::Odbc:
        return dsn;
    case Core::DataProviderKind::SqlServer:
        return sqlServer;
    case Core::DataProviderKind::Db2i:
        return db2i;
    case Core::DataProviderKind::MySql:
    case Core::DataProviderKind::Csv:
    case Core::DataProviderKind::Excel:
    case Core::DataProviderKind::Sqlite:
    case Core::DataProviderKind::Access:
        return none;
    }
    return none;
}

}  // namespace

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
    for (const auto& [k, v] : merged) {
        // A NUL ends the whole string for the driver: the pairs after it would be lost.
        if ((!IsPasswordKey(k) && !EndsNoPair(v)) || v.contains(QChar(u'\0')))
            throw DataSourceException(QStringLiteral("DataBadOptions"),
                                      QStringLiteral("This value can't hold ; { } or a NUL: ") + k);
        parts.append(k + u'=' + QuoteValue(v));
    }
    return parts.join(u';');
}

bool ConnectionStrings::IsAllowedOptionKey(Core::DataProviderKind kind, const QString& key)
{
    if (kind == Core::DataProviderKind::MySql) {
        static const QStringList mySql{QStringLiteral("connectiontimeout"),
                                       QStringLiteral("connecttimeout"),
                                       QStringLiteral("defaultcommandtimeout"),
                                       QStringLiteral("compress"),
                                       QStringLiteral("usecompression"),
                                       QStringLiteral("sslca"),
                                       QStringLiteral("sslcert"),
                                       QStringLiteral("sslkey")};
        return mySql.contains(Folded(key));
    }
    return OdbcKeys(kind).contains(key, Qt::CaseInsensitive);
}

void ConnectionStrings::CheckOptions(Core::DataProviderKind kind, const Pairs& options)
{
    const auto refuse = [](const QString& why, const QString& key) {
        throw DataSourceException(QStringLiteral("DataBadOptions"), why + key);
    };
    for (const auto& [key, value] : options) {
        const bool plainKey = std::all_of(key.cbegin(), key.cend(), [](QChar c) {
            return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u' ' || c == u'_';
        });
        if (!plainKey) refuse(QStringLiteral("An option's name holds only letters, digits, blanks and _: "), key);
        if (!IsAllowedOptionKey(kind, key)) refuse(QStringLiteral("This option can't be set from a label: "), key);
        if (!EndsNoPair(value) || value.contains(QChar(u'\0')))
            refuse(QStringLiteral("An option's value can't hold ; { } or a NUL: "), key);
    }
}

}  // namespace TarelBarcode::Data
