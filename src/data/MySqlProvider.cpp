#include "data/MySqlProvider.h"

#include "data/ConnectionStrings.h"
#include "data/SqlParameters.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

#include <mysql.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace TarelBarcode::Data {

using namespace Core;

QString MySqlProvider::Quote(const QString& name) const
{
    return u'`' + QString(name).replace(u'`', QStringLiteral("``")) + u'`';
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

namespace {

// A time-out in seconds as a label gives it, held to the program's: 0 (none) is the program's too.
QString AtMost(const QString& key, const QString& value, std::chrono::seconds limit)
{
    bool ok = false;
    const qlonglong seconds = value.trimmed().toLongLong(&ok);
    if (!ok || seconds < 0) throw BadOptions("a time-out that is no number of seconds for " + key.toStdString());
    return QString::number(seconds == 0 ? limit.count() : std::min<qlonglong>(seconds, limit.count()));
}

}  // namespace

QString MySqlProvider::ClientOptions(const DataConnection& connection, std::chrono::seconds commandTimeout)
{
    const QString login = QString::number(LoginTimeout.count()), command = QString::number(commandTimeout.count());
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=") + login,
                        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=") + command,
                        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=") + command};
    for (const auto& [key, value] : CheckedOptions(connection, DataProviderKind::MySql)) {
        QString k = key.toLower();
        k.remove(u' ').remove(u'_');
        if (key.contains(u"password", Qt::CaseInsensitive) || k == u"pwd") continue;
        // Values go into the client's own option list, where ";" and "=" separate.
        if (value.contains(u';') || value.contains(u'='))
            throw BadOptions("a value the client can't take for " + key.toStdString());
        if (k == u"connectiontimeout" || k == u"connecttimeout")
            options.append(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=") + AtMost(key, value, LoginTimeout));
        else if (k == u"defaultcommandtimeout")
            options.append({QStringLiteral("MYSQL_OPT_READ_TIMEOUT=") + AtMost(key, value, commandTimeout),
                            QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=") + AtMost(key, value, commandTimeout)});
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
    db.setConnectOptions(ClientOptions(connection, commandTimeout_));
    db.setHostName(server);
    db.setPort(connection.Port.value_or(3306));
    const QString database = connection.Database.value_or(QString());
    if (!database.trimmed().isEmpty()) db.setDatabaseName(database);
    db.setUserName(connection.User.value_or(QString()));
    db.setPassword(password.value_or(QString()));
}

namespace {

MYSQL* HandleOf(QSqlDatabase& db)
{
    // The driver names the type as the client library's header spells it.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

}  // namespace

void MySqlProvider::Prepare(QSqlDatabase& db, bool, const ReadWatch&) const
{
    if (MYSQL* h = HandleOf(db)) mysql_set_server_option(h, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    QSqlQuery q(db);
    const auto run = [&](const QString& sql) {
        if (!q.exec(sql)) throw Translate(q.lastError());
    };
    if (!q.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) || !q.next()) throw Translate(q.lastError());
    const QString mode = SqlParameters::MySqlModeAsChecked(q.value(0).toString());
    run(QStringLiteral("SET SESSION sql_mode = '") + mode + u'\'');
    // MariaDB's limit stops the statement on the server too; MySQL knows no such variable.
    q.exec(QStringLiteral("SET SESSION max_statement_time = ") + QString::number(commandTimeout_.count()));
    // Read-only for the session as well: a procedure that commits starts its next transaction so.
    run(QStringLiteral("SET SESSION TRANSACTION READ ONLY"));
    run(QStringLiteral("START TRANSACTION READ ONLY"));
    // The server's own word that the read can't write, before the label's text runs; MariaDB
    // before 11.1 knows only the old name, MySQL 8 only the new.
    QString said;
    const bool answered = (q.exec(QStringLiteral("SELECT @@transaction_read_only")) && q.next())
        || (q.exec(QStringLiteral("SELECT @@tx_read_only")) && q.next());
    if (answered) said = q.value(0).toString().trimmed();
    if (said != u"1") {
        // Neither name answered: the server's own reason says more than an empty value.
        const QString why = !said.isEmpty()        ? QStringLiteral("transaction_read_only = ") + said
            : !answered && q.lastError().isValid() ? q.lastError().text()
                                                   : QStringLiteral("transaction_read_only = (no answer)");
        EndRead(db);
        throw DataSourceException(QStringLiteral("DataNotReadOnly"), why);
    }
}

void MySqlProvider::EndRead(QSqlDatabase& db) const
{
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
}

namespace {

// A prepared statement read without a buffered result. A read that stops before its last row
// aborts the link rather than let the client read and drop the rest (the server ends the
// statement and rolls the transaction back when the link goes).
class UnbufferedStatement {
public:
    explicit UnbufferedStatement(MYSQL* h) : h_(h), stmt_(mysql_stmt_init(h)) {}
    ~UnbufferedStatement()
    {
        if (pending_) mariadb_cancel(h_);
        if (stmt_) mysql_stmt_close(stmt_);
    }
    UnbufferedStatement(const UnbufferedStatement&) = delete;
    UnbufferedStatement& operator=(const UnbufferedStatement&) = delete;
    operator MYSQL_STMT*() const { return stmt_; }
    void Pending(bool pending) { pending_ = pending; }
    bool IsPending() const { return pending_; }
    QSqlError Error() const
    {
        const QString code = QString::number(stmt_ ? mysql_stmt_errno(stmt_) : mysql_errno(h_));
        const QString text = QString::fromUtf8(stmt_ ? mysql_stmt_error(stmt_) : mysql_error(h_));
        return QSqlError(text, text, QSqlError::StatementError, code);
    }

private:
    MYSQL* h_;
    MYSQL_STMT* stmt_;
    bool pending_ = false;
};

// One result column's buffer: text and bytes arrive in a first piece, the rest on demand.
struct Column {
    enum class As { Text, Bytes, Bit, Double, Float, DateTime, Date, Time };
    As Kind = As::Text;
    char Piece[256] = {};
    double Number = 0;
    float Single = 0;
    MYSQL_TIME When{};
    unsigned long Length = 0;
    my_bool Null = 0;
    my_bool Error = 0;
};

Column::As KindOf(const MYSQL_FIELD& field)
{
    switch (field.type) {
    case MYSQL_TYPE_DOUBLE:
        return Column::As::Double;
    case MYSQL_TYPE_FLOAT:
        return Column::As::Float;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return Column::As::DateTime;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return Column::As::Date;
    case MYSQL_TYPE_TIME:
        return Column::As::Time;
    case MYSQL_TYPE_BIT:
        return Column::As::Bit;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_GEOMETRY:
        return field.charsetnr == 63 ? Column::As::Bytes : Column::As::Text;  // 63: the binary character set
    default:
        return Column::As::Text;
    }
}

// The warnings of the statement just ended, each refused if it tells of a cut value. Asked every
// time: the client's count stays at that of the statement before.
void RefuseCutValues(MYSQL* h)
{
    static constexpr char show[] = "SHOW WARNINGS";
    if (mysql_real_query(h, show, sizeof show - 1) != 0) return;
    const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> warnings(mysql_store_result(h), mysql_free_result);
    if (!warnings || mysql_num_fields(warnings.get()) < 3) return;
    while (MYSQL_ROW row = mysql_fetch_row(warnings.get()))
        if (row[1] && row[2]) MySqlProvider::RefuseCutValue(atoi(row[1]), QString::fromUtf8(row[2]));
}

}  // namespace

DataTableResult MySqlProvider::ReadRows(QSqlDatabase& db, const SqlCommand& command, int64_t maxRows,
                                        const ReadWatch& watch) const
{
    MYSQL* h = HandleOf(db);
    if (!h) return DbProvider::ReadRows(db, command, maxRows, watch);
    // A result that names no LIMIT of its own ends at the cap on the server, and so shows its
    // warnings once read.
    const QByteArray limit = "SET SESSION sql_select_limit = " + QByteArray::number(qlonglong(maxRows));
    if (maxRows > 0 && mysql_real_query(h, limit.constData(), limit.size()) != 0) {
        watch.ThrowIfFailedByIt();
        throw Translate(QSqlError(QString::fromUtf8(mysql_error(h)), QString::fromUtf8(mysql_error(h)),
                                  QSqlError::StatementError, QString::number(mysql_errno(h))));
    }
    UnbufferedStatement stmt(h);
    const auto failed = [&] {
        watch.ThrowIfFailedByIt();
        return Translate(stmt.Error());
    };
    if (!stmt) throw failed();
    const QByteArray sql = command.Sql.toUtf8();
    if (mysql_stmt_prepare(stmt, sql.constData(), sql.size()) != 0) throw failed();

    std::vector<QByteArray> values;
    for (const QString& p : command.Parameters) values.push_back(p.toUtf8());
    std::vector<MYSQL_BIND> in(values.size());
    std::vector<unsigned long> lengths(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        lengths[i] = values[i].size();
        in[i] = MYSQL_BIND{};
        in[i].buffer_type = MYSQL_TYPE_STRING;
        in[i].buffer = values[i].data();
        in[i].buffer_length = lengths[i];
        in[i].length = &lengths[i];
    }
    if (mysql_stmt_param_count(stmt) != values.size())
        throw DataSourceException(QStringLiteral("DataServerError"), QStringLiteral("parameter count"));
    if (!in.empty() && mysql_stmt_bind_param(stmt, in.data())) throw failed();
    if (mysql_stmt_execute(stmt) != 0) throw failed();

    DataTableResult result;
    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
    if (!meta) return result;  // a procedure that returns no rows
    const std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> metaOwner(meta, mysql_free_result);
    const unsigned int count = mysql_num_fields(meta);
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    QStringList header;
    std::vector<Column> columns(count);
    std::vector<MYSQL_BIND> out(count);
    for (unsigned int i = 0; i < count; ++i) {
        header.append(QString::fromUtf8(fields[i].name, fields[i].name_length));
        Column& c = columns[i];
        c.Kind = KindOf(fields[i]);
        MYSQL_BIND& b = out[i];
        b = MYSQL_BIND{};
        b.length = &c.Length;
        b.is_null = &c.Null;
        b.error = &c.Error;
        switch (c.Kind) {
        case Column::As::Double:
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &c.Number;
            break;
        case Column::As::Float:
            b.buffer_type = MYSQL_TYPE_FLOAT;
            b.buffer = &c.Single;
            break;
        case Column::As::DateTime:
        case Column::As::Date:
        case Column::As::Time:
            b.buffer_type = fields[i].type == MYSQL_TYPE_NEWDATE ? MYSQL_TYPE_DATE : fields[i].type;
            b.buffer = &c.When;
            b.buffer_length = sizeof c.When;
            break;
        case Column::As::Text:
        case Column::As::Bytes:
        case Column::As::Bit:
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = c.Piece;
            b.buffer_length = sizeof c.Piece;
            break;
        }
    }
    result.Columns = FileProviders::ColumnNames(header, count);
    if (count > 0 && mysql_stmt_bind_result(stmt, out.data())) throw failed();

    stmt.Pending(true);
    const qint64 rowCost = qint64(sizeof(QStringList)) + 16;
    while (result.Rows.size() < maxRows) {
        if ((result.Rows.size() & 0xFF) == 0) watch.ThrowIfFired();
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA) {
            stmt.Pending(false);
            break;
        }
        if (rc == 1) throw failed();
        qint64 held = result.Rows.Bytes() + rowCost;
        QStringList row;
        row.reserve(count);
        for (unsigned int i = 0; i < count; ++i) {
            const Column& c = columns[i];
            held += qint64(sizeof(QString)) + 64;
            if (c.Null) {
                row.append(QString());
                continue;
            }
            switch (c.Kind) {
            case Column::As::Double:
                row.append(QString::number(c.Number, 'g', QLocale::FloatingPointShortest));
                continue;
            case Column::As::Float:
                row.append(QString::number(c.Single, 'g', QLocale::FloatingPointShortest));
                continue;
            case Column::As::DateTime: {
                const QDateTime at(QDate(int(c.When.year), int(c.When.month), int(c.When.day)),
                                   QTime(int(c.When.hour), int(c.When.minute), int(c.When.second)));
                row.append(at.time() == QTime(0, 0) && c.When.second_part == 0
                               ? at.toString(QStringLiteral("yyyy-MM-dd"))
                               : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                continue;
            }
            case Column::As::Date:
                row.append(
                    QDate(int(c.When.year), int(c.When.month), int(c.When.day)).toString(QStringLiteral("yyyy-MM-dd")));
                continue;
            case Column::As::Time:
                row.append(QTime(int(c.When.hour), int(c.When.minute), int(c.When.second))
                               .toString(QStringLiteral("HH:mm:ss")));
                continue;
            case Column::As::Text:
            case Column::As::Bytes:
            case Column::As::Bit:
                break;
            }
            // Text takes up to two bytes a byte as UTF-16, bytes four as hex digits.
            held += qint64(c.Length) * (c.Kind == Column::As::Bytes ? 4 : 2);
            if (held > memoryBudget_) FileProviders::TooLarge(held);
            QByteArray bytes(c.Piece, qsizetype(std::min<unsigned long>(c.Length, sizeof c.Piece)));
            if (c.Length > sizeof c.Piece) {
                watch.ThrowIfFired();
                bytes.resize(qsizetype(c.Length));
                MYSQL_BIND rest{};
                rest.buffer_type = MYSQL_TYPE_STRING;
                rest.buffer = bytes.data() + sizeof c.Piece;
                rest.buffer_length = c.Length - sizeof c.Piece;
                unsigned long restLength = 0;
                rest.length = &restLength;
                if (mysql_stmt_fetch_column(stmt, &rest, i, sizeof c.Piece) != 0) throw failed();
            }
            if (c.Kind == Column::As::Text)
                row.append(QString::fromUtf8(bytes).trimmed());
            else if (c.Kind == Column::As::Bytes)
                row.append(QString::fromLatin1(bytes.toHex().toUpper()));
            else
                row.append(BitNumber(bytes));
        }
        result.Rows.append(std::move(row));
    }
    // A value cut on the way shows only in the statement's warnings, known once its rows end:
    // the row after the cap tells whether they did.
    if (result.Rows.size() >= maxRows) {
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == 1) throw failed();
        if (rc == MYSQL_NO_DATA) stmt.Pending(false);
    }
    if (!stmt.IsPending()) RefuseCutValues(h);
    return result;
}

void MySqlProvider::RefuseCutValue(int code, const QString& message)
{
    // ER_WARN_ALLOWED_PACKET_OVERFLOWED and ER_CUT_VALUE_GROUP_CONCAT.
    if (code == 1301 || code == 1260) throw DataSourceException(QStringLiteral("DataValueCut"), message);
}

QString MySqlProvider::CellText(const QSqlField& field, const QVariant& value) const
{
    if (field.typeID() != MYSQL_TYPE_BIT) return Text(value);
    return BitNumber(value.typeId() == QMetaType::QString ? value.toString().toLatin1() : value.toByteArray());
}

QString MySqlProvider::BitNumber(const QByteArray& bytes)
{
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
        case 1969:  // MariaDB's statement time limit
        case 3024:  // MySQL's
            key = QStringLiteral("DataTimeout");
            break;
        default:
            break;
        }
    }
    return DataSourceException(key, DetailOf(error));
}

}  // namespace TarelBarcode::Data
