/*
 * Drives the main window's view model through its print page, quit question, update offer and file
 * commands, with a loopback printer and scripted dialogs in place of real ones. Answers are queued
 * with dialogs.Then() before the call that asks for them, and dialogs.calls is read afterwards to
 * see what was asked. Wait() runs a task to its end, while commands that return no task are
 * followed by polling with qWaitFor. The label sits in the window's Controller(), whose dirty flag
 * and undo count show whether an operation touched it.
 */
#include "PrintLabelFixture.h"
#include "ViewModelFixture.h"

#include "core/editing/ObjectFactory.h"
#include "core/model/TlabSerializer.h"
#include "printing/PrintHistory.h"
#include "support/LoopbackPrinter.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/viewmodels/print/SentJob.h"

#include <QPointer>

#include <QTest>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using UI::ViewModels::MainViewModel;
using UI::ViewModels::SaveChoice;
using UI::ViewModels::UpdateOffer;

namespace {

using BackstageTest = MainViewModelTest;

// The store page shows the label as stored; the label takes that mode only once its format went.
TEST_F(BackstageTest, StoreChangesTheLabelOnlyOnceItsFormatWasStored)
{
    LoopbackPrinter printer;
    UI::ViewModels::PrintingViewModel& printing = vm->Printing();
    printing.PrinterStore().Replace({LoopbackProfile("Bodega", printer.Port(), "zpl")});
    printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
    vm->Controller().Document().Objects.emplace_back(Core::ObjectFactory::Create(
        Core::NewObjectKind::Text, 2000, 2000, QStringLiteral("Titulo"), QStringLiteral("Hola")));
    // The text object was added straight to the document, so the label is taken as saved here.
    // Without this step the checks for a label that is not dirty and has no undo steps would see
    // the test's own setup.
    vm->Controller().AcceptAsBaseline();
    const QByteArray before = Core::TlabSerializer::Serialize(vm->Controller().Document());

    Wait(vm->StoreLabelAsync());
    ASSERT_NE(printing.PrintPage(), nullptr);
    EXPECT_TRUE(printing.PrintPage()->IsStorageMode()) << "the page compiles the stored form";
    EXPECT_FALSE(vm->Controller().IsDirty());
    // The first round closes the page without sending anything. Comparing the serialized bytes as
    // well as the flags catches a storage mode that was set and then only partly put back.
    vm->CloseBackstage();
    EXPECT_EQ(printing.PrintPage(), nullptr);
    EXPECT_FALSE(vm->Controller().Document().Storage.Enabled);
    EXPECT_FALSE(vm->Controller().IsDirty()) << "left without storing: the label as it was";
    EXPECT_EQ(vm->Controller().History().UndoCount(), 0);
    EXPECT_EQ(Core::TlabSerializer::Serialize(vm->Controller().Document()), before);

    Wait(vm->StoreLabelAsync());
    ASSERT_NE(printing.PrintPage(), nullptr);
    // In the second round the format really goes to the printer. ^DF is the ZPL command that
    // stores a format, so finding it in the received job tells a stored format from an ordinary
    // print.
    Wait(printing.PrintPage()->Send().StoreFormatCommand()->ExecuteAsync());
    const std::optional<QByteArray> stored = printer.NextJob();
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->contains("^DF")) << stored->toStdString();
    vm->CloseBackstage();
    // The storage mode reaches the label as one undoable step, so the user can take it back and is
    // asked to save it.
    EXPECT_TRUE(vm->Controller().Document().Storage.Enabled);
    EXPECT_TRUE(vm->Controller().IsDirty());
    EXPECT_EQ(vm->Controller().History().UndoCount(), 1);
}

