/*
 * Drives the print page through its settings and print command and checks what comes out: the
 * bytes a loopback printer receives, the status text, the history lines and the list of jobs
 * counted as printed. A test prepares the shared label and compile options, opens a page over one
 * or more printers, changes settings and awaits the print command. Settings changed through the
 * page recompile it, while a direct edit of the label after opening needs a Rebuild call. Some
 * presses only ask for confirmation, so those tests press again, and several change the job
 * between or during presses to prove that a stale job isn't sent.
 */
#include "PrintPageFixture.h"

#include "rendering/GraphicRenderer.h"
#include "ui/services/StorageFile.h"
#include "ui/viewmodels/print/SettingsPartFixture.h"

#include <QFile>

#include <qcoro/qcorotimer.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Decimal;
using Printing::PrintOutcome;

namespace {

TEST_F(PrintPageTest, UncheckingSpeedRemovesItFromTheLabelAndCheckingWritesTheKeptValue)
{
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port())});
    EXPECT_FALSE(page->Settings().UseSpeed());
    page->Settings().SetUseSpeed(true);
    EXPECT_EQ(document.PrintDefaults.Speed, 4) << "a label without a speed gets the usual one";
    // 20 is more than the page accepts here, so the label must end up with 14 rather than the
    // number asked for.
    page->Settings().SetSpeed(D("20"));
    EXPECT_EQ(document.PrintDefaults.Speed, 14);
    page->Settings().SetUseSpeed(false);
    // Unchecking leaves the label with no speed at all, not with zero or the last value.
    EXPECT_EQ(document.PrintDefaults.Speed, std::nullopt);
}

// One page runs through all the cases, so each case sets all four settings and nothing is left
// over from the one before. The preview's total is quantity times copies without the sets: 2
// labels in 3 sets preview as 2 but count as 6.
TEST_F(PrintPageTest, QuantityCopiesAndSetsChangeTheJobItsCountsAndThePreview)
{
    struct Case {
        const char* name;
        const char *quantity, *copies, *sets;
        int columns;
        int previewTotal;
        QString rows;
    };
    // An empty text is expected when copies, sets and columns are all 1, as the quantity already
    // says everything. Rows round up: 3 labels over 2 columns need 2 rows, and 3 x 2 x 2 = 12
    // labels need 6.
    const Case cases[] = {
        {"one label", "1", "1", "1", 1, 1, QString()},
        {"three labels", "3", "1", "1", 1, 3, QString()},
        {"identical copies show in the preview", "3", "2", "1", 1, 6, F("PrintTotalText", 3, 2, 1, 6)},
        {"sets repeat the whole job", "2", "1", "3", 1, 2, F("PrintTotalText", 2, 1, 3, 6)},
        {"two columns fill roll rows", "3", "1", "1", 2, 3, F("PrintRowsText", 3, 2)},
        {"with copies and sets", "3", "2", "2", 2, 6, F("PrintTotalRowsText", 3, 2, 2, 12, 6)},
    };
    LoopbackPrinter printer;
    document.Setup.Width = 40000;
    auto page = Open({Printer("Bodega", printer.Port())});
    // Gathers the code of each case. Two cases with the same code would collapse into one entry,
    // so the size check after the loop fails if a setting stops reaching the compiled job.
    QSet<QString> codes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->Settings().SetRollColumns(Decimal(c.columns));
        page->Settings().SetQuantity(D(c.quantity));
        page->Settings().SetCopies(D(c.copies));
        page->Settings().SetSets(D(c.sets));
        EXPECT_EQ(page->RowsText(), c.rows);
        EXPECT_EQ(page->Preview().PreviewCaption(), F("PreviewCaption", 1, c.previewTotal));
        EXPECT_FALSE(page->SendBytes().isEmpty());
        codes.insert(page->Code());
    }
    EXPECT_EQ(codes.size(), std::size(cases)) << "every setting shows in the code";

    page->Settings().SetQuantity(D("10"));
    page->Settings().SetCopies(D("1"));
    page->Settings().SetSets(D("1"));
    // The preview index counts from zero, so 8 is the ninth of ten labels. Cutting the quantity to
    // 4 leaves indexes 0 to 3; the page must pull the index back to 3, where there is no next
    // label but still a previous one.
    page->Preview().SetPreviewIndex(8);
    page->Settings().SetQuantity(D("4"));
    EXPECT_EQ(page->Preview().PreviewIndex(), 3) << "the preview stays on the last label that still exists";
    EXPECT_FALSE(page->Preview().PreviewNextCommand()->CanExecute());
    EXPECT_TRUE(page->Preview().PreviewPreviousCommand()->CanExecute());
}

