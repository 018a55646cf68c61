/*
 * Checks the status query over the network and over a serial line. An emulated printer sends
 * complete, split, broken or no answers, and the tests compare the parsed status or the error and
 * detail that come back. The serial tests work on a pair of linked pseudo-terminals, with the
 * query on one end and the emulator, if there is one, on the other.
 */
#include "printing/PrintException.h"
#include "printing/PrinterStatus.h"

#include "ZplEmulator.h"
#include "support/LoopbackPrinter.h"
#include "support/SocatPair.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Printing;
using TarelBarcode::Core::CancellationSource;
using TarelBarcode::Core::OperationCanceledException;
using namespace TarelBarcode::Testing;
using namespace std::chrono_literals;

namespace {

using P = PrinterProblem;

PrinterProfile Network(int port)
{
    PrinterProfile p;
    p.Name = "Office";
    // The blanks around the host are deliberate: the query must connect in spite of them, while
    // error details show the host as entered.
    p.Host = " 127.0.0.1 ";
    p.Port = port;
    return p;
}

// Returns the error of a failed query, or nothing if the query succeeded. Other exceptions,
// cancellation included, aren't caught here and reach the caller.
std::optional<PrintException> QueryFailure(const PrinterProfile& profile,
                                           std::optional<std::chrono::milliseconds> timeout = 2s)
{
    try {
        StatusQuery::QueryAsync(profile, timeout).waitForFinished();
    } catch (const PrintException& e) {
        return e;
    }
    return std::nullopt;
}

TEST(PrinterStatusCanQuery, OnlyZplOnNetworkOrSerial)
{
    struct Case {
        const char* name;
        QString language;
        ConnectionKind connection;
        bool expected;
    };
    // Both conditions must hold: the language is ZPL in either case, and the connection can carry
    // an answer back, which here means network or serial.
    const Case cases[] = {
        {"ZPL on serial", "ZPL", ConnectionKind::Serial, true},
        {"zpl on network", "zpl", ConnectionKind::Network, true},
        {"zpl on a system queue", "zpl", ConnectionKind::SystemQueue, false},
        {"zpl on bluetooth", "zpl", ConnectionKind::Bluetooth, false},
        {"tspl on network", "tspl", ConnectionKind::Network, false},
    };
    for (const auto& c : cases) {
        PrinterProfile p;
        p.LanguageId = c.language;
        p.Connection = c.connection;
        EXPECT_EQ(StatusQuery::CanQuery(p), c.expected) << c.name;
    }
    // A missing profile is answered with false, so callers needn't check for one first.
    EXPECT_FALSE(StatusQuery::CanQuery(nullptr));
}

TEST(PrinterStatusQuery, JoinsAnswersThatArriveInPieces)
{
    // One complete answer for all cases: flag 1 stands for paper out, with 2 formats waiting and 5
    // labels remaining.
    const QByteArray answer = HostStatus({1}, 2, {}, 5);
    struct Case {
        const char* name;
        ZplEmulator::Reply reply;
    };
    // Each case cuts the same bytes differently. The last keeps everything before the final \x02,
    // so the third line is missing and the connection closes, yet the first two lines are enough
    // for the full status.
    const Case cases[] = {
        {"in one piece", {{answer}}},
        {"trickled byte groups", {{answer.left(3), answer.mid(3, 20), answer.mid(23, 30), answer.mid(53)}, 40ms}},
        {"split inside a line", {{answer.left(answer.indexOf(',') + 1), answer.mid(answer.indexOf(',') + 1)}, 100ms}},
        {"closed after the second line", {{answer.left(answer.lastIndexOf('\x02'))}, 0ms, true}},
    };
    for (const auto& c : cases) {
        ZplEmulator printer;
        printer.Script({c.reply});
        PrinterStatus status;
        ASSERT_NO_THROW(status = StatusQuery::QueryAsync(Network(printer.Port()), 3s).result()) << c.name;
        EXPECT_EQ(status, (PrinterStatus{{P::PaperOut}, 2, 5})) << c.name;
        EXPECT_EQ(printer.Events().front(), "~HS") << c.name;
    }
}

TEST(PrinterStatusQuery, FailuresNameTheEndpoint)
{
    ZplEmulator silent;
    ZplEmulator garbled;
    // A first line with too few fields, followed by a hang-up, so the query has an end of input to
    // deal with as well as text it can't parse.
    garbled.Script({{{"\x02"
                      "030,0,0\x03\r\n"},
                     0ms,
                     true}});
    ZplEmulator hangsUp;
    hangsUp.Script({{{}, 0ms, true}});
    const int closed = LoopbackPrinter::ClosedPort();
    // The untrimmed host as it must appear in the details, blanks included.
    const QString at = QStringLiteral(" 127.0.0.1 :");
    struct Case {
        const char* name;
        PrinterProfile profile;
        PrintError error;
        QString detail;
    };
    PrinterProfile blank = Network(9100);
    blank.Host = "  ";
    PrinterProfile noPort = Network(0);
    PrinterProfile queue = Network(9100);
    queue.Connection = ConnectionKind::SystemQueue;
    // Silence, an unreadable answer and a hang-up all end as a time-out, since in each case no
    // usable status came. Only the refused connection adds text after the endpoint, and profiles
    // refused beforehand have no detail.
    const Case cases[] = {
        {"silence", Network(silent.Port()), PrintError::Timeout, at + QString::number(silent.Port())},
        {"an answer that doesn't parse", Network(garbled.Port()), PrintError::Timeout,
         at + QString::number(garbled.Port())},
        {"hung up without a word", Network(hangsUp.Port()), PrintError::Timeout, at + QString::number(hangsUp.Port())},
        {"nobody listening", Network(closed), PrintError::Unreachable, at + QString::number(closed) + DetailSeparator},
        {"blank host", blank, PrintError::InvalidProfile, QString()},
        {"port 0", noPort, PrintError::InvalidProfile, QString()},
        {"system queue", queue, PrintError::NotSupportedOnPlatform, QString()},
    };
    for (const auto& c : cases) {
        const auto failure = QueryFailure(c.profile, 500ms);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->Error(), c.error) << c.name;
        // An empty expectation means the error must hold no detail at all. Otherwise only the
        // beginning is compared, because what follows the separator may vary with the system.
        if (c.detail.isEmpty())
            EXPECT_FALSE(failure->Detail()) << c.name;
        else
            EXPECT_TRUE(failure->Detail().value_or("").startsWith(c.detail))
                << c.name << ": " << failure->Message().toStdString();
    }
}

