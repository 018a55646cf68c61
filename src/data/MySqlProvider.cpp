#include "data/MySqlProvider.h"

#include "data/ConnectionStrings.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

#include <mysql.h>

namespace TarelBarcode::Data {

using namespace Core;

QString MySqlProvider::Quote(const QString& name) const
{
    return u'`' + QString(name).replace(u'`', QStringLiteral("``")) + u'`';
}

QString MySqlProvider::EscapeLike(const QString& value) const
{
    return QString(value)
        .replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
}

QString MySqlProvider::Limit(const QString& columns, const QString& table, const QString& where, const QString& order,
                             int64_t rows) const
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table + where + order
        + QStringLiteral(" LIMIT ") + QString::number(rows);
}

SqlCommand MySqlProvider::TablesQuery(const DataConnection& connection) const
{
    if (connection.Database.value_or(QString()).trimmed().isEmpty())
        return {QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA NOT "
                               "IN ('mysql','information_schema','performance_schema','sys') ORDER BY TABLE_SCHEMA, "
                               "TABLE_NAME"),
                {}};
    return {QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY "
                           "TABLE_NAME"),
            {}};
}

QString MySqlProvider::ClientOptions(const DataConnection& connection)
{
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15"), QStringLiteral("MYSQL_OPT_READ_TIMEOUT=60"),
                        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=60")};
    for (const auto& [key, value] : CheckedOptions(connection, DataProviderKind::MySql)) {
        QString k = key.toLower();
        k.remove(u' ').remove(u'_');
        if (key.contains(u"password", Qt::CaseInsensitive) || k == u"pwd") continue;
        // Values go into the client's own option list, where ";" and "=" separate.
        if (value.contains(u';') || value.contains(u'='))
            throw BadOptions("a value the client can't take for " + key.toStdString());
        if (k == u"connectiontimeout" || k == u"connecttimeout")
            options.append(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=") + value);
        else if (k == u"defaultcommandtimeout")
            options.append({QStringLiteral("MYSQL_OPT_READ_TIMEOUT=") + value,
                            QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=") + value});
        else if (k == u"compress" || k == u"usecompression") {
            if (value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1"
                || value.compare(u"yes", Qt::CaseInsensitive) == 0)
                options.append(QStringLiteral("CLIENT_COMPRESS"));
        } else if (k == u"sslca")
            options.append(QStringLiteral("SSL_CA=") + value);
        else if (k == u"sslcert")
            options.append(QStringLiteral("SSL_CERT=") + value);
        else if (k == u"sslkey")
            options.append(QStringLiteral("SSL_KEY=") + value);
        else
            throw BadOptions("an option the client does not know: " + key.toStdString());
    }
    return options.join(u';');
}

void MySqlProvider::Configure(QSqlDatabase& db, const DataConnection& connection,
                              const std::optional<QString>& password) const
{
    const QString server = connection.Server.value_or(QString()).trimmed();
    if (server.isEmpty()) throw DataSourceException(QStringLiteral("DataServerMissing"));
    db.setConnectOptions(ClientOptions(connection));
    db.setHostName(server);
    db.setPort(connection.Port.value_or(3306));
    const QString database = connection.Database.value_or(QString());
    if (!database.trimmed().isEmpty()) db.setDatabaseName(database);
    db.setUserName(connection.User.value_or(QString()));
    db.setPassword(password.value_or(QString()));
}

void MySqlProvider::Prepare(QSqlDatabase& db, bool userSql) const
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "MYSQL*") == 0)
        if (MYSQL* h = *static_cast<MYSQL* const*>(handle.constData()))
            mysql_set_server_option(h, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    if (!userSql) return;
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("START TRANSACTION READ ONLY"))) throw Translate(begin.lastError());
}

QString MySqlProvider::CellText(const QSqlField& field, const QVariant& value) const
{
    if (field.typeID() != MYSQL_TYPE_BIT) return Text(value);
    const QByteArray bytes = value.typeId() == QMetaType::QString ? value.toString().toLatin1() : value.toByteArray();
    quint64 number = 0;
    for (const char b : bytes) number = number << 8 | static_cast<unsigned char>(b);
    return QString::number(number);
}

DataSourceException MySqlProvider::Translate(const QSqlError& error) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    QString key = QStringLiteral("DataServerError");
    if (ok) {
        switch (code) {
        // The client's own numbers for a server it could not reach or lost on the way.
        case 1042:
        case 2002:
        case 2003:
        case 2005:
        case 2006:
            key = QStringLiteral("DataServerUnreachable");
            break;
        case 1045:
        case 1698:
            key = QStringLiteral("DataLoginFailed");
            break;
        case 1044:
        case 1049:
            key = QStringLiteral("DataDatabaseNotFound");
            break;
        case 1054:
            key = QStringLiteral("DataColumnNotFound");
            break;
        case 1146:
            key = QStringLiteral("DataTableNotFound");
            break;
        // Lost on the way: a reset or broken pipe is no slow server, a read that timed out is.
        case 2013:
            key = error.text().contains(QRegularExpression(QStringLiteral("system error: (104|32)\\b")))
                ? QStringLiteral("DataConnectionLost")
                : QStringLiteral("DataTimeout");
            break;
        case 3024:
            key = QStringLiteral("DataTimeout");
            break;
        default:
            break;
        }
    }
    return DataSourceException(key, DetailOf(error));
}

}  // namespace TarelBarcode::Data
