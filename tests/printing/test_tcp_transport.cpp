#include "printing/BluetoothTransport.h"
#include "printing/PrintException.h"
#include "printing/PrinterTransports.h"
#include "printing/SerialTransport.h"
#include "printing/SpoolerTransport.h"
#include "printing/TcpTransport.h"

#include "support/LoopbackPrinter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace TarelBarcode::Printing;
using TarelBarcode::Core::CancellationSource;
using TarelBarcode::Core::CancellationToken;
using TarelBarcode::Core::OperationCanceledException;
using TarelBarcode::Testing::LoopbackPrinter;
using namespace std::chrono_literals;

namespace {

PrinterProfile Network(QString host, int32_t port, int32_t timeoutSeconds = 8)
{
    PrinterProfile p;
    p.Host = std::move(host);
    p.Port = port;
    p.TimeoutSeconds = timeoutSeconds;
    return p;
}

// Runs a send and gives the PrintException it ended with, if any.
std::optional<PrintException> SendFailure(IPrinterTransport& transport, const QByteArray& bytes,
                                          CancellationToken token = {})
{
    try {
        transport.SendAsync(bytes, token).waitForFinished();
    } catch (const PrintException& e) {
        return e;
    }
    return std::nullopt;
}

QByteArray Job(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

}  // namespace

TEST(PrinterTransports, CreateChoosesByConnectionAndClampsTheTimeout)
{
    struct Case {
        const char* name;
        int32_t timeoutSeconds;
        std::chrono::milliseconds expected;
    };
    const Case cases[] = {
        {"zero gives one second", 0, 1s}, {"negative", -5, 1s}, {"as given", 8, 8s}, {"capped", 500, 120s}};
    for (const auto& c : cases) {
        const auto transport = PrinterTransports::Create(Network(QStringLiteral("h"), 9100, c.timeoutSeconds));
        const auto* tcp = dynamic_cast<const TcpTransport*>(transport.get());
        ASSERT_NE(tcp, nullptr) << c.name;
        EXPECT_EQ(tcp->Timeout(), c.expected) << c.name;
    }

    PrinterProfile serial;
    serial.Connection = ConnectionKind::Serial;
    serial.SerialPort = QStringLiteral(" /dev/ttyS3 ");
    const auto s = PrinterTransports::Create(serial);
    ASSERT_NE(dynamic_cast<SerialTransport*>(s.get()), nullptr);
    EXPECT_EQ(dynamic_cast<SerialTransport*>(s.get())->Settings().Port, QStringLiteral("/dev/ttyS3"));

    PrinterProfile queue;
    queue.Connection = ConnectionKind::SystemQueue;
    EXPECT_NE(dynamic_cast<SpoolerTransport*>(PrinterTransports::Create(queue).get()), nullptr);

    PrinterProfile bluetooth;
    bluetooth.Connection = ConnectionKind::Bluetooth;
    try {
        PrinterTransports::Create(bluetooth);
        ADD_FAILURE() << "a Bluetooth profile made a transport";
    } catch (const PrintException& e) {
        EXPECT_EQ(e.Error(), PrintError::NotSupportedOnPlatform);
        EXPECT_FALSE(e.Detail().has_value());
    }
}

TEST(BluetoothTransport, IsValidAddress)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"00:22:58:3C:1A:7F", true},  {"00:22:58:3c:1a:7f", true},  {"00:22:58-3C:1A:7F", false},
        {"00:22:58:3C:1A:7", false},  {"00:22:58:3C:1A:7G", false}, {"", false},
        {"0:022:58:3C:1A:7F", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BluetoothTransport::IsValidAddress(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(TcpTransport, MissingEndpointIsInvalidProfileBeforeConnecting)
{
    LoopbackPrinter printer;
    struct Case {
        const char* name;
        QString host;
        int32_t port;
    };
    const Case cases[] = {
        {"blank host", QStringLiteral("   "), printer.Port()},
        {"empty host", QString(), printer.Port()},
        {"port 0", QStringLiteral("127.0.0.1"), 0},
        {"port 70000", QStringLiteral("127.0.0.1"), 70000},
    };
    for (const auto& c : cases) {
        TcpTransport t(c.host, c.port, 1s);
        const auto failure = SendFailure(t, "^XA^XZ");
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->Error(), PrintError::InvalidProfile) << c.name;
        EXPECT_FALSE(failure->Detail().has_value()) << c.name;
    }
    EXPECT_EQ(printer.Connections(), 0);
}

TEST(TcpTransport, PrinterReceivesExactlyTheBytesSent)
{
    LoopbackPrinter printer;
    const QByteArray small("^XA^FO50,50^FDHola^FS^XZ\r\n\0\xff", 29);
    const QByteArray large = Job(3 * 1024 * 1024);
    for (const auto& job : {small, large, QByteArray()}) {
        // Blanks around the host are trimmed for connecting.
        auto transport = PrinterTransports::Create(Network(QStringLiteral(" 127.0.0.1 "), printer.Port()));
        transport->SendAsync(job).waitForFinished();
        const auto received = printer.NextJob();
        ASSERT_TRUE(received);
        EXPECT_TRUE(*received == job) << "sizes " << received->size() << " and " << job.size();
    }
}

TEST(TcpTransport, AnswerFromThePrinterDoesNotCostTheEndOfTheJob)
{
    // The printer talks first and reads late, through a small window: closing with its answer
    // unread would reset the connection while most of the job still waits to be sent.
    LoopbackPrinter printer({.answer = QByteArray(2048, 'S'), .delayBeforeReading = 300ms, .receiveBuffer = 4096});
    const QByteArray job = Job(2 * 1024 * 1024);
    auto transport = PrinterTransports::Create(Network(QStringLiteral("127.0.0.1"), printer.Port()));
    transport->SendAsync(job).waitForFinished();
    const auto received = printer.NextJob();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->size(), job.size());
    EXPECT_TRUE(*received == job);
}

