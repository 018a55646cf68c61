#include "PrintPageFixture.h"
#include "StreamLabel.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "core/languages/PrinterLanguages.h"
#include "core/languages/RecordCompiler.h"
#include "data/DataService.h"
#include "printing/PrinterTransport.h"
#include "ui/viewmodels/print/PrintJobWork.h"
#include "ui/viewmodels/print/SentJob.h"

#include "support/SocatPair.h"

#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Printing::PrintOutcome;
using UI::ViewModels::PrintPhase;

namespace {

// The print page over the label of 3,000 records read from a file, every record marked, its job
// built and sent as the page builds and sends it.
class PrintStreamTest : public PrintPageTest {
protected:
    using PageSend = UI::ViewModels::PrintSendViewModel;
    static constexpr int Rows = StreamLabel::Rows;

    void SetUp() override
    {
        PrintPageTest::SetUp();
        csv = dir.filePath("lotes.csv");
        StreamLabel::Bind(document, csv);
    }

    void WriteRows(int emptyCodeAt = -1, int rows = Rows) { StreamLabel::WriteRows(csv, emptyCodeAt, rows); }

    // The page on the printer with every row of the file read and marked.
    std::unique_ptr<Page> OpenMarked(const Printing::PrinterProfile& printer)
    {
        compile.Renderer = renderer;
        auto page = Open({printer}, &access);
        EXPECT_TRUE(SpinUntil([&] { return !page->Records().IsLoadingRecords(); }));
        page->Records().SelectRecords(true);
        return page;
    }

    // Confirms the large print, then starts the real one without waiting for it.
    static QCoro::Task<> StartPrint(PageSend& send, int labels = Rows)
    {
        Wait(send.PrintCommand()->ExecuteAsync());
        EXPECT_EQ(send.Status(), F("PrintConfirmLarge", labels));
        return send.PrintCommand()->ExecuteAsync();
    }

    static int Labels(const QByteArray& job) { return StreamLabel::Labels(job); }

    QString csv;
    Data::DataAccess access{nullptr, {}};
    std::shared_ptr<WatchingRenderer> renderer = std::make_shared<WatchingRenderer>();
};

TEST_F(PrintStreamTest, TheRecordsAreCompiledOffTheUiThreadAndEveryOneReachesThePrinter)
{
    WriteRows();
    LoopbackPrinter printer;
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    Wait(StartPrint(send));
    const std::optional<QByteArray> job = printer.NextJob();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(Labels(*job), Rows);
    EXPECT_TRUE(job->contains("C2999"));
    const auto drawn = renderer->Threads();
    ASSERT_TRUE(drawn.contains("R2999"));
    EXPECT_NE(drawn.at("R2999"), QThread::currentThread());
    EXPECT_NE(drawn.at("R0"), QThread::currentThread()) << "the job itself is compiled on the worker";
    EXPECT_EQ(send.Status(), F("PrintSent", Rows, "Bodega"));
    ASSERT_EQ(History().size(), 1u);
    EXPECT_EQ(History()[0].Outcome, PrintOutcome::Sent);
}

// Sets and rolls of labels across go out part by part as the others do, the labels handed on
// counted as they go: while the second part is being made the first one's labels show.
TEST_F(PrintStreamTest, SetsAndRollsAcrossGoOutPartByPartWithTheirCounts)
{
    struct Case {
        const char* name;
        int sets, columns;
        int labels, printed;  // the job's labels, and the pages its bytes print
    };
    const Case cases[] = {
        {"two sets", 2, 1, 2 * Rows, 2 * Rows},
        {"two labels across", 1, 2, Rows, Rows / 2},
    };
    WriteRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printing::PrintHistory::Clear();
        document.Setup.Grid.Columns = c.columns;
        LoopbackPrinter printer;
        auto page = OpenMarked(Printer("Bodega", printer.Port()));
        PageSend& send = page->Send();
        page->Settings().SetSets(Core::Decimal(c.sets));
        Wait(send.PrintCommand()->ExecuteAsync());
        ASSERT_EQ(send.Status(), F("PrintConfirmLarge", c.labels));

        renderer->HoldAt(QStringLiteral("R%1").arg(Core::JobStream::DefaultSlice + 10));
        QCoro::Task<> print = send.PrintCommand()->ExecuteAsync();
        UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
        // The count follows the bytes that left: the first part has wholly gone once it shows all its labels.
        const bool firstPartCounted = SpinUntil([&] { return progress.Printed() == Core::JobStream::DefaultSlice; },
                                                std::chrono::milliseconds(10000));
        EXPECT_TRUE(firstPartCounted) << "the first part goes while the next is made: " << progress.Printed();
        EXPECT_EQ(progress.Phase(), PrintPhase::Sending);
        EXPECT_EQ(progress.BigText(), F("PrintLiveCount", Core::JobStream::DefaultSlice, c.labels));
        renderer->Release();
        Wait(std::move(print));

        const std::optional<QByteArray> job = printer.NextJob();
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(Labels(*job), c.printed);
        EXPECT_EQ(send.Status(), F("PrintSent", c.labels, "Bodega"));
        const auto history = History();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, PrintOutcome::Sent);
        EXPECT_EQ(history[0].Requested, c.labels);
        page->Settings().SetSets(Core::Decimal(1));
    }
}

TEST_F(PrintStreamTest, APausedJobHoldsItsNextPartAndCancellingItThenSendsNothing)
{
    WriteRows();
    LoopbackPrinter printer;
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    QCoro::Task<> print = StartPrint(send);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    ASSERT_EQ(progress.Phase(), PrintPhase::Sending);
    EXPECT_TRUE(progress.CancelCommand()->CanExecute()) << "a job being prepared can be cancelled";
    ASSERT_TRUE(progress.PauseCommand()->CanExecute());
    Wait(progress.PauseAsync());
    EXPECT_TRUE(progress.ResumeCommand()->CanExecute());
    EXPECT_EQ(progress.Header(), T("PrintLivePausedHeader"));

    SpinUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(printer.Connections(), 0) << "nothing goes out while paused";
    EXPECT_TRUE(send.IsBusy());

    Wait(progress.CancelAsync());
    Wait(std::move(print));
    EXPECT_EQ(progress.Phase(), PrintPhase::Cancelled);
    EXPECT_EQ(progress.Printed(), 0);
    EXPECT_EQ(send.Status(), T("PrintLiveCancelledHeader"));
    EXPECT_FALSE(send.IsBusy());
    EXPECT_EQ(printer.Connections(), 0);
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(history[0].Printed, 0);
    EXPECT_EQ(history[0].Requested, Rows);
    EXPECT_EQ(page->Records().MarkedCount(), Rows) << "a cancelled job keeps its marks";
}

