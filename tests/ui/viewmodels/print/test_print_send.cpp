#include "PrintPartFixture.h"

#include "app/services/PrintErrors.h"
#include "printing/PrintException.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"
#include "ui/viewmodels/print/PrintJobWork.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using UI::Services::PrintOutcome;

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

// The page may be left, shown again and left again while its job prints: the job's line is
// written to the history once.
TEST_F(SendPartTest, AJobLeftTwiceWhileItPrintsIsRecordedOnce)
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
    send->PrintCommand()->Execute();
    ASSERT_TRUE(SpinUntil([&] { return send->Progress()->Printed() == 40; }));
    EXPECT_FALSE(send->IsBusy()) << "a job followed leaves the page free";

    send->Leave();
    send->Return();
    send->Leave();
    ASSERT_TRUE(SpinUntil([&] { return !send->PrintCommand()->IsRunning(); }));
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Interrupted);
    EXPECT_EQ(history[0].Printed, 40);
    EXPECT_EQ(history[0].User, "ana");
    EXPECT_EQ(job.resets, 1) << "the page resets after the send";
}

}  // namespace
