/*
 * Runs the print watch against an emulated printer and compares the progress it reports with
 * expected lists. The emulator is given a script of status answers, the monitor polls it over
 * loopback, and a callback collects the reports. FakeClock takes the place of real waiting, so
 * sequences that span seconds finish quickly, while the serial test holds the watch between polls
 * and measures real time. The send tests read the emulator's event list to see how a command and a
 * poll interleave, and check that a busy global Qt thread pool doesn't hold a command up.
 */
#include "printing/PrintException.h"
#include "printing/PrintMonitor.h"

#include "ZplEmulator.h"
#include "support/HeldMonitorClock.h"
#include "support/LoopbackPrinter.h"
#include "support/SocatPair.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace TarelBarcode::Printing;
using TarelBarcode::Core::CancellationSource;
using TarelBarcode::Core::CancellationToken;
using TarelBarcode::Core::HostCommand;
using TarelBarcode::Core::OperationCanceledException;
using namespace TarelBarcode::Testing;
using namespace std::chrono_literals;

namespace {

// Time moves only when the monitor waits.
class FakeClock : public MonitorClock {
public:
    std::chrono::system_clock::time_point UtcNow() override
    {
        // The watch runs asynchronously, so reading the time and moving it share one mutex.
        std::lock_guard lock(mutex_);
        return now_;
    }
    void Wait(std::chrono::milliseconds duration, const CancellationToken& token) override
    {
        // Checked before the time moves, because this wait returns at once and can't be
        // interrupted: a cancellation that comes later is seen at the next wait.
        token.ThrowIfCancellationRequested();
        std::lock_guard lock(mutex_);
        now_ += duration;
    }

private:
    std::mutex mutex_;
    std::chrono::system_clock::time_point now_{std::chrono::seconds(1'700'000'000)};
};

PrinterProfile Network(int port)
{
    PrinterProfile p;
    p.Host = "127.0.0.1";
    p.Port = port;
    return p;
}

// Builds a reply with one piece. The formats are those still waiting in the printer's buffer, and
// remaining is the number of labels left of the format being printed.
ZplEmulator::Reply Answer(int formats, int remaining, std::vector<int> line1Flags = {})
{
    return {{HostStatus(line1Flags, formats, {}, remaining)}};
}

// An answer that can't be parsed, followed by a hang-up: a failed poll that costs no waiting.
const ZplEmulator::Reply Garbled{{"\x02"
                                  "0,0\x03\r\n"},
                                 0ms,
                                 true};

// Blocks until the watch ends and returns its reports in order. The callback may run on another
// thread, hence the mutex, and waitForFinished rethrows whatever exception ended the run.
std::vector<PrintProgress> Follow(PrintMonitor& monitor, CancellationToken token = {})
{
    std::vector<PrintProgress> reports;
    std::mutex mutex;
    monitor
        .RunAsync(
            [&](const PrintProgress& p) {
                std::lock_guard lock(mutex);
                reports.push_back(p);
            },
            token)
        .waitForFinished();
    return reports;
}

// The flags come before the problems here, the reverse of the order in PrintProgress, so that most
// expected steps can leave the problems out.
PrintProgress Step(int32_t printed, int32_t total, bool done = false, bool lost = false,
                   QList<PrinterProblem> problems = {})
{
    return {printed, total, std::move(problems), done, lost};
}

TEST(PrintMonitorRun, FollowsScriptedStatusSequences)
{
    struct Case {
        const char* name;
        int32_t labels, formats;
        std::vector<ZplEmulator::Reply> script;
        std::vector<PrintProgress> expected;
    };
    // One scripted answer serves seven expected reports: the emulator goes on giving the last
    // reply of its script. The final Garbled below relies on the same thing to fail six times.
    std::vector<ZplEmulator::Reply> alwaysEmpty(1, Answer(0, 0));
    // All 10 labels count as printed at once, yet the job isn't done, because no label was ever
    // seen waiting. Seven polls have six waits between them, so 4.2 s makes 0.7 s a wait.
    std::vector<PrintProgress> sixNotDone(6, Step(10, 10));
    sixNotDone.push_back(Step(10, 10, true));  // the poll after 4.2 s of virtual time
    // Printed is the total less what still waits. With 10 labels in 5 formats each format holds 2,
    // so Answer(3, 1) leaves 3 * 2 + 1 = 7 and gives 3. In the clamped case 15 remaining gives 0
    // instead of -5, and 6 remaining after 4 keeps the count at 6 instead of dropping to 4.
    const Case cases[] = {
        {"10 labels in 1 format", 10, 1, {Answer(0, 7), Answer(0, 0)}, {Step(3, 10), Step(10, 10, true)}},
        {"formats in the buffer count per format",
         10,
         5,
         {Answer(3, 1), Answer(0, 0)},
         {Step(3, 10), Step(10, 10, true)}},
        {"clamped to the total and never going back",
         10,
         1,
         {Answer(0, 15), Answer(0, 4), Answer(0, 6), Answer(0, 0)},
         {Step(0, 10), Step(6, 10), Step(6, 10), Step(10, 10, true)}},
        {"empty from the start is done only after 4 s", 10, 1, alwaysEmpty, sixNotDone},
        {"problems of the last answer",
         10,
         1,
         {Answer(0, 5, {1}), Answer(0, 0)},
         {Step(5, 10, false, false, {PrinterProblem::PaperOut}), Step(10, 10, true)}},
        {"five failures then an answer, then six",
         10,
         1,
         {Answer(0, 5), Garbled, Garbled, Garbled, Garbled, Garbled, Answer(0, 4), Garbled},
         {Step(5, 10), Step(6, 10), Step(6, 10, false, true)}},
    };
    for (const auto& c : cases) {
        // A new emulator, monitor and clock for each case, so neither script position nor virtual
        // time carries over.
        ZplEmulator printer;
        printer.Script(c.script);
        PrintMonitor monitor(Network(printer.Port()), c.labels, c.formats, std::make_shared<FakeClock>());
        EXPECT_EQ(Follow(monitor), c.expected) << c.name;
    }
}

TEST(PrintMonitorRun, UnreachablePrinterIsLostAfterSixPolls)
{
    PrintMonitor monitor(Network(LoopbackPrinter::ClosedPort()), 3, 1, std::make_shared<FakeClock>());
    // Failed polls make no report of their own. The one report is the final one, with nothing
    // printed because no answer was ever read.
    EXPECT_EQ(Follow(monitor), std::vector<PrintProgress>{Step(0, 3, false, true)});
}

TEST(PrintMonitorRun, ASilentSerialPrinterIsAFailedPollNotAFailedWatch)
{
    // The far end of the pair is left without a reader that answers, so the poll can only run into
    // its time limit.
    SocatPair pty;
    ASSERT_TRUE(pty.Ready()) << pty.WhyNot();
    PrinterProfile serial;
    serial.Connection = ConnectionKind::Serial;
    serial.SerialPort = QString::fromStdString(pty.A());
    PrintMonitor monitor(serial, 3, 1, std::make_shared<HeldMonitorClock>());
    CancellationSource stop;
    auto run = monitor.RunAsync([](const PrintProgress&) {}, stop.Token());
    // The first poll goes unanswered; the watch then waits for the next one.
    const auto until = std::chrono::steady_clock::now() + PrintMonitor::PollTimeout(ConnectionKind::Serial) + 800ms;
    while (!run.isFinished() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(run.isFinished()) << "the watch ended at an unanswered poll";
    // Only after the check above: the cancellation is what ends the held watch, and it must
    // surface as an exception from the future.
    stop.Cancel();
    EXPECT_THROW(run.waitForFinished(), OperationCanceledException);
}

TEST(PrintMonitorRun, Cancellation)
{
    ZplEmulator printer;
    printer.Script({Answer(0, 5)});
    PrintMonitor monitor(Network(printer.Port()), 10, 1, std::make_shared<FakeClock>());
    CancellationSource before;
    before.Cancel();
    // Cancelled before the start, the run ends without a report and without an exception, which
    // Follow would have let through.
    EXPECT_TRUE(Follow(monitor, before.Token()).empty());

    CancellationSource during;
    // The first report cancels its own run, so the cancellation arrives while the watch is under
    // way and is thrown from the future.
    auto run = monitor.RunAsync([&](const PrintProgress&) { during.Cancel(); }, during.Token());
    EXPECT_THROW(run.waitForFinished(), OperationCanceledException);
    // A missing callback is refused by the call itself; the returned future isn't waited on here.
    EXPECT_THROW(monitor.RunAsync({}), std::invalid_argument);
}

TEST(PrintMonitorSend, CommandWaitsForThePollInProgress)
{
    ZplEmulator printer;
    // The 400 ms delay keeps the poll open long enough for the command to be sent in the middle of
    // it.
    printer.Script({{{HostStatus({}, 0, {}, 5)}, 400ms}});
    PrintMonitor monitor(Network(printer.Port()), 10, 1, std::make_shared<FakeClock>());
    CancellationSource stop;
    auto run = monitor.RunAsync([](const PrintProgress&) {}, stop.Token());
    // Without this wait the command could go out before the poll began, and the order checked
    // below would prove nothing.
    ASSERT_TRUE(printer.WaitForEvent("~HS"));
    monitor.SendAsync(HostCommand::Pause).waitForFinished();
    ASSERT_TRUE(printer.WaitForEvent("~PP"));
    stop.Cancel();
    try {
        run.waitForFinished();
    } catch (const OperationCanceledException&) {}
    const auto events = printer.Events();
    // An event that is missing gives end(), so a lost "answered" sorts after the command and fails
    // the comparison.
    const auto answered = std::find(events.begin(), events.end(), "answered");
    const auto paused = std::find(events.begin(), events.end(), "~PP");
    EXPECT_LT(answered - events.begin(), paused - events.begin());
    // No poll request arrived between the command and its end.
    ASSERT_NE(paused, events.begin());
    EXPECT_EQ(*(paused - 1), "answered");
}

TEST(PrintMonitorSend, FailureReachesTheCaller)
{
    PrintMonitor monitor(Network(LoopbackPrinter::ClosedPort()), 1, 1);
    try {
        // The closed port is noticed after SendAsync has handed out its future, so the caller gets
        // the error by waiting on it.
        monitor.SendAsync(HostCommand::Cancel).waitForFinished();
        ADD_FAILURE() << "no failure";
    } catch (const PrintException& e) {
        EXPECT_EQ(e.Error(), PrintError::Unreachable);
    }
}

TEST(PrintMonitorSend, WorksWhileQtsGlobalPoolIsBusy)
{
    // Printer work has threads of its own: other work holding every global pool thread can't hold
    // up a command, nor a command wait on a task that never gets a thread.
    ZplEmulator printer;
    PrintMonitor monitor(Network(printer.Port()), 1, 1, std::make_shared<FakeClock>());
    QThreadPool& global = *QThreadPool::globalInstance();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::vector<QFuture<void>> blockers;
    // One blocker for each thread the global pool may have. They share one future, so a single
    // set_value lets them all go.
    for (int i = 0; i < global.maxThreadCount(); ++i)
        blockers.push_back(QtConcurrent::run(&global, [released] { released.wait(); }));

    auto send = monitor.SendAsync(HostCommand::Pause);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!send.isFinished() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    // Read before the blockers are released: afterwards even a command queued in the global pool
    // would get a thread and finish.
    const bool finished = send.isFinished();
    release.set_value();
    for (auto& b : blockers) b.waitForFinished();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(printer.WaitForEvent("~PP"));
}

TEST(PrintMonitorSetup, LabelsPerFormat)
{
    struct PerFormat {
        int32_t labels, formats, total, perFormat;
    };
    // The division rounds up and both counts are raised to at least 1. So 10 labels in 3 formats
    // make 4 per format, 0 labels become a total of 1, 0 formats count as one format of 5, and 3
    // labels in 7 formats still make 1.
    const PerFormat perFormat[] = {{10, 5, 10, 2}, {10, 3, 10, 4}, {0, 1, 1, 1}, {5, 0, 5, 5}, {3, 7, 3, 1}};
    for (const auto& c : perFormat) {
        const PrintMonitor m(PrinterProfile{}, c.labels, c.formats);
        EXPECT_EQ(m.Total(), c.total) << c.labels << "/" << c.formats;
        EXPECT_EQ(m.LabelsPerFormat(), c.perFormat) << c.labels << "/" << c.formats;
    }
}

}  // namespace