TEST_F(PrintStreamTest, APausedJobGoesOnWhenResumed)
{
    WriteRows();
    LoopbackPrinter printer;
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    QCoro::Task<> print = StartPrint(send);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    Wait(progress.PauseAsync());
    SpinUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(printer.Connections(), 0);
    Wait(progress.ResumeAsync());
    Wait(std::move(print));
    const std::optional<QByteArray> job = printer.NextJob();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(Labels(*job), Rows);
    EXPECT_EQ(progress.Phase(), PrintPhase::Sent);
}

TEST_F(PrintStreamTest, AnErrorInALaterPartStopsThereAndWhatWentIsCountedAsSent)
{
    WriteRows(2500);
    LoopbackPrinter printer;
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    EXPECT_EQ(page->ErrorCount(), 0) << "the first records print";
    std::vector<Core::PrintJob> printed;
    QObject::connect(&send, &PageSend::JobPrinted, [&](const Core::PrintJob& j) { printed.push_back(j); });

    Wait(StartPrint(send));
    const std::optional<QByteArray> job = printer.NextJob();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(Labels(*job), Core::JobStream::DefaultSlice) << "the first part went whole";
    // Counters that remember their value go on after the labels that went, not from where they were.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(Core::RecordCompiler::TotalLabels(document, printed[0]), Core::JobStream::DefaultSlice);
    EXPECT_EQ(send.Status(), F("PrintStoppedPart", Core::JobStream::DefaultSlice, Rows));
    EXPECT_TRUE(send.StatusIsError());
    EXPECT_GT(page->ErrorCount(), 0) << "the list shows why the rest stayed back";
    EXPECT_EQ(send.Progress()->Phase(), PrintPhase::Failed);
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Failed);
    EXPECT_EQ(history[0].Printed, Core::JobStream::DefaultSlice);
}

// Saved to a file, such a job writes nothing and ends as the send does: that part's warnings and why.
TEST_F(PrintStreamTest, SavingAJobThatStopsAtALaterPartWritesNothingAndSaysWhy)
{
    WriteRows(2500);
    LoopbackPrinter printer;
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    const QString path = dir.filePath("lotes.tspl");
    send.SetPickSaveFile([path](QString, QString) -> QCoro::Task<UI::Services::StorageFile> {
        co_return UI::Services::LocalStorageFile::Of(path);
    });
    std::vector<Core::PrintJob> printed;
    QObject::connect(&send, &PageSend::JobPrinted, [&](const Core::PrintJob& j) { printed.push_back(j); });
    page->Settings().SetPrintToFile(true);
    EXPECT_EQ(page->ErrorCount(), 0) << "the first records print";

    Wait(StartPrint(send));
    EXPECT_EQ(send.Status(), F("PrintFileStoppedPart", 2501)) << "the record that stopped it is named";
    EXPECT_TRUE(send.StatusIsError());
    EXPECT_GT(page->ErrorCount(), 0) << "the list shows why";
    EXPECT_FALSE(send.IsBusy());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(printer.Connections(), 0);
}