TEST(TcpTransport, PrinterThatNeverReadsGivesTimeoutNamingTheStoredHost)
{
    LoopbackPrinter printer({.neverRead = true, .answer = {}, .receiveBuffer = 4096});
    auto transport = PrinterTransports::Create(Network(QStringLiteral(" 127.0.0.1"), printer.Port(), 1));
    const auto failure = SendFailure(*transport, Job(32 * 1024 * 1024));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Error(), PrintError::Timeout);
    EXPECT_EQ(failure->Detail(), QStringLiteral(" 127.0.0.1:%1").arg(printer.Port()));
    EXPECT_FALSE(failure->Inner());
}

TEST(TcpTransport, PrinterThatHoldsTheConnectionWithBytesUnacknowledgedIsATimeout)
{
    // The whole job fits the sender's buffers and is written, but the printer neither reads nor
    // closes: with bytes still unacknowledged the job has not arrived, so it is not a success.
    LoopbackPrinter printer({.neverRead = true, .answer = {}, .receiveBuffer = 4096});
    auto transport = PrinterTransports::Create(Network(QStringLiteral("127.0.0.1"), printer.Port(), 1));
    const auto failure = SendFailure(*transport, Job(64 * 1024));
    ASSERT_TRUE(failure) << "reported as sent";
    EXPECT_EQ(failure->Error(), PrintError::Timeout);
}

TEST(TcpTransport, APrinterThatTakesASmallJobIntoItsBuffersButNeverReadsItIsATimeout)
{
    // Every byte is acknowledged by the printer's system, yet the printer never read them.
    LoopbackPrinter printer({.neverRead = true, .answer = {}, .receiveBuffer = 65536});
    auto transport = PrinterTransports::Create(Network(QStringLiteral("127.0.0.1"), printer.Port(), 1));
    const auto failure = SendFailure(*transport, "^XA^FO50,50^FDPrueba^FS^XZ");
    ASSERT_TRUE(failure) << "reported as sent";
    EXPECT_EQ(failure->Error(), PrintError::Timeout);
}

TEST(TcpTransport, CallerCancellationIsNotATimeout)
{
    LoopbackPrinter printer({.neverRead = true, .answer = {}, .receiveBuffer = 4096});
    auto transport = PrinterTransports::Create(Network(QStringLiteral("127.0.0.1"), printer.Port(), 60));
    CancellationSource cancel;
    auto send = transport->SendAsync(Job(32 * 1024 * 1024), cancel.Token());
    std::this_thread::sleep_for(200ms);
    cancel.Cancel();
    EXPECT_THROW(send.waitForFinished(), OperationCanceledException);

    // A token cancelled before the send keeps it from starting.
    LoopbackPrinter idle;
    auto again = PrinterTransports::Create(Network(QStringLiteral("127.0.0.1"), idle.Port()));
    EXPECT_THROW(again->SendAsync("^XA^XZ", cancel.Token()).waitForFinished(), OperationCanceledException);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(idle.Connections(), 0);
}