// A sheet keeps its own grid: the page counts its labels in sheets, never in roll rows, and shows
// no roll columns to change.
TEST_F(PrintPageTest, ASheetOfLabelsIsCountedInSheetsNotRollRows)
{
    LoopbackPrinter printer;
    document.Setup.Width = 40000;
    document.Setup.Height = 20000;
    document.Setup.Media = Core::MediaKind::Sheet;
    document.Setup.Grid.Columns = 3;
    document.Setup.Grid.Rows = 4;
    auto page = Open({Printer("Bodega", printer.Port())});
    // A sheet holds 3 x 4 = 12 labels, so 24 labels fill 2 sheets. With two copies of each, the 48
    // labels fill 4.
    page->Settings().SetQuantity(D("24"));
    EXPECT_TRUE(page->Settings().IsSheet());
    EXPECT_FALSE(page->Settings().IsRoll());
    EXPECT_EQ(page->Settings().SheetText(), F("PrintSheetText", 3, 4, 12));
    EXPECT_EQ(page->RowsText(), F("PrintSheetsText", 24, 2));
    page->Settings().SetCopies(D("2"));
    EXPECT_EQ(page->RowsText(), F("PrintTotalSheetsText", 24, 2, 1, 48, 4));
    // The result is optional and is dereferenced just below, so the test has to stop here if
    // nothing was compiled.
    ASSERT_TRUE(page->LastResult().has_value());
    const auto& warnings = page->LastResult()->Warnings;
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const Core::PrintWarning& w) {
        return w.Code == Core::WarningCode::SheetsConsecutive;
    }));
    EXPECT_FALSE(std::any_of(warnings.begin(), warnings.end(), [](const Core::PrintWarning& w) {
        return w.Code == Core::WarningCode::ColumnsConsecutive || w.Code == Core::WarningCode::ColumnsComputerValues;
    })) << "nothing speaks of roll rows";
}

// Whatever the printer's language, the page tells a block whose text needs more lines than it has,
// once, though both the check and a compile find it.
TEST_F(PrintPageTest, ABlockWhoseTextNeedsMoreLinesThanItHoldsIsTold)
{
    // The cast is unchecked: it relies on the label's first object being a text object. Its three
    // lines go into a block of two, and the expected warning carries the 3 lines needed, not the
    // one left over.
    auto* text = static_cast<Core::TextObject*>(document.Objects.front().get());
    text->Source = Core::ValueSource::Fixed(QStringLiteral("UNO\nDOS\nTRES"));
    text->WrapLines = 2;
    compile = Core::CompileOptions(std::make_shared<Rendering::GraphicRenderer>());
    const auto overflow =
        Core::PrintWarning::Of(Core::WarningCode::TextOverflowsBlock, QStringLiteral("texto"), QStringLiteral("3"));
    for (const char* language : {"tspl", "zpl"}) {
        SCOPED_TRACE(language);
        auto page = Open({Printer("Bodega", 9100, QString::fromLatin1(language))});
        // Counts the warnings equal to the expected one. Waiting for more than zero and then
        // checking for exactly one tells a warning that never came from one listed twice.
        const auto told = [&] {
            const auto& items = page->Warnings().Items();
            return std::count(items.begin(), items.end(), overflow);
        };
        EXPECT_TRUE(SpinUntil([&] { return told() > 0; }));
        EXPECT_EQ(told(), 1);
    }
    EXPECT_EQ(UI::ViewModels::PrintWarningList::Text(overflow),
              QStringLiteral("texto: the text needs 3 lines, more than its block holds; what is left over prints over "
                             "the last line or, in a block that cuts, is left out."));
}

// Widths are in thousandths of a millimetre, while the gap is set in millimetres. One column takes
// 40 + 1 + 1 = 42 mm and fits in 100. Three columns take 3 x 40, two gaps of 3 and the two side
// margins of 1: 128 mm, which is the figure the message must show beside the printer's 100.
TEST_F(PrintPageTest, ARollWiderThanThePrinterDisablesPrintAndSaysWhy)
{
    document.Setup.Width = 40000;
    document.Setup.Margins = Core::Margins(1000, 0, 1000, 0);
    auto narrow = Printer("Estrecha", 9100);
    narrow.MaxPrintWidth = 100000;
    auto page = Open({narrow});
    EXPECT_TRUE(page->Send().PrintCommand()->CanExecute());
    page->Settings().SetRollColumns(Decimal(3));
    page->Settings().SetColumnGap(Decimal(3));
    EXPECT_TRUE(page->IsTooWide());
    EXPECT_FALSE(page->Send().PrintCommand()->CanExecute());
    EXPECT_FALSE(page->Send().StoreFormatCommand()->CanExecute());
    EXPECT_EQ(page->TooWideText(), F("PrintTooWide", "128.0", "100"));
}