// A printer lost on the way fails the job with its reason. Sent are the whole labels that reached
// it, read or taken in and lost with the reset, and the live count never showed more.
TEST_F(PrintStreamTest, APrinterLostOnTheWayCountsTheWholeLabelsThatReachedIt)
{
    struct Case {
        const char* name;
        int rows;
        int32_t side;  // of each value's block
        // Where the printer stops reading, from the job's size and the end of its first part.
        qsizetype (*stop)(qsizetype job, qsizetype firstPart);
    };
    const Case cases[] = {
        // The first part fits in the sockets' buffers: it is handed on whole, its last labels never arrive.
        {"in a later part", Rows, 8, [](qsizetype, qsizetype first) { return first - 16 * 1024; }},
        // A first part of megabytes is still on its way when the printer goes.
        {"in the first part", Rows, 256, [](qsizetype, qsizetype first) { return first / 4; }},
        // Labels of the second part arrive: they count on from the first part's.
        {"in the second part", Rows, 8, [](qsizetype job, qsizetype first) { return first + (job - first) / 2; }},
        {"sent in one go", 150, 8, [](qsizetype job, qsizetype) { return job / 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRows(-1, c.rows);
        renderer->SetSide(c.side);
        // The job once whole, to learn where its first part ends.
        QByteArray whole;
        qsizetype firstPart = 0;
        {
            LoopbackPrinter printer;
            auto page = OpenMarked(Printer("Bodega", printer.Port()));
            PageSend& send = page->Send();
            Wait(StartPrint(send, c.rows));
            const std::optional<QByteArray> job = printer.NextJob();
            ASSERT_TRUE(job.has_value());
            whole = *job;
            for (int label = 0; label < std::min(c.rows, Core::JobStream::DefaultSlice); ++label)
                firstPart = whole.indexOf('\n', whole.indexOf("PRINT ", firstPart)) + 1;
            Printing::PrintHistory::Clear();
        }
        LoopbackPrinter::Options options;
        options.receiveBuffer = 4096;
        options.dropAfter = c.stop(whole.size(), firstPart);
        // Long enough for the senders' buffers to fill with bytes that will never arrive.
        options.holdBeforeDrop = std::chrono::milliseconds(500);
        LoopbackPrinter printer(options);
        auto page = OpenMarked(Printer("Bodega", printer.Port()));
        PageSend& send = page->Send();
        std::vector<Core::PrintJob> printed;
        QObject::connect(&send, &PageSend::JobPrinted, [&](const Core::PrintJob& j) { printed.push_back(j); });
        QCoro::Task<> print = StartPrint(send, c.rows);
        UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
        int32_t shown = 0;
        ASSERT_TRUE(SpinUntil(
            [&] {
                if (progress.Phase() == PrintPhase::Sending) shown = std::max(shown, progress.Printed());
                return print.isReady();
            },
            std::chrono::seconds(60)));
        Wait(std::move(print));

        EXPECT_TRUE(send.StatusIsError());
        EXPECT_TRUE(send.Status().startsWith(T("PrintErrorConnectionLost"))) << send.Status().toStdString();
        EXPECT_EQ(progress.Phase(), PrintPhase::Failed);
        const std::optional<QByteArray> received = printer.NextJob();
        ASSERT_TRUE(received.has_value());
        ASSERT_TRUE(received->endsWith("<dropped>"));
        const int arrived = Labels(received->left(received->lastIndexOf('\n') + 1));
        const auto history = History();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, PrintOutcome::Failed);
        ASSERT_TRUE(history[0].Printed.has_value());
        EXPECT_GT(arrived, 0);
        EXPECT_EQ(*history[0].Printed, arrived);
        EXPECT_LE(shown, *history[0].Printed) << "the live count showed labels that never went";
        EXPECT_TRUE(history[0].Notes.startsWith(T("PrintErrorConnectionLost")));
        // The labels the link took used their numbers, reached or not, so that none comes again;
        // the senders' buffers held some at the reset.
        ASSERT_EQ(printed.size(), 1u);
        const auto used = static_cast<int32_t>(Core::RecordCompiler::TotalLabels(document, printed[0]));
        EXPECT_GT(used, arrived);
        EXPECT_TRUE(history[0].Notes.endsWith(F("PrintSentAtMost", used))) << history[0].Notes.toStdString();
        EXPECT_EQ(page->Records().MarkedCount(), c.rows);
    }
}

// The failed panel gives the whole labels the printer got, though no live count came after the
// last of them: this thread is held from the first byte to the reset.
TEST_F(PrintStreamTest, AFailedJobsPanelGivesTheLabelsThePrinterGotNotItsLastLiveCount)
{
    constexpr int rows = Rows;
    WriteRows(-1, rows);
    LoopbackPrinter::Options options;
    options.dropAfter = 64 * 1024;
    LoopbackPrinter printer(options);
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    QCoro::Task<> print = StartPrint(send, rows);
    ASSERT_NE(send.Job(), nullptr);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    ASSERT_TRUE(SpinUntil([&] { return send.Job()->Stage() == UI::ViewModels::JobStage::Sending; }));
    const std::optional<QByteArray> received = printer.NextJob();
    ASSERT_TRUE(received.has_value());
    ASSERT_TRUE(received->endsWith("<dropped>"));
    // The worker's end is on this thread's queue before its next tick.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Wait(std::move(print));

    ASSERT_EQ(progress.Phase(), PrintPhase::Failed);
    const int arrived = Labels(received->left(received->lastIndexOf('\n') + 1));
    EXPECT_GT(arrived, 0);
    EXPECT_LT(arrived, rows);
    EXPECT_EQ(progress.Printed(), arrived);
    EXPECT_EQ(progress.BigText(), F("PrintLiveCount", arrived, rows));
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Printed, arrived) << "the panel and the history give one figure";
}

// Holds the compile at the first record of the job's second part until released, so that the
// first part has surely gone and the second surely not.
class HoldingRenderer : public WatchingRenderer {
public:
    std::optional<Core::RenderedGraphic> Render(const Core::LabelObject& o, const Core::LabelDocument& d,
                                                const std::optional<QString>& value, int32_t dpi,
                                                Core::GraphicProblem& problem) const override
    {
        if (value == QString("R%1").arg(Core::JobStream::DefaultSlice)) {
            std::unique_lock lock(holdMutex_);
            reached_ = true;
            // Bounded: a test that never releases fails on what it sees instead of hanging.
            released_.wait_for(lock, std::chrono::seconds(30), [this] { return release_; });
        }
        return WatchingRenderer::Render(o, d, value, dpi, problem);
    }
    bool Reached() const
    {
        std::lock_guard lock(holdMutex_);
        return reached_;
    }
    void Release() const
    {
        {
            std::lock_guard lock(holdMutex_);
            release_ = true;
        }
        released_.notify_all();
    }

private:
    mutable std::mutex holdMutex_;
    mutable std::condition_variable released_;
    mutable bool reached_ = false;
    mutable bool release_ = false;
};

TEST_F(PrintStreamTest, AJobCancelledAfterItsFirstPartCountsTheLabelsThatWent)
{
    WriteRows();
    auto holding = std::make_shared<HoldingRenderer>();
    renderer = holding;
    LoopbackPrinter printer;
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    std::vector<Core::PrintJob> printed;
    QObject::connect(&send, &PageSend::JobPrinted, [&](const Core::PrintJob& j) { printed.push_back(j); });
    QCoro::Task<> print = StartPrint(send);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    const bool firstPartWent =
        SpinUntil([&] { return holding->Reached() && progress.Printed() == Core::JobStream::DefaultSlice; });
    QCoro::Task<> cancel = progress.CancelAsync();
    holding->Release();
    ASSERT_TRUE(firstPartWent);
    Wait(std::move(cancel));
    Wait(std::move(print));

    EXPECT_EQ(progress.Phase(), PrintPhase::Cancelled);
    EXPECT_EQ(progress.Printed(), Core::JobStream::DefaultSlice);
    const std::optional<QByteArray> job = printer.NextJob();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(Labels(*job), Core::JobStream::DefaultSlice) << "the second part never went";
    // Counters that remember their value go on after the labels that went.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(Core::RecordCompiler::TotalLabels(document, printed[0]), Core::JobStream::DefaultSlice);
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(history[0].Printed, Core::JobStream::DefaultSlice);
    EXPECT_EQ(history[0].Requested, Rows);
}