// Quitting while a job goes asks first: waiting lets the job end whole, stopping ends it as
// Cancel does, and staying leaves it going; the save question follows with the job's counters.
TEST_F(BackstageTest, QuittingWhileAJobGoesAsksAndActsOnTheAnswer)
{
    using UI::ViewModels::QuitChoice;
    struct Case {
        const char* name;
        QuitChoice choice;
        bool quits;
        Printing::PrintOutcome outcome;
    };
    const Case cases[] = {
        {"wait for the job", QuitChoice::Wait, true, Printing::PrintOutcome::Sent},
        {"stop the job", QuitChoice::Stop, true, Printing::PrintOutcome::Cancelled},
        {"stay", QuitChoice::Stay, false, Printing::PrintOutcome::Sent},
    };
    PrintHistoryHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The history outlives one pass of the loop, and the check below expects exactly one
        // record, the one from this case.
        Printing::PrintHistory::Clear();
        LoopbackPrinter::Options slow;
        // A limited read rate and a small receive buffer keep the 8000 labels in transit long
        // enough for the quit question to come up in the middle of the job.
        slow.readRate = 100000;
        slow.receiveBuffer = 4096;
        LoopbackPrinter printer(slow);
        UI::ViewModels::PrintingViewModel& printing = vm->Printing();
        printing.PrinterStore().Replace({LoopbackProfile("Bodega", printer.Port(), "tspl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
        auto counter = std::make_unique<Core::CounterVariable>();
        counter->Name = QStringLiteral("Serie");
        counter->RememberLastValue = true;
        Core::LabelDocument label;
        label.Variables.emplace_back(std::move(counter));
        label.Objects.emplace_back(Core::ObjectFactory::Create(Core::NewObjectKind::Text, 2000, 2000,
                                                               QStringLiteral("Numero"), QStringLiteral("0")));
        static_cast<Core::TextObject&>(*label.Objects.back()).Source = Core::ValueSource::Variable("Serie");
        // Each case gets a new label, so the counter starts again from its default and the sum at
        // the end of the loop holds for every case.
        vm->Controller().SetDocument(std::move(label));

        Wait(printing.PrintAsync());
        ASSERT_NE(printing.PrintPage(), nullptr);
        UI::ViewModels::PrintSendViewModel& send = printing.PrintPage()->Send();
        printing.PrintPage()->Settings().SetQuantity(Core::Decimal(8000));
        Wait(send.PrintCommand()->ExecuteAsync());  // the size is confirmed
        // The run before this one stops at the size confirmation, so this is the one that prints.
        // It is detached because waiting for it would last until the job's end, and quitting has
        // to be tried while it is going.
        UI::ViewModels::Detach(send.PrintCommand()->ExecuteAsync());
        // A QPointer turns null if the job is destroyed, so the later checks can test it before
        // using it.
        QPointer<UI::ViewModels::SentJob> job = send.Job();
        ASSERT_TRUE(job && printing.IsPrinting());
        // Quitting before the printer has read part of the job would not test an interrupted one,
        // so this waits up to ten seconds for enough of it to arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer.ReadingWith("CLS").size() > 2000; }, 10000)) << "nothing went";

        dialogs.Then("AskQuitWhilePrinting", c.choice);
        // The save question is scripted for the quitting cases alone, since staying ends the
        // attempt before it is reached.
        if (c.quits) dialogs.Then("AskSaveChanges", UI::ViewModels::SaveChoice::Discard);
        EXPECT_EQ(Wait(vm->ConfirmQuitAsync()), c.quits);
        // The quit question has to be the first dialog, and it names the printer that is busy. The
        // calls are then cleared so that front() belongs to the next case on the next pass.
        EXPECT_EQ(dialogs.calls.front().Arguments, QStringList{"Bodega"});
        dialogs.calls.clear();
        if (!c.quits) {
            EXPECT_TRUE(job && job->IsBusy()) << "the job goes on";
            // The printer is local to the loop body, so the surviving job is cancelled and waited
            // for before the printer goes out of scope.
            Wait(job->Progress().CancelAsync());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !printing.IsPrinting(); }, 30000));
            vm->CloseBackstage();
            continue;
        }
        EXPECT_FALSE(printing.IsPrinting());
        const auto history = Printing::PrintHistory::Load();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, c.outcome);
        const auto& serie = dynamic_cast<const Core::CounterVariable&>(*vm->Controller().Document().Variables[0]);
        // A job sent whole moves the counter from 1 to 8001. A stopped one moves it by the labels
        // recorded as printed, so 2500 printed would give 2501. Printed is dereferenced just in
        // the cancelled case. The Discard answer does not take the new value out of the document
        // in memory.
        EXPECT_EQ(serie.InitialValue, 1 + (c.outcome == Printing::PrintOutcome::Sent ? 8000 : *history[0].Printed))
            << "the save question covers the job's counters";
        vm->CloseBackstage();
    }
}

