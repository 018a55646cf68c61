#pragma once

// A double of the IBM i sign-on and database host servers on 127.0.0.1, plain or TLS, serving
// one table, with scripted misbehaviour. It runs on a thread of its own with blocking sockets.

#include "data/ibmi/IbmiFrames.h"
#include "data/ibmi/IbmiPassword.h"
#include "data/ibmi/IbmiText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace TarelBarcode::Testing {

struct DoubleColumn {
    QString ServerName;  // what the server's SQL takes
    QByteArray NameBytes;  // the name as it sends it, tagged with NameCcsid
    int NameCcsid = 37;
    int SqlType = 452;
    int Length = 10;
    int Ccsid = 37;
    int Scale = 0;
};

struct DoubleScript {
    int PasswordLevel = 2;
    QString User = QStringLiteral("ETIQUETAS");
    QString Password = QStringLiteral("Clave 2024");
    int ServerCcsid = 37;
    QString Table = QStringLiteral("ARTICULOS");
    QList<DoubleColumn> Columns;
    QList<QList<QByteArray>> Rows;  // value bytes per column; an empty QByteArray() is null
    bool NotHostServer = false;
    uint16_t CloseAt = 0;  // the database server drops the link on this request
    uint16_t SilentAt = 0;  // and stops answering on this one
    uint32_t SeedReturnCode = 0;
    bool Tls = false;
    QSslCertificate Certificate;
    QSslKey Key;
};

class HostServerDouble {
public:
    explicit HostServerDouble(DoubleScript script) : script_(std::move(script))
    {
        std::promise<std::pair<int, int>> ports;
        auto ready = ports.get_future();
        thread_ = std::thread([this, &ports] { Run(ports); });
        std::tie(signonPort_, databasePort_) = ready.get();
    }
    ~HostServerDouble()
    {
        stop_ = true;
        thread_.join();
    }

