#include "data/ibmi/IbmiConnection.h"

#include "data/ibmi/IbmiPassword.h"
#include "data/ibmi/IbmiText.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace TarelBarcode::Data {

using Core::OperationCanceledException;

namespace {

using Clock = IbmiConnection::Clock;
constexpr auto Slice = std::chrono::milliseconds(50);

// Failures of the link, told apart when they are mapped to keys.
struct LinkTimeout : std::runtime_error {
    LinkTimeout() : std::runtime_error("Tiempo de espera agotado.") {}
};
struct LinkClosed : std::runtime_error {
    LinkClosed() : std::runtime_error("The host server closed the connection") {}
};
struct LinkFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct LinkTlsFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Clock::time_point Within(Clock::time_point deadline, std::chrono::milliseconds limit)
{
    return std::min(deadline, Clock::now() + limit);
}

Clock::time_point After(int32_t seconds)
{
    return Clock::now() + std::chrono::seconds(std::max(seconds, 1));
}

QString Text(const char* s)
{
    return QString::fromUtf8(s);
}

[[noreturn]] void Rethrow(std::exception_ptr failure, const Core::CancellationToken& token, const QString& step)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DataSourceException&) {
        throw;
    } catch (const OperationCanceledException&) {
        if (token.IsCancellationRequested()) throw;
        throw DataSourceException(QStringLiteral("DataIbmiNoAnswer"),
                                  step.isEmpty() ? Text("Tiempo de espera agotado.")
                                                 : QStringLiteral("Sin respuesta en: ") + step + u'.',
                                  failure);
    } catch (const LinkTimeout&) {
        throw DataSourceException(QStringLiteral("DataIbmiNoAnswer"),
                                  step.isEmpty() ? Text("Tiempo de espera agotado.")
                                                 : QStringLiteral("Sin respuesta en: ") + step + u'.',
                                  failure);
    } catch (const LinkClosed&) {
        throw DataSourceException(
            QStringLiteral("DataServerUnreachable"),
            Text("El AS400 cerró la conexión en: ") + (step.isEmpty() ? Text("conexión") : step) + u'.', failure);
    } catch (const LinkFailure& e) {
        throw DataSourceException(QStringLiteral("DataServerUnreachable"), QString::fromUtf8(e.what()), failure);
    } catch (const LinkTlsFailure& e) {
        throw DataSourceException(QStringLiteral("DataServerUnreachable"), QString::fromUtf8(e.what()), failure);
    } catch (const std::exception& e) {
        throw DataSourceException(QStringLiteral("DataServerError"), QString::fromUtf8(e.what()), failure);
    } catch (...) {
        throw DataSourceException(QStringLiteral("DataServerError"), std::nullopt, failure);
    }
}

QByteArray RandomBytes(const IbmiSeams& seams, int count)
{
    if (seams.Random) {
        QByteArray bytes = seams.Random(count);
        bytes.resize(count);
        return bytes;
    }
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

// Shown name -> server name, per server (host ignoring case); only ever grows.
struct NameCache {
    std::mutex lock;
    QHash<QString, QHash<QString, QString>> servers;
};

NameCache& Names()
{
    static NameCache cache;
    return cache;
}

QString ServerKey(const QString& host)
{
    return host.trimmed().toCaseFolded();
}

}  // namespace

// The socket of one link; every wait is sliced so the caller's token and the deadline are seen.
class IbmiConnection::Link {
public:
    static std::unique_ptr<Link> Connect(const QString& host, int32_t port, bool secure, bool trust,
                                         const QList<QSslCertificate>& authorities, Clock::time_point deadline,
                                         const Token& token)
    {
        auto link = std::make_unique<Link>();
        QSslSocket& s = link->socket_;
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (secure) {
            QSslConfiguration config = s.sslConfiguration();
            if (!authorities.isEmpty()) config.addCaCertificates(authorities);
            if (trust) config.setPeerVerifyMode(QSslSocket::VerifyNone);
            s.setSslConfiguration(config);
            s.connectToHostEncrypted(host, quint16(port));
        } else {
            s.connectToHost(host, quint16(port));
        }
        for (;;) {
            if (secure ? s.isEncrypted() : s.state() == QAbstractSocket::ConnectedState) break;
            Checkpoint(deadline, token);
            const bool done =
                secure ? s.waitForEncrypted(Remaining(deadline)) : s.waitForConnected(Remaining(deadline));
            if (done) break;
            if (s.error() == QAbstractSocket::SslHandshakeFailedError || !s.sslHandshakeErrors().isEmpty())
                throw LinkTlsFailure(s.errorString().toStdString());
            if (s.error() != QAbstractSocket::SocketTimeoutError && s.error() != QAbstractSocket::UnknownSocketError)
                throw LinkFailure(s.errorString().toStdString());
        }
        return link;
    }