TEST(PrinterStatusQuery, CallerCancellationPassesThrough)
{
    ZplEmulator silent;
    CancellationSource source;
    auto future = StatusQuery::QueryAsync(Network(silent.Port()), 5s, source.Token());
    // The request has arrived, so the cancellation hits a query that is waiting for its answer.
    // The 5 s limit is far enough away not to end it as a time-out instead.
    ASSERT_TRUE(silent.WaitForEvent("~HS"));
    source.Cancel();
    EXPECT_THROW(future.waitForFinished(), OperationCanceledException);
}

// Gives each test its own pair of terminals: the profile points at end A, and a test attaches an
// emulator to end B. As a member the pair outlives emulators created in the test body. If the pair
// can't be set up, the assertion in SetUp keeps the test body from running.
class PrinterStatusSerial : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty_.Ready()) << pty_.WhyNot(); }
    PrinterProfile Serial() const
    {
        PrinterProfile p;
        p.Connection = ConnectionKind::Serial;
        p.LanguageId = "ZPL";
        p.SerialPort = QString::fromStdString(pty_.A());
        return p;
    }
    SocatPair pty_;
};

TEST_F(PrinterStatusSerial, AnswersTrickledOverThePort)
{
    ZplEmulator printer(pty_.B());
    const QByteArray answer = HostStatus({2}, 1, {}, 9);
    // The pieces are cut without regard to line ends, 60 ms apart, so the query has to collect
    // across several reads.
    printer.Script({{{answer.left(10), answer.mid(10, 30), answer.mid(40)}, 60ms}});
    EXPECT_EQ(StatusQuery::QueryAsync(Serial(), 3s).result(), (PrinterStatus{{P::Paused}, 1, 9}));
}

TEST_F(PrinterStatusSerial, IncompleteOrNoAnswerIsATimeoutNamingThePort)
{
    {
        // The inner block destroys the emulator before the second half, which needs the far end
        // with nobody on it.
        ZplEmulator printer(pty_.B());
        // Only a first line arrives and, unlike the network case, nothing hangs up, so the query
        // has to run into its 600 ms limit.
        printer.Script({{{"\x02"
                          "030,0,0\x03\r\n"}}});
        const auto failure = QueryFailure(Serial(), 600ms);
        ASSERT_TRUE(failure) << "incomplete";
        EXPECT_EQ(failure->Error(), PrintError::Timeout);
        EXPECT_EQ(failure->Detail(), Serial().SerialPort);
    }
    // Nobody at the other end: not a byte comes back.
    std::optional<PrintException> failure;
    try {
        // QueryFailure lets other exception types through. Catching them here names the type in
        // the failure message.
        failure = QueryFailure(Serial(), 600ms);
    } catch (const std::exception& e) {
        FAIL() << "silence ended in " << typeid(e).name() << ": " << e.what();
    }
    ASSERT_TRUE(failure) << "silence";
    EXPECT_EQ(failure->Error(), PrintError::Timeout);
    // On a serial line the detail is the port name, where a network query gives host and port.
    EXPECT_EQ(failure->Detail(), Serial().SerialPort);
}

}  // namespace
