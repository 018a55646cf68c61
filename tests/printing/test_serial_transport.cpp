/*
 * Checks the serial transport from port names and terminal flags up to whole jobs and
 * request-answer exchanges. The pure functions are tested directly; the rest runs over a socat
 * pair, the transport on end A and the test playing the printer on end B. By choosing when end B
 * is read, the tests make a job arrive, stall, time out or be cancelled, then compare the bytes
 * that came through with what the stream counted. Locks on the port stand for other users, and
 * stopping socat stands for a lost connection.
 */
#include "printing/PrintException.h"
#include "printing/PrinterTransports.h"
#include "printing/SerialTransport.h"

#include "support/SocatPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

using namespace TarelBarcode::Printing;
using TarelBarcode::Core::CancellationSource;
using TarelBarcode::Core::OperationCanceledException;
using namespace TarelBarcode::Testing;
using namespace std::chrono_literals;

namespace {

// The defaults describe a line of 9600 baud, 8 data bits, no parity, 1 stop bit and no flow
// control, so a case names only what differs.
SerialSettings Line(QString port, int32_t baud = 9600, int32_t dataBits = 8, SerialParity parity = SerialParity::None,
                    int32_t stopBits = 1, SerialFlowControl flow = SerialFlowControl::None)
{
    return {std::move(port), baud, dataBits, parity, stopBits, flow};
}

// Returns the error of a failed send, or nothing if the job went out. Only PrintException is
// caught; a cancellation would reach the caller.
std::optional<PrintException> SendFailure(SerialTransport& t, const QByteArray& bytes)
{
    try {
        t.SendAsync(bytes).waitForFinished();
    } catch (const PrintException& e) {
        return e;
    }
    return std::nullopt;
}

// Reads from a device until n bytes came or the limit passed.
QByteArray ReadBytes(int fd, qsizetype n, std::chrono::milliseconds limit = 5s)
{
    QByteArray bytes;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    // The result can be longer than n, because one read takes up to 4096 bytes, or shorter if the
    // limit passes. Tests that compare sizes notice surplus bytes this way.
    while (bytes.size() < n && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in slices of 50 ms lets the loop look at the limit again even if nothing
        // arrives. A failed poll is simply tried again until then.
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) bytes.append(buffer, got);
    }
    return bytes;
}

// Owns the terminal pair and an open descriptor on the printer's end for the length of one test.
// Bytes the transport writes to end A wait there until the test reads them.
class SerialPtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty_.Ready()) << pty_.WhyNot();
        // O_NONBLOCK keeps reads from hanging the test, and O_NOCTTY keeps the terminal from
        // becoming the controlling terminal of the test process.
        printerEnd_ = open(pty_.B().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(printerEnd_, 0);
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has failed, when the descriptor may still be -1.
        if (printerEnd_ >= 0) close(printerEnd_);
    }
    QString Port() const { return QString::fromStdString(pty_.A()); }

    SocatPair pty_;
    int printerEnd_ = -1;
};

}  // namespace