// The page first compiles for a printer it knows, with storage on, so there are bytes, code and a
// storage note that could wrongly survive the switch. The unknown printer uses the same port, so
// any bytes sent by mistake would show up as a connection.
TEST_F(PrintPageTest, APrinterWithAnUnknownLanguagePrintsNothingEvenAfterAnotherPrinterCompiled)
{
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port(), "zpl")});
    document.Storage.Enabled = true;
    // The label was edited directly, not through the page's settings, so the page has to be told
    // to compile again.
    page->Rebuild();
    ASSERT_FALSE(page->SendBytes().isEmpty());
    ASSERT_FALSE(page->StorageNote().isEmpty());

    page->Settings().ReloadPrinters({Printer("Rara", printer.Port(), "xyz")}, nullptr);
    EXPECT_TRUE(page->SendBytes().isEmpty());
    EXPECT_FALSE(page->LastResult().has_value()) << "no earlier compile may pass for this printer's";
    EXPECT_TRUE(page->Code().isEmpty());
    EXPECT_TRUE(page->StorageNote().isEmpty());
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), T("PrintNothing"));
    EXPECT_TRUE(page->Send().StatusIsError());
    // The short wait gives a wrongly sent job time to arrive before the test concludes that
    // nothing was sent.
    EXPECT_EQ(printer.NextJob(std::chrono::milliseconds(200)), std::nullopt);
    EXPECT_EQ(printer.Connections(), 0);
    EXPECT_TRUE(printed.empty()) << "no counter advances";
    EXPECT_TRUE(History().empty());
}

TEST_F(PrintPageTest, APrintSendsExactlyTheCompiledBytesRecordsItAndKeepsTheCountsSet)
{
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port())});
    page->Settings().SetCopies(D("2"));
    page->Settings().SetQuantity(D("3"));
    // Taken before the press, so that the comparison is with what the page showed at that moment
    // and not with a later compile.
    const QByteArray bytes = page->SendBytes();
    Wait(page->Send().PrintCommand()->ExecuteAsync());

    EXPECT_EQ(printer.NextJob(), bytes);
    EXPECT_EQ(page->Send().Status(), F("PrintSent", 6, "Bodega"));
    EXPECT_FALSE(page->Send().StatusIsError());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].Quantity(), 3);
    EXPECT_EQ(printed[0].Copies(), 2);
    EXPECT_TRUE(page->Send().HasPrinted());
    EXPECT_EQ(page->Settings().CurrentCopies(), 2) << "the counts stay as the user set them";
    EXPECT_EQ(page->Settings().CurrentQuantity(), 3);
    ASSERT_NE(page->Send().Job(), nullptr);
    page->Send().Job()->Progress().CloseCommand()->Execute();
    EXPECT_EQ(page->Settings().CurrentQuantity(), 3) << "closing the finished panel keeps them too";

    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Printer, "Bodega");
    EXPECT_EQ(history[0].Language, "TSPL");
    EXPECT_EQ(history[0].Label, "caja");
    EXPECT_EQ(history[0].User, "ana");
    EXPECT_EQ(history[0].Requested, 6);
    // The printed count stays empty because the job was handed over but nobody reported how many
    // labels came out. Zero would mean that none printed, as a failed send records.
    EXPECT_EQ(history[0].Printed, std::nullopt);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Sent);
}

TEST_F(PrintPageTest, SavingToAFileWritesTheBytesAPrintWouldSendAndNothingElse)
{
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port())});
    page->Settings().SetCopies(D("2"));
    page->Settings().SetPrintToFile(true);

    // No file has been chosen yet, so the picker returns as if cancelled: no message, no file and
    // no job counted.
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_TRUE(page->Send().Status().isEmpty()) << "a cancelled dialog shows nothing";
    EXPECT_TRUE(printed.empty());

    const QString path = dir.filePath("salida.tspl");
    saveTo = UI::Services::LocalStorageFile::Of(path);
    // Without a label name the suggested file name falls back to a default, with the printer's
    // language as its extension.
    document.Name.reset();
    page->Rebuild();
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(suggested, "etiqueta.tspl");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_EQ(page->Send().Status(), F("PrintSavedFile", 2, static_cast<qlonglong>(saved.size())));
    // Saving counts as a printed job, so its counters move on, although it leaves no line in the
    // history.
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_EQ(page->Settings().CurrentCopies(), 2) << "saving resets nothing";
    EXPECT_TRUE(History().empty()) << "a saved file is not a print";
    EXPECT_EQ(printer.Connections(), 0);

    page->Settings().SetPrintToFile(false);
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(printer.NextJob(), saved);
}

