#include "ViewModelFixture.h"

#include "core/languages/PrinterLanguages.h"
#include "support/LoopbackPrinter.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using UI::Localization::Texts;

namespace {

class SendTest : public MainViewModelTest {
protected:
    // The active printer on the loopback port; the panel shows its language and these bytes.
    void Use(int port, const QString& languageId, QByteArray bytes, int32_t timeoutSeconds = 8)
    {
        Printing::PrinterProfile profile;
        profile.Name = "Bodega";
        profile.LanguageId = languageId;
        profile.Host = "127.0.0.1";
        profile.Port = port;
        profile.TimeoutSeconds = timeoutSeconds;
        vm->SetActivePrinter(&profile);
        codePanel->bytes = std::move(bytes);
        vm->NotifyCommands();
    }
};

TEST_F(SendTest, TheCommandWaitsForAPrinterAndBytes)
{
    EXPECT_FALSE(vm->SendToPrinterCommand()->CanExecute()) << "no printer";
    Use(9100, "zpl", {});
    EXPECT_FALSE(vm->SendToPrinterCommand()->CanExecute()) << "nothing compiled";
    codePanel->bytes = "^XA^XZ";
    vm->NotifyCommands();
    EXPECT_TRUE(vm->SendToPrinterCommand()->CanExecute());
}

TEST_F(SendTest, ThePanelsBytesReachThePrinterWholeWhenTheLanguagesMatch)
{
    LoopbackPrinter printer;
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i) bytes += "^FO10,10^FDfila " + QByteArray::number(i) + "^FS\n";
    Use(printer.Port(), "zpl", bytes);
    codePanel->language = Core::PrinterLanguages::Find("zpl");
    const int steps = vm->History().UndoCount();
    Wait(vm->SendToPrinterAsync());
    EXPECT_EQ(printer.NextJob(), bytes);
    EXPECT_FALSE(codePanel->sendIsError);
    EXPECT_EQ(codePanel->sendStatus,
              Texts::Current().Format("SendDone", static_cast<qlonglong>(bytes.size()), "Bodega"));
    EXPECT_EQ(vm->History().UndoCount(), steps) << "a send changes no counter";
}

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
        LoopbackPrinter printer;
        Use(printer.Port(), c.printer, "BYTES");
        codePanel->language = Core::PrinterLanguages::Find(c.panel);
        ASSERT_NE(codePanel->language, nullptr);
        Wait(vm->SendToPrinterAsync());
        EXPECT_EQ(codePanel->sendIsError, c.refused);
        if (c.refused) {
            EXPECT_EQ(codePanel->sendStatus,
                      Texts::Current().Format("SendLanguageMismatch", codePanel->language->DisplayName(), "Bodega"));
            EXPECT_EQ(printer.NextJob(std::chrono::milliseconds(300)), std::nullopt);
            EXPECT_EQ(printer.Connections(), 0);
        } else {
            EXPECT_EQ(printer.NextJob(), "BYTES");
        }
    }
}

TEST_F(SendTest, AFailedSendShowsItsReasonOnOneLineAsAnError)
{
    LoopbackPrinter::Options options;
    options.neverRead = true;
    options.receiveBuffer = 4096;
    LoopbackPrinter stuck(options);
    Use(stuck.Port(), "zpl", QByteArray(8 * 1024 * 1024, 'x'), 1);
    codePanel->language = Core::PrinterLanguages::Find("zpl");
    Wait(vm->SendToPrinterAsync());
    EXPECT_TRUE(codePanel->sendIsError);
    EXPECT_TRUE(codePanel->sendStatus.startsWith(Texts::Current()["PrintErrorTimeout"]))
        << codePanel->sendStatus.toStdString();
    EXPECT_FALSE(codePanel->sendStatus.contains(u'\n'));
}

using CountersTest = MainViewModelTest;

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
    vm->Document().Variables.emplace_back(std::move(remembers));
    vm->Document().Variables.emplace_back(std::move(forgets));
    vm->Commit();
    const int steps = vm->History().UndoCount();

    Core::PrintJobSettings s;
    s.Quantity = 3;
    const Core::PrintJob job(s);
    vm->RememberCounters(job);
    vm->RememberCounters(job);
    const auto* serie = dynamic_cast<const Core::CounterVariable*>(vm->Document().Variables[0].get());
    const auto* caja = dynamic_cast<const Core::CounterVariable*>(vm->Document().Variables[1].get());
    EXPECT_EQ(serie->InitialValue, 22);
    EXPECT_EQ(caja->InitialValue, 5);
    EXPECT_EQ(vm->History().UndoCount(), steps + 2) << "one step per job";
    vm->Undo();
    EXPECT_EQ(dynamic_cast<const Core::CounterVariable*>(vm->Document().Variables[0].get())->InitialValue, 16);
}

using PrintFileTest = MainViewModelTest;

TEST_F(PrintFileTest, ThePrintPagesSaveHookAsksForAFileAndAnswersNoneWhenCancelled)
{
    const QString path = Path("etiqueta.zpl");
    dialogs.Then("SaveFile", UI::Services::LocalStorageFile::Of(path)).Then("SaveFile");
    UI::Services::StorageFile file = Wait(vm->PickPrintFileAsync("etiqueta", ".zpl"));
    ASSERT_TRUE(file);
    EXPECT_EQ(dialogs.calls.back().Picker.SuggestedName, "etiqueta.zpl");
    file->WriteAll("^XA^XZ");
    EXPECT_EQ(Read(path), "^XA^XZ");
    EXPECT_EQ(Wait(vm->PickPrintFileAsync("etiqueta", ".zpl")), nullptr);
}

}  // namespace