TEST(SerialTransportNames, DevicePathAndPortOrder)
{
    // A bare name gets /dev/ in front, and a full path stays as it is.
    EXPECT_EQ(SerialTransport::DevicePath(QStringLiteral("ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SerialTransport::DevicePath(QStringLiteral("/dev/serial/by-id/usb-x")),
              QStringLiteral("/dev/serial/by-id/usb-x"));
    // Numbers in the names are compared as numbers, so ttyS10 comes after ttyS3, where plain text
    // order would put it first. Names that differ only in case count as one port, and the first
    // spelling is kept.
    const QStringList ports =
        SerialTransport::OrderPorts({QStringLiteral("/dev/ttyS3"), QStringLiteral("/dev/TTYS3"),
                                     QStringLiteral("/dev/ttyS10"), QStringLiteral("/dev/ttyS2")});
    EXPECT_EQ(ports,
              (QStringList{QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS3"), QStringLiteral("/dev/ttyS10")}));
}

TEST(SerialTransportLine, SettingsBecomeTheTerminalsLineSettings)
{
    struct Case {
        const char* name;
        SerialSettings settings;
        // The first mask of each pair holds the bits that must be on, the second those that must
        // be off. Bits in neither mask aren't checked.
        tcflag_t cflagSet, cflagClear, iflagSet, iflagClear;
        speed_t speed;
    };
    const Case cases[] = {
        {"8N1 without flow control", Line(QStringLiteral("p")), CS8, PARENB | CSTOPB | CRTSCTS, 0, INPCK | IXON | IXOFF,
         B9600},
        {"7E2 with XON/XOFF", Line(QStringLiteral("p"), 19200, 7, SerialParity::Even, 2, SerialFlowControl::XonXoff),
         CS7 | PARENB | CSTOPB, PARODD | CRTSCTS, INPCK | IXON | IXOFF, 0, B19200},
        {"8O1 with handshake", Line(QStringLiteral("p"), 115200, 8, SerialParity::Odd, 1, SerialFlowControl::Hardware),
         CS8 | PARENB | PARODD | CRTSCTS, CSTOPB, INPCK, IXON | IXOFF, B115200},
    };
    for (const auto& c : cases) {
        // Starts with output processing, line editing and echo switched on, to show that
        // LineSettings turns them off instead of only adding its own bits.
        termios t{};
        t.c_oflag = OPOST | ONLCR;  // what a fresh terminal may hold
        t.c_lflag = ICANON | ECHO;
        ASSERT_TRUE(SerialTransport::LineSettings(t, c.settings)) << c.name;
        // The character size is a field of several bits, not a flag, so it is compared as a whole:
        // a mere test for the CS7 bits could also pass with CS8 set.
        EXPECT_EQ(t.c_cflag & CSIZE, c.cflagSet & CSIZE) << c.name;
        EXPECT_EQ(t.c_cflag & (c.cflagSet & ~CSIZE), c.cflagSet & ~CSIZE) << c.name;
        EXPECT_EQ(t.c_cflag & c.cflagClear, 0u) << c.name;
        EXPECT_EQ(t.c_iflag & c.iflagSet, c.iflagSet) << c.name;
        EXPECT_EQ(t.c_iflag & c.iflagClear, 0u) << c.name;
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.name;
        // With OPOST and ONLCR left on, the terminal would send a line feed as carriage return and
        // line feed and so alter the job.
        EXPECT_EQ(t.c_oflag & OPOST, 0u) << c.name << ": bytes must go out unchanged";
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << c.name;
        // 17 and 19 are the ASCII control characters XON and XOFF, which software flow control
        // uses to resume and pause.
        EXPECT_EQ(t.c_cc[VSTART], 17) << c.name;
        EXPECT_EQ(t.c_cc[VSTOP], 19) << c.name;
    }
    termios t{};
    // No terminal speed constant exists for 12345 baud, so the settings are refused and not
    // rounded to a nearby speed.
    EXPECT_FALSE(SerialTransport::LineSettings(t, Line(QStringLiteral("p"), 12345)));
}

TEST(SerialTransportOpen, WrongPortsAreRefused)
{
    TempFolder folder;
    const auto file = folder.Path() / "not-a-port";
    // One known byte, so that the size check at the end shows whether the job was written into the
    // file.
    std::ofstream(file).put('x');
    struct Case {
        const char* name;
        SerialSettings settings;
        PrintError error;
        bool detailed;
    };
    // /dev/null appears twice: with a valid line the device itself is refused, with a detail,
    // while 6 data bits are refused without one. A bad line is therefore reported ahead of
    // anything about the device.
    const Case cases[] = {
        {"missing device path", Line(QString::fromStdString((folder.Path() / "ttyNone").string())),
         PrintError::PortNotFound, true},
        {"missing device name", Line(QStringLiteral("ttyTarelNone")), PrintError::PortNotFound, true},
        {"regular file", Line(QString::fromStdString(file.string())), PrintError::InvalidProfile, true},
        {"a device that is no terminal", Line(QStringLiteral("/dev/null")), PrintError::InvalidProfile, true},
        {"blank port", Line(QStringLiteral("")), PrintError::InvalidProfile, false},
        {"6 data bits", Line(QStringLiteral("/dev/null"), 9600, 6), PrintError::InvalidProfile, false},
    };
    for (const auto& c : cases) {
        SerialTransport t(c.settings, 1s);
        const auto failure = SendFailure(t, "^XA^XZ");
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->Error(), c.error) << c.name;
        EXPECT_EQ(failure->Detail().has_value(), c.detailed) << c.name;
        if (c.detailed) {
            // The detail begins with the port as the settings hold it, so the bare name shows up
            // without /dev/ in front.
            EXPECT_TRUE(failure->Detail()->startsWith(c.settings.Port + QStringLiteral(" \u2014 "))) << c.name;
        }
    }
    EXPECT_EQ(std::filesystem::file_size(file), 1u) << "the job was written into the file";
}

TEST_F(SerialPtyTest, JobCrossesThePairUnchangedWithTheProfilesLine)
{
    // Held open by the test, the terminal keeps the settings the send left on it.
    const int watcher = open(pty_.A().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // The length is given explicitly and matches the text: 16 bytes, with carriage return and line
    // feed among them. The loop below adds every byte value once, zero and the flow control
    // characters included, so any translation on the way would show.
    QByteArray job("^XA^FDa\r\nb^FS^XZ", 16);
    for (int i = 0; i < 256; ++i) job.append(static_cast<char>(i));

    PrinterProfile profile;
    profile.Connection = ConnectionKind::Serial;
    // The blanks in front must be trimmed before the port is opened.
    profile.SerialPort = QStringLiteral("  ") + Port();
    profile.BaudRate = 19200;
    profile.StopBits = 2;
    profile.FlowControl = SerialFlowControl::XonXoff;
    PrinterTransports::Create(profile)->SendAsync(job).waitForFinished();
    EXPECT_TRUE(ReadBytes(printerEnd_, job.size()) == job);

    termios t{};
    // Line settings belong to the terminal, not to a descriptor, so the watcher sees what the
    // transport set through its own.
    ASSERT_EQ(tcgetattr(watcher, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    close(watcher);
}

TEST_F(SerialPtyTest, PortHeldByAnotherUserIsBusyAfterTheRetries)
{
    const int holder = open(pty_.A().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // A flock belongs to the open file description, so this lock keeps the transport out even
    // though both are in the same process.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    SerialTransport t(Line(Port()), 1s);
    const auto started = std::chrono::steady_clock::now();
    const auto failure = SendFailure(t, "^XA^XZ");
    const auto took = std::chrono::steady_clock::now() - started;
    // Closing the descriptor also gives up the lock, which the second send below depends on.
    close(holder);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Error(), PrintError::PortBusy);
    EXPECT_TRUE(failure->Detail()->startsWith(Port() + QStringLiteral(" \u2014 ")));
    // The two pauses add up to 600 + 1200 = 1800 ms, and the attempts themselves only add to that.
    EXPECT_GE(took, 1800ms) << "three attempts, 600 ms and 1200 ms apart";

    // Released, the port opens again.
    EXPECT_FALSE(SendFailure(t, "^XA^XZ"));
    EXPECT_EQ(ReadBytes(printerEnd_, 6), QByteArray("^XA^XZ"));
}

TEST_F(SerialPtyTest, PortThatNeverDrainsGivesTimeoutWithThePortName)
{
    // Nobody reads the printer's end, so the pair backs up and the send can't finish.
    SerialTransport t(Line(Port(), 9600, 8, SerialParity::None, 1, SerialFlowControl::Hardware), 1s);
    // 8 MiB is far more than the buffers of the pair hold, so the send has to stall.
    const auto failure = SendFailure(t, QByteArray(8 * 1024 * 1024, 'x'));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Error(), PrintError::Timeout);
    // A time-out gives the bare port name, without the dash and explanation that the other port
    // errors carry.
    EXPECT_EQ(failure->Detail(), Port());
}

// A printer that stops taking bytes, the job timed out or cancelled: counted as gone is exactly
// what left the port, all of which the printer reads once it reads on; the cut label is the
// only one not counted whole.
TEST(SerialPtyStream, AJobThatStallsCountsExactlyWhatLeftThePort)
{
    QByteArray job;
    std::vector<qsizetype> ends;
    for (int label = 0; label < 2000; ++label) {
        // Padding the number to 80 digits makes each label 14 + 80 + 8 = 102 bytes, so the ends
        // are 102, 204 and so on, and the whole job is 204,000 bytes, too much for the pair to
        // take unread.
        job += "^XA^FO20,20^FD" + QByteArray::number(label).rightJustified(80, '0') + "^FS^XZ\r\n";
        ends.push_back(job.size());
    }
    struct Case {
        const char* name;
        bool cancel;
    };
    for (const Case c : {Case{"timed out", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(c.name);
        SocatPair pty;
        ASSERT_TRUE(pty.Ready()) << pty.WhyNot();
        // Opened but not read until the job has ended, which is what makes the stream stall.
        const int printer = open(pty.B().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(printer, 0);
        PrinterProfile profile;
        profile.Connection = ConnectionKind::Serial;
        profile.SerialPort = QString::fromStdString(pty.A());
        profile.TimeoutSeconds = 1;
        const auto transport = PrinterTransports::Create(profile);
        CancellationSource cancel;
        const auto stream = transport->Open(cancel.Token());
        std::thread press;
        if (c.cancel) {
            press = std::thread([&] {
                const auto until = std::chrono::steady_clock::now() + 10s;
                // Waits until some bytes have left, then 300 ms more, so the cancellation meets a
                // job that has started and is stuck, not one still opening the port. The 10 s
                // bound keeps the thread from waiting forever if nothing goes out.
                while (stream->Delivered() == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(10ms);
                std::this_thread::sleep_for(300ms);
                cancel.Cancel();
            });
        }
        try {
            // The ends tell the stream where each label stops. Whether Write or Finish notices the
            // stall is left open, as both are inside the try block.
            stream->Write(job, ends);
            stream->Finish();
            ADD_FAILURE() << "the whole job went to a printer that reads nothing";
        } catch (const PrintException& e) {
            EXPECT_FALSE(c.cancel) << "a cancelled job failed: " << e.Message().toStdString();
            EXPECT_EQ(e.Error(), PrintError::Timeout);
        } catch (const OperationCanceledException&) {
            // Cancellation is accepted only in the case that asked for it. The caller then
            // abandons the stream, as it won't be finished.
            EXPECT_TRUE(c.cancel);
            stream->Abandon();
        }
        // A std::thread that is still joinable when destroyed ends the whole program, and the
        // thread also uses stream and cancel by reference.
        if (press.joinable()) press.join();
        // A cancel may have found the line at a label's end; a time-out gave it up.
        if (!c.cancel) {
            EXPECT_TRUE(stream->Aborted());
        }
        const int64_t left = stream->Delivered();
        EXPECT_GT(left, 0);
        // The printer reads on: what it gets is what was counted, no byte more.
        QByteArray arrived = ReadBytes(printer, left, 10s);
        // Asks for one byte beyond the count and allows 300 ms for it: if anything more had left
        // the port, the sizes below would differ.
        arrived += ReadBytes(printer, 1, 300ms);
        close(printer);
        EXPECT_EQ(arrived.size(), left);
        // What arrived must be an unbroken beginning of the job, with nothing skipped or repeated
        // at the point where it stalled.
        EXPECT_TRUE(job.startsWith(arrived));
        EXPECT_LT(arrived.size(), job.size());
    }
}

// What the port still holds has not left: the count is what was written less the terminal's
// queue, and a line given up on keeps it so. A pseudo-terminal holds nothing, so the queue is
// stood in for.
TEST_F(SerialPtyTest, BytesStillInThePortsQueueAreNotCountedAsGone)
{
    for (const bool drains : {true, false}) {
        SCOPED_TRACE(drains ? "drained" : "given up on");
        SerialTransport t(Line(Port()), 1s);
        std::atomic<int> queued{300};
        // Replaces the question to the terminal about its queue. With 1000 bytes written and 300
        // reported as queued, 700 count as delivered.
        t.SetOutputQueue([&queued](int) { return queued.load(); });
        const auto stream = t.Open({});
        stream->Write(QByteArray(1000, 'x'));
        EXPECT_EQ(stream->Handed(), 1000);
        EXPECT_EQ(stream->Delivered(), 700);
        if (drains) {
            // An empty queue lets Finish complete, after which delivered catches up with handed.
            queued = 0;
            stream->Finish();
            EXPECT_EQ(stream->Delivered(), 1000);
        } else {
            // The queue stays at 300, so Finish gives up at the 1 s limit. The counts keep their
            // values afterwards: 700 delivered, 1000 handed.
            EXPECT_THROW(stream->Finish(), PrintException) << "a line that never drains";
            EXPECT_EQ(stream->Delivered(), 700);
            EXPECT_EQ(stream->Handed(), 1000);
        }
        EXPECT_EQ(ReadBytes(printerEnd_, 1000).size(), 1000);
    }
}

// A held part waits on the port at a label's end, nothing of it written: let go it goes whole,
// cancelled it ends there.
TEST_F(SerialPtyTest, AHeldPartWaitsAtALabelsEndUntilLetGoOrCancelled)
{
    QByteArray job;
    std::vector<qsizetype> ends;
    for (int label = 0; label < 50; ++label) {
        // Each label is 6 + 40 + 8 = 54 bytes, so the 50 labels make 2700.
        job += "^XA^FD" + QByteArray::number(label).rightJustified(40, '0') + "^FS^XZ\r\n";
        ends.push_back(job.size());
    }
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "let go");
        SerialTransport t(Line(Port(), 115200), 5s);
        CancellationSource source;
        const auto stream = t.Open(source.Token());
        // Write reads this flag through a pointer while the test changes it, hence the atomic. It
        // is declared before the future, whose destructor waits for the task, so the flag outlives
        // the write.
        std::atomic<bool> hold{true};
        std::future<bool> write = std::async(std::launch::async, [&] {
            try {
                stream->Write(job, ends, &hold);
                return true;
            } catch (const OperationCanceledException&) {
                return false;
            }
        });
        // Within 300 ms not one byte may arrive, and the next check shows that Write is still
        // waiting and hasn't returned early.
        EXPECT_EQ(ReadBytes(printerEnd_, 1, 300ms), QByteArray()) << "a held part went";
        EXPECT_EQ(write.wait_for(0s), std::future_status::timeout);
        if (cancel)
            source.Cancel();
        else
            hold = false;
        ASSERT_EQ(write.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(write.get(), !cancel);
        if (!cancel) stream->Finish();
        // After a cancellation the read can only confirm silence, so it gets 300 ms. A job let go
        // must arrive complete and gets 5 s.
        EXPECT_EQ(ReadBytes(printerEnd_, job.size(), cancel ? 300ms : 5s), cancel ? QByteArray() : job);
        EXPECT_EQ(stream->Handed(), cancel ? 0 : job.size());
    }
}

TEST_F(SerialPtyTest, APortLostDuringTheWriteIsALostConnectionNotOneThatCouldNotOpen)
{
    // Stopping the copying before the send starts means the job can fill only the terminal's own
    // buffer.
    pty_.Pause();
    SerialTransport t(Line(Port()), 10s);
    QFuture<void> send = t.SendAsync(QByteArray(8 * 1024 * 1024, 'x'));
    // The send holds the port once it opened it; with socat held the job can't have gone yet.
    const auto held = [&] {
        const int fd = open(pty_.A().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return true;
        // If the probe gets the lock, nobody else holds the port, and closing the descriptor gives
        // the lock back. A port that can't be opened at all counts as held too.
        const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return locked;
    };
    // The port must be open before socat is stopped; otherwise the send would fail at opening,
    // which is a different error from the one tested here.
    ASSERT_TRUE(WaitUntil(held, 10s));
    pty_.Stop();
    std::optional<PrintException> failure;
    try {
        send.waitForFinished();
    } catch (const PrintException& e) {
        failure = e;
    }
    ASSERT_TRUE(failure) << "a job cut off was reported as sent";
    EXPECT_EQ(failure->Error(), PrintError::ConnectionLost) << failure->Message().toStdString();
    EXPECT_TRUE(failure->Detail().value_or("").startsWith(Port() + QStringLiteral(" \u2014 ")));
}

TEST_F(SerialPtyTest, ExchangeReadsUntilTheAnswerIsComplete)
{
    std::thread printer([&] {
        const QByteArray request = ReadBytes(printerEnd_, 3);
        // On a wrong request the thread sends nothing, so the exchange ends without text and the
        // check of the answer fails.
        if (request != "~HS") return;
        // The 8 bytes are the start character and seven more. The second write, also 8 bytes,
        // brings the end character 100 ms later, followed by the beginning of another line.
        write(printerEnd_,
              "\x02"
              "030,0,0",
              8);
        std::this_thread::sleep_for(100ms);
        write(printerEnd_,
              "\x03\r\n\x02"
              "more",
              8);
    });
    SerialTransport t(Line(Port()), 10s);
    const auto started = std::chrono::steady_clock::now();
    // The predicate looks at the text received so far and ends the reading once it holds the end
    // character. Bytes from the same read may follow it, so only the beginning of the answer is
    // compared.
    const QString answer = t.ExchangeAsync("~HS", [](const QString& text) { return text.contains(u'\x03'); }).result();
    printer.join();
    EXPECT_TRUE(answer.startsWith(QStringLiteral("\x02"
                                                 "030,0,0\x03")))
        << answer.toStdString();
    // The transport's own limit is 10 s, so finishing within 5 s shows that the predicate ended
    // the exchange and not the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "reading went on after the answer was complete";
}

TEST_F(SerialPtyTest, ExchangeWithoutAnswerGivesEmptyTextButCancellationIsReported)
{
    SerialTransport quick(Line(Port()), 300ms);
    // A predicate that is never satisfied lets the 300 ms run out. At this level that is an empty
    // result and not an exception.
    EXPECT_EQ(quick.ExchangeAsync("~HS", [](const QString&) { return false; }).result(), QString());

    // With a limit of 30 s the exchange can't run out by itself during the test, so only the
    // cancellation can end it.
    SerialTransport slow(Line(Port()), 30s);
    CancellationSource cancel;
    auto exchange = slow.ExchangeAsync(
        "~HS", [](const QString&) { return false; }, cancel.Token());
    std::this_thread::sleep_for(300ms);
    cancel.Cancel();
    EXPECT_THROW(exchange.waitForFinished(), OperationCanceledException);

    // Without a predicate the exchange couldn't tell when an answer is complete, so the call
    // refuses it at once, before any future is waited on.
    EXPECT_THROW(slow.ExchangeAsync("~HS", {}), std::invalid_argument);
}