    void Write(const QByteArray& bytes, Clock::time_point deadline, const Token& token)
    {
        if (socket_.write(bytes) != bytes.size()) throw LinkFailure(socket_.errorString().toStdString());
        while (socket_.bytesToWrite() > 0 || (socket_.isEncrypted() && socket_.encryptedBytesToWrite() > 0)) {
            Checkpoint(deadline, token);
            if (socket_.state() != QAbstractSocket::ConnectedState) throw LinkClosed();
            socket_.waitForBytesWritten(Remaining(deadline));
        }
    }

    QByteArray ReadExactly(qint64 count, Clock::time_point deadline, const Token& token)
    {
        QByteArray out;
        out.reserve(count);
        while (out.size() < count) {
            if (socket_.bytesAvailable() > 0) {
                out += socket_.read(count - out.size());
                continue;
            }
            if (socket_.state() != QAbstractSocket::ConnectedState) throw LinkClosed();
            Checkpoint(deadline, token);
            if (!socket_.waitForReadyRead(Remaining(deadline)) && socket_.bytesAvailable() == 0
                && socket_.state() != QAbstractSocket::ConnectedState)
                throw LinkClosed();
        }
        return out;
    }

    IbmiReply ReadReply(Clock::time_point deadline, const Token& token)
    {
        QByteArray header = ReadExactly(20, deadline, token);
        const IbmiReply head(header);
        const qint64 length = head.U32(0);
        if (length < 20 || length > IbmiReply::MaxLength)
            throw DataSourceException(QStringLiteral("DataIbmiNotHostServer"),
                                      QStringLiteral("Primeros bytes: ")
                                          + QString::fromLatin1(header.left(8).toHex().toUpper()));
        return IbmiReply(header + ReadExactly(length - 20, deadline, token));
    }

    void Disconnect() { socket_.abort(); }

private:
    static void Checkpoint(Clock::time_point deadline, const Token& token)
    {
        token.ThrowIfCancellationRequested();
        if (Clock::now() >= deadline) throw LinkTimeout();
    }
    static int Remaining(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return int(std::clamp(left, std::chrono::milliseconds(1), Slice).count());
    }

    QSslSocket socket_;
};

IbmiConnection::IbmiConnection(IbmiOptions options, IbmiSeams seams, std::unique_ptr<Link> link)
    : options_(std::move(options)),
      seams_(std::move(seams)),
      link_(std::move(link))
{}

IbmiConnection::~IbmiConnection()
{
    Close();
}

