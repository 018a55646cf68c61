#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelObjects.h"
#include "core/model/PrintJob.h"
#include "printing/ZplEmulator.h"
#include "support/AwaitTask.h"
#include "support/ChangeSignals.h"
#include "support/LoopbackPrinter.h"
#include "support/PrivateCups.h"
#include "support/QtTestApp.h"
#include "support/SocatPair.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/PrinterStore.h"
#include "ui/viewmodels/printers/PrintersViewModel.h"

#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <thread>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::ViewModels;
using namespace std::chrono_literals;
using Printing::ConnectionKind;
using Printing::PrinterProfile;
using Testing::HostStatus;
using Testing::ZplEmulator;

namespace {

using Decimal = Core::Decimal;

// Leaves language, resolution and connection kind at the profile's defaults, which read back as
// ZPL, 203 dpi and network. Tests change just the fields they are about.
PrinterProfile Network(const QString& name, const QString& host = QStringLiteral("127.0.0.1"), int port = 9100)
{
    PrinterProfile p;
    p.Name = name;
    p.Host = host;
    p.Port = port;
    return p;
}

// Settings in a temporary folder, English texts, and a computer whose serial ports and print
// queues the test decides.
class PrintersScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Testing::EnsureCoreApplication(); }
    void SetUp() override
    {
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
        // A fatal failure in SetUp keeps the test body from running, so no test tries to write
        // settings without a folder.
        ASSERT_TRUE(dir.isValid());
    }
    // The language belongs to the whole process, so it is put back to Spanish for whatever runs
    // next.
    void TearDown() override { UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish); }

    QString SettingsPath() const { return dir.filePath(QStringLiteral("settings.json")); }

    // The file is written before the store is built, so tests can compare its bytes before and
    // after an action. Calling this again replaces the store and keeps the other settings, since
    // only the printer list is exchanged.
    UI::Services::PrinterStore& Store(std::vector<PrinterProfile> printers = {})
    {
        settings.Printers = std::move(printers);
        UI::Services::AppSettingsStore::Save(settings, SettingsPath());
        store.emplace(settings, SettingsPath());
        return *store;
    }

    // The functions read the fixture's fields when they are called, not now. A test can therefore
    // change the ports or queues after the screen has opened and refresh.
    PrintersViewModelServices Parts()
    {
        PrintersViewModelServices parts;
        parts.ListPorts = [this] {
            ++portSearches;
            // Runs inside the search, after it is counted and before the list is returned, so a
            // test can act as a control that reacts while the list is being renewed.
            if (duringPortSearch) duringPortSearch();
            return ports;
        };
        // The future is already finished, so the queue list is in place as soon as the screen has
        // been built.
        parts.ListQueues = [this] { return QtFuture::makeReadyFuture(queues); };
        // A fixed time makes the test label repeatable. The 59 seconds are there to be dropped:
        // the label prints 14:05.
        parts.Now = [] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 59)); };
        return parts;
    }

    // Builds a new store each time, so a loop over cases starts every round with a fresh file and
    // list.
    std::unique_ptr<PrintersViewModel> Screen(std::vector<PrinterProfile> printers = {})
    {
        return std::make_unique<PrintersViewModel>(Store(std::move(printers)), Parts());
    }

    // Awaits the command to its end, so status and busy flag are final when the next line reads
    // them.
    static void Run(AsyncCommand* command) { TarelBarcode::Testing::Await(command->ExecuteAsync()); }

    // A file that cannot be opened reads as an empty array.
    QByteArray StoredFile() const
    {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    // Optional because it can only be built once the test has chosen its printers.
    std::optional<UI::Services::PrinterStore> store;
    QStringList ports;
    QStringList queues;
    // Lets tests tell a search that was repeated from one that was skipped.
    int portSearches = 0;
    std::function<void()> duringPortSearch;
};

// ---- list and selection ----

TEST_F(PrintersScreenTest, WithNoProfilesEveryFieldReadsItsNeutralValueAndWritesAreIgnored)
{
    // With nothing selected, the fields for choices show a default, such as 203 dpi or 9600 baud,
    // while number boxes and the queue are empty. No connection kind is marked, not even network.
    auto vm = Screen();
    EXPECT_TRUE(vm->Items().isEmpty());
    EXPECT_FALSE(vm->HasSelection());
    EXPECT_EQ(vm->Name(), QString());
    EXPECT_EQ(vm->Language(), nullptr);
    EXPECT_EQ(vm->Dpi(), 203);
    EXPECT_FALSE(vm->IsNetwork() || vm->IsSystemQueue() || vm->IsSerial() || vm->IsBluetooth());
    EXPECT_EQ(vm->Port(), std::nullopt);
    EXPECT_EQ(vm->QueueName(), std::nullopt);
    EXPECT_EQ(vm->BaudRate(), 9600);
    EXPECT_EQ(vm->DataBits(), 8);
    EXPECT_EQ(vm->StopBits(), 1);
    EXPECT_EQ(vm->TimeoutSeconds(), std::nullopt);
    EXPECT_EQ(vm->RfidText(),
              QStringLiteral("Not detected. Click “Detect from printer” (network) or tick the box for USB."));

    // Counts the signals of the whole view model. A write without a selection has to return before
    // it announces anything.
    Testing::AllChanges changes(*vm);
    vm->SetName(QStringLiteral("X"));
    vm->SetIsSerial(true);
    vm->SetIsDefault(true);
    vm->SetHasRfid(true);
    EXPECT_EQ(changes.Count(), 0);
    // Choosing serial normally starts a port search; without a profile it must not.
    EXPECT_EQ(portSearches, 0);
    EXPECT_FALSE(vm->RemoveCommand()->CanExecute());
    for (AsyncCommand* c : {vm->TestCommand(), vm->CheckStatusCommand(), vm->CalibrateCommand(), vm->DetectCommand()})
        EXPECT_FALSE(c->CanExecute());
}

// The default profile is selected even though it is second in the list. After that the test edits,
// adds and removes, and the store and the file must not notice.
TEST_F(PrintersScreenTest, OpensOnTheDefaultProfileAndEditsOnlyCopies)
{
    PrinterProfile second = Network(QStringLiteral("Bodega"), QStringLiteral("10.0.0.9"));
    second.IsDefault = true;
    auto vm = Screen({Network(QStringLiteral("Mostrador")), second});
    ASSERT_EQ(vm->Items().size(), 2);
    EXPECT_EQ(vm->SelectedItem(), vm->Items().at(1));
    EXPECT_EQ(vm->Items().at(1)->Subtitle(), QStringLiteral("ZPL II · 203 dpi · 10.0.0.9:9100"));

    const QByteArray before = StoredFile();
    vm->SetName(QStringLiteral("Bodega norte"));
    vm->SetHost(QStringLiteral("10.0.0.10"));
    // The new profile becomes the selected one, so the first row has to be selected explicitly
    // before it can be removed.
    vm->Add();
    vm->SetSelectedItem(vm->Items().at(0));
    vm->Remove();
    // The store still has both original profiles in their old places, including the one just
    // removed from the screen.
    EXPECT_EQ(store->Printers().At(1).Name, QStringLiteral("Bodega"));
    EXPECT_EQ(store->Printers().At(1).Host, QStringLiteral("10.0.0.9"));

    QSignalSpy closed(vm.get(), &PrintersViewModel::CloseRequested);
    vm->CancelCommand()->Execute();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(store->Printers().Count(), 2);
    // Compared byte by byte: leaving through Cancel must not rewrite the file, not even with equal
    // contents.
    EXPECT_EQ(StoredFile(), before);
}

