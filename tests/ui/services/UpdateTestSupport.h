#pragma once

// Keys, signatures and certificates made by the openssl command line, and a loopback HTTPS server.

#include "ServicesTestSupport.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <optional>

namespace TarelBarcode::Testing {

// One P-256 key pair; signatures in DER (as openssl makes them) or as r||s.
class ManifestSigner {
public:
    ManifestSigner()
    {
        Openssl({QStringLiteral("ecparam"), QStringLiteral("-name"), QStringLiteral("prime256v1"),
                 QStringLiteral("-genkey"), QStringLiteral("-noout"), QStringLiteral("-out"), Path("key.pem")});
        publicPem_ = QString::fromLatin1(
            Openssl({QStringLiteral("ec"), QStringLiteral("-in"), Path("key.pem"), QStringLiteral("-pubout")}));
    }
    const QString& PublicPem() const { return publicPem_; }

    QByteArray SignDer(const QByteArray& payload) const
    {
        WriteAll(Path("payload"), payload);
        return Openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), Path("key.pem"),
                        QStringLiteral("-binary"), Path("payload")});
    }
    // r and s read back from the DER by openssl's own parser, each as 32 bytes.
    QByteArray SignP1363(const QByteArray& payload) const
    {
        WriteAll(Path("sig.der"), SignDer(payload));
        const QString dump =
            QString::fromLatin1(Openssl({QStringLiteral("asn1parse"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                         QStringLiteral("-in"), Path("sig.der")}));
        QByteArray raw;
        static const QRegularExpression integer(QStringLiteral("INTEGER\\s*:([0-9A-Fa-f]+)"));
        for (auto it = integer.globalMatch(dump); it.hasNext();) {
            QByteArray part = QByteArray::fromHex(it.next().captured(1).toLatin1());
            while (part.size() > 32 && part.startsWith('\0')) part.remove(0, 1);
            raw += QByteArray(32 - part.size(), '\0') + part;
        }
        return raw;
    }
    static QByteArray Url64(const QByteArray& bytes)
    {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    }
    QString Token(const QByteArray& payload) const
    {
        return QString::fromLatin1(Url64(payload) + '.' + Url64(SignDer(payload)));
    }

private:
    QString Path(const char* name) const { return QDir(dir_.path()).filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
    QString publicPem_;
};

struct HttpRoute {
    HttpRoute(int status = 200, QByteArray body = {}) : status(status), body(std::move(body)) {}
    int status = 200;
    QByteArray body;
    bool announceLength = true;
    std::optional<qint64> announcedLength;
    bool silent = false;  // reads the request, never answers
    bool stallAfterFirstPart = false;  // sends the headers and 64 KiB, then holds the connection
    QByteArray location;
};

// HTTPS on 127.0.0.1 with a certificate made for the test and trusted by this process only.
class LoopbackHttps : public QTcpServer {
public:
    LoopbackHttps()
    {
        const QString key = QDir(dir_.path()).filePath(QStringLiteral("server.key"));
        const QString cert = QDir(dir_.path()).filePath(QStringLiteral("server.crt"));
        Openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        key_ = QSslKey(ReadAll(key), QSsl::Ec);
        certificate_ = QSslCertificate(ReadAll(cert));
        auto config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificate(certificate_);
        QSslConfiguration::setDefaultConfiguration(config);
        listen(QHostAddress::LocalHost);
    }

    QString Url(const QString& path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    void Route(const QString& path, HttpRoute route) { routes_[path] = std::move(route); }
    int Requests(const QString& path) const { return requests_.value(path); }
    const QSslCertificate& Certificate() const { return certificate_; }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        socket->setLocalCertificate(certificate_);
        socket->setPrivateKey(key_);
        auto* request = new QByteArray;
        connect(socket, &QObject::destroyed, [request] { delete request; });
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n") || request->isEmpty()) return;
            const QByteArray line = request->left(request->indexOf("\r\n"));
            request->clear();
            Answer(socket, QString::fromLatin1(line.split(' ').value(1)));
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    void Answer(QSslSocket* socket, const QString& path)
    {
        requests_[path] += 1;
        const HttpRoute route = routes_.value(path, HttpRoute(404));
        if (route.silent) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nConnection: close\r\n";
        if (!route.location.isEmpty()) head += "Location: " + route.location + "\r\n";
        if (route.announceLength)
            head += "Content-Length: " + QByteArray::number(route.announcedLength.value_or(route.body.size())) + "\r\n";
        socket->write(head + "\r\n");
        if (route.stallAfterFirstPart) {
            socket->write(route.body.left(65536));
            return;
        }
        socket->write(route.body);
        socket->disconnectFromHost();
    }

    QTemporaryDir dir_;
    QSslKey key_;
    QSslCertificate certificate_;
    QHash<QString, HttpRoute> routes_;
    QHash<QString, int> requests_;
};

}  // namespace TarelBarcode::Testing
