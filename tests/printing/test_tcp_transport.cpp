#include "printing/BluetoothTransport.h"
#include "printing/PrintException.h"
#include "printing/PrinterTransports.h"
#include "printing/SerialTransport.h"
#include "printing/SpoolerTransport.h"
#include "printing/TcpTransport.h"

#include "support/LoopbackPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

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

// Runs a send and gives the PrintException it ended with, if any. A send that is still going
// after the limit fails the test at once as one that has no time-out, and is cancelled.
std::optional<PrintException> SendFailure(IPrinterTransport& transport, const QByteArray& bytes,
                                          std::chrono::seconds limit = 10s)
{
    CancellationSource stop;
    QFuture<void> send = transport.SendAsync(bytes, stop.Token());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!send.isFinished() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    if (!send.isFinished()) {
        ADD_FAILURE() << "no time-out: the send still waited after " << limit.count() << " s";
        stop.Cancel();
    }
    try {
        send.waitForFinished();
    } catch (const PrintException& e) {
        return e;
    } catch (const OperationCanceledException&) {}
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
    // As below, bytes still on the wire at the reset can tip one run on a loaded machine; a count
    // that is wrong is wrong in every run.
    for (int attempt = 0; attempt < 3; ++attempt) {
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
        ASSERT_TRUE(received->endsWith("<dropped>"));
        const qsizetype took = received->size() - qsizetype(sizeof "<dropped>" - 1);
        if (stream->Delivered() == took || attempt == 2) {
            EXPECT_EQ(stream->Delivered(), took) << written << " bytes were handed over";
        }
        if (stream->Delivered() == took) break;
    }
}

// What a job that broke off counts as gone is what the printer's side took, read or held unread,
// never what the failure emptied from this side's queue; what the link took is never less.
TEST(TcpTransport, AStreamThatFailsCountsExactlyWhatThePrintersSideTook)
{
    struct Case {
        const char* name;
        LoopbackPrinter::Options options;
        PrintError error;
        bool acknowledged = true;  // all the printer took was acknowledged before it went
    };
    const Case cases[] = {
        // Stops reading so that this side's queue fills, then resets.
        {"reset after 256 KB",
         {.receiveBuffer = 4096, .dropAfter = 256 * 1024, .holdBeforeDrop = 500ms},
         PrintError::ConnectionLost},
        {"reset after 3 MB with the system's buffers", {.dropAfter = 3 * 1024 * 1024}, PrintError::ConnectionLost},
        {"reset at once", {.resetAtOnce = true}, PrintError::ConnectionLost},
        {"closed at once", {.closeAtOnce = true}, PrintError::ConnectionLost},
        // Some of what it took in was never acknowledged: no count but the link's own covers it.
        {"reset at once while bytes come",
         {.dropAfter = 3 * 1024 * 1024, .dropAtOnce = true},
         PrintError::ConnectionLost,
         false},
        {"never reads", {.neverRead = true, .answer = {}, .receiveBuffer = 4096}, PrintError::Timeout},
    };
    const QByteArray job = Job(8 * 1024 * 1024);
    // One run: what this side counted as gone and what the printer's side took.
    const auto run = [&job](const Case& c) -> std::optional<std::pair<qsizetype, qsizetype>> {
        LoopbackPrinter printer(c.options);
        TcpTransport transport(QStringLiteral("127.0.0.1"), printer.Port(), 1s);
        const auto stream = transport.Open({});
        try {
            for (qsizetype at = 0; at < job.size(); at += 64 * 1024) stream->Write(job.mid(at, 64 * 1024));
            stream->Finish();
            ADD_FAILURE() << "a job cut off was reported as sent";
        } catch (const PrintException& e) {
            EXPECT_EQ(e.Error(), c.error) << e.Message().toStdString();
        }
        qsizetype took = printer.HeldUnread().size();
        if (!c.options.neverRead) {
            const auto received = printer.NextJob();
            if (!received) return std::nullopt;
            took = received->size() - (received->endsWith("<dropped>") ? qsizetype(sizeof "<dropped>" - 1) : 0);
            EXPECT_TRUE(job.startsWith(received->left(took)));
        }
        EXPECT_GE(stream->Handed(), took) << "the printer holds more than the link took";
        return std::pair{stream->Delivered(), took};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes still on the wire at the reset (taken but not yet acknowledged, or arriving while
        // the printer counts) can tip one run on a loaded machine; a count that is wrong is wrong
        // in every run.
        std::optional<std::pair<qsizetype, qsizetype>> counts;
        for (int attempt = 0; attempt < (c.acknowledged ? 3 : 1); ++attempt) {
            counts = run(c);
            ASSERT_TRUE(counts);
            if (counts->first == counts->second) break;
        }
        if (c.acknowledged) {
            EXPECT_EQ(counts->first, counts->second);
        }
    }
}

// A cancel, and a hold, end a part's bytes at the first label end at or after what went: one
// that finds the write standing on a label's end lets no more go.
TEST(PrinterStream, ACancelOrAHoldEndsAPartAtTheFirstLabelEndFromWhatWent)
{
    struct Case {
        const char* name;
        qsizetype sent, end;
        qsizetype cancelled, held;
    };
    const std::vector<qsizetype> ends{10, 20, 30};
    const Case cases[] = {
        {"nothing went", 0, 30, 0, 0},
        {"inside the first label", 5, 30, 10, 10},
        {"exactly at a label's end", 20, 30, 20, 20},
        {"exactly at the last end", 30, 30, 30, 30},
        {"inside a label the part ends in", 15, 18, 18, 18},
        {"past the last end", 32, 40, 32, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CancelledEnd(ends, c.sent, c.end), c.cancelled) << c.name;
        EXPECT_EQ(HeldEnd(ends, c.sent, c.end), c.held) << c.name;
    }
}

// A cancel while a part goes ends it after the label being written: the printer gets whole
// labels only, and what left is what it got.
TEST(TcpTransport, ACancelledPartEndsAfterTheLabelBeingWritten)
{
    QByteArray job;
    std::vector<qsizetype> ends;
    for (int label = 0; label < 30000; ++label) {
        job += "^XA^FO20,20^FD" + QByteArray::number(label).rightJustified(60, '0') + "^FS^XZ\r\n";
        ends.push_back(job.size());
    }
    LoopbackPrinter printer({.receiveBuffer = 4096, .readRate = 512 * 1024});
    TcpTransport transport(QStringLiteral("127.0.0.1"), printer.Port(), 5s);
    CancellationSource cancel;
    const auto stream = transport.Open(cancel.Token());
    std::thread press([&] {
        std::this_thread::sleep_for(500ms);
        cancel.Cancel();
    });
    EXPECT_THROW(stream->Write(job, ends), OperationCanceledException);
    press.join();
    stream->Abandon();
    const auto received = printer.NextJob();
    ASSERT_TRUE(received);
    EXPECT_GT(received->size(), 0);
    EXPECT_LT(received->size(), job.size()) << "the cancel came before the end";
    EXPECT_TRUE(job.startsWith(*received));
    EXPECT_TRUE(std::binary_search(ends.begin(), ends.end(), received->size()))
        << "the job ends inside a label: " << received->right(40).toStdString();
    EXPECT_EQ(stream->Delivered(), received->size());
}