// The three offers run in order on one window: none, a mandatory one that is declined, and an
// optional one that is accepted. Each leaves the count of opened about windows for the next to
// build on.
TEST_F(BackstageTest, UpdateOfferNamesBothVersionsAndAcceptingOpensAbout)
{
    Wait(vm->OfferUpdateAsync());
    EXPECT_TRUE(dialogs.calls.empty()) << "no update, no question";

    // The flag marks the update as mandatory, which brings in the sentence that the running
    // version is no longer accepted. Even so the question can be declined, and then nothing is
    // left pending.
    updateOffer = UpdateOffer{"2.0.0", true};
    dialogs.Then("Confirm", false);
    Wait(vm->OfferUpdateAsync());
    ASSERT_EQ(dialogs.calls.back().Arguments.size(), 4);
    EXPECT_EQ(dialogs.calls.back().Arguments[0], "TAREL Dorivur");
    EXPECT_TRUE(dialogs.calls.back().Arguments[1].startsWith(
        QString::fromUtf8("La versión 2.0.0 de TAREL Dorivur es obligatoria: la 1.2.3 ya no se admite.")));
    EXPECT_EQ(dialogs.calls.back().Arguments[2], "Actualizar");
    EXPECT_EQ(dialogs.calls.back().Arguments[3], "Ahora no");
    EXPECT_FALSE(vm->PendingUpdate());
    EXPECT_EQ(abouts, 0);

    updateOffer = UpdateOffer{"2.1.0", false};
    dialogs.Then("Confirm", true);
    Wait(vm->OfferUpdateAsync());
    EXPECT_EQ(abouts, 1);
    ASSERT_TRUE(vm->PendingUpdate());
    // Taking the offer also clears it, so one acceptance can be acted on once.
    EXPECT_EQ(vm->TakePendingUpdate()->Version, "2.1.0");
    EXPECT_FALSE(vm->PendingUpdate()) << "a second about window installs nothing";
}

// Without a host nothing is asked and nothing changes: not the label, not its file, not the recent list.
TEST_F(BackstageTest, CommandsWithoutDialogsDoNothing)
{
    const QString path = Path("abierta.tlab");
    const QByteArray saved = Core::TlabSerializer::Serialize(Core::LabelDocument());
    Write(path, saved);
    // The file is opened while the dialogs are still connected, so that the label has a file and a
    // recent entry which the later commands could damage.
    Wait(vm->OpenFileAsync(UI::Services::LocalStorageFile::Of(path)));
    ASSERT_TRUE(settings.RecentFiles.contains(path));
    vm->SetDialogs(nullptr);
    // A committed change makes the label dirty. A command that replaced the label would lose the
    // width 1234, and one that saved it would change the bytes on disk.
    vm->Controller().Document().Setup.Width = 1234;
    vm->Controller().Commit();
    updateOffer = UpdateOffer{"2.0.0", false};
    Wait(vm->NewAsync());
    Wait(vm->NewFromStandardAsync());
    Wait(vm->OpenAsync());
    Wait(vm->ImportCodeAsync());
    Wait(vm->LabelPropertiesAsync());
    Wait(vm->OpenRecentAsync({path}));
    Wait(vm->OfferUpdateAsync());
    EXPECT_FALSE(Wait(vm->SaveCoreAsync(false))) << "not even to the label's own file";
    EXPECT_TRUE(Wait(vm->ConfirmDiscardAsync())) << "nobody to ask";
    EXPECT_EQ(vm->Controller().Document().Setup.Width, 1234);
    EXPECT_TRUE(vm->Controller().IsDirty());
    EXPECT_EQ(Read(path), saved);
    EXPECT_EQ(vm->CurrentFile()->LocalPath(), path);
    EXPECT_TRUE(settings.RecentFiles.contains(path)) << "the quiet storage finds no file, yet the entry stays";
    EXPECT_FALSE(vm->PendingUpdate());
    EXPECT_EQ(abouts, 0);
}

// Covers the time between starting a command and its end: the command must refuse a second run
// while it waits for an answer and accept one again afterwards.
TEST_F(BackstageTest, AnAsyncCommandIsDisabledWhileItsDialogIsOpen)
{
    // Opening another file asks about saving just when there is something to lose, so the label is
    // made dirty first.
    vm->Controller().Document().Setup.Width = 1234;
    vm->Controller().Commit();
    // The gate holds the scripted answer back, which keeps the question open until finish() is
    // called.
    auto gate = ScriptedDialogs::NewGate();
    dialogs.Then("AskSaveChanges", SaveChoice::Cancel, gate);
    UI::ViewModels::AsyncCommand* open = vm->OpenCommand();
    EXPECT_TRUE(open->CanExecute());
    open->Execute();
    EXPECT_FALSE(open->CanExecute());
    open->Execute();  // a second press while the question is open starts nothing
    EXPECT_EQ(dialogs.calls.size(), 1u);
    gate->finish();
    // The command resumes through the event loop after the gate opens, so its state is polled for
    // up to two seconds instead of being read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->CanExecute(); }, 2000));
}

}  // namespace