std::optional<int> IbmiConnection::SignonPasswordLevel(const IbmiOptions& options, const Token& token,
                                                       const IbmiSeams& seams)
{
    const auto deadline = Clock::now() + seams.SignonTimeout;
    try {
        const int32_t port = options.Secure ? seams.SecureSignonPort : seams.SignonPort;
        auto link = Link::Connect(options.Host.trimmed(), port, options.Secure, options.TrustCertificate,
                                  seams.CaCertificates, Within(deadline, seams.ConnectTimeout), token);
        IbmiRequest request(IbmiServer::Signon, 0x7003, 0);
        request.Int(0x1101, 1).Short(0x1102, 10).Parameter(0x1103, RandomBytes(seams, 8));
        link->Write(request.Build(1), deadline, token);
        const IbmiReply reply = link->ReadReply(deadline, token);
        std::optional<int> level;
        if (reply.S32(20) == 0) {
            const qint64 item = reply.Find(42, 0x1119);
            level = item < 0 ? 0 : reply.U8(item + 6);
        }
        link->Write(IbmiRequest(IbmiServer::Signon, 0x7006, 0).Build(2), deadline, token);
        link->Disconnect();
        return level;
    } catch (const OperationCanceledException&) {
        if (token.IsCancellationRequested()) throw;
        return std::nullopt;
    } catch (const DataSourceException&) {
        return std::nullopt;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::unique_ptr<IbmiConnection> IbmiConnection::Open(const IbmiOptions& options, const Token& token,
                                                     const IbmiSeams& seams)
{
    const QString host = options.Host.trimmed();
    if (host.isEmpty()) throw DataSourceException(QStringLiteral("DataServerMissing"));
    if (options.User.trimmed().isEmpty()) throw DataSourceException(QStringLiteral("DataLoginFailed"));
    if (options.Port && (*options.Port == 23 || *options.Port == 992))
        throw DataSourceException(QStringLiteral("DataIbmiTelnetPort"),
                                  QStringLiteral("Puerto ") + QString::number(*options.Port));
    token.ThrowIfCancellationRequested();
    const auto deadline = After(options.TimeoutSeconds);

    std::optional<int> level;
    if (!options.Port) {
        IbmiSeams limited = seams;
        limited.SignonTimeout = std::min(
            seams.SignonTimeout, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        level = SignonPasswordLevel(options, token, limited);
    }
    const int32_t port = options.Port.value_or(options.Secure ? seams.SecureDatabasePort : seams.DatabasePort);

    std::unique_ptr<Link> link;
    try {
        link = Link::Connect(host, port, options.Secure, options.TrustCertificate, seams.CaCertificates,
                             Within(deadline, seams.ConnectTimeout), token);
    } catch (const OperationCanceledException&) {
        throw;
    } catch (const LinkTlsFailure&) {
        Rethrow(std::current_exception(), token, QString());
    } catch (const std::runtime_error& e) {
        if (dynamic_cast<const DataSourceException*>(&e)) throw;
        throw DataSourceException(QStringLiteral("DataIbmiPortClosed"),
                                  host + u':' + QString::number(port) + QStringLiteral(" — ")
                                      + QString::fromUtf8(e.what()),
                                  std::current_exception());
    } catch (...) {
        Rethrow(std::current_exception(), token, QString());
    }

    std::unique_ptr<IbmiConnection> connection(new IbmiConnection(options, seams, std::move(link)));
    try {
        connection->SignOn(level, deadline, token);
        connection->step_ = QStringLiteral("atributos SQL");
        connection->SetAttributes(deadline, token);
        connection->Send(IbmiRequest::Database(0x1D00, 1, 0)
                             .Text(0x3806, QStringLiteral("STMT0001"), 37)
                             .Text(0x380B, QStringLiteral("CRSR0001"), 37),
                         deadline, token);
        if (!options.Library.trimmed().isEmpty()) {
            connection->step_ = QStringLiteral("biblioteca");
            QString library = options.Library.trimmed().toUpper();
            library.replace(u'"', QStringLiteral("\"\""));
            connection->Execute(QStringLiteral("SET SCHEMA \"") + library + u'"', 1, deadline, token);
        }
    } catch (...) {
        const auto failure = std::current_exception();
        const QString step = connection->step_;
        connection->Close();
        Rethrow(failure, token, step);
    }
    return connection;
}

void IbmiConnection::SignOn(std::optional<int> level, Clock::time_point deadline, const Token& token)
{
    step_ = QStringLiteral("intercambio de semillas");
    const QByteArray clientSeed = RandomBytes(seams_, 8);
    IbmiRequest seeds(IbmiServer::Database, 0x7001, 8);
    seeds.Set8(4, 3);
    for (int i = 0; i < 8; ++i) seeds.Set8(20 + i, uint8_t(clientSeed[i]));
    const IbmiReply seedReply = RoundTrip(seeds, deadline, token);
    if (const uint32_t rc = seedReply.U32(20); rc != 0) throw SignOnError(rc);
    const QByteArray serverSeed = seedReply.Slice(24, 8);
    level_ = level.value_or(seedReply.U8(5));

    step_ = QStringLiteral("inicio de sesión");
    const QByteArray substitute =
        IbmiPassword::Substitute(level_, options_.User, options_.Password, clientSeed, serverSeed);
    IbmiRequest start(IbmiServer::Database, 0x7002, 2);
    start.Set8(4, 2)
        .Set8(20,
              substitute.size() == 8        ? 1
                  : substitute.size() == 20 ? 3
                                            : 7)
        .Set8(21, 1)
        .Parameter(0x1105, substitute)
        .Parameter(0x1104, IbmiPassword::UserIdEbcdic(options_.User));
    const IbmiReply reply = RoundTrip(start, deadline, token);
    if (const uint32_t rc = reply.U32(20); rc != 0) throw SignOnError(rc);
}

DataSourceException IbmiConnection::SignOnError(uint32_t rc)
{
    const QString detail = QStringLiteral("IBM i RC 0x") + QStringLiteral("%1").arg(rc, 8, 16, QChar(u'0')).toUpper();
    QString key = QStringLiteral("DataLoginFailed");
    if (rc == 0x00020002)
        key = QStringLiteral("DataIbmiUserDisabled");
    else if (rc == 0x0003000C)
        key = QStringLiteral("DataIbmiPasswordLastTry");
    else if (rc == 0x0003000D)
        key = QStringLiteral("DataIbmiPasswordExpired");
    else if ((rc & 0xFFFF0000u) == 0x00040000u)
        key = QStringLiteral("DataIbmiServerStart");
    return DataSourceException(key, detail);
}

void IbmiConnection::SetAttributes(Clock::time_point deadline, const Token& token)
{
    const auto ebcdic = IbmiText::For(37);
    IbmiRequest request = IbmiRequest::Database(0x1F80, 0, 0x81000000);
    request.Short(0x3801, 13488)
        .Parameter(0x3802, QByteArray("\x00\x25\xF2\xF9\xF2\xF4", 6))
        .Parameter(0x3803, QByteArray("\x00\x25", 2) + ebcdic->Encode(u"V7R2M01   ") + QByteArray(2, '\0'))
        .Byte(0x3805, 0xF0)
        .Short(0x3806, 1)
        .Short(0x3807, 5)
        .Short(0x3809, 4)
        .Short(0x380C, 0)
        .Short(0x380E, 0)
        .Short(0x3811, 1)
        .Byte(0x3821, 0xF2)
        .Int(0x3822, 0)
        .Byte(0x3824, 0xE8);
    const IbmiReply reply = RoundTrip(request, deadline, token);
    Check(reply);
    const qint64 item = reply.Find(40, 0x3804);
    if (item >= 0 && reply.Holds(item, 29)) {
        const uint16_t ccsid = reply.U16(item + 27);
        if (ccsid != 0 && ccsid != 0xFFFF) serverCcsid_ = ccsid;
    }
}

void IbmiConnection::Execute(const QString& statement, uint16_t type, Clock::time_point deadline, const Token& token)
{
    IbmiRequest request = IbmiRequest::Database(0x1806, 1, 0xE2000000);
    request.Text(0x3807, statement, 13488).Short(0x3812, type);
    Check(RoundTrip(request, deadline, token));
}

void IbmiConnection::Check(const IbmiReply& reply) const
{
    const int16_t errorClass = reply.ErrorClass();
    const int32_t rc = reply.ReturnCode();
    if (errorClass == 0 || rc >= 0) return;
    QString id, text, state;
    for (const auto& item : reply.Parameters(40)) {
        if (item.CodePoint == 0x3801 && item.Length >= 9) {
            id = IbmiText::ForOr(reply.U16(item.Offset + 6), serverCcsid_)
                     .Decode(reply.Slice(item.Offset + 8, item.Length - 8))
                     .trimmed();
        } else if (item.CodePoint == 0x3802 && item.Length >= 11) {
            const qint64 n = std::min<qint64>(reply.U16(item.Offset + 8), item.Length - 10);
            text = IbmiText::ForOr(reply.U16(item.Offset + 6), serverCcsid_)
                       .Decode(reply.Slice(item.Offset + 10, n))
                       .trimmed();
        } else if (item.CodePoint == 0x3807 && item.Length > 141) {
            state = IbmiText::ForOr(serverCcsid_, 37).Decode(reply.Slice(item.Offset + 137, 5));
        }
    }
    QStringList parts;
    if (!id.isEmpty()) parts << id;
    if (!text.isEmpty()) parts << text;
    if (!state.isEmpty())
        parts << QStringLiteral("(SQLSTATE ") + state + QStringLiteral(", SQLCODE ") + QString::number(rc) + u')';
    const QString detail = parts.isEmpty() ? QStringLiteral("SQLCODE ") + QString::number(rc) : parts.join(u' ');
    QString key = QStringLiteral("DataServerError");
    if (state == u"42704" || rc == -204)
        key = QStringLiteral("DataTableNotFound");
    else if (state == u"42703" || rc == -206)
        key = QStringLiteral("DataColumnNotFound");
    else if (state == u"42501" || rc == -551)
        key = QStringLiteral("DataIbmiNotAuthorized");
    throw DataSourceException(key, detail);
}

void IbmiConnection::Send(const IbmiRequest& request, Clock::time_point deadline, const Token& token)
{
    ++correlation_;
    link_->Write(request.Build(correlation_), deadline, token);
}

IbmiReply IbmiConnection::RoundTrip(const IbmiRequest& request, Clock::time_point deadline, const Token& token)
{
    Send(request, deadline, token);
    return link_->ReadReply(deadline, token);
}

IbmiReply IbmiConnection::Prepare(const QString& sql, Clock::time_point deadline, const Token& token)
{
    IbmiRequest request = IbmiRequest::Database(0x1803, 1, 0xEA000000);
    request.Text(0x3807, sql, 13488).Short(0x3812, 2).Byte(0x3808, 0);
    return RoundTrip(request, deadline, token);
}

int32_t IbmiConnection::RowsPerBlock(std::optional<int32_t> rowSize, qsizetype maxRows)
{
    const int64_t size = std::max<int64_t>(rowSize.value_or(256), 1);
    const int64_t perBlock = 262144 / size;
    return int32_t(std::max<int64_t>(std::min<int64_t>(perBlock, std::max<int64_t>(maxRows, 1)), 1));
}

bool IbmiConnection::RowsOf(const IbmiReply& reply, std::optional<IbmiFormat>& format, Rows& rows,
                            qsizetype maxRows) const
{
    const int16_t errorClass = reply.ErrorClass();
    const int32_t rc = reply.ReturnCode();
    const bool end = (errorClass == 1 && rc == 100) || (errorClass == 2 && (rc == 700 || rc == 701));
    if (!end) Check(reply);
    if (auto next = IbmiRows::Format(reply, serverCcsid_)) format = std::move(next);
    IbmiRows::Read(reply, format, serverCcsid_, rows, maxRows);
    return !end;
}

IbmiConnection::Result IbmiConnection::Query(const QString& sqlText, qsizetype maxRows, const Token& token)
{
    const auto deadline = After(options_.TimeoutSeconds);
    try {
        step_ = QStringLiteral("preparar consulta");
        QString sql = ToServerNames(options_.Host, sqlText);
        IbmiReply reply = Prepare(sql, deadline, token);
        const int32_t rc = reply.ReturnCode();
        const bool nonAscii = std::any_of(sql.cbegin(), sql.cend(), [](QChar c) { return c.unicode() > 0x7F; });
        if (reply.ErrorClass() != 0 && (rc == -206 || rc == -205 || rc == -204) && nonAscii
            && LearnNames(sql, deadline, token)) {
            const QString renamed = ToServerNames(options_.Host, sql);
            if (renamed != sql) {
                step_ = QStringLiteral("preparar consulta");
                sql = renamed;
                reply = Prepare(sql, deadline, token);
            }
        }
        Check(reply);
        std::optional<IbmiFormat> format = IbmiRows::Format(reply, serverCcsid_);
        Remember(options_.Host, format);
        const int32_t perBlock = RowsPerBlock(format ? std::optional<int32_t>(format->RowSize) : std::nullopt, maxRows);

        step_ = QStringLiteral("abrir consulta");
        IbmiRequest open = IbmiRequest::Database(0x180E, 1, 0xEE000000);
        open.Byte(0x3809, 0x80).Int(0x380C, uint32_t(perBlock)).Short(0x380D, 0);
        reply = RoundTrip(open, deadline, token);

        step_ = QStringLiteral("leer filas");
        Rows rows;
        while (RowsOf(reply, format, rows, maxRows) && rows.size() < maxRows) {
            IbmiRequest fetch = IbmiRequest::Database(0x180B, 1, 0xE6000000);
            fetch.Short(0x380E, 0).Int(0x380C, uint32_t(perBlock));
            reply = RoundTrip(fetch, deadline, token);
        }
        Send(IbmiRequest::Database(0x180A, 1, 0).Byte(0x3810, 0xF0), deadline, token);
        if (!format)
            throw DataSourceException(QStringLiteral("DataServerError"),
                                      QStringLiteral("La consulta no devuelve columnas."));
        Result result;
        for (const IbmiField& field : format->Fields) result.Columns << field.Name;
        result.Rows = std::move(rows);
        return result;
    } catch (...) {
        Rethrow(std::current_exception(), token, step_);
    }
}

bool IbmiConnection::LearnNames(const QString& sql, Clock::time_point deadline, const Token& token)
{
    static const QRegularExpression from(
        QStringLiteral(R"re(\bFROM\s+((?:"[^"]+"|[^\s,()"]+)(?:\.(?:"[^"]+"|[^\s,()"]+))?))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const auto match = from.match(sql);
    if (!match.hasMatch()) return false;
    step_ = QStringLiteral("describir tabla");
    const IbmiReply reply = Prepare(QStringLiteral("SELECT * FROM ") + match.captured(1), deadline, token);
    if (reply.ErrorClass() != 0 && reply.ReturnCode() < 0) return false;
    Remember(options_.Host, IbmiRows::Format(reply, serverCcsid_));
    return true;
}

void IbmiConnection::Remember(const QString& host, const std::optional<IbmiFormat>& format)
{
    if (!format) return;
    auto& cache = Names();
    std::lock_guard lock(cache.lock);
    for (const IbmiField& field : format->Fields)
        if (!field.Name.isEmpty() && field.Name != field.SqlName)
            cache.servers[ServerKey(host)][field.Name] = field.SqlName;
}

QString IbmiConnection::ToServerNames(const QString& host, const QString& sql)
{
    QHash<QString, QString> names;
    {
        auto& cache = Names();
        std::lock_guard lock(cache.lock);
        names = cache.servers.value(ServerKey(host));
    }
    if (names.isEmpty()) return sql;
    QStringList shown = names.keys();
    std::sort(shown.begin(), shown.end(),
              [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
    static const QRegularExpression literal(QStringLiteral("('(?:[^']|'')*')"));
    QString out;
    qsizetype at = 0;
    auto rewrite = [&](QString piece) {
        for (const QString& name : shown) {
            const QRegularExpression word(QStringLiteral(R"re((?<![\p{L}\p{N}_#@$]))re")
                                              + QRegularExpression::escape(name)
                                              + QStringLiteral(R"re((?![\p{L}\p{N}_#@$]))re"),
                                          QRegularExpression::UseUnicodePropertiesOption);
            // Backslashes are the only special characters of a Qt replacement text.
            QString replacement = names.value(name);
            replacement.replace(u'\\', QStringLiteral("\\\\"));
            piece.replace(word, replacement);
        }
        return piece;
    };
    for (auto it = literal.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        out += rewrite(sql.mid(at, m.capturedStart() - at)) + m.captured(0);
        at = m.capturedEnd();
    }
    out += rewrite(sql.mid(at));
    return out;
}

void IbmiConnection::Close()
{
    if (!link_) return;
    try {
        const auto deadline = Clock::now() + seams_.CloseTimeout;
        Send(IbmiRequest(IbmiServer::Database, 0x1FFF, 20), deadline, Token());
    } catch (...) {
        // The server may already be gone; the link is closed either way.
    }
    link_->Disconnect();
    link_.reset();
}

}  // namespace TarelBarcode::Data
