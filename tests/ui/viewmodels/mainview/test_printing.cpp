/*
 * Drives the window's printing part end to end: sends from the code panel, the choice of printer,
 * counters, the save hook and the print page with its jobs. The fixtures wire one
 * PrintingViewModel to a label, a fake code panel, scripted dialogs and a fake backstage, and a
 * loopback printer takes the bytes. A page test calls PrintAsync, works through PrintPage() and
 * leaves by closing the backstage, which runs FinishPrint. Results are then read from three
 * places: the bytes the printer got, the stored print history, and the label with its undo steps
 * and dirty mark. The history outlives a test, so the page fixture clears it first. Much of the
 * work runs in the event loop, so tests must keep processing events while they wait.
 */
#include "PartFixture.h"

#include "PrintPageFixture.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/TlabSerializer.h"
#include "printing/PrintHistory.h"
#include "support/LoopbackPrinter.h"
#include "support/ZplHostStatus.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/print/SentJob.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

#include <unistd.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using UI::Localization::Texts;

namespace {

// The window's backstage, open on its print page or closed.
class FakeBackstage final : public UI::ViewModels::IBackstage {
public:
    // Only the flag changes here: the page's view model is made by PrintAsync, so a test checks
    // the flag and PrintPage() separately.
    void ShowPrintPage() override { showsPrintPage = true; }
    void CloseBackstage() override
    {
        // The flag falls before the callback runs, so whatever the callback asks of the backstage
        // already finds it closed. The callback is tested first because calling an empty
        // std::function throws.
        showsPrintPage = false;
        if (closed) closed();
    }

    bool showsPrintPage = false;
    std::function<void()> closed;  // what the window does as it closes
};

// The printing part over its own label, with the label's data source for the print page and a user
// and clock for its history. Closing the backstage leaves the print page, as the window's does.
class PrintingPartTest : public LabelPartTest {
protected:
    // The hook is set once the base fixture is ready. From then on CloseBackstage leads to
    // FinishPrint, so tests leave the page by the same road as the window and seldom call
    // FinishPrint themselves.
    void SetUp() override
    {
        LabelPartTest::SetUp();
        backstage.closed = [this] { printing.FinishPrint(); };
    }