    int SignonPort() const { return signonPort_; }
    int DatabasePort() const { return databasePort_; }
    // Every request frame the database server read, in order.
    std::vector<QByteArray> Frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    QStringList Statements() const
    {
        std::lock_guard lock(mutex_);
        return statements_;
    }
    int SignonRequests() const { return signonRequests_; }
    // Until the client's end request has been read (it wants no reply, so it may still travel).
    void WaitForEnd() const
    {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(mutex_);
                if (!frames_.empty() && Data::IbmiReply(frames_.back()).U16(18) == 0x1FFF) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    class Server : public QTcpServer {
    public:
        std::deque<qintptr> pending;

    protected:
        void incomingConnection(qintptr handle) override { pending.push_back(handle); }
    };

    static void Put16(QByteArray& b, qsizetype at, uint16_t v)
    {
        b[at] = char(v >> 8);
        b[at + 1] = char(v);
    }
    static void Put32(QByteArray& b, qsizetype at, uint32_t v)
    {
        Put16(b, at, uint16_t(v >> 16));
        Put16(b, at + 2, uint16_t(v));
    }
    static QByteArray Item(uint16_t cp, const QByteArray& data)
    {
        QByteArray b(6, '\0');
        Put32(b, 0, uint32_t(6 + data.size()));
        Put16(b, 4, cp);
        return b + data;
    }
    // A header of 20 bytes plus the template, with the length written in.
    static QByteArray Frame(uint16_t server, uint16_t reply, QByteArray tail)
    {
        QByteArray b(20, '\0');
        Put16(b, 6, server);
        Put16(b, 18, reply);
        b += tail;
        Put32(b, 0, uint32_t(b.size()));
        return b;
    }
    QByteArray DbReply(int16_t errorClass, int32_t rc, const QByteArray& parameters) const
    {
        QByteArray t(20, '\0');
        Put16(t, 14, uint16_t(errorClass));
        Put32(t, 16, uint32_t(rc));
        return Frame(0xE004, 0x2800, t + parameters);
    }
    QByteArray SqlError(int32_t rc, const char* state) const
    {
        QByteArray sqlca(131, '\0');
        sqlca += UI_Encode(QString::fromLatin1(state));
        return DbReply(1, rc, Item(0x3807, sqlca));
    }
    QByteArray UI_Encode(const QString& text) const
    {
        return Data::IbmiText::ForOr(script_.ServerCcsid, 37).Encode(text);
    }

    QByteArray FormatItem() const
    {
        const auto& cols = script_.Columns;
        int rowSize = 0;
        for (const auto& c : cols) rowSize += c.Length;
        QByteArray data(16, '\0');
        Put32(data, 4, uint32_t(cols.size()));
        Put32(data, 12, uint32_t(rowSize));
        QByteArray variable;
        const qsizetype descriptors = 16 + 48 * cols.size();
        for (qsizetype i = 0; i < cols.size(); ++i) {
            QByteArray d(48, '\0');
            Put16(d, 2, uint16_t(cols[i].SqlType));
            Put32(d, 4, uint32_t(cols[i].Length));
            Put16(d, 8, uint16_t(cols[i].Scale));
            Put16(d, 12, uint16_t(cols[i].Ccsid));
            QByteArray name(2, '\0');
            Put16(name, 0, uint16_t(cols[i].NameCcsid));
            const QByteArray nameItem = Item(0x3840, name + cols[i].NameBytes);
            Put32(d, 32, uint32_t(descriptors + variable.size() - (16 + 48 * i)));
            Put32(d, 36, uint32_t(nameItem.size()));
            variable += nameItem;
            data += d;
        }
        return Item(0x3812, data + variable);
    }

    QByteArray RowsItem(qsizetype first, qsizetype count) const
    {
        const auto& cols = script_.Columns;
        int rowSize = 0;
        for (const auto& c : cols) rowSize += c.Length;
        QByteArray head(20, '\0');  // from item offset 6 to 26
        Put32(head, 4, uint32_t(count));
        Put16(head, 8, uint16_t(cols.size()));
        Put16(head, 10, 2);
        Put32(head, 16, uint32_t(rowSize));
        QByteArray indicators, records;
        for (qsizetype r = first; r < first + count; ++r) {
            for (qsizetype c = 0; c < cols.size(); ++c) {
                const QByteArray value = script_.Rows[r].value(c);
                QByteArray ind(2, '\0');
                if (value.isNull()) Put16(ind, 0, 0xFFFF);
                indicators += ind;
                records += value.leftJustified(cols[c].Length, '\0', true);
            }
        }
        return Item(0x380E, head + indicators + records);
    }

    static QString StatementOf(const Data::IbmiReply& frame)
    {
        const qint64 item = frame.Find(40, 0x3807);
        if (item < 0) return {};
        const qint64 length = frame.U16(item + 8);
        return Data::IbmiText::For(13488)->Decode(frame.Slice(item + 10, length));
    }

    static bool ReadExactly(QSslSocket& s, QByteArray& out, qint64 n, const std::atomic<bool>& stop)
    {
        while (out.size() < n) {
            if (stop) return false;
            if (s.bytesAvailable() > 0) {
                out += s.read(n - out.size());
                continue;
            }
            if (s.state() != QAbstractSocket::ConnectedState) return false;
            s.waitForReadyRead(20);
        }
        return true;
    }

    std::optional<Data::IbmiReply> ReadFrame(QSslSocket& s)
    {
        QByteArray frame;
        if (!ReadExactly(s, frame, 20, stop_)) return std::nullopt;
        const qint64 length = Data::IbmiReply(frame).U32(0);
        if (length < 20 || length > 1 << 24 || !ReadExactly(s, frame, length, stop_)) return std::nullopt;
        return Data::IbmiReply(frame);
    }

    static void Send(QSslSocket& s, const QByteArray& bytes)
    {
        s.write(bytes);
        while (s.bytesToWrite() > 0 && s.state() == QAbstractSocket::ConnectedState) s.waitForBytesWritten(100);
    }

    void ServeSignon(QSslSocket& s)
    {
        while (auto frame = ReadFrame(s)) {
            ++signonRequests_;
            if (frame->U16(18) == 0x7003) {
                QByteArray t(22, '\0');
                Send(s, Frame(0xE009, 0xF003, t + Item(0x1119, QByteArray(1, char(script_.PasswordLevel)))));
            } else {
                return;
            }
        }
    }

    void ServeDatabase(QSslSocket& s)
    {
        QByteArray clientSeed, serverSeed("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
        qsizetype served = 0;
        bool first = true;
        bool silent = false;
        while (auto frame = ReadFrame(s)) {
            const uint16_t id = frame->U16(18);
            {
                std::lock_guard lock(mutex_);
                frames_.push_back(frame->Bytes());
            }
            if (first && script_.NotHostServer) {
                Send(s, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                return;
            }
            first = false;
            if (id == script_.CloseAt) return;
            if (id == script_.SilentAt) silent = true;
            if (silent) continue;
            switch (id) {
            case 0x7001: {
                clientSeed = frame->Slice(20, 8);
                QByteArray t(12, '\0');
                Put32(t, 0, script_.SeedReturnCode);
                t.replace(4, 8, serverSeed);
                QByteArray reply = Frame(0xE004, 0xF001, t);
                reply[5] = char(script_.PasswordLevel);
                Send(s, reply);
                break;
            }
            case 0x7002: {
                const qint64 item = frame->Find(22, 0x1105);
                const QByteArray given = item < 0 ? QByteArray() : frame->Slice(item + 6, frame->U32(item) - 6);
                const QByteArray expected = Data::IbmiPassword::Substitute(script_.PasswordLevel, script_.User,
                                                                           script_.Password, clientSeed, serverSeed);
                QByteArray t(4, '\0');
                Put32(t, 0, given == expected ? 0 : 0x00030001);
                Send(s, Frame(0xE004, 0xF002, t));
                break;
            }
            case 0x1F80: {
                QByteArray attributes(23, '\0');
                Put16(attributes, 21, uint16_t(script_.ServerCcsid));
                Send(s, DbReply(0, 0, Item(0x3804, attributes)));
                break;
            }
            case 0x1806: {
                std::lock_guard lock(mutex_);
                statements_ << StatementOf(*frame);
                Send(s, DbReply(0, 0, {}));
                break;
            }
            case 0x1803: {
                const QString sql = StatementOf(*frame);
                {
                    std::lock_guard lock(mutex_);
                    statements_ << sql;
                }
                Send(s, Prepared(sql));
                break;
            }
            case 0x180E:
            case 0x180B: {
                const qint64 item = frame->Find(40, 0x380C);
                const qsizetype block = item < 0 ? 1 : qsizetype(frame->U32(item + 6));
                const qsizetype left = script_.Rows.size() - served;
                const qsizetype count = std::min(block, left);
                if (count == 0) {
                    Send(s, DbReply(1, 100, {}));
                    break;
                }
                const bool last = served + count == script_.Rows.size();
                Send(s, DbReply(last ? 2 : 0, last ? 700 : 0, RowsItem(served, count)));
                served += count;
                break;
            }
            case 0x1FFF:
                return;
            default:
                break;  // create RPB and close want no reply
            }
        }
    }

    QByteArray Prepared(const QString& sql) const
    {
        static const QRegularExpression select(QStringLiteral("^SELECT (.+) FROM (\\S+)"));
        const auto m = select.match(sql);
        if (!m.hasMatch()) return SqlError(-104, "42601");
        QString table = m.captured(2);
        table.remove(u'"');
        if (table.section(u'.', -1) != script_.Table) return SqlError(-204, "42704");
        if (m.captured(1) != u"*") {
            for (QString name : m.captured(1).split(u',')) {
                name = name.trimmed().remove(u'"');
                const bool known = std::any_of(script_.Columns.cbegin(), script_.Columns.cend(),
                                               [&](const DoubleColumn& c) { return c.ServerName == name; });
                if (!known) return SqlError(-206, "42703");
            }
        }
        return DbReply(0, 0, FormatItem());
    }

    void Handle(Server& server, qintptr handle, bool database)
    {
        QSslSocket socket;
        socket.setSocketDescriptor(handle);
        if (script_.Tls) {
            socket.setLocalCertificate(script_.Certificate);
            socket.setPrivateKey(script_.Key);
            socket.startServerEncryption();
            if (!socket.waitForEncrypted(5000)) return;
        }
        if (database)
            ServeDatabase(socket);
        else
            ServeSignon(socket);
        // Silence means holding the link until the client gives up.
        while (!stop_ && socket.state() == QAbstractSocket::ConnectedState && script_.SilentAt != 0)
            socket.waitForReadyRead(20), socket.readAll();
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(500);
    }

    void Run(std::promise<std::pair<int, int>>& ports)
    {
        Server signon, database;
        signon.listen(QHostAddress::LocalHost);
        database.listen(QHostAddress::LocalHost);
        ports.set_value({signon.serverPort(), database.serverPort()});
        while (!stop_) {
            for (auto [server, isDatabase] : {std::pair{&signon, false}, std::pair{&database, true}}) {
                server->waitForNewConnection(10);
                while (!server->pending.empty()) {
                    const qintptr handle = server->pending.front();
                    server->pending.pop_front();
                    Handle(*server, handle, isDatabase);
                }
            }
        }
    }

    DoubleScript script_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> signonRequests_{0};
    int signonPort_ = 0, databasePort_ = 0;
    mutable std::mutex mutex_;
    std::vector<QByteArray> frames_;
    QStringList statements_;
};

}  // namespace TarelBarcode::Testing