// A cancel while a part goes to a slow printer ends the job after the label being written: the
// printer holds whole labels only, and the panel, the status and the history count exactly those.
TEST_F(PrintStreamTest, ACancelWhileAPartGoesEndsAfterAWholeLabelAndCountsWhatThePrinterGot)
{
    WriteRows();
    renderer->SetSide(64);
    LoopbackPrinter printer({.receiveBuffer = 4096, .readRate = 256 * 1024});
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    std::vector<Core::PrintJob> printed;
    QObject::connect(&send, &PageSend::JobPrinted, [&](const Core::PrintJob& j) { printed.push_back(j); });
    QCoro::Task<> print = StartPrint(send);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    ASSERT_TRUE(SpinUntil([&] { return progress.Printed() > 10; }));
    Wait(progress.CancelAsync());
    Wait(std::move(print));

    const std::optional<QByteArray> received = printer.NextJob();
    ASSERT_TRUE(received.has_value());
    const qsizetype last = received->lastIndexOf("PRINT ");
    ASSERT_GE(last, 0);
    EXPECT_EQ(received->indexOf('\n', last) + 1, received->size())
        << "the job ends inside a label: " << received->right(60).toStdString();
    const int arrived = Labels(*received);
    EXPECT_LT(arrived, Core::JobStream::DefaultSlice) << "cancelled inside the first part";
    EXPECT_EQ(progress.Phase(), PrintPhase::Cancelled);
    EXPECT_EQ(progress.Printed(), arrived);
    EXPECT_EQ(progress.BigText(), F("PrintLiveCount", arrived, Rows));
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(history[0].Printed, arrived);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(Core::RecordCompiler::TotalLabels(document, printed[0]), arrived) << "the next job goes on after them";
}

// A printer that takes the language's cancel command is told to drop what it holds of the job,
// once the connection ended after a whole label. What it dropped of what it held is not known:
// the figure counts the labels sent, and the history none printed.
TEST_F(PrintStreamTest, ACancelledJobToAPrinterThatTakesACancelCommandSendsIt)
{
    WriteRows();
    renderer->SetSide(64);
    LoopbackPrinter printer({.receiveBuffer = 4096, .readRate = 256 * 1024});
    auto page = OpenMarked(Printer("Bodega", printer.Port(), "zpl"));
    PageSend& send = page->Send();
    QCoro::Task<> print = StartPrint(send);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    ASSERT_TRUE(SpinUntil([&] { return progress.Printed() > 10; }, std::chrono::seconds(20)));
    Wait(progress.CancelAsync());
    Wait(std::move(print));

    std::vector<QByteArray> jobs;  // the state asked before the print, the job, and the command
    while (std::optional<QByteArray> job = printer.NextJob(std::chrono::seconds(2))) jobs.push_back(*job);
    ASSERT_GE(jobs.size(), 2u);
    EXPECT_EQ(jobs.back(), "~JA\r\n");
    const QByteArray sent = jobs[jobs.size() - 2].trimmed();
    EXPECT_TRUE(sent.endsWith("^XZ")) << "the job ends inside a label: " << sent.right(60).toStdString();
    EXPECT_EQ(sent.count("^XZ"), progress.Printed());
    EXPECT_EQ(progress.Phase(), PrintPhase::Cancelled);
    EXPECT_EQ(progress.BigText(), F("PrintLiveSentCount", progress.Printed()));
    EXPECT_EQ(progress.SubText(), T("PrintLiveCancelledUnknownSub"));
    EXPECT_EQ(progress.AlertText(), T("PrintLiveCancelledText") + u'\n' + T("PrintLiveClearedNote"));
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Printed, std::nullopt);
    EXPECT_EQ(history[0].Notes, T("PrintLiveClearedNote"));
}

// The job's own connection among the printer's: the one that carried labels.
const LoopbackPrinter::Received* JobOf(const std::vector<LoopbackPrinter::Received>& all)
{
    for (const LoopbackPrinter::Received& one : all)
        if (one.bytes.contains("^XZ")) return &one;
    return nullptr;
}

// Every connection the printer had, in the order they ended (the status query, the job, the
// cancel command), once the job's has ended and no other came for a moment.
std::vector<LoopbackPrinter::Received> Connections(LoopbackPrinter& printer, std::chrono::seconds limit)
{
    std::vector<LoopbackPrinter::Received> all;
    for (;;) {
        // The job's is more than a host command's few bytes.
        const bool job = std::any_of(all.begin(), all.end(), [](const auto& one) { return one.bytes.size() > 100; });
        const auto wait = job ? std::chrono::milliseconds(1500) : std::chrono::milliseconds(limit);
        std::optional<LoopbackPrinter::Received> next = printer.NextReceived(wait);
        if (!next) return all;
        all.push_back(std::move(*next));
    }
}

// A job of up to a preview's records goes in one go, and takes the job's cancel as a stream does:
// it ends after a whole label, and the panel, the status and the history count exactly those.
TEST_F(PrintStreamTest, AJobSentInOneGoCanBeCancelledAndEndsAfterAWholeLabel)
{
    constexpr int rows = Rows;
    WriteRows(-1, rows);
    renderer->SetSide(96);
    LoopbackPrinter printer({.receiveBuffer = 4096, .readRate = 48 * 1024});
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    QCoro::Task<> print = StartPrint(send, rows);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    EXPECT_TRUE(progress.CancelCommand()->CanExecute()) << "the panel offers Cancel";
    ASSERT_TRUE(SpinUntil([&] { return progress.Printed() > 5; }, std::chrono::seconds(20)));
    Wait(progress.CancelAsync());
    Wait(std::move(print));

    const std::optional<QByteArray> received = printer.NextJob();
    ASSERT_TRUE(received.has_value());
    const int arrived = Labels(*received);
    EXPECT_LT(arrived, rows) << "the cancel came before the end";
    EXPECT_TRUE(received->endsWith("PRINT 1\r\n"))
        << "the job ends inside a label: " << received->right(60).toStdString();
    EXPECT_EQ(progress.Phase(), PrintPhase::Cancelled);
    EXPECT_EQ(progress.Printed(), arrived);
    EXPECT_EQ(send.Status(), T("PrintLiveCancelledHeader"));
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(history[0].Printed, arrived);
}

