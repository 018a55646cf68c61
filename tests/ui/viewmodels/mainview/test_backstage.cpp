#include "ViewModelFixture.h"

#include "core/editing/ObjectFactory.h"
#include "core/model/TlabSerializer.h"
#include "support/LoopbackPrinter.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/print/PrintViewModel.h"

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
    vm->Controller().AcceptAsBaseline();
    const QByteArray before = Core::TlabSerializer::Serialize(vm->Controller().Document());

    Wait(vm->StoreLabelAsync());
    ASSERT_NE(printing.PrintPage(), nullptr);
    EXPECT_TRUE(printing.PrintPage()->IsStorageMode()) << "the page compiles the stored form";
    EXPECT_FALSE(vm->Controller().IsDirty());
    vm->CloseBackstage();
    EXPECT_EQ(printing.PrintPage(), nullptr);
    EXPECT_FALSE(vm->Controller().Document().Storage.Enabled);
    EXPECT_FALSE(vm->Controller().IsDirty()) << "left without storing: the label as it was";
    EXPECT_EQ(vm->Controller().History().UndoCount(), 0);
    EXPECT_EQ(Core::TlabSerializer::Serialize(vm->Controller().Document()), before);

    Wait(vm->StoreLabelAsync());
    ASSERT_NE(printing.PrintPage(), nullptr);
    Wait(printing.PrintPage()->Send().StoreFormatCommand()->ExecuteAsync());
    const std::optional<QByteArray> stored = printer.NextJob();
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->contains("^DF")) << stored->toStdString();
    vm->CloseBackstage();
    EXPECT_TRUE(vm->Controller().Document().Storage.Enabled);
    EXPECT_TRUE(vm->Controller().IsDirty());
    EXPECT_EQ(vm->Controller().History().UndoCount(), 1);
}

TEST_F(BackstageTest, UpdateOfferNamesBothVersionsAndAcceptingOpensAbout)
{
    Wait(vm->OfferUpdateAsync());
    EXPECT_TRUE(dialogs.calls.empty()) << "no update, no question";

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
    EXPECT_EQ(vm->TakePendingUpdate()->Version, "2.1.0");
    EXPECT_FALSE(vm->PendingUpdate()) << "a second about window installs nothing";
}

// Without a host nothing is asked and nothing changes: not the label, not its file, not the recent list.
TEST_F(BackstageTest, CommandsWithoutDialogsDoNothing)
{
    const QString path = Path("abierta.tlab");
    const QByteArray saved = Core::TlabSerializer::Serialize(Core::LabelDocument());
    Write(path, saved);
    Wait(vm->OpenFileAsync(UI::Services::LocalStorageFile::Of(path)));
    ASSERT_TRUE(settings.RecentFiles.contains(path));
    vm->SetDialogs(nullptr);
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

TEST_F(BackstageTest, AnAsyncCommandIsDisabledWhileItsDialogIsOpen)
{
    vm->Controller().Document().Setup.Width = 1234;
    vm->Controller().Commit();
    auto gate = ScriptedDialogs::NewGate();
    dialogs.Then("AskSaveChanges", SaveChoice::Cancel, gate);
    UI::ViewModels::AsyncCommand* open = vm->OpenCommand();
    EXPECT_TRUE(open->CanExecute());
    open->Execute();
    EXPECT_FALSE(open->CanExecute());
    open->Execute();  // a second press while the question is open starts nothing
    EXPECT_EQ(dialogs.calls.size(), 1u);
    gate->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->CanExecute(); }, 2000));
}

}  // namespace
