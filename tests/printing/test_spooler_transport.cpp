/*
 * Sends print jobs through a CUPS queue and checks what comes out at the other end. The fixture
 * points one raw queue at a loopback printer, and the tests build their transport from a profile
 * holding only the connection kind and queue name. Results are read from three sides: the bytes
 * the printer received, the scheduler's own job list, and the exception carried by the returned
 * future. The scheduler must be up and the queue added before a test body runs.
 */
#include "printing/PrintException.h"
#include "printing/PrinterTransports.h"
#include "printing/SpoolerTransport.h"

#include "support/LoopbackPrinter.h"
#include "support/PrivateCups.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QThread>

#include <signal.h>

#include <chrono>

using namespace TarelBarcode::Printing;
using namespace TarelBarcode::Testing;

namespace {

// A private scheduler with one raw queue that sends to a loopback printer.
class SpoolerTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string whyNot;
        cups_ = PrivateCups::Instance(&whyNot);
        ASSERT_TRUE(cups_) << whyNot;
        // The printer is a fixture member, so the queue is pointed at this test's own port each
        // time. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(cups_->AddRawQueue(Queue, printer_.Port())) << "lpadmin could not add the raw queue";
    }

    static std::unique_ptr<IPrinterTransport> Transport(QString queue)
    {
        PrinterProfile p;
        p.Connection = ConnectionKind::SystemQueue;
        p.QueueName = std::move(queue);
        return PrinterTransports::Create(p);
    }

    static std::optional<PrintException> SendFailure(const QString& queue, const QByteArray& bytes)
    {
        try {
            // Waiting on the future rethrows what the send threw. The temporary transport lives
            // until the end of this statement, so it outlasts the wait.
            Transport(queue)->SendAsync(bytes).waitForFinished();
        } catch (const PrintException& e) {
            return e;
        }
        // Empty means the send succeeded; an exception of another type is not caught and fails the
        // test.
        return std::nullopt;
    }

    static constexpr const char* Queue = "tarel_raw";
    PrivateCups* cups_ = nullptr;
    LoopbackPrinter printer_;
};

}  // namespace

TEST_F(SpoolerTransportTest, RawJobArrivesByteForByteOnTheTrimmedQueue)
{
    QByteArray job("^XA^FO20,20^FDEnv\xc3\xad"
                   "o^FS^XZ\r\n\x02\x1b\0\xff",
                   30);
    // The cast wraps at 256, so 4096 rounds add every byte value 16 times, control bytes and zero
    // included.
    for (int i = 0; i < 4096; ++i) job.append(static_cast<char>(i));
    Transport(QStringLiteral(" tarel_raw  "))->SendAsync(job).waitForFinished();
    const auto received = printer_.NextJob(std::chrono::seconds(30));
    ASSERT_TRUE(received) << "the queue never reached the loopback printer";
    EXPECT_TRUE(*received == job) << "sizes " << received->size() << " and " << job.size();

    // A raw queue passes any document through unchanged, so only the scheduler's record of the
    // job tells whether it was sent as raw data or left for the scheduler to type.
    cups_job_t* jobs = nullptr;
    // Finished jobs must be listed too, since this one may have completed once its bytes arrived.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, Queue, 0, CUPS_WHICHJOBS_ALL);
    std::string format = "no job";
    for (int i = 0, newest = 0; i < count; ++i)
        if (jobs[i].id > newest) {
            // The highest id marks the latest job: ids 3, 5, 4 leave the format of 5.
            newest = jobs[i].id;
            format = jobs[i].format ? jobs[i].format : "";
        }
    // The format was copied into a string above, because this releases the job records.
    cupsFreeJobs(count, jobs);
    EXPECT_EQ(format, CUPS_FORMAT_RAW);
}

TEST_F(SpoolerTransportTest, RefusedDocumentFailsAndLeavesNoJobBehind)
{
    // The scheduler takes no empty document.
    const auto refused = SendFailure(QString::fromLatin1(Queue), QByteArray());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Error(), PrintError::QueueFailed);
    EXPECT_TRUE(refused->Detail()->startsWith(QStringLiteral("tarel_raw: "))) << refused->Detail()->toStdString();
    cups_job_t* jobs = nullptr;
    const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, Queue, 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(active, jobs);
    // A failed query gives -1, so it cannot pass as an empty queue.
    EXPECT_EQ(active, 0);
}

TEST_F(SpoolerTransportTest, FailuresNameTheTrimmedQueue)
{
    const auto missing = SendFailure(QStringLiteral(" no_such_queue "), "^XA^XZ");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->Error(), PrintError::QueueFailed);
    ASSERT_TRUE(missing->Detail());
    EXPECT_TRUE(missing->Detail()->startsWith(QStringLiteral("no_such_queue: "))) << missing->Detail()->toStdString();
    // The prefix alone is not enough: some reason must follow it.
    EXPECT_GT(missing->Detail()->size(), QStringLiteral("no_such_queue: ").size());

    const auto blank = SendFailure(QStringLiteral("  "), "^XA^XZ");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->Error(), PrintError::InvalidProfile);
    // A name that trims to nothing is a profile error with no detail, unlike the unknown queue
    // above.
    EXPECT_FALSE(blank->Detail());
}

TEST_F(SpoolerTransportTest, ListsTheSchedulersQueues)
{
    const auto queues = PrinterTransports::ListSystemQueuesAsync().result();
    EXPECT_TRUE(queues.contains(QString::fromLatin1(Queue))) << queues.join(u',').toStdString();
}

// The caller (the window's thread) does not wait on the scheduler: the list comes later.
TEST_F(SpoolerTransportTest, ListingQueuesDoesNotWaitOnTheScheduler)
{
    ASSERT_EQ(kill(cups_->Pid(), SIGSTOP), 0);
    const auto started = std::chrono::steady_clock::now();
    QFuture<QStringList> listing = PrinterTransports::ListSystemQueuesAsync();
    const auto returned = std::chrono::steady_clock::now();
    // Leaves a listing that did not need the scheduler time to finish and be noticed.
    QThread::msleep(300);
    const bool answeredWhileStopped = listing.isFinished();
    // Resume before any check: result() below blocks until the listing is done, which needs a
    // running scheduler.
    kill(cups_->Pid(), SIGCONT);
    EXPECT_LT(returned - started, std::chrono::milliseconds(100));
    EXPECT_FALSE(answeredWhileStopped);
    EXPECT_TRUE(listing.result().contains(QString::fromLatin1(Queue)));
}
