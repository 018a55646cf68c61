#include "HostServerDouble.h"

#include "data/ibmi/Db2iProvider.h"
#include "data/ibmi/IbmiConnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TarelBarcode::Data;
using TarelBarcode::Core::CancellationSource;
using TarelBarcode::Core::OperationCanceledException;
using TarelBarcode::Testing::DoubleColumn;
using TarelBarcode::Testing::DoubleScript;
using TarelBarcode::Testing::HostServerDouble;

namespace {

QByteArray E37(const QString& text)
{
    return IbmiText::For(37)->Encode(text);
}
QByteArray Char(const QString& text, int length)
{
    return E37(text).leftJustified(length, char(0x40), true);
}
QByteArray VarChar(const QString& text)
{
    const QByteArray bytes = E37(text);
    return QByteArray(1, char(bytes.size() >> 8)) + char(bytes.size() & 0xFF) + bytes;
}
QByteArray Int32(int32_t v)
{
    return QByteArray::fromHex(QByteArray::number(uint32_t(v), 16).rightJustified(8, '0'));
}

DoubleScript Articles()
{
    DoubleScript script;
    script.Columns = {
        {QStringLiteral("CODIGO"), E37(QStringLiteral("CODIGO")), 37, 452, 10, 37, 0},
        {QStringLiteral("NOMBRE"), E37(QStringLiteral("NOMBRE")), 37, 448, 22, 37, 0},
        {QStringLiteral("PRECIO"), E37(QStringLiteral("PRECIO")), 37, 484, 4, 0, 2},
        {QStringLiteral("STOCK"), E37(QStringLiteral("STOCK")), 37, 497, 4, 0, 0},
    };
    script.Rows = {
        {Char(QStringLiteral("A-001"), 10), VarChar(QStringLiteral("Tornillo 4 mm")), QByteArray::fromHex("0012345C"),
         Int32(120)},
        {Char(QStringLiteral("A-002"), 10), VarChar(QStringLiteral("Tuerca")), QByteArray::fromHex("0000500D"),
         QByteArray()},
        {Char(QStringLiteral("A-003"), 10), VarChar(QStringLiteral("Arandela")), QByteArray::fromHex("0000000C"),
         Int32(-3)},
    };
    return script;
}

struct Tls {
    Tls()
    {
        const QString key = QDir(dir.path()).filePath(QStringLiteral("k.pem"));
        const QString cert = QDir(dir.path()).filePath(QStringLiteral("c.pem"));
        QProcess::execute(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                           QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QFile k(key), c(cert);
        k.open(QIODevice::ReadOnly);
        c.open(QIODevice::ReadOnly);
        Key = QSslKey(k.readAll(), QSsl::Ec);
        Certificate = QSslCertificate(c.readAll());
    }
    QTemporaryDir dir;
    QSslKey Key;
    QSslCertificate Certificate;
};

const Tls& TestTls()
{
    static const Tls tls;
    return tls;
}

IbmiSeams SeamsFor(const HostServerDouble& host)
{
    IbmiSeams seams;
    seams.DatabasePort = seams.SecureDatabasePort = host.DatabasePort();
    seams.SignonPort = seams.SecureSignonPort = host.SignonPort();
    seams.CloseTimeout = std::chrono::milliseconds(300);
    return seams;
}

IbmiOptions OptionsFor(const DoubleScript& script)
{
    IbmiOptions options;
    options.Host = QStringLiteral(" 127.0.0.1 ");
    options.User = script.User.toLower();
    options.Password = script.Password;
    options.TimeoutSeconds = 5;
    return options;
}

}  // namespace

TEST(IbmiHostServer, TheProviderReadsTheTableOverPlainAndTlsLinks)
{
    struct Case {
        const char* name;
        bool tls;
        bool trust;
        bool authority;
        int level;
    };
    const Case cases[] = {
        {"plain, SHA-1 level", false, false, false, 2},
        {"plain, DES level", false, false, false, 0},
        {"plain, PBKDF2 level", false, false, false, 4},
        {"TLS validated against the test's authority", true, false, true, 3},
        {"TLS with the certificate trusted", true, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleScript script = Articles();
        script.PasswordLevel = c.level;
        if (c.level < 2) script.Password = QStringLiteral("clave24");
        script.Tls = c.tls;
        script.Certificate = TestTls().Certificate;
        script.Key = TestTls().Key;
        HostServerDouble host(script);
        IbmiSeams seams = SeamsFor(host);
        if (c.authority) seams.CaCertificates = {TestTls().Certificate};
        Db2iProvider provider(seams);

        DataReadRequest request;
        request.Binding.Provider = TarelBarcode::Core::DataProviderKind::Db2i;
        TarelBarcode::Core::DataConnection connection;
        connection.Server = QStringLiteral("127.0.0.1");
        connection.User = QStringLiteral("etiquetas");
        connection.Database = QStringLiteral("ta\"rel");
        connection.Secure = c.tls;
        connection.TrustServerCertificate = c.trust;
        request.Binding.Connection = connection;
        request.Binding.Table = QStringLiteral("ARTICULOS");
        request.Password = script.Password;
        request.MaxRows = 100;

        const DataTableResult result = provider.Read(request, {});
        EXPECT_EQ(result.Columns, (QStringList{"CODIGO", "NOMBRE", "PRECIO", "STOCK"}));
        ASSERT_EQ(result.Rows.size(), 3);
        EXPECT_EQ(result.Rows[0], (QStringList{"A-001", "Tornillo 4 mm", "123.45", "120"}));
        EXPECT_EQ(result.Rows[1], (QStringList{"A-002", "Tuerca", "-5.00", ""}));
        EXPECT_EQ(result.Rows[2], (QStringList{"A-003", "Arandela", "0.00", "-3"}));
        EXPECT_FALSE(result.Truncated);
        EXPECT_EQ(host.SignonRequests(), 2) << "the level is asked (and the link ended) when no port is given";
        EXPECT_EQ(host.Statements(),
                  (QStringList{QStringLiteral("SET SCHEMA \"TA\"\"REL\""),
                               QStringLiteral("SELECT * FROM \"ARTICULOS\" FETCH FIRST 101 ROWS ONLY")}));
    }
}

TEST(IbmiHostServer, FramesAreByteExactAndNumberedFromOne)
{
    HostServerDouble host(Articles());
    auto link = IbmiConnection::Open(OptionsFor(Articles()), {}, SeamsFor(host));
    link->Query(QStringLiteral("SELECT * FROM ARTICULOS"), 10, {});
    link->Close();
    host.WaitForEnd();
    const auto frames = host.Frames();
    ASSERT_GE(frames.size(), 8u);
    // Exchange of seeds: 28 bytes, header id 3, the client seed as template.
    EXPECT_EQ(frames[0].size(), 28);
    EXPECT_EQ(frames[0].left(20).toHex(),
              QByteArray("0000001c0300e0040000000000000001"
                         "00087001"));
    EXPECT_EQ(frames[1].mid(4, 1).toHex(), "02");
    EXPECT_EQ(frames[1].mid(20, 2).toHex(), "0301") << "a 20-byte substitute";
    const QByteArray attributes = "0000009f"
                                  "0000"
                                  "e004"
                                  "00000000"
                                  "00000003"
                                  "0014"
                                  "1f80"
                                  "81000000"
                                  "00000000"
                                  "0000000000000000"
                                  "0000"
                                  "000d"
                                  "000000083801 34b0"
                                  "0000000c3802 0025f2f9f2f4"
                                  "000000143803 0025e5f7d9f2d4f0f1404040 0000"
                                  "000000073805 f0"
                                  "000000083806 0001"
                                  "000000083807 0005"
                                  "000000083809 0004"
                                  "00000008380c 0000"
                                  "00000008380e 0000"
                                  "000000083811 0001"
                                  "000000073821 f2"
                                  "0000000a3822 00000000"
                                  "000000073824 e8";
    EXPECT_EQ(frames[2].toHex().toStdString(), QByteArray(attributes).replace(" ", "").toStdString());
    // Create RPB: no reply asked, two CCSID 37 names.
    EXPECT_EQ(frames[3].mid(18, 2).toHex(), "1d00");
    EXPECT_EQ(frames[3].mid(20, 4).toHex(), "00000000");
    EXPECT_EQ(frames[3].mid(38, 2).toHex(), "0002");
    EXPECT_EQ(frames[3].mid(40).toHex(), "00000012380600250008e2e3d4e3f0f0f0f100000012380b00250008c3d9e2d9f0f0f0f1");
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(IbmiReply(frames[i]).U32(12), i + 1) << "correlation of frame " << i;
    EXPECT_EQ(frames.back().toHex(),
              QByteArray("00000028"
                         "0000e004"
                         "00000000"
                         + QByteArray::number(uint(frames.size()), 16).rightJustified(8, '0') + "00141fff"
                         + QByteArray(40, '0')));

    EXPECT_EQ(IbmiRequest::Database(0x180A, 1, 0).Build(7).toHex(),
              QByteArray("000000280000e0040000000000000007"
                         "0014180a"
                         "00000000000000000001000100000001"
                         "00000000"));
}

TEST(IbmiHostServer, RowsComeInBlocksUpToTheLimit)
{
    DoubleScript script;
    script.Columns = {{QStringLiteral("ANCHO"), E37(QStringLiteral("ANCHO")), 37, 452, 30000, 37, 0}};
    for (int i = 0; i < 20; ++i) script.Rows.append({Char(QStringLiteral("fila %1").arg(i), 30000)});
    struct Case {
        const char* name;
        qsizetype max;
        int rows;
        int fetches;
    };
    const Case cases[] = {
        {"all rows, 8 a block", 100, 20, 2}, {"a limit inside the second block", 10, 10, 1}, {"no rows", 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostServerDouble host(script);
        auto link = IbmiConnection::Open(OptionsFor(script), {}, SeamsFor(host));
        const auto result = link->Query(QStringLiteral("SELECT * FROM ARTICULOS"), c.max, {});
        link->Close();
        host.WaitForEnd();
        EXPECT_EQ(result.Columns, QStringList{QStringLiteral("ANCHO")});
        ASSERT_EQ(result.Rows.size(), c.rows);
        if (c.rows) {
            EXPECT_EQ(result.Rows.last().first(), QStringLiteral("fila %1").arg(c.rows - 1));
        }
        int fetches = 0, closes = 0;
        for (const auto& f : host.Frames()) {
            fetches += IbmiReply(f).U16(18) == 0x180B;
            closes += IbmiReply(f).U16(18) == 0x180A;
        }
        EXPECT_EQ(fetches, c.fetches);
        EXPECT_EQ(closes, 1);
    }
    EXPECT_EQ(IbmiConnection::RowsPerBlock(1000, 5000), 262);
    EXPECT_EQ(IbmiConnection::RowsPerBlock(1000, 10), 10);
    EXPECT_EQ(IbmiConnection::RowsPerBlock(std::nullopt, 0), 1);
}

TEST(IbmiHostServer, MisbehavingServersAndRefusalsMapToTheirKeys)
{
    struct Case {
        const char* name;
        std::function<void(DoubleScript&, IbmiOptions&)> setUp;
        QString key;
        QString detail;  // a prefix
    };
    const Case cases[] = {
        {"not a host server", [](DoubleScript& s, IbmiOptions&) { s.NotHostServer = true; },
         QStringLiteral("DataIbmiNotHostServer"), QStringLiteral("Primeros bytes: 485454502F312E31")},
        {"closed during sign-on", [](DoubleScript& s, IbmiOptions&) { s.CloseAt = 0x7002; },
         QStringLiteral("DataServerUnreachable"), QStringLiteral("El AS400 cerró la conexión en: inicio de sesión.")},
        {"silent at the attributes",
         [](DoubleScript& s, IbmiOptions& o) {
             s.SilentAt = 0x1F80;
             o.TimeoutSeconds = 1;
         },
         QStringLiteral("DataIbmiNoAnswer"), QStringLiteral("Sin respuesta en: atributos SQL.")},
        {"wrong password", [](DoubleScript&, IbmiOptions& o) { o.Password = QStringLiteral("otra clave"); },
         QStringLiteral("DataLoginFailed"), QStringLiteral("IBM i RC 0x00030001")},
        {"expired password", [](DoubleScript& s, IbmiOptions&) { s.SeedReturnCode = 0x0003000D; },
         QStringLiteral("DataIbmiPasswordExpired"), QStringLiteral("IBM i RC 0x0003000D")},
        {"database job failed", [](DoubleScript& s, IbmiOptions&) { s.SeedReturnCode = 0x00040012; },
         QStringLiteral("DataIbmiServerStart"), QStringLiteral("IBM i RC 0x00040012")},
        {"a bad certificate",
         [](DoubleScript& s, IbmiOptions& o) {
             s.Tls = true;
             o.Secure = true;
         },
         QStringLiteral("DataServerUnreachable"), QString()},
        {"telnet port", [](DoubleScript&, IbmiOptions& o) { o.Port = 992; }, QStringLiteral("DataIbmiTelnetPort"),
         QStringLiteral("Puerto 992")},
        {"no host", [](DoubleScript&, IbmiOptions& o) { o.Host = QStringLiteral("  "); },
         QStringLiteral("DataServerMissing"), QString()},
        {"PBKDF2 level with a blank password",
         [](DoubleScript& s, IbmiOptions& o) {
             s.PasswordLevel = 4;
             o.Password.clear();
         },
         QStringLiteral("DataLoginFailed"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleScript script = Articles();
        script.Certificate = TestTls().Certificate;
        script.Key = TestTls().Key;
        IbmiOptions options = OptionsFor(script);
        c.setUp(script, options);
        HostServerDouble host(script);
        try {
            auto link = IbmiConnection::Open(options, {}, SeamsFor(host));
            link->Query(QStringLiteral("SELECT * FROM ARTICULOS"), 10, {});
            ADD_FAILURE() << "no failure";
        } catch (const DataSourceException& e) {
            EXPECT_EQ(e.Key(), c.key);
            EXPECT_TRUE(e.Detail().value_or(QString()).startsWith(c.detail)) << e.Message().toStdString();
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(script.Password));
            EXPECT_FALSE(e.Detail().value_or(QString()).contains(script.Password));
        }
    }
}

TEST(IbmiHostServer, SqlFailuresClosedPortsAndCancellation)
{
    HostServerDouble host(Articles());
    auto link = IbmiConnection::Open(OptionsFor(Articles()), {}, SeamsFor(host));
    try {
        link->Query(QStringLiteral("SELECT * FROM FALTA"), 10, {});
        ADD_FAILURE();
    } catch (const DataSourceException& e) {
        EXPECT_EQ(e.Key(), QStringLiteral("DataTableNotFound"));
        EXPECT_EQ(e.Detail(), QStringLiteral("(SQLSTATE 42704, SQLCODE -204)"));
    }
    link->Close();

    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int closedPort = probe.serverPort();
    probe.close();
    IbmiOptions options = OptionsFor(Articles());
    options.Port = closedPort;
    try {
        IbmiConnection::Open(options, {}, SeamsFor(host));
        ADD_FAILURE();
    } catch (const DataSourceException& e) {
        EXPECT_EQ(e.Key(), QStringLiteral("DataIbmiPortClosed"));
        EXPECT_TRUE(e.Detail()->startsWith(QStringLiteral("127.0.0.1:%1 — ").arg(closedPort)))
            << e.Message().toStdString();
    }

    // With a port given the sign-on server is not asked; the level comes from the seed reply.
    DoubleScript desLevel = Articles();
    desLevel.PasswordLevel = 1;
    desLevel.Password = QStringLiteral("clave");
    HostServerDouble desHost(desLevel);
    IbmiOptions withPort = OptionsFor(desLevel);
    withPort.Port = desHost.DatabasePort();
    auto signedOn = IbmiConnection::Open(withPort, {}, SeamsFor(desHost));
    EXPECT_EQ(signedOn->PasswordLevel(), 1);
    EXPECT_EQ(desHost.SignonRequests(), 0);
    signedOn->Close();

    CancellationSource cancel;
    cancel.Cancel();
    EXPECT_THROW(IbmiConnection::Open(OptionsFor(Articles()), cancel.Token(), SeamsFor(host)),
                 OperationCanceledException);
}

TEST(IbmiHostServer, NamesThatReadDifferentlyInTheJobsCodePageAreLearnt)
{
    // A byte that both single-byte pages read as different non-ASCII letters.
    const auto page37 = *IbmiText::For(37);
    const auto page284 = *IbmiText::For(284);
    char byte = 0;
    for (int b = 0x41; b < 0xFF && !byte; ++b) {
        const QString a = page37.Decode(QByteArray(1, char(b))), c = page284.Decode(QByteArray(1, char(b)));
        const bool word = c[0].isLetterOrNumber() || c[0] == u'#' || c[0] == u'@' || c[0] == u'$';
        if (a != c && a[0].isLetter() && a[0].unicode() > 0x7F && word) byte = char(b);
    }
    ASSERT_NE(byte, 0);
    const QByteArray bytes = page284.Encode(u"A") + byte + page284.Encode(u"O");
    const QString shown = page37.Decode(bytes), server = page284.Decode(bytes);
    ASSERT_NE(shown, server);

    DoubleScript script = Articles();
    script.ServerCcsid = 284;
    script.Columns = {{server, bytes, 37, 452, 10, 37, 0}};
    script.Rows = {{Char(QStringLiteral("2024"), 10)}};
    HostServerDouble host(script);
    IbmiOptions options = OptionsFor(script);
    IbmiSeams seams = SeamsFor(host);
    auto link = IbmiConnection::Open(options, {}, seams);
    const auto result = link->Query(QStringLiteral("SELECT ") + shown + QStringLiteral(" FROM ARTICULOS"), 10, {});
    link->Close();
    EXPECT_EQ(result.Columns, QStringList{shown});
    EXPECT_EQ(result.Rows, (QList<QStringList>{{QStringLiteral("2024")}}));
    EXPECT_EQ(host.Statements(),
              (QStringList{QStringLiteral("SELECT ") + shown + QStringLiteral(" FROM ARTICULOS"),
                           QStringLiteral("SELECT * FROM ARTICULOS"),
                           QStringLiteral("SELECT ") + server + QStringLiteral(" FROM ARTICULOS")}));

    struct Case {
        QString sql;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("SELECT %1, X FROM T WHERE %1 = '%1'").arg(shown),
         QStringLiteral("SELECT %1, X FROM T WHERE %1 = '%2'").arg(server, shown)},
        {QStringLiteral("SELECT %1_2 FROM T").arg(shown), QStringLiteral("SELECT %1_2 FROM T").arg(shown)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IbmiConnection::ToServerNames(QStringLiteral(" 127.0.0.1"), c.sql), c.expected);
    EXPECT_EQ(IbmiConnection::ToServerNames(QStringLiteral("other"), cases[0].sql), cases[0].sql);
}