// The object placed at 300000 lies outside the label and gives the one error that makes Print ask
// first. The change of copies cancels that first press, so the second press asks again, and only
// the third, with the job unchanged, sends.
TEST_F(PrintPageTest, ChangingTheJobBetweenPressesAsksAgain)
{
    AddText(300000, 5000, QStringLiteral("fuera"), QStringLiteral("A"));
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port())});
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), F("PrintConfirmErrors", 1));
    page->Settings().SetCopies(D("2"));
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), F("PrintConfirmErrors", 1));
    EXPECT_EQ(printer.Connections(), 0);
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_TRUE(printer.NextJob().has_value());
}

TEST_F(PrintPageTest, AnEditWhileThePrinterIsAskedStopsThePrintUnsent)
{
    LoopbackPrinter::Options options;
    // The page asks this printer for its status before sending. A printer that doesn't read keeps
    // the print waiting there, which opens the window for the edit 300 ms later; the busy check
    // inside the timer proves that the edit fell within it.
    options.neverRead = true;  // the status question is never answered
    LoopbackPrinter printer(options);
    auto page = Open({Printer("Bodega", printer.Port(), "zpl")});
    QTimer::singleShot(300, page.get(), [&] {
        EXPECT_TRUE(page->Send().IsBusy());
        page->Settings().SetCopies(D("5"));
    });
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), T("PrintJobChanged"));
    EXPECT_TRUE(page->Send().StatusIsError());
    EXPECT_FALSE(page->Send().IsBusy());
    EXPECT_EQ(printer.Connections(), 1) << "only the status question went out";
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(History().empty());
}

// The first press reserves for 2 labels and gets 100 and 101, then the edit to 4 labels makes the
// job stale. Those numbers are dropped, not reused, so the second press reserves 4 numbers
// starting at 102, and the sent job must contain 102 and not 101.
TEST_F(PrintPageTest, AnEditWhileCountersAreReservedDropsTheReservationAndTheNextPressReservesAgain)
{
    auto counter = std::make_unique<Core::CounterVariable>();
    counter->Name = "Serie";
    counter->GlobalName = "serie-planta";
    document.Variables.emplace_back(std::move(counter));
    document.Objects.front()->Name = "texto";
    static_cast<Core::TextObject*>(document.Objects.front().get())->Source = Core::ValueSource::Variable("Serie");
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port())});

    std::vector<int32_t> reservedFor;
    int64_t next = 100;
    bool editWhileWaiting = true;
    page->SetReserveGlobals([&](Core::PrintJob job) -> QCoro::Task<Core::CounterStarts> {
        reservedFor.push_back(job.Quantity());
        const int64_t start = next;
        // The next free number moves on before the wait, so a reservation dropped during it has
        // still used up its numbers.
        next += job.Quantity();
        // The edit comes after 50 ms, well inside the 200 ms that the reservation takes, so it
        // lands while the print is waiting for its numbers.
        if (editWhileWaiting) QTimer::singleShot(50, page.get(), [&] { page->Settings().SetQuantity(D("4")); });
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        co_return Core::CounterStarts{{"Serie", start}};
    });

    page->Settings().SetQuantity(D("2"));
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), T("PrintJobChanged"));
    EXPECT_EQ(printer.Connections(), 0);
    EXPECT_TRUE(printed.empty());

    editWhileWaiting = false;
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(reservedFor, (std::vector<int32_t>{2, 4})) << "the second reservation covers the job sent";
    const std::optional<QByteArray> sent = printer.NextJob();
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(sent->contains("\"102\"")) << "the numbers reserved for the sent job, after the dropped ones";
    EXPECT_FALSE(sent->contains("\"101\""));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].Values().at("Serie"), "102");
}