    // Declared before the printing part because that part's data link calls data.Data(). Members
    // are built in order of declaration and destroyed in reverse, so the data source is there for
    // the whole life of what uses it.
    UI::ViewModels::DataSourceViewModel data{label, DialogsSource(), Path("secretos.dat")};
    FakeBackstage backstage;
    // The links are given by position, so their order must match PrintingLinks. The clock and the
    // user are fixed, which lets a test expect "ana" in a history row. The lambdas capture the
    // fixture and read its members when called, not when built; that is why one of them can name
    // labelFile, which is declared further down.
    UI::ViewModels::PrintingViewModel printing{
        label, codePanel, DialogsSource(), settings,
        UI::ViewModels::PrintingLinks{SettingsPath(),
                                      {},
                                      [] { return QDateTime(QDate(2026, 3, 4), QTime(10, 30)); },
                                      [] { return QStringLiteral("ana"); },
                                      [this]() -> Data::DataAccess& { return data.Data(); },
                                      {},
                                      backstage,
                                      [this] { return labelFile; }}};
    // Empty until a test assigns it. The hook above returns its value at the time of the call, so
    // a file set long after the fixture was built is still found.
    UI::Services::StorageFile labelFile;  // the open label's, once saved
};

// Tests of the code panel's direct send, which goes without the print page. Use sets up the
// printer and the bytes; a test that sends also sets codePanel.language, since the send compares
// it with the printer's.
class SendTest : public PrintingPartTest {
protected:
    // The active printer on the loopback port; the panel shows its language and these bytes.
    void Use(int port, const QString& languageId, QByteArray bytes, int32_t timeoutSeconds = 8)
    {
        // The profile is a local of this method, so its address is good only during the call
        // below. The timeout is a parameter because the stuck-printer test needs a failure after
        // one second rather than eight.
        const Printing::PrinterProfile profile = LoopbackProfile("Bodega", port, languageId, timeoutSeconds);
        printing.SetActivePrinter(&profile);
        codePanel.bytes = std::move(bytes);
        // The bytes are assigned straight to the fake panel. Notifying through the label makes the
        // printing part look at its state again, so the send command's CanExecute is asked with
        // the new bytes in place.
        label.NotifyState();
    }
};

// Adds one condition at a time: neither printer nor bytes, then a printer without bytes, then
// both. No send is made, so nothing needs to listen on the port given.
TEST_F(SendTest, TheCommandWaitsForAPrinterAndBytes)
{
    EXPECT_FALSE(printing.SendToPrinterCommand()->CanExecute()) << "no printer";
    Use(9100, "zpl", {});
    EXPECT_FALSE(printing.SendToPrinterCommand()->CanExecute()) << "nothing compiled";
    codePanel.bytes = "^XA^XZ";
    label.NotifyState();
    EXPECT_TRUE(printing.SendToPrinterCommand()->CanExecute());
}

TEST_F(SendTest, ThePanelsBytesReachThePrinterWholeWhenTheLanguagesMatch)
{
    LoopbackPrinter printer;
    QByteArray bytes;
    // A job too big to go in one small write. A line has 20 fixed characters plus the digits of
    // its number; over 0 to 19999 that makes 400000 + 88890 = 488890 bytes. The exact comparison
    // below then catches a lost, repeated or reordered piece.
    for (int i = 0; i < 20000; ++i) bytes += "^FO10,10^FDfila " + QByteArray::number(i) + "^FS\n";
    Use(printer.Port(), "zpl", bytes);
    codePanel.language = Core::PrinterLanguages::Find("zpl");
    // Taken before the send, since the last check compares with it: this label has no counter, so
    // a send has nothing to write into it and must leave no undo step.
    const int steps = label.History().UndoCount();
    Wait(printing.SendToPrinterAsync());
    EXPECT_EQ(printer.NextJob(), bytes);
    EXPECT_FALSE(codePanel.sendIsError);
    EXPECT_EQ(codePanel.sendStatus,
              Texts::Current().Format("SendDone", static_cast<qlonglong>(bytes.size()), "Bodega"));
    EXPECT_EQ(label.History().UndoCount(), steps) << "a send changes no counter";
}

// Runs the check both ways. A TSPL panel against a ZPL printer is stopped before a link is opened,
// while "zpl" against "ZPL" goes through, because ids that differ only in case count as the same
// language.
TEST_F(SendTest, ALanguageOtherThanThePrintersIsRefusedAndNothingIsSent)
{
    struct Case {
        const char* name;
        const char* panel;
        const char* printer;
        bool refused;
    };
    const Case cases[] = {
        {"tspl panel, zpl printer", "tspl", "zpl", true},
        {"same id in another case", "zpl", "ZPL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new printer for each case, so the connection count starts at zero and no bytes are
        // left over from the case before.
        LoopbackPrinter printer;
        Use(printer.Port(), c.printer, "BYTES");
        codePanel.language = Core::PrinterLanguages::Find(c.panel);
        ASSERT_NE(codePanel.language, nullptr);
        Wait(printing.SendToPrinterAsync());
        EXPECT_EQ(codePanel.sendIsError, c.refused);
        if (c.refused) {
            EXPECT_EQ(codePanel.sendStatus,
                      Texts::Current().Format("SendLanguageMismatch", codePanel.language->DisplayName(), "Bodega"));
            // That nothing comes can only be shown by waiting a while, and 300 ms keeps the test
            // short. The connection count below is the stronger check: not even an empty link was
            // opened.
            EXPECT_EQ(printer.NextJob(std::chrono::milliseconds(300)), std::nullopt);
            EXPECT_EQ(printer.Connections(), 0);
        } else {
            EXPECT_EQ(printer.NextJob(), "BYTES");
        }
    }
}

// Makes a send time out. The printer accepts the link but does not read, so the sender fills the
// buffers on both sides and then stalls until the profile's one second has passed.
TEST_F(SendTest, AFailedSendShowsItsReasonOnOneLineAsAnError)
{
    LoopbackPrinter::Options options;
    options.neverRead = true;
    options.receiveBuffer = 4096;
    LoopbackPrinter stuck(options);
    // The 8 MiB have to exceed what the system's socket buffers can take. A small job would fit in
    // them whole, and the send would look done although nobody had read a byte.
    Use(stuck.Port(), "zpl", QByteArray(8 * 1024 * 1024, 'x'), 1);
    codePanel.language = Core::PrinterLanguages::Find("zpl");
    Wait(printing.SendToPrinterAsync());
    EXPECT_TRUE(codePanel.sendIsError);
    // Only the start is compared, so further detail may follow the reason. The line-break check
    // below covers that detail too, since the panel has one line for the status.
    EXPECT_TRUE(codePanel.sendStatus.startsWith(Texts::Current()["PrintErrorTimeout"]))
        << codePanel.sendStatus.toStdString();
    EXPECT_FALSE(codePanel.sendStatus.contains(u'\n'));
}

// Starts from a loopback profile and changes its kind of connection, so everything else about the
// send is in order. The reason expected is missing platform support, so the test holds on systems
// where this program offers no Bluetooth link.
TEST_F(SendTest, AConnectionThisSystemCantMakeIsAFailedSend)
{
    Printing::PrinterProfile profile = LoopbackProfile("Bodega", 9100, "zpl");
    profile.Connection = Printing::ConnectionKind::Bluetooth;
    profile.BluetoothAddress = "00:22:58:3C:1A:7F";
    printing.SetActivePrinter(&profile);
    codePanel.bytes = "^XA^XZ";
    codePanel.language = Core::PrinterLanguages::Find("zpl");
    Wait(printing.SendToPrinterAsync());
    EXPECT_TRUE(codePanel.sendIsError);
    EXPECT_TRUE(codePanel.sendStatus.startsWith(Texts::Current()["PrintErrorNotSupportedOnPlatform"]))
        << codePanel.sendStatus.toStdString();
}

using PrinterChoiceTest = PrintingPartTest;

// The first printer set up sets an empty new label up for itself without making it a change to
// save or undo; a label with objects records the change as an edit.
TEST_F(PrinterChoiceTest, AnUntouchedLabelTakesThePrinterWithoutBecomingModified)
{
    // Language and resolution are both set, and both must reach the label. The label is still as
    // it was made, without objects, which is the case where taking the printer's settings counts
    // as no change.
    Printing::PrinterProfile profile = LoopbackProfile("Bodega", 9100, "tspl");
    profile.Dpi = 300;
    printing.SetActivePrinter(&profile);
    EXPECT_EQ(label.Document().Printer.LanguageId, "tspl");
    EXPECT_EQ(label.Document().Printer.Dpi, 300);
    EXPECT_FALSE(label.IsDirty());
    EXPECT_FALSE(label.CanUndo());

    // From here on the label has content. Committing the rectangle makes it an edited label, so
    // the next change of printer has to be kept as a step of its own.
    label.Document().Objects.emplace_back(std::make_unique<Core::RectangleObject>());
    label.Commit();
    Printing::PrinterProfile other = LoopbackProfile("Oficina", 9100, "zpl");
    printing.SetActivePrinter(&other);
    EXPECT_EQ(label.Document().Printer.LanguageId, "zpl");
    EXPECT_TRUE(label.IsDirty());
    ASSERT_TRUE(label.CanUndo());
    // One Undo goes back over the change of printer and brings "tspl" back, the language taken
    // while the label was empty. That silent change made no step, so there is nothing behind it to
    // return to "before" it.
    label.Undo();
    EXPECT_EQ(label.Document().Printer.LanguageId, "tspl");
}

using CountersTest = PrintingPartTest;

// Follows two counters through two jobs of three labels. Serie moves by quantity times step: 10 +
// 3 x 2 = 16 after the first job, then 22 after the second. Caja does not remember its last value
// and stays at 5.
TEST_F(CountersTest, OnlyCountersThatRememberStartAfterEachPrintedJob)
{
    auto remembers = std::make_unique<Core::CounterVariable>();
    remembers->Name = "Serie";
    remembers->InitialValue = 10;
    remembers->Step = 2;
    remembers->RememberLastValue = true;
    auto forgets = std::make_unique<Core::CounterVariable>();
    forgets->Name = "Caja";
    forgets->InitialValue = 5;
    label.Document().Variables.emplace_back(std::move(remembers));
    label.Document().Variables.emplace_back(std::move(forgets));
    label.Commit();
    // Read after the commit, so that adding the variables is not counted among the steps that the
    // two jobs make.
    const int steps = label.History().UndoCount();

    Core::PrintJobSettings s;
    s.Quantity = 3;
    const Core::PrintJob job(s);
    printing.RememberCounters(job);
    printing.RememberCounters(job);
    // Variables hold base pointers in the order they were added, hence index 0 for Serie and 1 for
    // Caja. A wrong order would give a failed cast or the other counter's value.
    const auto* serie = dynamic_cast<const Core::CounterVariable*>(label.Document().Variables[0].get());
    const auto* caja = dynamic_cast<const Core::CounterVariable*>(label.Document().Variables[1].get());
    EXPECT_EQ(serie->InitialValue, 22);
    EXPECT_EQ(caja->InitialValue, 5);
    EXPECT_EQ(label.History().UndoCount(), steps + 2) << "one step per job";
    label.Undo();
    // Undo takes back one job, not both, so the value is 16 rather than 10. The variable is
    // fetched from the document again because a pointer taken before an undo can't be relied on
    // after it.
    EXPECT_EQ(dynamic_cast<const Core::CounterVariable*>(label.Document().Variables[0].get())->InitialValue, 16);
}

using PrintFileTest = PrintingPartTest;

TEST_F(PrintFileTest, ThePrintPagesSaveHookAsksForAFileAndAnswersNoneWhenCancelled)
{
    const QString path = Path("etiqueta.zpl");
    // Scripts two save dialogs in order: the first answers with a file, the second has no answer
    // and stands for a cancelled dialog. The hook must turn the second into a null file.
    dialogs.Then("SaveFile", UI::Services::LocalStorageFile::Of(path)).Then("SaveFile");
    UI::Services::StorageFile file = Wait(printing.PickPrintFileAsync("etiqueta", ".zpl"));
    ASSERT_TRUE(file);
    // The suggested name is the name and the extension joined, "etiqueta" + ".zpl". The extension
    // is passed with its dot, so none is added between them.
    EXPECT_EQ(dialogs.calls.back().Picker.SuggestedName, "etiqueta.zpl");
    // Writes through the file handed back and reads the path directly, which shows that the hook
    // returns the file picked in the dialog and that it can be written.
    file->WriteAll("^XA^XZ");
    EXPECT_EQ(Read(path), "^XA^XZ");
    EXPECT_EQ(Wait(printing.PickPrintFileAsync("etiqueta", ".zpl")), nullptr);
}

// The print page as the printing part opens it over the open label.
class PrintPageHostTest : public PrintingPartTest {
protected:
    // Being static, this hides the base's method instead of overriding it, so the base's has to be
    // called by name or its setup would be skipped. Fixtures derived from this one inherit both
    // calls.
    static void SetUpTestSuite()
    {
        PrintHistoryHome();
        PrintingPartTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        // The history is stored outside the fixture. Rows of an earlier test would break the
        // checks that expect exactly one row, so it is emptied before each test.
        PrintingPartTest::SetUp();
        Printing::PrintHistory::Clear();
    }

    // Runs the event loop until the condition holds or the time is up.
    template <class F>
    static bool SpinUntil(F condition, std::chrono::milliseconds limit)
    {
        QElapsedTimer timer;
        timer.start();
        // The condition is asked before the clock, so one that came true during the last round
        // still counts even if the limit has passed. It runs very often: processEvents comes back
        // early when nothing is pending, with 20 ms as its upper bound. Keep conditions cheap.
        while (!condition()) {
            if (timer.elapsed() > limit.count()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // A stored printer on the loopback port, made the active one.
    void UsePrinter(int port)
    {
        // The profile goes into the store because the page offers the stored printers, and the
        // active one is then looked up there by name. Replace drops what the store held, so a test
        // with two printers has to pass both in one call.
        printing.PrinterStore().Replace({LoopbackProfile("Bodega", port, "tspl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
    }

    // A counter that remembers where it stopped, printed in a text.
    Core::CounterVariable* AddSerial()
    {
        auto counter = std::make_unique<Core::CounterVariable>();
        counter->Name = "Serie";
        counter->InitialValue = 7;
        counter->RememberLastValue = true;
        // Taken before the move below, which leaves the unique_ptr empty.
        Core::CounterVariable* raw = counter.get();
        label.Document().Variables.emplace_back(std::move(counter));
        auto* text = static_cast<Core::TextObject*>(Add(Core::NewObjectKind::Text, 5000, 5000, "serie"));
        // The text finds the counter by name, so this has to match the name given above. Without
        // the text, the numbers would not appear in the printed labels.
        text->Source = Core::ValueSource::Variable("Serie");
        text->Width = 20000;
        text->Height = 4000;
        // Commits now, so that an undo count read after this call does not include these
        // additions.
        label.Commit();
        return raw;
    }
};

// Prints twice from one visit to the page. The counter starts at 7 and three labels use 7, 8 and
// 9, so the start becomes 10 in the label and in the page's prompt. The second job uses 10 to 12
// and leaves 13.
TEST_F(PrintPageHostTest, APrintFromThePageReachesThePrinterWholeIsRecordedAndAdvancesTheCounters)
{
    LoopbackPrinter printer;
    UsePrinter(printer.Port());
    Core::CounterVariable* serial = AddSerial();
    Wait(printing.PrintAsync());
    UI::ViewModels::PrintViewModel* page = printing.PrintPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(backstage.showsPrintPage);
    ASSERT_NE(page->Settings().Printer(), nullptr);
    EXPECT_EQ(page->Settings().Printer()->Name, "Bodega");
    page->Settings().SetQuantity(Core::Decimal(3));
    // Taken before the print, because the print moves the counter on and the page would then build
    // other bytes. Compared with what the printer got, it shows that the job is exactly what the
    // page offered.
    const QByteArray bytes = page->SendBytes();
    const int steps = label.History().UndoCount();

    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(printer.NextJob(), bytes);
    const auto history = Printing::PrintHistory::Load();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Requested, 3);
    EXPECT_EQ(history[0].User, "ana");
    EXPECT_EQ(serial->InitialValue, 10) << "the next job starts after the three printed";
    EXPECT_EQ(label.History().UndoCount(), steps + 1);
    ASSERT_EQ(page->Records().Prompts().size(), 1);
    EXPECT_EQ(page->Records().Prompts()[0]->Value(), "10")
        << "the page's start follows, so a second print can't repeat 7..9";

    // Read again after the first job: the page now starts at 10, so these bytes differ from the
    // first ones.
    const QByteArray next = page->SendBytes();
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    const std::optional<QByteArray> second = printer.NextJob();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, next);
    // The quotes are part of the search. They delimit the text in the label's command, so "7"
    // can't be found inside a longer number or a coordinate.
    EXPECT_TRUE(second->contains("\"10\"") && !second->contains("\"7\""));
    EXPECT_EQ(serial->InitialValue, 13) << "three labels again: the page keeps the number set";
}

TEST_F(PrintPageHostTest, LeavingThePageKeepsItsChangesAsOneStepAndMakesThePrinterUsedActive)
{
    LoopbackPrinter printer;
    UsePrinter(printer.Port());
    // Both printers share one loopback port, so a job arrives whichever is chosen and only the
    // name tells them apart. Bodega stays at index 0 and Otra becomes index 1, the indexes used
    // below.
    printing.PrinterStore().Replace(
        {printing.PrinterStore().Printers().At(0), LoopbackProfile("Otra", printer.Port(), "tspl")});
    const int steps = label.History().UndoCount();

    Wait(printing.PrintAsync());
    ASSERT_NE(printing.PrintPage(), nullptr);
    // Chooses the other printer and changes the label's columns, but prints nothing. Leaving must
    // keep the second change as one step and drop the first, because a printer becomes the active
    // one through a job, not by being picked.
    printing.PrintPage()->Settings().SetPrinterIndex(1);
    printing.PrintPage()->Settings().SetRollColumns(Core::Decimal(2));
    backstage.CloseBackstage();
    EXPECT_EQ(printing.PrintPage(), nullptr);
    EXPECT_EQ(label.History().UndoCount(), steps + 1);
    EXPECT_EQ(printing.ActivePrinter()->Name, "Bodega") << "nothing was printed with the other one";
    label.Undo();
    EXPECT_EQ(label.Document().Setup.Grid.Columns, 1);

    // The same choice on a new visit, this time with a print. The quantity is small, so one press
    // sends it; the large jobs further down need a second press to confirm.
    Wait(printing.PrintAsync());
    printing.PrintPage()->Settings().SetPrinterIndex(1);
    Wait(printing.PrintPage()->Send().PrintCommand()->ExecuteAsync());
    ASSERT_TRUE(printer.NextJob().has_value());
    backstage.CloseBackstage();
    EXPECT_EQ(printing.ActivePrinter()->Name, "Otra");
}

// What the page writes into the label is a change of the label the moment it is made, so
// quitting with the page still open asks first; one visit's changes stay one step.
TEST_F(PrintPageHostTest, AChangeOnThePageMarksTheLabelChangedAtOnce)
{
    LoopbackPrinter printer;
    UsePrinter(printer.Port());
    using Page = UI::ViewModels::PrintViewModel;
    struct Case {
        const char* name;
        std::function<void(Page&)> change;
    };
    // Each entry changes one setting that the page writes into the label. A new entry should give
    // a value that a new label does not have already, as otherwise there would be no change to
    // mark.
    const Case cases[] = {
        {"roll columns", [](Page& p) { p.Settings().SetRollColumns(Core::Decimal(3)); }},
        {"column gap", [](Page& p) { p.Settings().SetColumnGap(Core::Decimal(2)); }},
        {"left margin", [](Page& p) { p.Settings().SetLeftMargin(Core::Decimal(1)); }},
        {"speed", [](Page& p) { p.Settings().SetUseSpeed(true); }},
        {"darkness", [](Page& p) { p.Settings().SetUseDarkness(true); }},
        {"fill order", [](Page& p) { p.Settings().SetFillOrderIndex(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one label, so the mark left by the case before is cleared here. Without
        // this, the check after the change would pass whatever the change did.
        label.SetIsDirty(false);
        const int steps = label.History().UndoCount();
        Wait(printing.PrintAsync());
        Page* page = printing.PrintPage();
        ASSERT_NE(page, nullptr);
        ASSERT_FALSE(label.IsDirty()) << "opening the page changes nothing";
        c.change(*page);
        EXPECT_TRUE(label.IsDirty());
        EXPECT_EQ(label.History().UndoCount(), steps + 1);
        // A second change in the same visit. It must join the step already made, so the count
        // stays at steps + 1; in the first case the columns go from 1 to 3 to 2, and one Undo
        // still returns to 1.
        page->Settings().SetRollColumns(Core::Decimal(2));
        backstage.CloseBackstage();
        EXPECT_EQ(label.History().UndoCount(), steps + 1) << "the visit is one step";
        // Undo also prepares the next case, which expects to start from a label with one column.
        label.Undo();
        EXPECT_EQ(label.Document().Setup.Grid.Columns, 1);
    }
}

TEST_F(PrintPageHostTest, AWarningNamingAnObjectSelectsItOnTheDesign)
{
    // A box: its size is its own, where a text's is measured (none wide without fonts).
    Core::LabelObject* outside = Add(Core::NewObjectKind::Rectangle, 500000, 5000, "fuera");
    outside->Width = outside->Height = 3000;
    // The rectangle lies far to the right of the label, at 500000, so that the page has something
    // to warn about. The commit comes before the page is opened, which builds its warnings from
    // the label.
    label.Commit();
    LoopbackPrinter printer;
    UsePrinter(printer.Port());
    Wait(printing.PrintAsync());
    UI::ViewModels::PrintViewModel* page = printing.PrintPage();
    ASSERT_NE(page, nullptr);
    // Starts at -1 so that the check below can tell "no such warning" from row 0. The search goes
    // by object name because other warnings may stand in the list as well.
    int row = -1;
    for (size_t i = 0; i < page->Warnings().Items().size(); ++i)
        if (page->Warnings().Items()[i].ObjectName == "fuera") row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    // The command takes the row of the warning, not the object. It has to find the object from the
    // row, close the backstage and ask the design to select it, and the three checks follow that
    // order.
    page->ShowObjectCommand()->Execute(row);
    EXPECT_FALSE(backstage.showsPrintPage);
    ASSERT_FALSE(selectRequests.empty());
    EXPECT_EQ(selectRequests.back(), Core::ObjectRefs{outside});
}

// The serial numbers of the whole labels a printer got, in the order they came: those of the
// formats that ended, in ZPL "^XZ", in a line language the "PRINT" line. Rest is what follows
// the last format's end.
struct Arrived {
    std::vector<int64_t> Serials;
    QByteArray Rest;
};
// Finds where the last finished label ends and cuts the job there. In a line language it goes back
// from the last "PRINT" line: one without a line break gives indexOf -1, so end becomes -1 + 1 = 0
// and the loop tries the line before. At position 0 it stops by setting last to -1, since a search
// from -1 would start again at the end.
Arrived WholeLabels(const QByteArray& job, const QString& language)
{
    // Stays 0 if no label ended. The serials are then empty and the whole job counts as Rest.
    qsizetype end = 0;
    if (language == "zpl") {
        const qsizetype last = job.lastIndexOf("^XZ");
        // The 3 is the length of "^XZ", so the cut falls just behind it. For "^XA..^XZ^XA.." the
        // first format is counted and the second "^XA.." is left as Rest.
        end = last < 0 ? 0 : last + 3;
    } else {
        // The last "PRINT" line that ended: a reset may cut the one after it.
        for (qsizetype last = job.lastIndexOf("\nPRINT "); last >= 0 && end == 0;
             last = last > 0 ? job.lastIndexOf("\nPRINT ", last - 1) : -1)
            end = job.indexOf('\n', last + 1) + 1;
    }
    Arrived arrived;
    arrived.Rest = job.mid(end);
    // Matches the marks that the test puts round its counter: prefix S, seven digits, suffix S.
    // "S0000012S" gives 12. If the counter's length or marks change there, this pattern must
    // change with them.
    static const QRegularExpression serial(QStringLiteral("S(\\d{7})S"));
    // Searches only up to the cut, so the number of a label that arrived in part is not counted,
    // even if the number itself came through whole.
    for (auto it = serial.globalMatch(QString::fromLatin1(job.left(end))); it.hasNext();)
        arrived.Serials.push_back(it.next().captured(1).toLongLong());
    return arrived;
}

// However a job of a remembered counter fills its pages (one label each, rows of a roll, sheets),
// a cancel ends it after a whole label and a printer that resets cuts it at one: the panel and
// the history count the labels the printer got whole, each label of it once and in order, and a
// printer that takes a cancel command gets it once the job ended, its count then unknown. After
// a reset the counter goes on after all the link took, acknowledged or not, so that no number
// the printer may hold comes again, and the panel says so.
TEST_F(PrintPageHostTest, EveryKindOfJobIsCountedByTheWholeLabelsThePrinterGot)
{
    struct Kind {
        const char* name;
        int32_t columns, rows;
        bool sheet;
    };
    // The kinds put 1, 2 and 12 labels on a page. 9000 is a multiple of each, so a full job would
    // have no page partly filled: 9000 / 12 = 750 sheets.
    const Kind kinds[] = {
        {"one label a page", 1, 1, false},
        {"a roll of two across", 2, 1, false},
        {"a sheet of three by four", 3, 4, true},
    };
    // One counter serves all twelve runs (two languages, three kinds, cancelled or reset) and is
    // not set back between them. Each run therefore notes its own start.
    Core::CounterVariable* serial = AddSerial();
    serial->Source = Core::CounterSource::AlwaysComputer;
    serial->InitialValue = 1;
    // Marked so that each label's number is found in the printer's bytes.
    serial->FixedLength = 7;
    serial->Output.Prefix = serial->Output.Suffix = QStringLiteral("S");
    const Texts& texts = Texts::Current();
    constexpr int Labels = 9000;
    for (const char* language : {"zpl", "tspl"}) {
        for (const Kind& kind : kinds) {
            for (const bool cancel : {true, false}) {
                SCOPED_TRACE(std::string(language) + ", " + kind.name + (cancel ? ", cancelled" : ", reset"));
                Printing::PrintHistory::Clear();
                Core::LabelSetup& setup = label.Document().Setup;
                setup.Width = 30000;
                setup.Height = 15000;
                setup.Grid.Columns = kind.columns;
                setup.Grid.Rows = kind.rows;
                setup.Media = kind.sheet ? Core::MediaKind::Sheet : Core::MediaKind::Roll;
                // The sheet has to hold the grid: 3 labels of 30000 take 90000 of its 100000
                // width, and 4 of 15000 take 60000 of its 70000 height. A roll gets 0 in both,
                // which also clears the sheet size of an earlier run.
                setup.PaperWidth = kind.sheet ? 100000 : 0;
                setup.PaperHeight = kind.sheet ? 70000 : 0;
                label.Commit();
                LoopbackPrinter::Options options;
                // The ZPL printer answers a status query; the other gets an empty answer.
                options.answer = language == QStringLiteral("zpl") ? HostStatus() : QByteArray();
                options.receiveBuffer = 4096;
                options.concurrent = true;
                // Both ways must end the job while it is under way. For a cancel the printer reads
                // slowly, 128 KiB a second, so that labels are still waiting when the cancel
                // comes. For a reset it breaks the link after 200 KiB, less than a job of 9000
                // labels needs.
                if (cancel)
                    options.readRate = 128 * 1024;
                else
                    options.dropAfter = 200 * 1024;
                LoopbackPrinter printer(options);
                printing.PrinterStore().Replace({LoopbackProfile("Bodega", printer.Port(), language, 5)});
                printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
                // The number expected on the first label. It is read before the print, since the
                // job moves it on.
                const int64_t start = serial->InitialValue;

                Wait(printing.PrintAsync());
                UI::ViewModels::PrintViewModel* page = printing.PrintPage();
                ASSERT_NE(page, nullptr);
                page->Settings().SetQuantity(Core::Decimal(Labels));
                // The first press of a large job sends nothing: it only shows the question with
                // the number of labels. The second press, below, starts the job.
                Wait(page->Send().PrintCommand()->ExecuteAsync());
                ASSERT_EQ(page->Send().Status(), texts.Format("PrintConfirmLarge", Labels));
                // Not awaited here, because the test has to act while the job runs. The call runs
                // up to its first wait, so the progress can already be read on the next line.
                QCoro::Task<> print = page->Send().PrintCommand()->ExecuteAsync();
                UI::ViewModels::PrintProgressViewModel* progress = page->Send().Progress();
                ASSERT_NE(progress, nullptr);
                if (cancel) {
                    // Waits until more than 20 labels were read, so the cancel falls in the middle
                    // of a job with labels to count. "S0" picks out the job's link: twelve runs of
                    // at most 9000 labels keep the numbers below 108002, so with seven digits they
                    // begin with 0.
                    ASSERT_TRUE(SpinUntil(
                        [&] {
                            return printer.ReadingWith("S0").count(language == QStringLiteral("zpl") ? "^XZ" : "PRINT ")
                                > 20;
                        },
                        std::chrono::seconds(20)));
                    Wait(progress->CancelAsync());
                }
                // The task is finished through the event loop under a time limit, so a job that
                // hangs fails here instead of blocking the test. The Wait below then takes the
                // result of a task that is already done.
                ASSERT_TRUE(SpinUntil([&] { return print.isReady(); }, std::chrono::seconds(30)));
                Wait(std::move(print));

                // Every connection the printer had: the job's, and what came for a while after it.
                std::vector<LoopbackPrinter::Received> all;
                const auto isJob = [](const LoopbackPrinter::Received& one) { return one.bytes.contains("S0"); };
                // Waits up to 20 s for a link until the job's has been seen, then up to 2 s for
                // each further one. The later links matter because the cancel command comes on a
                // connection of its own, after the job's.
                while (std::optional<LoopbackPrinter::Received> next = printer.NextReceived(
                           std::any_of(all.begin(), all.end(), isJob) ? std::chrono::milliseconds(2000)
                                                                      : std::chrono::milliseconds(20000)))
                    all.push_back(std::move(*next));
                const auto job = std::find_if(all.begin(), all.end(), isJob);
                ASSERT_NE(job, all.end());
                const Arrived arrived = WholeLabels(job->bytes, language);
                const auto whole = static_cast<int32_t>(arrived.Serials.size());
                EXPECT_GT(whole, 0);
                EXPECT_LT(whole, Labels) << "the job ended before its end";
                // The first label must carry start and each next one a number higher, which shows
                // repeats, gaps and wrong order alike. The loop stops at the first mismatch, as
                // one missing label would shift the rest and report thousands of failures.
                for (int32_t i = 0; i < whole; ++i)
                    if (arrived.Serials[static_cast<size_t>(i)] != start + i) {
                        ADD_FAILURE() << "label " << i << " printed " << arrived.Serials[static_cast<size_t>(i)];
                        break;
                    }
                if (cancel) {
                    EXPECT_EQ(arrived.Rest.trimmed(), QByteArray()) << "the job ends inside a label";
                } else {
                    // The loopback printer's bytes end with this mark when it broke the link
                    // itself, so the run is known to have ended by the reset and not by a time-out
                    // or a normal close.
                    EXPECT_TRUE(arrived.Rest.endsWith("<dropped>"));
                }
                EXPECT_EQ(progress->Phase(),
                          cancel ? UI::ViewModels::PrintPhase::Cancelled : UI::ViewModels::PrintPhase::Failed);
                EXPECT_EQ(progress->Printed(), whole);
                // Looks from the job's link onward for a link holding nothing but the ZPL command
                // that cancels all formats. It is expected after a cancel in ZPL; after a reset,
                // or in the other language, it must not appear.
                const bool cleared =
                    std::any_of(job, all.end(), [](const auto& one) { return one.bytes == "~JA\r\n"; });
                EXPECT_EQ(cleared, cancel && language == QStringLiteral("zpl"))
                    << "the printer is told to drop what it holds";
                if (cleared) {
                    // What it dropped of what it held is not known: the figure says sent.
                    EXPECT_EQ(progress->BigText(), texts.Format("PrintLiveSentCount", whole));
                    EXPECT_EQ(progress->SubText(), texts[QStringLiteral("PrintLiveCancelledUnknownSub")]);
                }
                const auto history = Printing::PrintHistory::Load();
                ASSERT_EQ(history.size(), 1u);
                // The history keeps "unknown" apart from a number. After the clearing command the
                // printer may have dropped labels it had received, so the row has no count; in the
                // other runs it has the figure that the panel shows.
                EXPECT_EQ(history[0].Printed, cleared ? std::nullopt : std::optional<int32_t>(progress->Printed()));
                // How far the job moved the counter. With step 1 this is also a number of labels:
                // a start of 1 and a cancel after 240 whole labels leave 241, so used is 240.
                const int64_t used = serial->InitialValue - start;
                if (cancel) {
                    EXPECT_EQ(used, whole) << "the next job starts after the labels that went";
                } else {
                    // The printer stopped reading with this side's queue full: the link took more.
                    EXPECT_GT(used, whole) << "the next job may repeat numbers the printer holds";
                    EXPECT_EQ(progress->CountNote(), texts.Format("PrintSentAtMost", used));
                }
                // Ends the visit, so the next run opens a new page with its own layout and
                // printer.
                backstage.CloseBackstage();
            }
        }
    }
}

// A label bound to a CSV file of many records, saved and opened again, so it starts clean.
class DataBoundPrintTest : public PrintPageHostTest {
protected:
    // Builds the label in memory, then passes it through its file format. The order counts: the
    // CSV file must exist before a page reads it, and the document is replaced near the end, so
    // pointers to objects made before that, such as text, are not used afterwards.
    void SetUp() override
    {
        PrintPageHostTest::SetUp();
        QByteArray csv = "Codigo;Precio\n";
        for (int i = 0; i < 3000; ++i) csv += "C" + QByteArray::number(i) + ";1\n";
        Write(Path("datos.csv"), csv);
        Core::DataSourceBinding binding;
        binding.Provider = Core::DataProviderKind::Csv;
        Core::DataConnection connection;
        connection.FilePath = Path("datos.csv");
        connection.Delimiter = ";";
        binding.Connection = connection;
        binding.Fields = {"Codigo"};
        // The label's own copy of the data holds one old row that is not in the file. A page with
        // 3000 records has therefore read the file and not fallen back on this copy.
        Core::DataSnapshot old;
        old.Columns = QStringList{"Codigo"};
        old.Rows = {QStringList{"viejo"}};
        binding.Snapshot = old;
        label.Document().DataSource = binding;
        auto field = std::make_unique<Core::DatabaseFieldVariable>();
        field->Name = "Codigo";
        field->FieldName = "Codigo";
        label.Document().Variables.emplace_back(std::move(field));
        auto* text = static_cast<Core::TextObject*>(Add(Core::NewObjectKind::Text, 5000, 5000, "codigo"));
        // Ties three things by name: the file's column "Codigo", the variable of that name and
        // this text. Each record then prints its own code, C0 to C2999.
        text->Source = Core::ValueSource::Variable("Codigo");
        label.Commit();
        UsePrinter(printer.Port());
        // Written to its file and opened again, as the user finds it the next day.
        label.SetDocument(Core::TlabSerializer::Deserialize(Core::TlabSerializer::Serialize(label.Document())));
        // If one of these fails, GoogleTest does not run the test's body, so the tests can count
        // on a bound and unchanged label.
        ASSERT_TRUE(data.HasDataSource());
        ASSERT_FALSE(label.IsDirty());
    }

    // Opens the print page and waits for its records.
    UI::ViewModels::PrintViewModel* OpenPage()
    {
        Wait(printing.PrintAsync());
        UI::ViewModels::PrintViewModel* page = printing.PrintPage();
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        QElapsedTimer waited;
        waited.start();
        // Records are loaded while the event loop runs. The wait is for the exact number, as the
        // list may be read while it is still filling; after ten seconds the check below reports
        // how many there were.
        while (page->Records().LoadedRecords().size() != 3000 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(page->Records().LoadedRecords().size(), 3000u);
        return page;
    }

    // The printer that SetUp makes the active one, in TSPL. Tests that need another language or a
    // silent printer create their own and replace the stored profile.
    LoopbackPrinter printer;
};

TEST_F(DataBoundPrintTest, LeavingThePageFreesItsViewModelAndRecords)
{
    // The second round opens a page after one was freed, so it also shows that nothing kept from
    // the first visit hinders or holds the next.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QPointer<UI::ViewModels::PrintViewModel> page = OpenPage();
        ASSERT_TRUE(page);
        // Neither this weak pointer nor the QPointer above keeps its object alive, so both can
        // tell whether something else does.
        std::weak_ptr<const UI::ViewModels::RecordRowList> rows = page->Records().Rows().Source();
        ASSERT_FALSE(rows.expired());
        page->Records().SelectRecordsCommand()->Execute(true);
        backstage.CloseBackstage();
        EXPECT_EQ(printing.PrintPage(), nullptr);
        // Objects given to deleteLater are not freed by a plain processEvents called from here, so
        // their events are sent by name. It is done twice because freeing one object, or the
        // events in between, can schedule others.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull()) << "the page's view model outlives the page";
        EXPECT_TRUE(rows.expired()) << "its records outlive the page";
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define TAREL_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAREL_ADDRESS_SANITIZER
#endif
#endif

// The memory of a large job's records and previews goes back to the system with the page.
TEST_F(DataBoundPrintTest, LeavingAPageOfManyRecordsGivesItsMemoryBack)
{
#if defined(TAREL_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in its quarantine and allocates its own: the resident size "
                    "no longer shows what the program gives back";
#endif
    // Enough records for their memory to stand out from the ordinary changes of a process measured
    // in MiB. The file written by SetUp is replaced before the page is opened; OpenPage can't be
    // used, as it waits for 3000 records.
    constexpr int Rows = 100000;
    QByteArray csv = "Codigo;Precio\n";
    for (int i = 0; i < Rows; ++i) csv += "C" + QByteArray::number(i) + ";1\n";
    Write(Path("datos.csv"), csv);
    // Reads the second field of statm, the resident pages, and turns it into MiB: 25600 pages of
    // 4096 bytes give 100. If the file can't be opened it gives -1, which the check on before
    // below turns into a failure.
    const auto residentMib = [] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly)) return int64_t{-1};
        return int64_t{statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024)};
    };
    const int64_t before = residentMib();
    ASSERT_GT(before, 0);
    Wait(printing.PrintAsync());
    QPointer<UI::ViewModels::PrintViewModel> page = printing.PrintPage();
    ASSERT_TRUE(page);
    QElapsedTimer waited;
    waited.start();
    while (page->Records().LoadedRecords().size() != Rows && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(page->Records().LoadedRecords().size(), size_t(Rows));
    page->Records().SelectRecordsCommand()->Execute(true);
    // Measured with the records loaded and selected, while the page still holds them. The growth
    // from before to here is what leaving the page is judged against.
    const int64_t open = residentMib();
    backstage.CloseBackstage();
    // Runs at least once and up to three times while the page is still there, since one deletion
    // can wait for another.
    for (int i = 0; i < 3 && (!page.isNull() || i == 0); ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.isNull());
    // The rows are freed on a worker, off the window's thread.
    QElapsedTimer freeing;
    freeing.start();
    // Waits until less than half of the growth is left. With 100 MiB before and 180 open, the
    // figure must fall below 140. Half leaves room for memory that the allocator keeps for later
    // use.
    while (residentMib() - before >= (open - before) / 2 && freeing.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const int64_t after = residentMib();
    EXPECT_LT(after - before, (open - before) / 2)
        << "before " << before << " MiB, open " << open << " MiB, after leaving " << after << " MiB";
}

// A job still being sent when the page is left goes on in sight: the host shows it with its cancel,
// the page is let go, a new page shows the job again, and its history row has the time it really
// took. Once it has ended its figure stays in sight until it is closed.
TEST_F(DataBoundPrintTest, AJobBeingSentStaysInSightAndCancellableWhereverTheUserGoes)
{
    // Both runs go the same way up to the end of the pause: page left, opened again, left again.
    // Then one job is resumed to its end and the other is cancelled from outside the page.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled from the status line" : "sent to its end");
        Printing::PrintHistory::Clear();
        QPointer<UI::ViewModels::PrintViewModel> page = OpenPage();
        ASSERT_TRUE(page);
        page->Records().SelectRecordsCommand()->Execute(true);
        Wait(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
        // Detach lets the print run on without waiting for it, so the test can leave the page in
        // the middle of the job.
        UI::ViewModels::Detach(page->Send().PrintCommand()->ExecuteAsync());
        // The job can be deleted while events are processed, so it is held by a QPointer and
        // tested again after each wait. The progress below is part of the job and must not be used
        // once the job is gone.
        QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
        ASSERT_TRUE(job);
        UI::ViewModels::PrintProgressViewModel* progress = &job->Progress();
        ASSERT_EQ(progress->Phase(), UI::ViewModels::PrintPhase::Sending);
        // Pausing right after the start makes the timing certain: a fast loopback printer could
        // otherwise take all 3000 labels before the page is left.
        Wait(progress->PauseAsync());  // the job waits where it is, as a slow printer keeps it

        backstage.CloseBackstage();
        EXPECT_EQ(printing.PrintPage(), nullptr);
        ASSERT_EQ(printing.LiveJob(), job) << "the job is in sight outside the page";
        EXPECT_TRUE(progress->IsOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull()) << "the page goes once its job has all it needs";
        Wait(printing.PrintAsync());
        ASSERT_NE(printing.PrintPage(), nullptr);
        EXPECT_EQ(printing.PrintPage()->Send().Job(), job) << "back on a page, the job's progress shows there";
        // The job is shown in one place at a time. While a page shows it, LiveJob is null; closing
        // that page below hands it back to the window. The page offers no second print meanwhile.
        EXPECT_EQ(printing.LiveJob(), nullptr);
        EXPECT_FALSE(printing.PrintPage()->Send().PrintCommand()->CanExecute());
        backstage.CloseBackstage();
        ASSERT_EQ(printing.LiveJob(), job);

        QElapsedTimer away;
        // Lets 1.5 s pass with the job paused and no page open. The history's time below must
        // include it, which shows that the time runs to the job's real end.
        away.start();
        while (away.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (cancel) {
            ASSERT_TRUE(progress->CancelCommand()->CanExecute());
            Wait(progress->CancelCommand()->ExecuteAsync());
        } else {
            Wait(progress->ResumeAsync());
        }
        QElapsedTimer waited;
        waited.start();
        while (job && !job->HasEnded() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(job);
        ASSERT_TRUE(job->HasEnded());
        const auto history = Printing::PrintHistory::Load();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, cancel ? Printing::PrintOutcome::Cancelled : Printing::PrintOutcome::Sent);
        EXPECT_GE(history[0].Seconds, 1.5) << "the time the job took, not the time until the page was left";
        if (!cancel) {
            EXPECT_TRUE(printer.NextJob().has_value());
        } else {
            // The job was paused at its very start and cancelled from there, so it ends with 0 of
            // 3000 labels.
            EXPECT_EQ(progress->BigText(), Texts::Current().Format("PrintLiveCount", 0, 3000));
        }
        EXPECT_EQ(printing.LiveJob(), job) << "the end stays in sight with its figure";
        // Closing the ended job's progress is what lets it go: LiveJob is null at once, and the
        // object itself is freed by the deferred delete below. After that, progress points to
        // nothing.
        progress->CloseCommand()->Execute();
        EXPECT_EQ(printing.LiveJob(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(job.isNull()) << "a job whose end was seen goes";
    }
}

// A job is the window's from the press that starts it: while a printer that never answers is
// asked for its state, the page may be left and come back, the job stays in sight with its
// cancel, and a cancel then sends nothing.
TEST_F(DataBoundPrintTest, AJobLeftWhileThePrinterIsCheckedStaysInSightAndItsCancelSendsNothing)
{
    // Accepts a link but has no answer set, so the ZPL status query stays open and the job stays
    // in its checking stage long enough for the page to be left and opened again.
    LoopbackPrinter silent;
    printing.PrinterStore().Replace({LoopbackProfile("Bodega", silent.Port(), "zpl")});
    printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
    UI::ViewModels::PrintViewModel* page = OpenPage();
    ASSERT_NE(page, nullptr);
    page->Records().SelectRecordsCommand()->Execute(true);
    Wait(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
    UI::ViewModels::Detach(page->Send().PrintCommand()->ExecuteAsync());
    QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Stage(), UI::ViewModels::JobStage::Checking);
    EXPECT_EQ(job->Progress().Header(), Texts::Current()["PrinterStatusChecking"]);
    EXPECT_EQ(page->Send().Status(), Texts::Current()["PrinterStatusChecking"]) << "the page says it checks";
    EXPECT_TRUE(job->Progress().CancelCommand()->CanExecute()) << "the page offers Cancel while it checks";

    backstage.CloseBackstage();
    ASSERT_EQ(printing.LiveJob(), job) << "the job is in sight while the printer is checked";
    Wait(printing.PrintAsync());
    ASSERT_NE(printing.PrintPage(), nullptr);
    EXPECT_EQ(printing.PrintPage()->Send().Job(), job) << "Ctrl+P comes back to the job";
    backstage.CloseBackstage();
    ASSERT_EQ(printing.LiveJob(), job);

    // The cancel is given while the query is still unanswered. The job has to end here and now,
    // without waiting for the printer.
    Wait(job->Progress().CancelCommand()->ExecuteAsync());
    EXPECT_TRUE(job->HasEnded());
    EXPECT_EQ(job->Progress().Phase(), UI::ViewModels::PrintPhase::Cancelled);
    // Past the check's time-out nothing goes either.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 4000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(silent.Connections(), 1) << "only the status query reached the printer";
    const auto history = Printing::PrintHistory::Load();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, Printing::PrintOutcome::Cancelled);
    // A known 0, not an unknown count: the job ended before its labels were sent, so there is
    // nothing the printer could hold.
    EXPECT_EQ(history[0].Printed, 0);
    // Runs the pending deletions first, so the check that follows would notice if the ended job
    // had been given up among them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(printing.LiveJob(), job) << "its end stays in sight until it is closed";
}

// A page left while its job is checked goes at once: the job took all it needs at the press, and
// goes on to print every label of it.
TEST_F(DataBoundPrintTest, APageLeftWhileItsJobIsCheckedGoesAtOnceAndTheJobStillPrintsWhole)
{
    // The same silent printer as in the test before, but without a cancel. The check runs out
    // unanswered, and the job must then be sent all the same, with its page long gone.
    LoopbackPrinter silent;
    printing.PrinterStore().Replace({LoopbackProfile("Bodega", silent.Port(), "zpl")});
    printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
    QPointer<UI::ViewModels::PrintViewModel> page = OpenPage();
    ASSERT_TRUE(page);
    page->Records().SelectRecordsCommand()->Execute(true);
    Wait(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
    UI::ViewModels::Detach(page->Send().PrintCommand()->ExecuteAsync());
    QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
    ASSERT_TRUE(job);
    ASSERT_EQ(job->Stage(), UI::ViewModels::JobStage::Checking);

    backstage.CloseBackstage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull()) << "the left page was kept while its job was checked";
    ASSERT_EQ(printing.LiveJob(), job);

    std::optional<QByteArray> sent;
    // The timer is declared in the loop and is not valid until started, so the first pass gets in
    // on that and starts it. Later passes are bound to 20 s.
    for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 20000;) {
        if (!waited.isValid()) waited.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asks without waiting, because the job needs this thread's event loop to go on. Links
        // without "^XZ", such as the status query's, are taken off the queue and skipped.
        if (std::optional<QByteArray> next = silent.NextJob(std::chrono::milliseconds(0));
            next && next->contains("^XZ")) {
            sent = std::move(next);
            break;
        }
    }
    ASSERT_TRUE(sent.has_value()) << "the job never reached the printer";
    // One finished format for each record, and the last record's code among them. The job took its
    // data with it when the page went.
    EXPECT_EQ(sent->count("^XZ"), 3000);
    EXPECT_TRUE(sent->contains("C2999"));
    ASSERT_TRUE(job);
    EXPECT_NE(job->Progress().Phase(), UI::ViewModels::PrintPhase::Failed);
}

// A job wholly sent and followed on a printer that answers for its labels goes on being followed
// once its page is left, and is recorded once, as done, when the printer says it is.
TEST_F(DataBoundPrintTest, AJobFollowedWhenItsPageIsLeftIsRecordedAtItsRealEnd)
{
    // Builds the three lines of a ZPL host status reply, where the argument is the number of
    // labels still to print. The literals are joined with + on purpose: written as one, the digits
    // after \x02 would be read as part of the escape.
    const auto answer = [](const char* remaining) {
        return QByteArray("\x02") + "030,0,0,1245,000,0,0,0,000,0,0,0" + "\x03\r\n\x02" + "000,0,0,0,0,2,4,0,"
            + remaining + ",1,000" + "\x03\r\n\x02" + "1234,0\x03\r\n";
    };
    // Reports 60 labels remaining, so the job is wholly sent but not yet printed. That keeps it in
    // the watching stage until the answer is changed below.
    LoopbackPrinter zpl({.answer = answer("00000060"), .concurrent = true});
    printing.PrinterStore().Replace({LoopbackProfile("Bodega", zpl.Port(), "zpl")});
    printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
    UI::ViewModels::PrintViewModel* page = OpenPage();
    ASSERT_NE(page, nullptr);
    page->Records().SelectRecordsCommand()->Execute(true);
    Wait(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
    UI::ViewModels::Detach(page->Send().PrintCommand()->ExecuteAsync());
    QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
    ASSERT_TRUE(job);
    QElapsedTimer waited;
    waited.start();
    // Waits for the watching stage but also stops if the job ends or goes, so a job that skipped
    // the stage fails at the checks below at once instead of after 20 s.
    while (job && job->Stage() != UI::ViewModels::JobStage::Watching && !job->HasEnded() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(job);
    ASSERT_EQ(job->Stage(), UI::ViewModels::JobStage::Watching);

    backstage.CloseBackstage();
    ASSERT_EQ(printing.LiveJob(), job) << "the job followed is in sight outside the page";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Printing::PrintHistory::Load().empty()) << "leaving records nothing while the job goes on";

    // From now on the printer reports no labels remaining. The job sees this the next time it
    // asks, and only then may it end and write its single history row.
    zpl.SetAnswer(answer("00000000"));
    waited.restart();
    while (job && !job->HasEnded() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(job && job->HasEnded());
    const auto history = Printing::PrintHistory::Load();
    ASSERT_EQ(history.size(), 1u);
    // Completed, not Sent: the printer itself confirmed the end. In the TSPL test above, the same
    // kind of job, sent without such an answer, is recorded as Sent.
    EXPECT_EQ(history[0].Outcome, Printing::PrintOutcome::Completed);
    EXPECT_EQ(history[0].Printed, 3000);
}

// While a job no page shows goes, the status line names the printer it goes to, not the active
// one; once it has ended, the active one again.
// The printer a job goes to is the window's from its press: the status line, the next page and
// the next run name it, also once the job ended with its page left.
TEST_F(DataBoundPrintTest, TheJobsPrinterStaysTheWindowsOnceItsPageWasLeft)
{
    // The active printer at the start, which must get nothing. The job goes to Bodega on the
    // fixture's own printer, so a job sent to the wrong one would show in the connection count at
    // the end.
    LoopbackPrinter counter;
    printing.PrinterStore().Replace(
        {LoopbackProfile("Bodega", printer.Port(), "tspl"), LoopbackProfile("Mostrador", counter.Port(), "tspl")});
    printing.SetActivePrinter(printing.PrinterStore().Find("Mostrador"));
    UI::ViewModels::PrintViewModel* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // The printer is picked from the page's own list and passed by address, so the reference has
    // to be to that list and not to a copy.
    UI::Services::PrinterCollection& choices = page->Settings().Printers();
    for (qsizetype i = 0; i < choices.Count(); ++i)
        if (choices.At(i).Name == "Bodega") page->Settings().SetPrinter(&choices.At(i));
    ASSERT_EQ(page->Settings().Printer()->Name, "Bodega");
    page->Records().SelectRecordsCommand()->Execute(true);
    Wait(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
    UI::ViewModels::Detach(page->Send().PrintCommand()->ExecuteAsync());
    QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
    ASSERT_TRUE(job);
    // Holds the job so that it is surely still going while the names are compared, first with the
    // page open and then with it closed.
    Wait(job->Progress().PauseAsync());
    EXPECT_EQ(printing.ShownPrinterName(), "Bodega");

    backstage.CloseBackstage();
    ASSERT_EQ(printing.LiveJob(), job);
    EXPECT_EQ(printing.ShownPrinterName(), "Bodega");
    Wait(job->Progress().ResumeAsync());
    QElapsedTimer waited;
    waited.start();
    while (job && !job->HasEnded() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(job && job->HasEnded());
    EXPECT_TRUE(printer.NextJob().has_value());
    // Asked once the job has ended: the name, the active printer, the saved setting and the next
    // page must agree, though Mostrador was active when the page was opened.
    EXPECT_EQ(printing.ShownPrinterName(), "Bodega") << "the end of the job gives the window no other printer";
    ASSERT_TRUE(printing.ActivePrinter());
    EXPECT_EQ(printing.ActivePrinter()->Name, "Bodega");
    EXPECT_EQ(settings.LastPrinter, "Bodega") << "the next run starts with it";
    Wait(printing.PrintAsync());
    ASSERT_NE(printing.PrintPage(), nullptr);
    ASSERT_NE(printing.PrintPage()->Settings().Printer(), nullptr);
    EXPECT_EQ(printing.PrintPage()->Settings().Printer()->Name, "Bodega") << "the next print goes where the last did";
    EXPECT_EQ(counter.Connections(), 0);
}

TEST_F(DataBoundPrintTest, OpeningThePageOrAFailedRefreshLeavesTheLabelUnchanged)
{
    // Opening the page reads all 3000 records, while the label's stored copy has one old row.
    // Loading must not write the new rows into the label, or just looking at the page would ask
    // the user to save.
    ASSERT_NE(OpenPage(), nullptr);
    backstage.CloseBackstage();
    EXPECT_FALSE(label.IsDirty()) << "the page changed nothing";

    // Without its file the refresh has to fail. The message box is scripted beforehand, as the
    // refresh waits for its answer.
    QFile::remove(Path("datos.csv"));
    dialogs.Then("ShowMessage");
    Wait(data.RefreshDataCopyAsync());
    EXPECT_EQ(dialogs.calls.back().Kind, "ShowMessage");
    EXPECT_FALSE(label.IsDirty()) << "a failed refresh changed nothing";
}

TEST_F(DataBoundPrintTest, AFailedRefreshThenThePageLeavesTheLabelUnchanged)
{
    QFile::remove(Path("datos.csv"));
    dialogs.Then("ShowMessage");
    Wait(data.RefreshDataCopyAsync());
    ASSERT_EQ(dialogs.calls.back().Kind, "ShowMessage");
    ASSERT_FALSE(label.IsDirty());
    Wait(printing.PrintAsync());
    UI::ViewModels::PrintViewModel* page = printing.PrintPage();
    ASSERT_NE(page, nullptr);
    QElapsedTimer waited;
    waited.start();
    // Waits for the loading to end, whatever it brings. OpenPage would be wrong here, as it
    // expects 3000 records and the file is gone.
    while (page->Records().IsLoadingRecords() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    backstage.CloseBackstage();
    EXPECT_FALSE(label.IsDirty()) << "nothing was changed";
}

// The serial numbers that reached the printer, in order: one a label, each label whole.
std::vector<int> SerialsIn(const QByteArray& bytes)
{
    std::vector<int> serials;
    // Takes only fields made of digits alone, from "^FD" to "^FS", so "^FD100001^FS" gives 100001
    // and a field with letters is passed over.
    static const QRegularExpression field(QStringLiteral("\\^FD(\\d+)\\^FS"));
    for (auto match = field.globalMatch(QString::fromLatin1(bytes)); match.hasNext();)
        serials.push_back(match.next().captured(1).toInt());
    return serials;
}

// A job keeps the label it was started on: whatever the window holds when it ends, the next
// start goes to that label's file, and a run that ends stops the job at a label's end first.
TEST_F(PrintPageHostTest, AJobWritesItsCountersToItsOwnLabelWhateverTheWindowHoldsWhenItEnds)
{
    enum class Meanwhile { OtherLabelOpened, RunEnded };
    for (const Meanwhile meanwhile : {Meanwhile::OtherLabelOpened, Meanwhile::RunEnded}) {
        SCOPED_TRACE(meanwhile == Meanwhile::RunEnded ? "the run ended" : "another label opened");
        Printing::PrintHistory::Clear();
        // Starts each round from an empty label, so the second does not carry the counter of the
        // first, and index 0 of the stored variables is this round's.
        label.SetDocument(Core::LabelDocument());
        LoopbackPrinter::Options slow;
        // At 50000 bytes a second the 5000 labels take long enough for the window to change its
        // label, or the run to end, while the job is being sent.
        slow.readRate = 50000;
        slow.receiveBuffer = 4096;
        slow.answer = HostStatus();
        LoopbackPrinter printer(slow);
        printing.PrinterStore().Replace({LoopbackProfile("Bodega", printer.Port(), "zpl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
        Core::CounterVariable* serial = AddSerial();
        serial->Source = Core::CounterSource::AlwaysComputer;
        serial->InitialValue = 100001;
        label.Commit();
        // The label is stored and given to the printing part as its open file, then marked as
        // saved. This is the file the job must write its next start to, and the clean mark lets
        // the test see a change made to the wrong label.
        const QString path = Path("serie.tlab");
        Write(path, Core::TlabSerializer::Serialize(label.Document()));
        labelFile = UI::Services::LocalStorageFile::Of(path);
        label.MarkSaved();

        Wait(printing.PrintAsync());
        UI::ViewModels::PrintViewModel* page = printing.PrintPage();
        ASSERT_NE(page, nullptr);
        page->Settings().SetQuantity(Core::Decimal(5000));
        Wait(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
        UI::ViewModels::Detach(page->Send().PrintCommand()->ExecuteAsync());
        QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
        ASSERT_TRUE(job);
        // Waits until the job is being sent and over 2000 bytes of it were read. Before that the
        // printer is only being checked, and the round would test something else.
        ASSERT_TRUE(SpinUntil([&] { return printing.IsPrinting() && printer.ReadingWith("^XA").size() > 2000; },
                              std::chrono::seconds(10)));
        backstage.CloseBackstage();

        if (meanwhile == Meanwhile::OtherLabelOpened) {
            // The window now holds an empty label, and the job's own label is no longer open. The
            // job must have kept what it needs to find its file.
            label.SetDocument(Core::LabelDocument());
            ASSERT_TRUE(SpinUntil([&] { return job && job->HasEnded(); }, std::chrono::seconds(60)));
        } else {
            // Ends the jobs as the window does when the program quits, with ten seconds for them
            // to stop. The job is then no longer busy; how it ended is read from the history.
            printing.EndJobs(std::chrono::seconds(10));
            ASSERT_TRUE(job && !job->IsBusy()) << "the job stopped within the time";
        }
        // The printer's links in the order they ended: its state asked, the job, what followed it.
        const auto next = [&printer](const char* holding) {
            // Takes links in order and throws away those without the text asked for. What is
            // skipped can't be asked for later, so the job ("^XA") has to be looked up before the
            // command that follows it ("~JA").
            for (std::optional<QByteArray> link; (link = printer.NextJob(std::chrono::seconds(10)));)
                if (link->contains(holding)) return link;
            return std::optional<QByteArray>();
        };
        const std::optional<QByteArray> bytes = next("^XA");
        ASSERT_TRUE(bytes.has_value());
        const std::vector<int> serials = SerialsIn(*bytes);
        ASSERT_FALSE(serials.empty());
        EXPECT_TRUE(bytes->trimmed().endsWith("^XZ")) << "the job ends with a whole label";
        // Stops at the first wrong number. The first label has 100001, and each one after it is
        // one higher.
        for (size_t i = 0; i < serials.size(); ++i) ASSERT_EQ(serials[i], 100001 + static_cast<int>(i));
        const auto history = Printing::PrintHistory::Load();
        ASSERT_EQ(history.size(), 1u);
        if (meanwhile == Meanwhile::RunEnded) {
            EXPECT_EQ(history[0].Outcome, Printing::PrintOutcome::Cancelled);
            EXPECT_LT(serials.size(), 5000u);
            EXPECT_TRUE(next("~JA").has_value()) << "the printer is told to drop what it holds";
        } else {
            EXPECT_EQ(serials.size(), 5000u);
        }
        EXPECT_FALSE(label.IsDirty()) << "the label open now is not the job's";
        // Read back from the file, not from the window. After the full job the start is 100001 +
        // 5000 = 105001; after a run that ended early it is 100001 plus the labels that went.
        const Core::LabelDocument stored = Core::TlabSerializer::Deserialize(Read(path));
        ASSERT_EQ(stored.Variables.size(), 1u);
        EXPECT_EQ(dynamic_cast<const Core::CounterVariable&>(*stored.Variables[0]).InitialValue,
                  100001 + static_cast<int64_t>(serials.size()))
            << "the next start follows the last number that left";
        printing.FinishPrint();
    }
}

// The code panel's label uses its counters' numbers as a job's labels do: each send advances
// them, and none goes while a job of the label is still using the numbers the panel shows.
TEST_F(PrintPageHostTest, ACodePanelSendCountsOnTheCountersAndWaitsForAJobUsingThem)
{
    LoopbackPrinter::Options slow;
    // Slow enough for the job of 3000 labels to be still going when the panel's send is tried
    // beside it.
    slow.readRate = 20000;
    slow.receiveBuffer = 4096;
    LoopbackPrinter printer(slow);
    UsePrinter(printer.Port());
    Core::CounterVariable* serial = AddSerial();
    codePanel.bytes = "SIZE 50 mm,30 mm\r\nPRINT 1\r\n";
    label.NotifyState();
    UI::ViewModels::AsyncCommand* send = printing.SendToPrinterCommand();
    ASSERT_TRUE(send->CanExecute());
    // Two sends in a row through the command, as two presses would make. The counter goes from 7
    // to 9, one number for each label sent, though the panel's bytes here are fixed and do not
    // show it.
    Wait(send->ExecuteAsync());
    Wait(send->ExecuteAsync());
    EXPECT_FALSE(codePanel.sendIsError) << codePanel.sendStatus.toStdString();
    EXPECT_EQ(serial->InitialValue, 9) << "two labels sent, two numbers used";
    // Takes both sends off the printer's queue, which also shows that both arrived.
    ASSERT_TRUE(printer.NextJob().has_value());
    ASSERT_TRUE(printer.NextJob().has_value());

    Wait(printing.PrintAsync());
    UI::ViewModels::PrintViewModel* page = printing.PrintPage();
    ASSERT_NE(page, nullptr);
    page->Settings().SetQuantity(Core::Decimal(3000));
    Wait(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
    UI::ViewModels::Detach(page->Send().PrintCommand()->ExecuteAsync());
    QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->IsBusy());
    // Counted while the job is busy. The refused send must add no link, because its label would
    // carry a number that the job is using as well.
    const int links = printer.Connections();
    Wait(send->ExecuteAsync());
    EXPECT_TRUE(codePanel.sendIsError);
    EXPECT_EQ(codePanel.sendStatus, Texts::Current().Format("SendWhileCounting", "Bodega"));
    EXPECT_EQ(printer.Connections(), links) << "nothing went beside the job";

    ASSERT_TRUE(SpinUntil([&] { return job && !job->IsBusy(); }, std::chrono::seconds(60)));
    // The job took 3000 numbers from 9 on, so the next is 3009. The refused send used none. The
    // send below works again and takes one, leaving 3010.
    EXPECT_EQ(serial->InitialValue, 3009);
    Wait(send->ExecuteAsync());
    EXPECT_FALSE(codePanel.sendIsError) << codePanel.sendStatus.toStdString();
    EXPECT_EQ(serial->InitialValue, 3010);
}

// A job stopping on its way ends at the next label's end: Pause is not offered meanwhile, a press
// of it holds nothing, and the job's log says Cancel was asked.
TEST_F(PrintPageHostTest, AStoppingJobOffersNoPauseAndLogsItsCancel)
{
    LoopbackPrinter::Options slow;
    // A slow printer leaves time between the cancel and the end of the label being sent, and the
    // stopping stage can be seen only in that time.
    slow.readRate = 20000;
    slow.receiveBuffer = 4096;
    LoopbackPrinter printer(slow);
    UsePrinter(printer.Port());
    AddSerial();
    Wait(printing.PrintAsync());
    UI::ViewModels::PrintViewModel* page = printing.PrintPage();
    ASSERT_NE(page, nullptr);
    page->Settings().SetQuantity(Core::Decimal(5000));
    Wait(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
    UI::ViewModels::Detach(page->Send().PrintCommand()->ExecuteAsync());
    QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
    ASSERT_TRUE(job);
    // Waits until over 2000 bytes of the job have been read, so the cancel meets a job that is
    // really on its way and can't simply end it at once.
    ASSERT_TRUE(SpinUntil([&] { return printer.ReadingWith("CLS").size() > 2000; }, std::chrono::seconds(10)));
    UI::ViewModels::PrintProgressViewModel& progress = job->Progress();
    // The command returns once the stop has been asked for, not when the job has ended. The stage
    // is checked straight after it, before more events are processed.
    Wait(progress.CancelCommand()->ExecuteAsync());
    ASSERT_EQ(job->Stage(), UI::ViewModels::JobStage::Stopping);
    EXPECT_FALSE(progress.PauseCommand()->CanExecute());
    // Calls the method itself, past the disabled command, as a press already on its way would. The
    // job must ignore it: if it paused here, it would not come to its end below.
    Wait(progress.PauseAsync());
    EXPECT_NE(progress.Header(), Texts::Current()["PrintLivePausedHeader"]);
    ASSERT_TRUE(SpinUntil([&] { return job && job->HasEnded(); }, std::chrono::seconds(30)));
    EXPECT_EQ(progress.Phase(), UI::ViewModels::PrintPhase::Cancelled);
    const QStringList& log = progress.Log();
    // Compares the end of the line only, since a log line may have something before its text. The
    // whole log is printed if the line is missing.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
        return line.endsWith(Texts::Current()["PrintLiveLogCancelRequested"]);
    })) << log.join(" | ").toStdString();
}

TEST_F(PrintPageHostTest, WithoutAHostNoPageIsOpened)
{
    // With no host attached, PrintAsync must still finish, or Wait would not return, and it must
    // leave no page behind.
    attached = false;
    Wait(printing.PrintAsync());
    EXPECT_EQ(printing.PrintPage(), nullptr);
}

}  // namespace