TEST(TcpTransport, RefusedPortIsUnreachableWithTheSystemsMessage)
{
    const int port = LoopbackPrinter::ClosedPort();
    auto transport = PrinterTransports::Create(Network(QStringLiteral("127.0.0.1"), port, 2));
    const auto failure = SendFailure(*transport, "^XA^XZ");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Error(), PrintError::Unreachable);
    const QString prefix = QStringLiteral("127.0.0.1:%1 \u2014 ").arg(port);
    ASSERT_TRUE(failure->Detail());
    EXPECT_TRUE(failure->Detail()->startsWith(prefix)) << failure->Detail()->toStdString();
    EXPECT_GT(failure->Detail()->size(), prefix.size());
    EXPECT_TRUE(failure->Inner());
}

TEST(TcpTransport, APrinterThatReadsSlowlyButKeepsTakingBytesGetsTheWholeJob)
{
    // Two seconds of reading against a time-out of one: each byte the printer takes starts it again.
    const QByteArray job = Job(96 * 1024);
    struct Case {
        const char* name;
        bool inParts;
    };
    for (const Case c : {Case{"in one send", false}, Case{"in parts", true}}) {
        LoopbackPrinter printer({.receiveBuffer = 4096, .readRate = 48 * 1024});
        TcpTransport transport(QStringLiteral("127.0.0.1"), printer.Port(), 1s);
        try {
            if (c.inParts) {
                const auto stream = transport.Open({});
                for (qsizetype at = 0; at < job.size(); at += 48 * 1024) stream->Write(job.mid(at, 48 * 1024));
                stream->Finish();
                EXPECT_EQ(stream->Delivered(), job.size()) << c.name;
            } else {
                transport.Send(job, {});
            }
        } catch (const PrintException& e) {
            ADD_FAILURE() << c.name << ": " << e.Message().toStdString();
        }
        const auto received = printer.NextJob();
        ASSERT_TRUE(received) << c.name;
        EXPECT_TRUE(*received == job) << c.name << ": " << received->size() << " bytes arrived";
    }
}

TEST(TcpTransport, APrinterLostMidJobIsALostConnectionAndOnlyWhatLeftCounts)
{
    constexpr qsizetype Read = 256 * 1024;
    // Its receive buffer is all that may hold bytes the printer acknowledged and never read.
    constexpr qsizetype PrinterBuffer = 64 * 1024;
    const QByteArray job = Job(4 * 1024 * 1024);
    const LoopbackPrinter::Options resets{.receiveBuffer = 4096, .dropAfter = Read};
    const auto expectLost = [](const PrintException& e, int port, const char* name) {
        EXPECT_EQ(e.Error(), PrintError::ConnectionLost) << name << ": " << e.Message().toStdString();
        EXPECT_TRUE(e.Detail().value_or("").startsWith(QStringLiteral("127.0.0.1:%1 \u2014 ").arg(port))) << name;
    };
    {
        LoopbackPrinter printer(resets);
        TcpTransport transport(QStringLiteral("127.0.0.1"), printer.Port(), 5s);
        try {
            transport.Send(job, {});
            ADD_FAILURE() << "a job cut off was reported as sent";
        } catch (const PrintException& e) {
            expectLost(e, printer.Port(), "in one send");
        }
    }
    LoopbackPrinter printer(resets);
    TcpTransport transport(QStringLiteral("127.0.0.1"), printer.Port(), 5s);
    const auto stream = transport.Open({});
    qsizetype written = 0;
    try {
        for (; written < job.size(); written += 64 * 1024) stream->Write(job.mid(written, 64 * 1024));
        stream->Finish();
        ADD_FAILURE() << "a job cut off was reported as sent";
    } catch (const PrintException& e) {
        expectLost(e, printer.Port(), "in parts");
    }
    const auto received = printer.NextJob();
    ASSERT_TRUE(received);
    EXPECT_TRUE(received->endsWith("<dropped>"));
    EXPECT_GE(stream->Delivered(), Read) << "what the printer read had left";
    EXPECT_LE(stream->Delivered(), Read + PrinterBuffer) << written << " bytes were handed over";
}