TEST_F(PrintPageTest, AFailedSendIsRecordedWithItsReasonAndKeepsTheSettings)
{
    auto page = Open({Printer("Nadie", LoopbackPrinter::ClosedPort())});
    page->Settings().SetCopies(D("3"));
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_TRUE(page->Send().StatusIsError());
    // Only the start is compared, since the status may go on with details of the failure.
    EXPECT_TRUE(page->Send().Status().startsWith(T("PrintErrorUnreachable"))) << page->Send().Status().toStdString();
    EXPECT_EQ(page->Settings().CurrentCopies(), 3);
    EXPECT_TRUE(printed.empty());
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Failed);
    EXPECT_EQ(history[0].Notes, page->Send().Status());
    EXPECT_EQ(history[0].Printed, 0) << "the printer took none of them";
}

TEST_F(PrintPageTest, InStorageModeTheFirstPrintStoresTheFormatAndTheNextOnlyRecallsIt)
{
    document.Storage.Enabled = true;
    LoopbackPrinter::Options options;
    options.answer = HostStatus(false);
    LoopbackPrinter printer(options);
    LoopbackPrinter other(options);
    auto page = Open({Printer("Bodega", printer.Port(), "zpl"), Printer("Otra", other.Port(), "zpl")});
    const QString path = page->StoredPath();
    EXPECT_EQ(page->StorageNote(), F("PrintStorageFirst", path));
    // Kept before the press: once the format is stored, the page's bytes become the short recall,
    // and the first job could no longer be compared.
    const QByteArray storing = page->SendBytes();
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    // The status question reaches the printer as a job of its own ahead of the label, so it has to
    // be taken off first.
    EXPECT_EQ(printer.NextJob(), QByteArray("~HS\r\n"));
    EXPECT_EQ(printer.NextJob(), storing);

    EXPECT_EQ(page->StorageNote(), F("PrintStorageRecall", path));
    EXPECT_EQ(page->SendBytes(), page->LastResult()->Recall->toUtf8());
    EXPECT_EQ(page->Code(), *page->LastResult()->Recall);
    // What is stored is remembered per printer, so changing printer brings back the note for a
    // first print although the label and the path are the same.
    page->Settings().SetPrinterIndex(1);
    EXPECT_EQ(page->StorageNote(), F("PrintStorageFirst", path)) << "the other printer doesn't have it";

    const QString format = *page->LastResult()->StoredFormat;
    Wait(page->Send().StoreFormatCommand()->ExecuteAsync());
    EXPECT_EQ(other.NextJob(), format.toUtf8()) << "only the definition: nothing prints";
    EXPECT_EQ(page->Send().Status(), F("PrintStorageSaved", path, "Otra"));
    EXPECT_EQ(page->StorageNote(), F("PrintStorageRecall", path));
    EXPECT_EQ(printed.size(), 1u) << "storing a format is not a print";
}

// Leaving the page lets its job go on being followed: its line is written when the job ends, here
// when the job itself goes with nobody to own it.
TEST_F(PrintPageTest, LeavingWhileTheJobPrintsKeepsFollowingItAndRecordsItOnceWhenItGoes)
{
    LoopbackPrinter::Options options;
    // Forty of a hundred labels done, the rest still to print.
    options.answer = QByteArray("\x02") + "030,0,0,1245,000,0,0,0,000,0,0,0" + "\x03\r\n\x02"
        + "000,0,0,0,0,2,4,0,00000060,1,000"
        + "\x03\r\n\x02"
          "1234,0\x03\r\n";
    LoopbackPrinter printer(options);
    auto page = Open({Printer("Bodega", printer.Port(), "zpl")});
    page->Settings().SetQuantity(D("100"));
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    ASSERT_EQ(page->Send().Status(), F("PrintConfirmLarge", 100));
    // Started without waiting for it, because the job goes on being followed while the test leaves
    // the page. The printer keeps reporting 60 labels left, so the count settles at 100 - 60 = 40.
    page->Send().PrintCommand()->Execute();
    ASSERT_TRUE(SpinUntil([&] { return page->Send().Progress()->Printed() == 40; }));
    page->Leave();
    // The condition is never met on purpose: this just runs the event loop for a second and a
    // half, long enough for a wrongly written history line to appear.
    SpinUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_TRUE(History().empty()) << "a left page's job is still followed";
    EXPECT_EQ(page->Send().Job()->Stage(), UI::ViewModels::JobStage::Watching);
    // Destroying the page takes the job with it, and that is when its single line is written, as
    // interrupted and with the last count known.
    page.reset();
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, PrintOutcome::Interrupted);
    EXPECT_EQ(history[0].Printed, 40);
    EXPECT_EQ(history[0].Requested, 100);
}