// A pause holds a job at the end of the label being written, whether it goes in one go or part
// by part: the printer reads what left, which ends on a whole label, gets nothing more until
// Resume, and then every label.
TEST_F(PrintStreamTest, APauseHoldsTheJobAtALabelsEndUntilResume)
{
    struct Case {
        const char* name;
        int rows;
        int32_t side;
        int readRate;
    };
    const Case cases[] = {
        {"in one go", 150, 96, 48 * 1024},
        {"part by part", Core::JobStream::DefaultSlice + 100, 64, 512 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRows(-1, c.rows);
        renderer->SetSide(c.side);
        LoopbackPrinter printer({.receiveBuffer = 4096, .readRate = c.readRate});
        auto page = OpenMarked(Printer("Bodega", printer.Port()));
        PageSend& send = page->Send();
        QCoro::Task<> print = StartPrint(send, c.rows);
        UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
        ASSERT_TRUE(SpinUntil([&] { return progress.Printed() > 5; }, std::chrono::seconds(20)));
        Wait(progress.PauseAsync());
        EXPECT_EQ(progress.Header(), T("PrintLivePausedHeader"));

        // What left before the pause drains; then the printer takes nothing for a while.
        QByteArray held = printer.ReadingWith("PRINT ");
        const bool settled = SpinUntil(
            [&] {
                SpinUntil([] { return false; }, std::chrono::milliseconds(1000));
                const QByteArray now = printer.ReadingWith("PRINT ");
                return std::exchange(held, now) == now;
            },
            std::chrono::seconds(20));
        ASSERT_TRUE(settled) << "the printer kept reading while paused";
        EXPECT_FALSE(print.isReady()) << "the job went on while paused";
        const int arrived = Labels(held);
        EXPECT_LT(arrived, std::min(c.rows, Core::JobStream::DefaultSlice)) << "the pause held only between parts";
        EXPECT_TRUE(held.endsWith("PRINT 1\r\n")) << "held inside a label: " << held.right(60).toStdString();
        EXPECT_EQ(progress.Printed(), arrived);
        EXPECT_EQ(progress.Phase(), PrintPhase::Sending);

        Wait(progress.ResumeAsync());
        ASSERT_TRUE(SpinUntil([&] { return print.isReady(); }, std::chrono::seconds(60)));
        Wait(std::move(print));
        const std::optional<QByteArray> job = printer.NextJob();
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(Labels(*job), c.rows);
        EXPECT_EQ(send.Status(), F("PrintSent", c.rows, "Bodega"));
    }
}

// A printer that stops reading for longer than the time-out: our side gives up on it, and what
// the count says is all it gets once it reads on, a cut label never. A cancel during the pause is
// a cancel, with the printer told to drop what it holds, also when that is only part of the first
// label. The panel and the history give the same figure in the same words.
TEST_F(PrintStreamTest, APrinterThatPausesLongerThanTheTimeOutGetsNoMoreThanTheCount)
{
    struct Case {
        const char* name;
        bool cancel;
        int32_t timeoutSeconds;
        int32_t side;  // of the labels' pictures
        qsizetype pauseAfter;
        int receiveBuffer;
    };
    const Case cases[] = {
        {"timed out", false, 1, 64, 256 * 1024, 4096},
        {"cancelled during the pause", true, 3, 64, 256 * 1024, 4096},
        {"cancelled inside the first label", true, 3, 1024, 200, 1024},
    };
    WriteRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printing::PrintHistory::Clear();
        renderer->SetSide(c.side);
        LoopbackPrinter printer({.receiveBuffer = c.receiveBuffer,
                                 .pauseAfter = c.pauseAfter,
                                 .pauseFor = std::chrono::milliseconds(5000),
                                 .concurrent = true});
        auto page = OpenMarked(LoopbackProfile("Bodega", printer.Port(), "zpl", c.timeoutSeconds));
        PageSend& send = page->Send();
        std::vector<Core::PrintJob> printed;
        QObject::connect(&send, &PageSend::JobPrinted, [&](const Core::PrintJob& j) { printed.push_back(j); });
        QCoro::Task<> print = StartPrint(send);
        UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
        if (c.cancel) {
            ASSERT_TRUE(SpinUntil([&] { return printer.Pausing(); }, std::chrono::seconds(20)));
            SpinUntil([] { return false; }, std::chrono::milliseconds(300));
            Wait(progress.CancelAsync());
        }
        ASSERT_TRUE(SpinUntil([&] { return print.isReady(); }, std::chrono::seconds(30)));
        Wait(std::move(print));
        EXPECT_TRUE(printer.Pausing()) << "the job ended while the printer still took nothing";

        const std::vector<LoopbackPrinter::Received> all = Connections(printer, std::chrono::seconds(20));
        // The job's connection is the longest, whole labels or not.
        const auto job = std::max_element(all.begin(), all.end(),
                                          [](const auto& a, const auto& b) { return a.bytes.size() < b.bytes.size(); });
        ASSERT_NE(job, all.end());
        ASSERT_GT(job->bytes.size(), 100);
        const int arrived = static_cast<int>(job->bytes.count("^XZ"));
        EXPECT_EQ(arrived > 0, c.pauseAfter > 100000) << "cut inside the first label: " << arrived;
        const bool cleared =
            std::any_of(all.begin(), all.end(), [](const auto& one) { return one.bytes == "~JA\r\n"; });
        EXPECT_EQ(cleared, c.cancel);
        // Told to drop what it held, the printer printed an unknown part of what it got.
        const bool unknown = cleared && arrived > 0;
        const auto history = History();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, c.cancel ? PrintOutcome::Cancelled : PrintOutcome::Failed);
        EXPECT_EQ(history[0].Printed, unknown ? std::nullopt : std::optional<int32_t>(arrived))
            << "the printer got more than counted once it read on";
        EXPECT_EQ(progress.Printed(), arrived);
        // At most what the link took, which the next job goes on after.
        const auto used =
            static_cast<int32_t>(printed.empty() ? 0 : Core::RecordCompiler::TotalLabels(document, printed[0]));
        EXPECT_GE(used, arrived);
        const QString atMost = F("PrintSentAtMost", used);
        const QString note = unknown ? T("PrintLiveClearedNote") + u'\n' + atMost : atMost;
        EXPECT_EQ(history[0].Notes.right(note.size()), note);
        EXPECT_EQ(progress.Phase(), c.cancel ? PrintPhase::Cancelled : PrintPhase::Failed);
        EXPECT_EQ(progress.BigText(), unknown ? F("PrintLiveSentCount", arrived) : F("PrintLiveCount", arrived, Rows));
        EXPECT_EQ(progress.CountNote(), note);
    }
}

