#include "PrintPageFixture.h"
#include "ui/viewmodels/print/SendPartFixture.h"

#include "printing/PrintException.h"
#include "support/SocatPair.h"
#include "ui/services/PrintErrors.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"
#include "ui/viewmodels/print/PrintJobWork.h"

#include <fcntl.h>
#include <unistd.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Printing::PrintOutcome;

namespace {

TEST_F(SendPartTest, AReservationThatCannotBeMadeStopsThePrint)
{
    struct Case {
        const char* name;
        bool hook;
        QString expected;
    };
    const Case cases[] = {
        {"no shared store", false, T("PrintGlobalNoStore")},
        {"the store refuses", true, QStringLiteral("sin conexión")},
    };
    auto counter = std::make_unique<Core::CounterVariable>();
    counter->Name = "Serie";
    counter->GlobalName = "serie";
    document.Variables.emplace_back(std::move(counter));
    job.Compiled("SIZE 50 mm,30 mm\r\nPRINT 1\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPrinter printer;
        choices.printer = Printer("Bodega", printer.Port());
        auto send = MakeSend();
        if (c.hook)
            send->SetReserveGlobals([](Core::PrintJob) -> QCoro::Task<Core::CounterStarts> {
                throw UI::ViewModels::GlobalReservationError(QStringLiteral("sin conexión"));
                co_return Core::CounterStarts();
            });
        Wait(send->PrintCommand()->ExecuteAsync());
        EXPECT_EQ(send->Status(), c.expected);
        EXPECT_TRUE(send->StatusIsError());
        EXPECT_FALSE(send->IsBusy());
        EXPECT_EQ(printer.Connections(), 0);
    }
    EXPECT_TRUE(printed.empty());
}

// Whatever a send throws becomes a message: none leaves the page busy without one.
TEST_F(SendPartTest, EveryFailureOfASendIsDescribed)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::optional<QString> text;
        bool lost;
    };
    const Printing::PrintException lost(Printing::PrintError::ConnectionLost);
    const Case cases[] = {
        {"none", nullptr, std::nullopt, false},
        {"the printer's", std::make_exception_ptr(lost), UI::PrintErrors::Describe(lost), true},
        {"a library's", std::make_exception_ptr(std::runtime_error("disco lleno")), QStringLiteral("disco lleno"),
         false},
        {"anything else", std::make_exception_ptr(42), T("ErrorUnexpected"), false},
    };
    for (const Case& c : cases) {
        std::pair<std::optional<QString>, bool> described;
        EXPECT_NO_THROW(described = UI::ViewModels::PrintWork::DescribeFailure(c.failure)) << c.name;
        EXPECT_EQ(described.first, c.text) << c.name;
        EXPECT_EQ(described.second, c.lost) << c.name;
    }
}

// A job followed leaves the page free but keeps the next print back, so that two jobs never share
// the printer's count; its line is written once, when it goes.
TEST_F(SendPartTest, AJobFollowedLeavesThePageFreeAndIsRecordedOnce)
{
    LoopbackPrinter::Options options;
    // Forty of a hundred labels done, the rest still to print.
    options.answer = QByteArray("\x02") + "030,0,0,1245,000,0,0,0,000,0,0,0" + "\x03\r\n\x02"
        + "000,0,0,0,0,2,4,0,00000060,1,000"
        + "\x03\r\n\x02"
          "1234,0\x03\r\n";
    LoopbackPrinter printer(options);
    choices.printer = Printer("Bodega", printer.Port(), "zpl");
    job.quantity = 100;
    job.Compiled("^XA^FO50,50^FDHOLA^FS^PQ100^XZ\r\n");
    auto send = MakeSend();
    Wait(send->PrintCommand()->ExecuteAsync());
    ASSERT_EQ(send->Status(), F("PrintConfirmLarge", 100));
    Wait(send->PrintCommand()->ExecuteAsync());
    ASSERT_TRUE(SpinUntil([&] { return send->Progress()->Printed() == 40; }));
    EXPECT_FALSE(send->IsBusy()) << "a job followed leaves the page free";
    EXPECT_FALSE(send->PrintCommand()->CanExecute()) << "the next job waits for this one";
    EXPECT_EQ(job.resets, 1) << "the page resets after the send";
    EXPECT_TRUE(History().empty());

    send.reset();
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Interrupted);
    EXPECT_EQ(history[0].Printed, 40);
    EXPECT_EQ(history[0].User, "ana");
}