// A counter job too large for the page to hold goes part by part, and a cancel ends it after a
// whole label: the panel, the history and the labels that used their numbers count exactly those.
TEST_F(PrintPageTest, AQuantityJobMadePartByPartIsCountedByTheWholeLabelsThePrinterGot)
{
    auto counter = std::make_unique<Core::CounterVariable>();
    counter->Name = "Serie";
    counter->RememberLastValue = true;
    counter->Source = Core::CounterSource::AlwaysComputer;
    document.Variables.emplace_back(std::move(counter));
    static_cast<Core::TextObject*>(document.Objects.front().get())->Source = Core::ValueSource::Variable("Serie");
    compile.MemoryBudget = 256 * 1024;  // the page holds a few labels' code only
    // The small buffer and slow reading hold the job back on the sending side. With a fast printer
    // all the labels could be gone before the cancel, and there would be nothing left to cut
    // short.
    LoopbackPrinter printer({.receiveBuffer = 4096, .readRate = 128 * 1024});
    auto page = Open({Printer("Bodega", printer.Port())});
    constexpr int Labels = 20000;
    page->Settings().SetQuantity(Decimal(Labels));
    ASSERT_TRUE(page->CodeIsPartial());
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    ASSERT_EQ(page->Send().Status(), F("PrintConfirmLarge", Labels));
    // The task is kept instead of awaited, so the test can cancel while it runs. It is awaited
    // further down, once the cancel has finished, so the counts are read only after the print has
    // ended.
    QCoro::Task<> print = page->Send().PrintCommand()->ExecuteAsync();
    UI::ViewModels::PrintProgressViewModel& progress = *page->Send().Progress();
    // Waits until more than 20 labels have been read, so the cancel falls in the middle of the job
    // and not before its first label.
    ASSERT_TRUE(
        SpinUntil([&] { return printer.ReadingWith("PRINT ").count("PRINT ") > 20; }, std::chrono::seconds(20)));
    Wait(progress.CancelAsync());
    ASSERT_TRUE(SpinUntil([&] { return print.isReady(); }, std::chrono::seconds(30)));
    Wait(std::move(print));

    const std::optional<QByteArray> job = printer.NextJob();
    ASSERT_TRUE(job.has_value());
    // Each label in this job closes with its own print command, so counting the commands gives the
    // whole labels that arrived. The panel, the history and the counted job must all agree with
    // this number, not with the 20000 asked for.
    const auto arrived = static_cast<int32_t>(job->count("PRINT "));
    EXPECT_LT(arrived, Labels);
    EXPECT_TRUE(job->endsWith("PRINT 1\r\n")) << "the job ends inside a label: " << job->right(60).toStdString();
    EXPECT_EQ(progress.Phase(), UI::ViewModels::PrintPhase::Cancelled);
    EXPECT_EQ(progress.Printed(), arrived);
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Printed, arrived);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].Quantity(), arrived) << "the next job's numbers follow the labels that printed";
}

TEST_F(PrintPageTest, AnInvalidPromptStopsThePrintAndItsValueReachesTheJob)
{
    auto lot = std::make_unique<Core::KeyboardInputVariable>();
    lot->Name = "Lote";
    lot->PromptText = "Lote de fabricación";
    lot->Required = true;
    document.Variables.emplace_back(std::move(lot));
    static_cast<Core::TextObject*>(document.Objects.front().get())->Source = Core::ValueSource::Variable("Lote");
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port())});
    ASSERT_EQ(page->Records().Prompts().size(), 1);
    UI::ViewModels::PromptItem* prompt = page->Records().Prompts().front();
    EXPECT_EQ(prompt->Label(), "Lote de fabricación");

    // The required prompt is still empty, so this press marks it with an error and stops before
    // any connection is made.
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), T("PrintFixData"));
    EXPECT_EQ(prompt->Error(), T("PromptRequired"));
    EXPECT_EQ(printer.Connections(), 0);

    // A new value reaches the code straight away, but the old error stays until the next press
    // checks the prompts again.
    prompt->SetValue("L-0815");
    EXPECT_TRUE(page->Code().contains("L-0815")) << "a prompt rebuilds at once";
    EXPECT_TRUE(prompt->HasError()) << "errors clear only when Print is pressed";
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_FALSE(prompt->HasError());
    const std::optional<QByteArray> sent = printer.NextJob();
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(sent->contains("L-0815"));
    EXPECT_EQ(History().at(0).Data, "Lote=L-0815");
}

}  // namespace