// A cancel while the job goes to a slow printer shows that the job is stopping until its link has
// ended; the cancel command follows only then, so nothing of the job can print after it. With
// the system's buffers the printer opens its window only every few seconds: it still reads, so
// it gets the job to the end of a whole label, never a reset.
TEST_F(PrintStreamTest, ACancelledJobIsStoppingUntilItsLinkEndsAndOnlyThenTellsThePrinter)
{
    WriteRows();
    renderer->SetSide(64);
    LoopbackPrinter printer({.readRate = 20 * 1024, .concurrent = true});
    // Such a printer opens its window every few seconds, which the time-out must allow.
    auto page = OpenMarked(LoopbackProfile("Bodega", printer.Port(), "zpl", 20));
    PageSend& send = page->Send();
    QCoro::Task<> print = StartPrint(send);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    ASSERT_TRUE(SpinUntil([&] { return progress.Printed() > 3; }, std::chrono::seconds(20)));
    Wait(progress.CancelAsync());
    EXPECT_EQ(progress.Header(), T("PrintLiveStopping"));
    EXPECT_EQ(progress.Phase(), PrintPhase::Sending);
    EXPECT_FALSE(progress.CancelCommand()->CanExecute());
    EXPECT_FALSE(progress.CloseCommand()->CanExecute());
    ASSERT_TRUE(SpinUntil([&] { return print.isReady(); }, std::chrono::seconds(30)));
    Wait(std::move(print));
    EXPECT_EQ(progress.Phase(), PrintPhase::Cancelled);

    const std::vector<LoopbackPrinter::Received> all = Connections(printer, std::chrono::seconds(10));
    const LoopbackPrinter::Received* job = JobOf(all);
    ASSERT_NE(job, nullptr);
    const auto command = std::find_if(all.begin(), all.end(), [](const auto& one) { return one.bytes == "~JA\r\n"; });
    ASSERT_NE(command, all.end());
    EXPECT_GE(command->firstByte, job->ended) << "the cancel command came before the job's last bytes were read";
    EXPECT_FALSE(job->bytes.endsWith("<reset>")) << "the job's link was reset";
    EXPECT_TRUE(job->bytes.trimmed().endsWith("^XZ"))
        << "the job ends inside a label: " << job->bytes.right(60).toStdString();
    EXPECT_EQ(job->bytes.count("^XZ"), progress.Printed());
}

// A printer that stops taking bytes, or ends the connection as soon as it is made, fails the job:
// counted are the whole labels its side holds, with the note of the most that can have reached
// it, all the link took, which the next job goes on after.
TEST_F(PrintStreamTest, APrinterThatStopsTakingBytesCountsAtMostWhatItsSideHolds)
{
    struct Case {
        const char* name;
        LoopbackPrinter::Options options;
        const char* error;
    };
    const Case cases[] = {
        {"never reads", {.neverRead = true, .answer = {}, .receiveBuffer = 4096}, "PrintErrorTimeout"},
        {"closes at once", {.closeAtOnce = true}, "PrintErrorConnectionLost"},
    };
    WriteRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printing::PrintHistory::Clear();
        LoopbackPrinter printer(c.options);
        auto page = OpenMarked(Printer("Bodega", printer.Port()));
        PageSend& send = page->Send();
        std::vector<Core::PrintJob> printed;
        QObject::connect(&send, &PageSend::JobPrinted, [&](const Core::PrintJob& j) { printed.push_back(j); });
        Wait(StartPrint(send));
        const QByteArray held = c.options.neverRead ? printer.HeldUnread() : printer.NextJob().value_or("");
        const int arrived = Labels(held.left(held.lastIndexOf('\n') + 1));
        const auto history = History();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, PrintOutcome::Failed);
        EXPECT_EQ(history[0].Printed, arrived);
        EXPECT_TRUE(history[0].Notes.startsWith(T(c.error))) << history[0].Notes.toStdString();
        const auto used =
            static_cast<int32_t>(printed.empty() ? 0 : Core::RecordCompiler::TotalLabels(document, printed[0]));
        EXPECT_GE(used, arrived);
        EXPECT_TRUE(history[0].Notes.endsWith(F("PrintSentAtMost", used))) << history[0].Notes.toStdString();
    }
}

// A printer that takes nothing more once the job is cancelled is given up on at the time-out:
// the job ends cancelled, not failed, and the printer is still told to drop what it holds. Its
// labels are larger than the link's queue, so the cancel comes inside one whose rest can't go.
TEST_F(PrintStreamTest, APrinterThatTakesNothingAfterACancelEndsTheJobCancelledAndIsToldToDropIt)
{
    constexpr int Labels = 30;
    constexpr qsizetype Picture = 1024 * 1024;
    UI::ViewModels::JobOrder order;
    for (int label = 0; label < Labels; ++label) {
        order.Bytes += "^XA^FO20,20^GFA," + QByteArray::number(Picture / 2) + ',' + QByteArray::number(Picture / 2)
            + ",128," + QByteArray(Picture, static_cast<char>('A' + label % 6)) + "^FS^XZ\r\n";
        order.Ends.push_back({order.Bytes.size(), 1});
    }
    // Reads a label and a half, then nothing for longer than the test runs.
    LoopbackPrinter printer({.pauseAfter = Picture * 3 / 2, .pauseFor = std::chrono::minutes(2), .concurrent = true});
    UI::ViewModels::SentJob job(LoopbackProfile("Bodega", printer.Port(), "zpl", 2), Labels,
                                {QDateTime::currentDateTime(), QStringLiteral("ana"), QStringLiteral("Fotos"), {}});
    QCoro::Task<UI::ViewModels::JobSent> sending = job.SendAsync(std::move(order));
    UI::ViewModels::PrintProgressViewModel& progress = job.Progress();
    ASSERT_TRUE(SpinUntil([&] { return printer.Pausing(); }, std::chrono::seconds(20)));
    SpinUntil([] { return false; }, std::chrono::milliseconds(300));
    Wait(progress.CancelAsync());
    ASSERT_TRUE(SpinUntil([&] { return sending.isReady(); }, std::chrono::seconds(30)));
    const UI::ViewModels::JobSent sent = Wait(std::move(sending));

    EXPECT_TRUE(sent.Cancelled);
    EXPECT_FALSE(sent.Failure.has_value()) << sent.Failure.value_or(QString()).toStdString();
    EXPECT_GE(sent.Sent, 1);
    EXPECT_EQ(progress.Phase(), PrintPhase::Cancelled);
    const std::optional<QByteArray> command = printer.NextJob(std::chrono::seconds(10));
    ASSERT_TRUE(command.has_value()) << "the printer was not told to drop the job";
    EXPECT_EQ(*command, "~JA\r\n");
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(history[0].Printed, std::nullopt) << "what the printer dropped of what it held is not known";
}