// Cancel while a printer that never answers its host commands is followed ends the job as
// cancelled, not as a printer that stopped answering: the command went once the printer took it.
// Such a printer took every label and never said how many it printed: no count is given for them,
// nor any named as left to print. One that answered gives its count.
TEST_F(SendPartTest, ACancelWhileAPrinterIsFollowedCountsOnlyWhatThePrinterSaid)
{
    // 600 labels still to print.
    const QByteArray counting = QByteArray("\x02") + "030,0,0,1245,000,0,0,0,000,0,0,0" + "\x03\r\n\x02"
        + "000,0,0,0,0,2,4,0,00000600,1,000" + "\x03\r\n\x02" + "1234,0\x03\r\n";
    struct Case {
        const char* name;
        QByteArray answer;  // none: the printer never answers
        const char* big;
        const char* sub;
        std::optional<int32_t> printed;
    };
    const Case cases[] = {
        {"silent", {}, "1000 sent", "How many printed is unknown", std::nullopt},
        {"counting", counting, "400 of 1000", "600 not printed", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printing::PrintHistory::Clear();
        LoopbackPrinter printer({.answer = c.answer, .concurrent = true, .holdCommandsOpen = c.answer.isEmpty()});
        choices.printer = Printer("Bodega", printer.Port(), "zpl");
        choices.quantity = job.quantity = 1000;
        job.Compiled("^XA^FO50,50^FDHOLA^FS^PQ1000^XZ\r\n");
        auto send = MakeSend();
        Wait(send->PrintCommand()->ExecuteAsync());
        Wait(send->PrintCommand()->ExecuteAsync());  // the large job confirmed
        UI::ViewModels::SentJob* sent = send->Job();
        ASSERT_NE(sent, nullptr);
        ASSERT_EQ(sent->Stage(), UI::ViewModels::JobStage::Watching);
        UI::ViewModels::PrintProgressViewModel& progress = *send->Progress();
        if (c.printed) {
            ASSERT_TRUE(SpinUntil([&] { return progress.Printed() == *c.printed; }));
        }
        ASSERT_TRUE(progress.CancelCommand()->CanExecute());
        Wait(progress.CancelCommand()->ExecuteAsync());
        ASSERT_TRUE(SpinUntil([&] { return sent->HasEnded(); }, std::chrono::seconds(30)));
        EXPECT_EQ(progress.Phase(), UI::ViewModels::PrintPhase::Cancelled);
        EXPECT_EQ(progress.BigText(), c.big);
        EXPECT_EQ(progress.SubText(), c.sub);
        EXPECT_EQ(progress.CountNote(), c.printed ? QString() : T("PrintLiveUnknownNote"));
        EXPECT_TRUE(progress.AlertText().endsWith(progress.CountNote()));
        const auto history = History();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, PrintOutcome::Cancelled);
        EXPECT_EQ(history[0].Printed, c.printed) << "no figure the printer never gave";
        EXPECT_EQ(history[0].Notes, progress.CountNote());
    }
}

// A printer that takes every label and never answers while it is followed gives no count: all
// went, how many printed is unknown, and the history holds no figure, in the words of a cancel of
// such a printer.
TEST_F(SendPartTest, APrinterThatNeverAnswersGivesNoCountOfWhatPrinted)
{
    LoopbackPrinter printer({.concurrent = true, .holdCommandsOpen = true});
    choices.printer = Printer("Bodega", printer.Port(), "zpl");
    choices.quantity = job.quantity = 24;
    job.Compiled("^XA^FO50,50^FDHOLA^FS^PQ24^XZ\r\n");
    auto send = MakeSend();
    Wait(send->PrintCommand()->ExecuteAsync());
    UI::ViewModels::SentJob* sent = send->Job();
    ASSERT_NE(sent, nullptr);
    // Six polls that each run out their time.
    ASSERT_TRUE(SpinUntil([&] { return sent->HasEnded(); }, std::chrono::seconds(60)));
    const UI::ViewModels::PrintProgressViewModel& progress = *send->Progress();
    EXPECT_EQ(progress.Phase(), UI::ViewModels::PrintPhase::Lost);
    EXPECT_EQ(progress.BigText(), "24 sent");
    EXPECT_EQ(progress.SubText(), "How many printed is unknown");
    EXPECT_EQ(progress.CountNote(), T("PrintLiveSilentNote"));
    EXPECT_TRUE(progress.AlertText().endsWith(progress.CountNote()));
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::NoAnswer);
    EXPECT_EQ(history[0].Printed, std::nullopt) << "no figure the printer never gave";
    EXPECT_EQ(history[0].Notes, progress.CountNote());
}