// A new name starts with the plain word and takes a number only when the word is in use. The first
// profile in an empty list becomes the default, and later ones do not.
TEST_F(PrintersScreenTest, AddedProfilesGetFreeNamesAndTheFirstIsTheDefault)
{
    auto vm = Screen();
    QSignalSpy added(vm.get(), &PrintersViewModel::ProfileAdded);
    QSignalSpy testEnabled(vm->TestCommand(), &Command::CanExecuteChanged);
    vm->AddCommand()->Execute();
    ASSERT_EQ(vm->Items().size(), 1);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(vm->SelectedItem(), vm->Items().front());
    EXPECT_EQ(vm->Name(), QStringLiteral("Printer"));
    EXPECT_TRUE(vm->IsDefault());
    EXPECT_TRUE(vm->IsNetwork());
    // At least one, because the number of announcements is not fixed here; what counts is that the
    // button learns it can be pressed.
    EXPECT_GE(testEnabled.count(), 1);
    for (AsyncCommand* c : {vm->TestCommand(), vm->CheckStatusCommand(), vm->CalibrateCommand(), vm->DetectCommand()})
        EXPECT_TRUE(c->CanExecute());

    // A name that exists in other letters is skipped.
    vm->Items().front()->Profile().Name = QStringLiteral("PRINTER 2");
    vm->Add();
    vm->Add();
    EXPECT_EQ(vm->Items().at(1)->Profile().Name, QStringLiteral("Printer"));
    EXPECT_FALSE(vm->Items().at(1)->Profile().IsDefault);
    EXPECT_EQ(vm->Items().at(2)->Profile().Name, QStringLiteral("Printer 3"));

    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    // The suggested name follows the language in use when the profile is added.
    auto spanish = Screen();
    spanish->Add();
    EXPECT_EQ(spanish->Name(), QStringLiteral("Impresora"));
}

// The selection stays at the removed position, or moves to the new last row if that position is
// gone. With three rows, removing row 1 selects row 1 again, and removing row 2 selects row 1.
TEST_F(PrintersScreenTest, RemovingKeepsADefaultAndSelectsTheNeighbour)
{
    // Expected positions refer to the list after the removal. In the first case that means the
    // profile that was second, P1, is now row 0, selected and default.
    struct Case {
        const char* name;
        int profiles;
        int removed;
        int expectedSelection;  // -1: none
        int expectedDefault;  // -1: none left
    };
    const Case cases[] = {
        {"the default goes: the first remaining one takes over", 3, 0, 0, 0},
        {"a middle row: the row that moved up is selected", 3, 1, 1, 0},
        {"the last row: the new last row is selected", 3, 2, 1, 0},
        {"the only row: nothing is selected", 1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PrinterProfile> printers;
        for (int i = 0; i < c.profiles; ++i) printers.push_back(Network(QStringLiteral("P%1").arg(i)));
        // Only the first profile is the default, so only the first and the last case take the
        // default away.
        printers.front().IsDefault = true;
        auto vm = Screen(printers);
        vm->SetSelectedItem(vm->Items().at(c.removed));
        vm->RemoveCommand()->Execute();
        EXPECT_EQ(vm->Items().size(), c.profiles - 1);
        // With nothing selected the search finds no row and gives -1, which is the value the table
        // uses for none.
        EXPECT_EQ(vm->Items().indexOf(vm->SelectedItem()), c.expectedSelection);
        EXPECT_EQ(vm->HasSelection(), c.expectedSelection >= 0);
        EXPECT_EQ(vm->RemoveCommand()->CanExecute(), c.expectedSelection >= 0);
        // Checks each remaining row, so a second default or a missing one would both be caught.
        for (int i = 0; i < vm->Items().size(); ++i) EXPECT_EQ(vm->Items().at(i)->IsDefault(), i == c.expectedDefault);
    }
}

// Order matters at both ends: the old status goes first, then the fields, and SelectedItem with
// HasSelection come last. A listener reacting to the new selection thus finds the fields already
// announced.
TEST_F(PrintersScreenTest, ASelectionChangeAnnouncesEveryFieldAndClearsTheStatus)
{
    auto vm = Screen({Network(QStringLiteral("A")), Network(QStringLiteral("B"))});
    // The flag is set before the text, so both have old values that the selection change could
    // touch.
    vm->SetStatusIsError(true);
    vm->SetStatus(QStringLiteral("old"));
    using VM = PrintersViewModel;
    Testing::Announced<VM> changes(*vm,
                                   {&VM::StatusChanged, &VM::NameChanged, &VM::LanguageChanged, &VM::DpiChanged,
                                    &VM::IsNetworkChanged, &VM::HostChanged, &VM::PortChanged,
                                    &VM::TimeoutSecondsChanged, &VM::IsDefaultChanged, &VM::RfidTextChanged,
                                    &VM::SelectedItemChanged, &VM::HasSelectionChanged});
    vm->SetSelectedItem(vm->Items().at(1));
    const auto& order = changes.Order();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), &VM::StatusChanged);
    EXPECT_TRUE(changes.Has(&VM::NameChanged) && changes.Has(&VM::RfidTextChanged));
    EXPECT_EQ(order[order.size() - 2], &VM::SelectedItemChanged);
    EXPECT_EQ(order.back(), &VM::HasSelectionChanged);
    EXPECT_EQ(vm->Status(), QString());
    EXPECT_TRUE(vm->StatusIsError());  // only the text is cleared
}

// ---- editing ----