// A serial printer that stops taking bytes: the job that times out, or is cancelled, counts
// the whole labels that left the port, all of which the printer reads once it reads on.
TEST_F(PrintStreamTest, ASerialPrinterThatStopsTakingBytesIsToldTheWholeLabelsThatLeftThePort)
{
    constexpr int Labels = 1000;
    QByteArray bytes;
    std::vector<Core::LabelEnd> ends;
    for (int label = 0; label < Labels; ++label) {
        bytes += "TEXT 20,20,\"3\",0,1,1,\"" + QByteArray::number(label).rightJustified(60, '0') + "\"\r\nPRINT 1\r\n";
        ends.push_back({bytes.size(), 1});
    }
    struct Case {
        const char* name;
        bool cancel;
    };
    for (const Case c : {Case{"timed out", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(c.name);
        Printing::PrintHistory::Clear();
        SocatPair pty;
        ASSERT_TRUE(pty.Ready()) << pty.WhyNot();
        // Nobody reads the printer's end until the job has ended.
        const int printer = open(pty.B().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(printer, 0);
        Printing::PrinterProfile profile;
        profile.Name = QStringLiteral("Serie");
        profile.LanguageId = QStringLiteral("tspl");
        profile.Connection = Printing::ConnectionKind::Serial;
        profile.SerialPort = QString::fromStdString(pty.A());
        profile.TimeoutSeconds = 1;
        UI::ViewModels::SentJob job(profile, Labels,
                                    {QDateTime::currentDateTime(), QStringLiteral("ana"), QStringLiteral("Lotes"), {}});
        UI::ViewModels::JobOrder order;
        order.Bytes = bytes;
        order.Ends = ends;
        QCoro::Task<UI::ViewModels::JobSent> sending = job.SendAsync(std::move(order));
        if (c.cancel) {
            // Once the line has backed up.
            ASSERT_TRUE(SpinUntil([&] { return job.Progress().Printed() > 0; }, std::chrono::seconds(20)));
            SpinUntil([] { return false; }, std::chrono::milliseconds(300));
            Wait(job.Progress().CancelAsync());
        }
        ASSERT_TRUE(SpinUntil([&] { return sending.isReady(); }, std::chrono::seconds(30)));
        const UI::ViewModels::JobSent sent = Wait(std::move(sending));
        EXPECT_EQ(sent.Cancelled, c.cancel);

        // The printer reads on: the labels counted come, then at most the start of the next one.
        const qsizetype counted = sent.Sent > 0 ? ends[static_cast<size_t>(sent.Sent) - 1].End : 1;
        QByteArray arrived;
        char buffer[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (auto quiet = until; std::chrono::steady_clock::now() < std::min(until, quiet);) {
            const ssize_t n = read(printer, buffer, sizeof buffer);
            if (n > 0)
                arrived.append(buffer, n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (arrived.size() >= counted && quiet == until)
                quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        }
        close(printer);
        ASSERT_TRUE(bytes.startsWith(arrived));
        const auto whole = static_cast<int>(std::count_if(
            ends.begin(), ends.end(), [&](const Core::LabelEnd& end) { return end.End <= arrived.size(); }));
        EXPECT_GT(whole, 0);
        EXPECT_LT(whole, Labels);
        EXPECT_EQ(sent.Sent, whole);
        EXPECT_EQ(job.Progress().Printed(), whole);
        const auto history = History();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Printed, whole);
        if (!c.cancel) {
            EXPECT_TRUE(history[0].Notes.endsWith(F("PrintSentAtMost", whole))) << history[0].Notes.toStdString();
        }
    }
}

// Waits a bounded time for work on a thread of its own. Work that has not ended is let go, not
// waited for when its future goes, so that a fault fails the test instead of hanging it.
template <class T>
bool EndsWithin(std::future<T>& work, std::chrono::milliseconds limit)
{
    if (work.wait_for(limit) == std::future_status::ready) return true;
    new std::future<T>(std::move(work));  // never waited for
    return false;
}

// The window's clock counts while the worker moves from one stream to the next: it never waits
// for the worker, which may be held up asking its stream.
TEST(SentLabels, ACountNeverWaitsForTheWorker)
{
    class SlowStream : public Printing::IPrinterStream {
    public:
        void Write(const QByteArray&, const std::vector<qsizetype>&, const std::atomic<bool>*) override {}
        void Finish() override {}
        void Abandon() override {}
        bool Aborted() const override { return false; }
        int64_t Delivered() const override
        {
            // The worker's question is the first; it waits until the count came back.
            if (asked_.fetch_add(1) == 0) {
                std::unique_lock lock(mutex_);
                released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
            }
            return 150;
        }
        int64_t Handed() const override { return 150; }
        int Asked() const { return asked_; }
        void Release()
        {
            std::lock_guard lock(mutex_);
            release_ = true;
            released_.notify_all();
        }

    private:
        mutable std::atomic<int> asked_{0};
        mutable std::mutex mutex_;
        mutable std::condition_variable released_;
        bool release_ = false;
    };
    UI::ViewModels::PrintWork::SentLabels sent;
    sent.Add(300, 3, {{100, 1}, {200, 1}, {300, 1}});
    SlowStream stream;
    sent.Follow(&stream);
    std::future<void> worker = std::async(std::launch::async, [&] { sent.Follow(nullptr); });
    const auto askedBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stream.Asked() == 0 && std::chrono::steady_clock::now() < askedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool asked = stream.Asked() > 0;
    std::future<int64_t> count = std::async(std::launch::async, [&] { return sent.Count(); });
    const bool answered = count.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    // Released before any check, so that a failure ends the test instead of holding the worker.
    stream.Release();
    ASSERT_TRUE(EndsWithin(worker, std::chrono::seconds(10))) << "the worker never finished following";
    ASSERT_TRUE(asked) << "the worker never asked its stream";
    ASSERT_TRUE(answered) << "the count waited for the worker";
    ASSERT_TRUE(EndsWithin(count, std::chrono::seconds(10))) << "the count never came back";
    EXPECT_EQ(count.get(), 1);
    EXPECT_EQ(sent.Count(), 1);
}

TEST_F(PrintStreamTest, AQuantityFieldCountsItsCopiesInALargeJob)
{
    document.DataSource->CopiesMode = Core::DataCopiesMode::FromField;
    document.DataSource->QuantityField = "Cantidad";
    QByteArray text = "Nombre;Codigo;Cantidad\n";
    for (int i = 0; i < Rows; ++i) text += "R" + QByteArray::number(i) + ";C" + QByteArray::number(i) + ";2\n";
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    LoopbackPrinter printer;
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    PageSend& send = page->Send();
    Wait(send.PrintCommand()->ExecuteAsync());
    EXPECT_EQ(send.Status(), F("PrintConfirmLarge", 2 * Rows));
    Wait(send.PrintCommand()->ExecuteAsync());

    EXPECT_EQ(send.Progress()->Total(), 2 * Rows);
    const std::optional<QByteArray> job = printer.NextJob();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->count("PRINT 2\r\n"), Rows) << "each record twice";
    EXPECT_EQ(send.Status(), F("PrintSent", 2 * Rows, "Bodega"));
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Requested, 2 * Rows);
}

TEST_F(PrintStreamTest, TheMonitorCountsTheFormatsOfEveryPart)
{
    // 500 formats still in the printer's buffer, each of one label: 2,500 of the 3,000 are done.
    // Were the second part's formats left out, each format would seem to hold two labels.
    WriteRows();
    LoopbackPrinter::Options options;
    options.answer = QByteArray("\x02") + "030,0,0,1245,500,0,0,0,000,0,0,0" + "\x03\r\n\x02"
        + "000,0,0,0,0,2,4,0,00000000,1,000" + "\x03\r\n\x02" + "1234,0\x03\r\n";
    LoopbackPrinter printer(options);
    auto page = OpenMarked(Printer("Bodega", printer.Port(), "zpl"));
    PageSend& send = page->Send();
    QCoro::Task<> print = StartPrint(send);
    UI::ViewModels::PrintProgressViewModel& progress = *send.Progress();
    EXPECT_TRUE(SpinUntil([&] { return progress.Phase() == PrintPhase::Printing && progress.Printed() > 0; }));
    EXPECT_EQ(progress.Printed(), 2500);
    EXPECT_EQ(progress.Total(), Rows);
    Wait(std::move(print));
}

// What a printer gets of a streamed job of sets, copies or labels across is the whole job's
// compile, byte for byte: parts written from the label's template join to the same code as one
// compile of every record, and a later set stores its pictures again.
TEST_F(PrintStreamTest, SetsCopiesAndRollsReachThePrinterAsTheWholeJobCompiles)
{
    struct Case {
        const char* name;
        int sets, copies, columns;
        bool printerFont;  // else the text is drawn, a picture stored for the job
    };
    const Case cases[] = {
        {"three sets", 3, 1, 1, true},
        {"three copies", 1, 3, 1, true},
        {"two across", 1, 1, 2, true},
        {"two across, two sets of two copies", 2, 2, 2, true},
        {"a drawn text, two sets", 2, 1, 1, false},
        {"a drawn text, two across", 1, 1, 2, false},
    };
    WriteRows();
    auto* text = static_cast<Core::TextObject*>(document.Objects.front().get());
    // Ready and empty to every status query, so the check and the watch end at once.
    LoopbackPrinter::Options ready;
    ready.answer = QByteArray("\x02") + "030,0,0,1245,000,0,0,0,000,0,0,0" + "\x03\r\n\x02"
        + "000,0,0,0,0,2,4,0,00000000,1,000" + "\x03\r\n\x02" + "1234,0\x03\r\n";
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text->Font.IsPrinterFont = c.printerFont;
        document.Setup.Grid.Columns = c.columns;
        LoopbackPrinter printer(ready);
        const Printing::PrinterProfile profile = Printer("Bodega", printer.Port(), "zpl");
        auto page = OpenMarked(profile);
        PageSend& send = page->Send();
        page->Settings().SetSets(Core::Decimal(c.sets));
        page->Settings().SetCopies(Core::Decimal(c.copies));
        Wait(StartPrint(send, Rows * c.sets * c.copies));
        ASSERT_EQ(send.Status(), F("PrintSent", Rows * c.sets * c.copies, "Bodega"));

        Core::CompileOptions options;
        options.Renderer = renderer;
        // The send's job with every row as a record of its own, compiled at once.
        std::vector<Core::PrintRecord> records;
        for (int i = 0; i < Rows; ++i) {
            Core::PrintRecord record;
            record.Fields = {{QStringLiteral("Nombre"), QStringLiteral("R%1").arg(i)},
                             {QStringLiteral("Codigo"), QStringLiteral("C%1").arg(i)}};
            records.push_back(std::move(record));
        }
        Core::PrintJobChange everyRow;
        everyRow.Records = std::move(records);
        everyRow.Copies = c.copies;
        everyRow.Sets = c.sets;
        const Core::PrintJob wholeJob = page->CurrentJob(profile).With(std::move(everyRow));
        const QByteArray whole = Core::JobCompiler::Compile(*zpl, document, wholeJob, options).Data;
        const std::vector<LoopbackPrinter::Received> all = Connections(printer, std::chrono::seconds(20));
        const LoopbackPrinter::Received* job = JobOf(all);
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(job->bytes.size(), whole.size());
        const auto differ = std::mismatch(whole.begin(), whole.end(), job->bytes.begin());
        EXPECT_EQ(differ.first, whole.end()) << "first differs at byte " << (differ.first - whole.begin()) << ": "
                                             << whole.mid(differ.first - whole.begin(), 80).toStdString();
    }
    document.Setup.Grid.Columns = 1;
}

}  // namespace