// A serial printer that stops taking bytes times out with words for its link, not the network's.
TEST_F(SendPartTest, ASerialPortsTimeOutNamesThePortNotTheNetwork)
{
    SocatPair pty;
    ASSERT_TRUE(pty.Ready()) << pty.WhyNot();
    Printing::PrinterProfile serial = Printer("Serie", 0);
    serial.Connection = Printing::ConnectionKind::Serial;
    serial.SerialPort = QString::fromStdString(pty.A());
    serial.FlowControl = Printing::SerialFlowControl::Hardware;
    serial.TimeoutSeconds = 1;
    choices.printer = serial;
    // Nobody reads the printer's end: the line backs up.
    job.Compiled(QByteArray(8 * 1024 * 1024, 'x'));
    auto send = MakeSend();
    Wait(send->PrintCommand()->ExecuteAsync());
    ASSERT_TRUE(send->StatusIsError());
    EXPECT_TRUE(send->Status().startsWith(T("PrintErrorTimeout"))) << send->Status().toStdString();
    EXPECT_TRUE(send->Status().contains(serial.SerialPort));
    for (const auto language : {UI::Localization::AppLanguage::Spanish, UI::Localization::AppLanguage::English}) {
        const QString text = UI::Localization::Texts::Get(QStringLiteral("PrintErrorTimeout"), language);
        EXPECT_FALSE(text.contains("red") || text.contains("network")) << text.toStdString();
    }
}

TEST_F(PrintPageTest, ErrorsALargeJobAndAPrinterProblemAreConfirmedOneAfterTheOther)
{
    AddText(300000, 5000, QStringLiteral("fuera1"), QStringLiteral("A"));
    AddText(300000, 9000, QStringLiteral("fuera2"), QStringLiteral("B"));
    LoopbackPrinter::Options options;
    options.answer = HostStatus(true);
    LoopbackPrinter printer(options);
    auto page = Open({Printer("Bodega", printer.Port(), "zpl")});
    page->Settings().SetQuantity(Core::Decimal(150));
    UI::ViewModels::PrintSendViewModel& send = page->Send();
    ASSERT_EQ(page->ErrorCount(), 2);

    const QString expected[] = {
        F("PrintConfirmErrors", 2),
        F("PrintConfirmLarge", 150),
        F("PrintPrinterNotReady", T("PrinterProblemPaperOut")),
    };
    for (const QString& stop : expected) {
        Wait(send.PrintCommand()->ExecuteAsync());
        EXPECT_EQ(send.Status(), stop);
        EXPECT_TRUE(send.StatusIsError());
    }
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(printer.NextJob(), QByteArray("~HS\r\n")) << "the third press asked the printer";
    const QByteArray bytes = page->SendBytes();
    Wait(send.PrintCommand()->ExecuteAsync());
    EXPECT_EQ(printer.NextJob(), bytes) << "the fourth sends without asking again";
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(PrintPageTest, ASerialZplPrinterThatNeverAnswersTheStatusQueryIsPrintedTo)
{
    SocatPair pty;
    ASSERT_TRUE(pty.Ready()) << pty.WhyNot();
    const int printerEnd = open(pty.B().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(printerEnd, 0);
    Printing::PrinterProfile serial = Printer("Serie", 0, "zpl");
    serial.Connection = Printing::ConnectionKind::Serial;
    serial.SerialPort = QString::fromStdString(pty.A());
    serial.TimeoutSeconds = 2;
    auto page = Open({serial});
    UI::ViewModels::PrintSendViewModel& send = page->Send();
    const QByteArray bytes = page->SendBytes();
    send.PrintCommand()->Execute();
    // The printer reads but never answers: the query ends as a time-out, taken as ready.
    // The wait is generous because a loaded machine may take a while past the query's time-out.
    QByteArray received;
    SpinUntil(
        [&] {
            char buffer[4096];
            const ssize_t n = read(printerEnd, buffer, sizeof buffer);
            if (n > 0) received.append(buffer, n);
            return received.contains(bytes);
        },
        std::chrono::seconds(40));
    // The monitor's first query may follow the job in the same read.
    EXPECT_TRUE(received.startsWith("~HS\r\n" + bytes)) << received.toStdString();
    EXPECT_TRUE(SpinUntil([&] { return !send.IsBusy(); }));
    EXPECT_EQ(send.Status(), F("PrintSent", 1, "Serie"));
    close(printerEnd);
}

// Store format with nothing to store, as on a printer whose language keeps no formats, says so.
TEST_F(PrintPageTest, StoringAFormatThePrintersLanguageCannotKeepSaysSoAndLeavesThePageFree)
{
    document.Storage.Enabled = true;
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port())});
    UI::ViewModels::PrintSendViewModel& send = page->Send();
    ASSERT_TRUE(page->LastResult().has_value());
    ASSERT_FALSE(page->LastResult()->StoredFormat.has_value());
    Wait(send.StoreFormatCommand()->ExecuteAsync());
    EXPECT_EQ(send.Status(), T("PrintStorageNoFormat"));
    EXPECT_TRUE(send.StatusIsError());
    EXPECT_FALSE(send.IsBusy());
    EXPECT_EQ(printer.Connections(), 0);
}

}  // namespace