TEST_F(PrintersScreenTest, WritesAreNormalisedIntoTheProfile)
{
    // Each case makes one write and looks at the working profile, not at the getter, because it is
    // the stored form that matters. The write has to clear the old status as well.
    struct Case {
        const char* name;
        std::function<void(PrintersViewModel&)> write;
        std::function<bool(const PrinterProfile&)> holds;
    };
    // Values a field cannot hold fall back to a fixed default and raise no error. Widths are
    // entered in millimetres and stored in micrometres: 104.0005 mm is 104000.5 µm, and the half
    // goes to the even 104000.
    const Case cases[] = {
        {"a name of blanks is empty", [](auto& vm) { vm.SetName(QStringLiteral("   ")); },
         [](const auto& p) { return p.Name.isEmpty(); }},
        {"the name is trimmed", [](auto& vm) { vm.SetName(QStringLiteral("  Caja 2 ")); },
         [](const auto& p) { return p.Name == QStringLiteral("Caja 2"); }},
        {"no language is ZPL", [](auto& vm) { vm.SetLanguage(nullptr); },
         [](const auto& p) { return p.LanguageId == QStringLiteral("zpl"); }},
        {"the host is trimmed", [](auto& vm) { vm.SetHost(QStringLiteral(" 10.1.1.1 ")); },
         [](const auto& p) { return p.Host == QStringLiteral("10.1.1.1"); }},
        {"an emptied port is 9100", [](auto& vm) { vm.SetPort(std::nullopt); },
         [](const auto& p) { return p.Port == 9100; }},
        {"a port is cut to a whole number", [](auto& vm) { vm.SetPort(*Decimal::Parse(u"6101.9")); },
         [](const auto& p) { return p.Port == 6101; }},
        {"an emptied time-out is 8 s", [](auto& vm) { vm.SetTimeoutSeconds(std::nullopt); },
         [](const auto& p) { return p.TimeoutSeconds == 8; }},
        {"no queue is an empty one", [](auto& vm) { vm.SetQueueName(std::nullopt); },
         [](const auto& p) { return p.QueueName.isEmpty(); }},
        {"a queue name keeps its blanks", [](auto& vm) { vm.SetQueueName(QStringLiteral(" Zebra ")); },
         [](const auto& p) { return p.QueueName == QStringLiteral(" Zebra "); }},
        {"an emptied width is no maximum", [](auto& vm) { vm.SetMaxPrintWidth(std::nullopt); },
         [](const auto& p) { return !p.MaxPrintWidth; }},
        {"a width of 0 is no maximum", [](auto& vm) { vm.SetMaxPrintWidth(Decimal(0)); },
         [](const auto& p) { return !p.MaxPrintWidth; }},
        {"104.5 mm is 104500 µm", [](auto& vm) { vm.SetMaxPrintWidth(*Decimal::Parse(u"104.5")); },
         [](const auto& p) { return p.MaxPrintWidth == 104500; }},
        {"half a micrometre goes to even", [](auto& vm) { vm.SetMaxPrintWidth(*Decimal::Parse(u"104.0005")); },
         [](const auto& p) { return p.MaxPrintWidth == 104000; }},
        {"a speed of 0 is 9600", [](auto& vm) { vm.SetBaudRate(0); }, [](const auto& p) { return p.BaudRate == 9600; }},
        {"5 data bits are 8", [](auto& vm) { vm.SetDataBits(5); }, [](const auto& p) { return p.DataBits == 8; }},
        {"7 data bits stay", [](auto& vm) { vm.SetDataBits(7); }, [](const auto& p) { return p.DataBits == 7; }},
        {"3 stop bits are 1", [](auto& vm) { vm.SetStopBits(3); }, [](const auto& p) { return p.StopBits == 1; }},
        {"parity 3 is none", [](auto& vm) { vm.SetParityIndex(3); },
         [](const auto& p) { return p.Parity == Printing::SerialParity::None; }},
        {"parity -1 (no entry) is none", [](auto& vm) { vm.SetParityIndex(-1); },
         [](const auto& p) { return p.Parity == Printing::SerialParity::None; }},
        {"parity 2 is even", [](auto& vm) { vm.SetParityIndex(2); },
         [](const auto& p) { return p.Parity == Printing::SerialParity::Even; }},
        {"flow -1 is none", [](auto& vm) { vm.SetFlowIndex(-1); },
         [](const auto& p) { return p.FlowControl == Printing::SerialFlowControl::None; }},
        {"the serial port is trimmed", [](auto& vm) { vm.SetSerialPort(QStringLiteral(" /dev/ttyS1 ")); },
         [](const auto& p) { return p.SerialPort == QStringLiteral("/dev/ttyS1"); }},
        {"a Bluetooth address is upper case",
         [](auto& vm) { vm.SetBluetoothAddress(QStringLiteral(" 00:22:58:3c:1a:7f")); },
         [](const auto& p) { return p.BluetoothAddress == QStringLiteral("00:22:58:3C:1A:7F"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting values differ from the fallbacks, for example port 6000 against 9100 and
        // odd parity against none. A write that was simply ignored would therefore fail its case.
        PrinterProfile start = Network(QStringLiteral("Caja"));
        start.Parity = Printing::SerialParity::Odd;
        start.FlowControl = Printing::SerialFlowControl::Hardware;
        start.MaxPrintWidth = 50000;
        start.Port = 6000;
        start.TimeoutSeconds = 20;
        start.LanguageId = QStringLiteral("tspl");
        auto vm = Screen({start});
        // Gives the write a message to clear.
        vm->SetStatus(QStringLiteral("earlier"));
        c.write(*vm);
        EXPECT_TRUE(c.holds(vm->SelectedItem()->Profile()));
        EXPECT_EQ(vm->Status(), QString());
    }
}

// The value goes to whole micrometres and back: 104.5 mm becomes 104500 and returns as 104.5.
// Comparing the text as well makes sure no trailing zeros or rounding digits appear in the box.
TEST_F(PrintersScreenTest, TheWidthReadsBackInExactMillimetres)
{
    auto vm = Screen({Network(QStringLiteral("Caja"))});
    vm->SetMaxPrintWidth(*Decimal::Parse(u"104.5"));
    EXPECT_EQ(vm->MaxPrintWidth(), *Decimal::Parse(u"104.5"));
    EXPECT_EQ(vm->MaxPrintWidth()->ToPlainString(), QStringLiteral("104.5"));
}

// While editing there may be one default or none. Choosing C takes the mark from A, and clearing C
// gives it to nobody; Save then settles it.
TEST_F(PrintersScreenTest, OneDefaultAtMostAndSaveMakesTheFirstOneTheDefault)
{
    PrinterProfile a = Network(QStringLiteral("A"));
    a.IsDefault = true;
    auto vm = Screen({a, Network(QStringLiteral("B")), Network(QStringLiteral("C"))});
    vm->SetSelectedItem(vm->Items().at(2));
    vm->SetIsDefault(true);
    EXPECT_FALSE(vm->Items().at(0)->IsDefault());
    EXPECT_TRUE(vm->Items().at(2)->IsDefault());
    vm->SetIsDefault(false);
    for (PrinterItem* item : vm->Items()) EXPECT_FALSE(item->IsDefault());

    vm->SaveCommand()->Execute();
    ASSERT_EQ(store->Printers().Count(), 3);
    // None of the three was marked when Save ran, so the first in the list gets the mark, not the
    // one that had it last.
    EXPECT_TRUE(store->Printers().At(0).IsDefault);
    EXPECT_FALSE(store->Printers().At(2).IsDefault);
}

// The old profile is removed and a new one filled in, so the saved list has to replace the former
// one and not be added to it.
TEST_F(PrintersScreenTest, SaveHandsTheWholeListToTheStoreAndWritesTheFile)
{
    auto vm = Screen({Network(QStringLiteral("Viejo"))});
    vm->Remove();
    vm->Add();
    vm->SetName(QStringLiteral("Etiquetadora"));
    vm->SetHost(QStringLiteral("192.168.5.20"));
    vm->SetLanguage(Core::PrinterLanguages::Find(QStringLiteral("epl")));
    vm->SetDpi(300);
    QSignalSpy closed(vm.get(), &PrintersViewModel::CloseRequested);
    vm->Save();
    EXPECT_EQ(closed.count(), 1);
    // Read back from the file and not from the store, to be sure that the values were really
    // written.
    const auto reloaded = UI::Services::AppSettingsStore::Load(SettingsPath()).Printers;
    ASSERT_EQ(reloaded.size(), 1u);
    EXPECT_EQ(reloaded[0].Name, QStringLiteral("Etiquetadora"));
    EXPECT_EQ(reloaded[0].Host, QStringLiteral("192.168.5.20"));
    EXPECT_EQ(reloaded[0].LanguageId, QStringLiteral("epl"));
    EXPECT_EQ(reloaded[0].Dpi, 300);
    // The list was empty when the profile was added, so it became the default without being marked
    // by hand.
    EXPECT_TRUE(reloaded[0].IsDefault);
}

// A failed write must look different from a save: the screen stays open, the reason is shown as an
// error, and the edits are kept so the user can try again.
TEST_F(PrintersScreenTest, ASettingsFileThatCantBeWrittenKeepsTheScreenOpenWithTheReason)
{
    auto vm = Screen({Network(QStringLiteral("Viejo"))});
    const QByteArray before = StoredFile();
    // Takes away the right to write after the screen has loaded, so opening works and saving
    // fails.
    QFile::setPermissions(SettingsPath(), QFile::ReadOwner);
    vm->SetName(QStringLiteral("Nuevo"));
    QSignalSpy closed(vm.get(), &PrintersViewModel::CloseRequested);
    vm->Save();
    EXPECT_EQ(closed.count(), 0) << "closed as if saved";
    EXPECT_TRUE(vm->StatusIsError());
    // Only the beginning is compared, because the reason after it comes from the failed write and
    // is not fixed here.
    EXPECT_TRUE(vm->Status().startsWith(QStringLiteral("Could not save the settings: "))) << vm->Status().toStdString();
    EXPECT_EQ(StoredFile(), before);
    EXPECT_EQ(vm->Name(), QStringLiteral("Nuevo")) << "what the user typed stays on the screen";

    // With the right restored, the same screen saves what was typed before, without typing it
    // again.
    QFile::setPermissions(SettingsPath(), QFile::ReadOwner | QFile::WriteOwner);
    vm->Save();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(UI::Services::AppSettingsStore::Load(SettingsPath()).Printers.at(0).Name, QStringLiteral("Nuevo"));
}

// Validation stops at the first profile that fails and reports that one alone. Nothing is written
// and the screen stays open.
TEST_F(PrintersScreenTest, SaveRefusesTheFirstInvalidProfileInListOrder)
{
    auto serial = [](QString name, QString port) {
        PrinterProfile p = Network(std::move(name));
        p.Connection = ConnectionKind::Serial;
        p.SerialPort = std::move(port);
        return p;
    };
    // The queue name is left as the profile has it by default, which is what the check has to
    // reject.
    auto queue = [](QString name) {
        PrinterProfile p = Network(std::move(name));
        p.Connection = ConnectionKind::SystemQueue;
        return p;
    };
    auto bluetooth = [](QString name, QString address) {
        PrinterProfile p = Network(std::move(name));
        p.Connection = ConnectionKind::Bluetooth;
        p.BluetoothAddress = std::move(address);
        return p;
    };
    struct Case {
        const char* name;
        std::vector<PrinterProfile> profiles;
        const char* expected;
    };
    // Each profile is checked completely before the next. "Uno" lacks its port and is reported
    // although the profile after it has no name at all. Within one profile the name is checked
    // before the connection.
    const Case cases[] = {
        {"no name", {Network(QStringLiteral("A")), Network(QString())}, "Every printer needs a name."},
        {"names differing in case, named as the first",
         {Network(QStringLiteral("Caja")), Network(QStringLiteral("CAJA"))},
         "There are two printers named “Caja”."},
        {"a network printer without host",
         {Network(QStringLiteral("A")), Network(QStringLiteral("Red"), QString())},
         "“Red”: the printer IP or host name is missing."},
        {"a queue printer without queue", {queue(QStringLiteral("Cola"))}, "“Cola”: choose the system printer."},
        {"a serial port of blanks",
         {serial(QStringLiteral("Serie"), QStringLiteral("  "))},
         "“Serie”: the serial port is missing."},
        {"a MAC with a one-digit group",
         {bluetooth(QStringLiteral("BT"), QStringLiteral("00:22:58:3C:1A:7"))},
         "“BT”: choose the Bluetooth printer or type its MAC (00:22:58:3C:1A:7F)."},
        {"the first failing profile is reported",
         {serial(QStringLiteral("Uno"), QString()), Network(QString())},
         "“Uno”: the serial port is missing."},
        {"name rules come before connection rules", {Network(QString(), QString())}, "Every printer needs a name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = Screen(c.profiles);
        QSignalSpy closed(vm.get(), &PrintersViewModel::CloseRequested);
        // Taken after Screen has written the case's own profiles, so any difference later can only
        // come from Save.
        const QByteArray before = StoredFile();
        vm->Save();
        EXPECT_EQ(vm->Status(), QString::fromUtf8(c.expected));
        EXPECT_TRUE(vm->StatusIsError());
        EXPECT_EQ(closed.count(), 0);
        EXPECT_EQ(StoredFile(), before);
    }

    // A lower-case address typed into the box passes once stored.
    auto vm = Screen({bluetooth(QStringLiteral("BT"), QString())});
    // The setter turns the address into capitals before it is stored, so the check finds the same
    // form as in its example.
    vm->SetBluetoothAddress(QStringLiteral("00:22:58:3c:1a:7f"));
    // No value means there is nothing to object to.
    EXPECT_EQ(vm->Validate(), std::nullopt);
}

// Switching the kind changes only which fields are in use. Host, port, queue and serial port keep
// their values, so going back to an earlier kind loses nothing.
TEST_F(PrintersScreenTest, EachConnectionKindKeepsItsOwnFields)
{
    PrinterProfile p = Network(QStringLiteral("Caja"), QStringLiteral("10.0.0.7"), 6101);
    p.QueueName = QStringLiteral("Zebra");
    p.SerialPort = QStringLiteral("/dev/ttyS0");
    auto vm = Screen({p});
    Testing::AllChanges changes(*vm);
    // When another kind is chosen, the old button reports false. That is ignored, because it does
    // not say which kind comes next; the button being set does.
    vm->SetIsNetwork(false);  // a radio button being cleared
    EXPECT_EQ(changes.Count(), 0);
    vm->SetIsSystemQueue(true);
    EXPECT_TRUE(vm->IsSystemQueue());
    EXPECT_FALSE(vm->IsNetwork());
    // Goes through serial with an empty port list. The profile already has a port, and a search
    // without results must not blank it.
    vm->SetIsSerial(true);
    vm->SetIsNetwork(true);
    EXPECT_EQ(vm->Host(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(vm->Port(), Decimal(6101));
    EXPECT_EQ(vm->QueueName(), QStringLiteral("Zebra"));
    EXPECT_EQ(vm->SerialPort(), QStringLiteral("/dev/ttyS0"));
}

// The first switch to serial searches by itself and fills the empty port with the first one found.
TEST_F(PrintersScreenTest, SwitchingToSerialSearchesPortsOnceAndTakesTheFirst)
{
    ports = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
    auto vm = Screen({Network(QStringLiteral("Caja"))});
    EXPECT_TRUE(vm->SerialPorts().isEmpty());
    vm->SetIsSerial(true);
    EXPECT_EQ(portSearches, 1);
    EXPECT_EQ(vm->SerialPorts(), ports);
    EXPECT_EQ(vm->SerialPort(), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(vm->Status(), QStringLiteral("2 ports: /dev/ttyS0, /dev/ttyUSB0"));
    EXPECT_FALSE(vm->StatusIsError());
    vm->SetIsNetwork(true);
    vm->SetIsSerial(true);
    // The list from the first search is kept, so going away and back does not search again.
    EXPECT_EQ(portSearches, 1);
}

// A port the user has set wins over whatever a search finds, even if it is not in the list.
// /dev/rfcomm0 is not among the ports found here.
TEST_F(PrintersScreenTest, APortSearchKeepsTheProfilesPort)
{
    PrinterProfile p = Network(QStringLiteral("Caja"));
    p.Connection = ConnectionKind::Serial;
    p.SerialPort = QStringLiteral("/dev/rfcomm0");
    ports = {QStringLiteral("/dev/ttyS0")};
    auto vm = Screen({p});
    // Opening on a serial profile does not search.
    EXPECT_EQ(portSearches, 0);
    // The bound port box clears its text while its list is refilled.
    duringPortSearch = [&vm] { vm->SetSerialPort(QString()); };
    // The button searches each time it is pressed, unlike the switch to serial.
    vm->RefreshPortsCommand()->Execute();
    EXPECT_EQ(vm->SerialPort(), QStringLiteral("/dev/rfcomm0"));

    ports.clear();
    // Set to true so that the next check can see the search clear it: finding no port is
    // information, not an error.
    vm->SetStatusIsError(true);
    vm->RefreshPorts();
    EXPECT_EQ(vm->Status(),
              QStringLiteral("No serial ports found. Connect the cable or pair the Bluetooth printer and "
                             "detect again; you can also type the port."));
    EXPECT_FALSE(vm->StatusIsError());
    EXPECT_EQ(vm->SerialPort(), QStringLiteral("/dev/rfcomm0"));
}

// The version is forgotten when the mark is cleared, not merely hidden. Setting the mark again
// gives the text without a reader, and the profile holds no version.
TEST_F(PrintersScreenTest, TurningRfidOffForgetsTheReaderVersion)
{
    PrinterProfile p = Network(QStringLiteral("Caja"));
    p.HasRfid = true;
    p.RfidReaderVersion = QStringLiteral("R62.13");
    auto vm = Screen({p});
    EXPECT_EQ(vm->RfidText(), QStringLiteral("RFID present (reader R62.13): Tag RFID options are enabled."));
    EXPECT_EQ(vm->Items().front()->Subtitle(), QStringLiteral("ZPL II · 203 dpi · 127.0.0.1:9100 · RFID"));
    vm->SetHasRfid(false);
    EXPECT_EQ(vm->RfidText(), QStringLiteral("No RFID: Tag RFID options are disabled."));
    vm->SetHasRfid(true);
    EXPECT_EQ(vm->RfidText(), QStringLiteral("RFID present: Tag RFID options are enabled."));
    EXPECT_EQ(vm->SelectedItem()->Profile().RfidReaderVersion, std::nullopt);
}

// The queue "Retirada" is in neither list and must survive both the opening and a refresh, since
// the list is only an offer to choose from.
TEST_F(PrintersScreenTest, TheQueueListNeverChangesTheProfilesQueue)
{
    PrinterProfile p = Network(QStringLiteral("Caja"));
    p.Connection = ConnectionKind::SystemQueue;
    p.QueueName = QStringLiteral("Retirada");
    queues = {QStringLiteral("Zebra"), QStringLiteral("Tsc")};
    auto vm = Screen({p});
    EXPECT_EQ(vm->SystemQueues(), queues);
    // Two recorders are used together: this one counts all signals, so an extra one would be
    // noticed, and the next one keeps the order of the two expected.
    Testing::AllChanges all(*vm);
    Testing::Announced<PrintersViewModel> changes(
        *vm, {&PrintersViewModel::SystemQueuesChanged, &PrintersViewModel::QueueNameChanged});
    queues = {QStringLiteral("Otra")};
    Run(vm->RefreshQueuesCommand());
    EXPECT_EQ(vm->SystemQueues(), queues);
    EXPECT_EQ(vm->QueueName(), QStringLiteral("Retirada"));
    ASSERT_EQ(all.Count(), 2);
    ASSERT_EQ(changes.Order().size(), 2u);
    // The name is announced after the list, although it has not changed, so that a bound box reads
    // it again once its entries have been renewed.
    EXPECT_EQ(changes.Order().at(1), &PrintersViewModel::QueueNameChanged);
}

// A slow spooler holds up neither the screen nor its closing.
TEST_F(PrintersScreenTest, TheScreenOpensBeforeTheQueueListAnswers)
{
    // Shared between the test and the function that hands out the future, so the test decides when
    // the spooler answers.
    auto answer = std::make_shared<QPromise<QStringList>>();
    PrintersViewModelServices parts = Parts();
    parts.ListQueues = [answer] {
        answer->start();
        return answer->future();
    };
    auto vm = std::make_unique<PrintersViewModel>(Store({Network(QStringLiteral("Caja"))}), parts);
    // The promise has started but has no result yet, so the screen must already be usable with an
    // empty queue list.
    EXPECT_TRUE(vm->SystemQueues().isEmpty());
    EXPECT_EQ(vm->SelectedItem()->Title(), QStringLiteral("Caja"));
    Testing::Announced<PrintersViewModel> changes(
        *vm, {&PrintersViewModel::SystemQueuesChanged, &PrintersViewModel::QueueNameChanged});
    answer->addResult(QStringList{QStringLiteral("Zebra")});
    answer->finish();
    // Waits with the event loop running, because the answer is taken up through it; the limit
    // applies only if it never arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->SystemQueues().isEmpty(); }, 5000));
    EXPECT_EQ(vm->SystemQueues(), QStringList{QStringLiteral("Zebra")});
    ASSERT_FALSE(changes.Empty());
    EXPECT_EQ(changes.Order().front(), &PrintersViewModel::SystemQueuesChanged);

    // Closed while the spooler is still asked: the late answer finds nothing to fill.
    auto late = std::make_shared<QPromise<QStringList>>();
    parts.ListQueues = [late] {
        late->start();
        return late->future();
    };
    vm = std::make_unique<PrintersViewModel>(Store(), parts);
    // Destroys the screen while its request is still open. The result given afterwards must not
    // reach the view model that is gone.
    vm.reset();
    late->addResult(QStringList{QStringLiteral("Tarde")});
    late->finish();
    // Runs the event loop a little longer, so that anything the late answer sets off happens
    // inside this test.
    QTest::qWait(50);
}

// ---- the test label and the printer actions ----

TEST_F(PrintersScreenTest, TheTestLabelNamesTheProfileAndItsResolution)
{
    // The label is built from a profile and a time alone, without a screen. Its object names and
    // the name "prueba" stay the same whatever language the screen uses.
    PrinterProfile p = Network(QStringLiteral("Bodega"));
    p.Dpi = 300;
    p.LanguageId = QStringLiteral("tspl");
    const Core::LabelDocument label = PrintersViewModel::TestLabel(p, QDateTime(QDate(2026, 3, 9), QTime(14, 5, 59)));
    EXPECT_EQ(label.Name, QStringLiteral("prueba"));
    EXPECT_EQ(label.Setup.Width, 50000);
    EXPECT_EQ(label.Setup.Height, 25000);
    EXPECT_EQ(label.Printer.LanguageId, QStringLiteral("tspl"));
    EXPECT_EQ(label.Printer.Dpi, 300);
    ASSERT_EQ(label.Objects.size(), 4u);
    const auto* frame = dynamic_cast<const Core::RectangleObject*>(label.Objects[0].get());
    // Fatal, because the next lines use the pointer, which is null if the first object is not a
    // rectangle.
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Name, QStringLiteral("Marco"));
    // The frame leaves 1000 free on each side: 1000 + 48000 + 1000 is the width of 50000, and 1000
    // + 23000 + 1000 the height of 25000.
    EXPECT_EQ((std::array{frame->X, frame->Y, frame->Width, frame->Height}), (std::array{1000, 1000, 48000, 23000}));
    EXPECT_EQ(frame->Fill, Core::FillStyle::None);
    struct Line {
        const char* name;
        int32_t y;
        const char* text;
        double points;
    };
    const Line lines[] = {{"Titulo", 3000, "TAREL Dorivur", 12},
                          {"Perfil", 10000, "Bodega", 8},
                          {"Datos", 15000, "300 dpi · 2026-03-09 14:05", 7}};
    // The frame is object 0, so text line i is object i + 1.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i].name);
        const auto* text = dynamic_cast<const Core::TextObject*>(label.Objects[i + 1].get());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Name, QString::fromLatin1(lines[i].name));
        EXPECT_EQ(text->X, 3000);
        EXPECT_EQ(text->Y, lines[i].y);
        // The text is a fixed value and not a field: the profile name and the date are written in
        // when the label is built.
        EXPECT_EQ(text->Source, Core::ValueSource::Fixed(QString::fromUtf8(lines[i].text)));
        EXPECT_TRUE(text->Font.IsPrinterFont);
        EXPECT_EQ(text->Font.PrinterFontId, QStringLiteral("0"));
        EXPECT_EQ(text->Font.SizePoints, lines[i].points);
    }
}

// The bytes the screen should send for a profile: its test label compiled at its resolution.
QByteArray ExpectedTestBytes(const PrinterProfile& p)
{
    // Resolution and time have to match what the screen uses. The time is the one given by Parts,
    // and another minute would change the printed date line and with it the bytes.
    Core::PrintJobSettings job;
    job.Dpi = p.Dpi;
    // The result of Find is used at once, so the profile must name a language that exists.
    return Core::PrinterLanguages::Find(p.LanguageId)
        ->Compile(PrintersViewModel::TestLabel(p, QDateTime(QDate(2026, 3, 9), QTime(14, 5, 59))), Core::PrintJob(job))
        .Data;
}

// Checks the whole way from the command to the bytes on the connection, and the busy state around
// it.
TEST_F(PrintersScreenTest, TheTestLabelReachesANetworkPrinter)
{
    Testing::LoopbackPrinter printer;
    PrinterProfile p = Network(QStringLiteral("Bodega"), QStringLiteral("127.0.0.1"), printer.Port());
    p.Dpi = 300;
    auto vm = Screen({p});
    QStringList busy;
    // The status command is read inside the handler, so the buttons must already be locked when
    // busy is announced and free again when it ends. "1 0" is busy with the command unavailable,
    // "0 1" the reverse.
    QObject::connect(vm.get(), &PrintersViewModel::IsBusyChanged, vm.get(), [&] {
        busy << QStringLiteral("%1 %2").arg(vm->IsBusy()).arg(vm->CheckStatusCommand()->CanExecute());
    });
    Run(vm->TestCommand());
    const auto job = printer.NextJob(5s);
    ASSERT_TRUE(job);
    EXPECT_EQ(*job, ExpectedTestBytes(p));
    EXPECT_TRUE(job->contains("TAREL Dorivur") && job->contains("Bodega"));
    // The number in the message is the size of the data that arrived, so it has to agree with the
    // job received.
    EXPECT_EQ(vm->Status(), QStringLiteral("Test sent (%1 bytes).").arg(job->size()));
    EXPECT_FALSE(vm->StatusIsError());
    EXPECT_EQ(busy, (QStringList{QStringLiteral("1 0"), QStringLiteral("0 1")}));
}

// Two linked ports stand for the cable: the screen writes to end A and the test reads from end B.
TEST_F(PrintersScreenTest, TheTestLabelReachesASerialPrinter)
{
    Testing::SocatPair pty;
    ASSERT_TRUE(pty.Ready()) << pty.WhyNot();
    // Opened before sending, so that end B has a reader. Non-blocking, so that a read can never
    // hang the test, and without letting the port become the process's controlling terminal.
    const int printerEnd = open(pty.B().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(printerEnd, 0);
    PrinterProfile p = Network(QStringLiteral("Mostrador"));
    p.Connection = ConnectionKind::Serial;
    p.SerialPort = QString::fromStdString(pty.A());
    p.BaudRate = 19200;
    p.LanguageId = QStringLiteral("epl");
    auto vm = Screen({p});
    Run(vm->TestCommand());
    const QByteArray expected = ExpectedTestBytes(p);
    QByteArray received;
    const auto end = std::chrono::steady_clock::now() + 5s;
    char buffer[4096];
    // The bytes may arrive in several pieces, so they are collected until the expected length is
    // reached or 5 seconds are over. With too few bytes the comparison below fails and the test
    // does not hang.
    while (received.size() < expected.size() && std::chrono::steady_clock::now() < end) {
        pollfd poller{printerEnd, POLLIN, 0};
        // A poll that times out after 50 ms or is interrupted just goes back to the loop
        // condition.
        if (poll(&poller, 1, 50) <= 0) continue;
        // A read without data or with an error adds nothing, and the loop tries again until the
        // deadline.
        if (const ssize_t got = read(printerEnd, buffer, sizeof buffer); got > 0) received.append(buffer, got);
    }
    close(printerEnd);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(vm->Status(), QStringLiteral("Test sent (%1 bytes).").arg(expected.size()));
}

// Three different failures must end the same way: an error text, the busy flag cleared and the
// command ready to be used again.
TEST_F(PrintersScreenTest, AFailedTestIsShownAsAnErrorAndFreesTheScreen)
{
    PrinterProfile bluetooth = Network(QStringLiteral("BT"));
    bluetooth.Connection = ConnectionKind::Bluetooth;
    bluetooth.BluetoothAddress = QStringLiteral("00:22:58:3C:1A:7F");
    // Accepts the connection but never reads, so connecting works and the trouble begins only with
    // the data.
    Testing::LoopbackPrinter deaf({.neverRead = true, .answer = {}, .receiveBuffer = 4096});
    PrinterProfile holding = Network(QStringLiteral("Sorda"), QStringLiteral("127.0.0.1"), deaf.Port());
    // Brings the time-out down to a second, which is what ends the attempt with the printer that
    // never reads.
    holding.TimeoutSeconds = 1;
    struct Case {
        const char* name;
        PrinterProfile profile;
        const char* expectedStart;
    };
    const Case cases[] = {
        {"Bluetooth", bluetooth, "This connection is not available on this operating system."},
        {"nobody listens",
         Network(QStringLiteral("Nadie"), QStringLiteral("127.0.0.1"), Testing::LoopbackPrinter::ClosedPort()),
         "Could not connect to the printer."},
        {"accepts and never reads", holding, "The printer did not respond in time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = Screen({c.profile});
        Run(vm->TestCommand());
        // Only the start is fixed, since details of the failure may follow. The full text is
        // printed if the check fails.
        EXPECT_TRUE(vm->Status().startsWith(QString::fromUtf8(c.expectedStart))) << vm->Status().toStdString();
        EXPECT_TRUE(vm->StatusIsError());
        EXPECT_FALSE(vm->IsBusy());
        EXPECT_TRUE(vm->TestCommand()->CanExecute());
    }
}

// A language id that is not known leaves nothing to compile. The command returns without a single
// signal, so neither the busy flag nor the status moves.
TEST_F(PrintersScreenTest, ATestInAnUnknownLanguageDoesNothing)
{
    PrinterProfile p = Network(QStringLiteral("Rara"));
    p.LanguageId = QStringLiteral("ipl");
    auto vm = Screen({p});
    Testing::AllChanges changes(*vm);
    Run(vm->TestCommand());
    EXPECT_EQ(changes.Count(), 0);
}

// Problems are joined into one text and flagged as an error, whereas a printer without any is
// reported as ready together with its number of waiting jobs.
TEST_F(PrintersScreenTest, AStatusQueryShowsThePrintersState)
{
    ZplEmulator printer;
    struct Case {
        const char* name;
        QByteArray answer;
        const char* expected;
        bool isError;
    };
    const Case cases[] = {
        {"ready with nothing waiting", HostStatus(), "Ready to print (0 jobs queued).", false},
        {"out of paper and paused", HostStatus({1, 2}), "paper out · paused", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is set before each query, since the same emulator serves both cases.
        printer.Script({{{c.answer}}});
        auto vm = Screen({Network(QStringLiteral("Zebra"), QStringLiteral("127.0.0.1"), printer.Port())});
        Run(vm->CheckStatusCommand());
        EXPECT_EQ(vm->Status(), QString::fromUtf8(c.expected));
        EXPECT_EQ(vm->StatusIsError(), c.isError);
        EXPECT_FALSE(vm->IsBusy());
    }
}

// The same query over a serial line: the emulator listens at end B while the profile names end A.
// The answer carries one problem, which appears as "head open".
TEST_F(PrintersScreenTest, AStatusQueryOverTheSerialPort)
{
    Testing::SocatPair pty;
    ASSERT_TRUE(pty.Ready()) << pty.WhyNot();
    ZplEmulator printer(pty.B());
    printer.Script({{{HostStatus({}, 0, {2})}}});
    PrinterProfile p = Network(QStringLiteral("Serie"));
    p.Connection = ConnectionKind::Serial;
    p.SerialPort = QString::fromStdString(pty.A());
    auto vm = Screen({p});
    Run(vm->CheckStatusCommand());
    EXPECT_EQ(vm->Status(), QStringLiteral("head open"));
    EXPECT_TRUE(vm->StatusIsError());
}

// An action that the language or the connection rules out is answered at once with an explanation.
// It is not an error, the screen never becomes busy, and the printer receives nothing.
TEST_F(PrintersScreenTest, ActionsAProfileCannotTakeAreInformationAndSendNothing)
{
    ZplEmulator printer;
    // Fills host, queue, port and address for each kind, so that a refusal can only be due to the
    // language or the connection and not to a missing field.
    auto on = [&printer](const char* language, ConnectionKind kind) {
        PrinterProfile p = Network(QStringLiteral("P"), QStringLiteral("127.0.0.1"), printer.Port());
        p.LanguageId = QString::fromLatin1(language);
        p.Connection = kind;
        p.QueueName = QStringLiteral("Zebra");
        p.SerialPort = QStringLiteral("/dev/null");
        p.BluetoothAddress = QStringLiteral("00:22:58:3C:1A:7F");
        return p;
    };
    const QString statusOnly =
        QStringLiteral("Status can only be checked on ZPL printers over the network, serial port "
                       "or Bluetooth: over USB the system queue returns no answer.");
    const QString noCalibration =
        QStringLiteral("This printer language has no calibration command: calibrate it from its panel.");
    const QString networkOnly =
        QStringLiteral("Only network printers can be asked. If the USB printer has RFID, tick the box.");
    // The sentence begins with the language's display name, not its id: "tspl" appears as "TSPL /
    // TSPL2".
    const auto noIdentity = [](const char* language) {
        return QString::fromUtf8(language)
            + QStringLiteral(" printers can't be asked what they have: if this one has RFID, tick the box and "
                             "choose its resolution.");
    };
    struct Case {
        const char* name;
        PrinterProfile profile;
        // Points to the getter of a command, so one table can cover status, calibration and
        // detection on a view model that does not exist until the loop builds it.
        AsyncCommand* (PrintersViewModel::*command)();
        QString expected;
    };
    const Case cases[] = {
        {"status of a TSPL printer", on("tspl", ConnectionKind::Network), &PrintersViewModel::CheckStatusCommand,
         statusOnly},
        {"status over a queue", on("zpl", ConnectionKind::SystemQueue), &PrintersViewModel::CheckStatusCommand,
         statusOnly},
        {"status over Bluetooth", on("zpl", ConnectionKind::Bluetooth), &PrintersViewModel::CheckStatusCommand,
         statusOnly},
        {"calibrating CPCL", on("cpcl", ConnectionKind::Network), &PrintersViewModel::CalibrateCommand, noCalibration},
        {"calibrating SBPL", on("sbpl", ConnectionKind::Network), &PrintersViewModel::CalibrateCommand, noCalibration},
        {"calibrating EZPL", on("ezpl", ConnectionKind::Network), &PrintersViewModel::CalibrateCommand, noCalibration},
        {"calibrating DPL", on("dpl", ConnectionKind::Network), &PrintersViewModel::CalibrateCommand, noCalibration},
        {"calibrating ESC/POS", on("escpos", ConnectionKind::Network), &PrintersViewModel::CalibrateCommand,
         noCalibration},
        {"detecting over serial", on("zpl", ConnectionKind::Serial), &PrintersViewModel::DetectCommand, networkOnly},
        {"detecting TSPL", on("tspl", ConnectionKind::Network), &PrintersViewModel::DetectCommand,
         noIdentity("TSPL / TSPL2")},
        {"detecting EPL2", on("epl", ConnectionKind::Network), &PrintersViewModel::DetectCommand, noIdentity("EPL2")},
        {"detecting DPL", on("dpl", ConnectionKind::Network), &PrintersViewModel::DetectCommand,
         noIdentity("DPL (Datamax/Honeywell)")},
        {"detecting SBPL", on("sbpl", ConnectionKind::Network), &PrintersViewModel::DetectCommand,
         noIdentity("SBPL (SATO)")},
        {"detecting EZPL", on("ezpl", ConnectionKind::Network), &PrintersViewModel::DetectCommand,
         noIdentity("EZPL (Godex)")},
        {"detecting CPCL", on("cpcl", ConnectionKind::Network), &PrintersViewModel::DetectCommand, noIdentity("CPCL")},
        {"detecting ESC/POS", on("escpos", ConnectionKind::Network), &PrintersViewModel::DetectCommand,
         noIdentity("ESC/POS (ticket)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vm = Screen({c.profile});
        // Starts from true, so the check for false shows that the action reset the flag and did
        // not merely leave it.
        vm->SetStatusIsError(true);
        QSignalSpy busy(vm.get(), &PrintersViewModel::IsBusyChanged);
        // The outer parentheses are needed because a call binds more tightly than the member
        // pointer operator.
        Run(((*vm).*c.command)());
        EXPECT_EQ(vm->Status(), c.expected);
        EXPECT_FALSE(vm->StatusIsError());
        // Counts announcements and not the final state, so a short spell of being busy would be
        // noticed too.
        EXPECT_EQ(busy.count(), 0);
    }
    // Anything sent would arrive on the emulator's side a moment later, so it gets some time
    // before its list is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(printer.Events().empty());
}

// For ZPL the calibration command is ~JC. The emulator is asked as well as the status, because the
// message alone would not prove that anything was sent.
TEST_F(PrintersScreenTest, CalibrationSendsTheLanguagesCommand)
{
    ZplEmulator printer;
    auto vm = Screen({Network(QStringLiteral("Zebra"), QStringLiteral("127.0.0.1"), printer.Port())});
    Run(vm->CalibrateCommand());
    EXPECT_TRUE(printer.WaitForEvent("~JC"));
    EXPECT_EQ(vm->Status(), QStringLiteral("Calibration sent: the printer will feed a few labels."));
    EXPECT_FALSE(vm->StatusIsError());
}

// What the printer answers goes into the working copy. An answer that cannot be used leaves the
// profile's value as it was, so a failed question does not erase a setting.
TEST_F(PrintersScreenTest, DetectionWritesWhatThePrinterSaysIntoTheWorkingCopy)
{
    struct Case {
        const char* name;
        QByteArray firmware, dpi, width;
        const char* expectedStatus;
        int32_t expectedDpi;
        std::optional<int32_t> expectedWidth;
        // There are three states: true, false, and empty for a printer that was never asked.
        std::optional<bool> expectedRfid;
        std::optional<QString> expectedVersion;
    };
    // The width comes in dots and needs the resolution: 1248 / 300 inches of 25400 µm are 105664
    // µm. In the last case 832 dots come without a resolution, so the old 50000 stays and is not
    // worked out from the profile's own 203 dpi.
    const Case cases[] = {
        {"an RFID printer at 300 dpi", "\"R62.13.0\"", "\"300\"", "\"1248\"",
         "The printer has RFID. Resolution: 300 dpi.", 300, 105664, true, QStringLiteral("R62.13.0")},
        {"406 dpi is not offered, yet named", "\"not present\"", "\"406\"", "\"?\"",
         "The printer has no RFID. Resolution: 406 dpi.", 203, 50000, false, std::nullopt},
        {"no resolution", "\"?\"", "\"?\"", "\"832\"", "The printer has no RFID. Resolution: ? dpi.", 203, 50000, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZplEmulator printer;
        printer.Variable("rfid.reader_1.firmware_version", {{c.firmware}});
        printer.Variable("head.resolution.in_dpi", {{c.dpi}});
        printer.Variable("ezpl.print_width", {{c.width}});
        PrinterProfile p = Network(QStringLiteral("Zebra"), QStringLiteral("127.0.0.1"), printer.Port());
        // A width of its own makes it visible whether detection replaced the value or left it.
        p.MaxPrintWidth = 50000;
        auto vm = Screen({p});
        Run(vm->DetectCommand());
        // A reference to the working copy, so it shows what the detection has written without
        // asking again.
        const PrinterProfile& learnt = vm->SelectedItem()->Profile();
        EXPECT_EQ(vm->Status(), QString::fromUtf8(c.expectedStatus));
        EXPECT_EQ(learnt.Dpi, c.expectedDpi);
        EXPECT_EQ(learnt.MaxPrintWidth, c.expectedWidth);
        EXPECT_EQ(learnt.HasRfid, c.expectedRfid);
        EXPECT_EQ(learnt.RfidReaderVersion, c.expectedVersion);
        EXPECT_EQ(learnt.Host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(learnt.Port, printer.Port());
        // Nothing reaches the settings until Save.
        vm->Cancel();
        // The stored profile still counts as never asked, and has its old resolution, although the
        // working copy had already learnt the answers.
        EXPECT_EQ(store->Printers().At(0).HasRfid, std::nullopt);
        EXPECT_EQ(store->Printers().At(0).Dpi, 203);
    }
}

// The user may select another profile while the printer is still answering. The results belong to
// the profile selected when the command began, not to the one on screen when they arrive.
TEST_F(PrintersScreenTest, DetectionResultsStayWithThePrinterThatWasAsked)
{
    ZplEmulator printer;
    // The first answer is held back for 300 ms, which leaves time to change the selection in
    // between.
    printer.Variable("rfid.reader_1.firmware_version", {{"\"R62.13.0\""}, 300ms});
    printer.Variable("head.resolution.in_dpi", {{"\"600\""}});
    printer.Variable("ezpl.print_width", {{"\"?\""}});
    auto vm = Screen({Network(QStringLiteral("Zebra"), QStringLiteral("127.0.0.1"), printer.Port()),
                      Network(QStringLiteral("Otra"))});
    vm->SetSelectedItem(vm->Items().at(0));
    // Starts the command without waiting for it. It runs up to its first suspension here, with the
    // first profile still selected.
    QCoro::Task<> detection = vm->DetectCommand()->ExecuteAsync();
    vm->SetSelectedItem(vm->Items().at(1));
    // Only now is the detection allowed to finish, with the other profile selected.
    TarelBarcode::Testing::Await(std::move(detection));
    EXPECT_EQ(vm->Items().at(0)->Profile().Dpi, 600);
    EXPECT_EQ(vm->Items().at(0)->Profile().HasRfid, true);
    EXPECT_EQ(vm->Items().at(1)->Profile().Dpi, 203);
    EXPECT_EQ(vm->Items().at(1)->Profile().HasRfid, std::nullopt);
    // The field on screen belongs to the second profile and must not show the 600 dpi learnt by
    // the first.
    EXPECT_EQ(vm->Dpi(), 203);
}

// The queue list of a real scheduler, and the test label through one of its raw queues.
TEST_F(PrintersScreenTest, TheSystemsQueuesComeFromTheScheduler)
{
    // Receives the reason if the private scheduler cannot be started, and the failure message
    // shows it.
    std::string whyNot;
    Testing::PrivateCups* cups = Testing::PrivateCups::Instance(&whyNot);
    ASSERT_TRUE(cups) << whyNot;
    Testing::LoopbackPrinter printer;
    // The raw queue passes jobs on to the loopback printer, so the data can be read at the far
    // end.
    ASSERT_TRUE(cups->AddRawQueue("Etiquetas_Bodega", printer.Port()));
    PrinterProfile p = Network(QStringLiteral("Bodega"));
    p.Connection = ConnectionKind::SystemQueue;
    p.QueueName = QStringLiteral("Etiquetas_Bodega");
    // Built without Parts, so the queues are not the fixture's own list. They have to come from
    // the scheduler, which can take a while, hence the wait below.
    PrintersViewModel vm(Store({p}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm.SystemQueues().contains(QStringLiteral("Etiquetas_Bodega")); }, 10000))
        << vm.SystemQueues().join(u',').toStdString();

    Run(vm.TestCommand());
    // Tells that the job was handed over without an error; whether it comes out is checked next.
    EXPECT_FALSE(vm.StatusIsError()) << vm.Status().toStdString();
    // The scheduler delivers the job in its own time after the command has ended, so this wait is
    // longer than for a direct connection.
    const auto job = printer.NextJob(30s);
    ASSERT_TRUE(job);
    // Two of the texts are looked for and not the exact bytes, because this screen does not use
    // the fixed time that ExpectedTestBytes depends on.
    EXPECT_TRUE(job->contains("TAREL Dorivur"));
    EXPECT_TRUE(job->contains("Bodega"));
}

}  // namespace
