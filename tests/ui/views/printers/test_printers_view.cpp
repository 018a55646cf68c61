/*
 * Drives a PrintersWindow over a PrintersViewModel and checks both sides: the widgets, found by
 * object name, and the view model or the store behind them. Most tests seed profiles through
 * Model(), show the window, act on it with clicks or keys, and call Settle() before reading what
 * changed. Edits reach the view model at once, while the store changes only on Save, so the tests
 * on saving read store_ as well. The window works on the view model by reference, so the model is
 * declared first and outlives it. One test opens the window from the main view model's command
 * instead, and the last one takes pictures.
 */
#include "ViewsApp.h"

#include "printing/ZplEmulator.h"
#include "support/Widgets.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/PrinterStore.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/printers/PrintersViewModel.h"
#include "ui/views/printers/PrintersView.h"
#include "ui/views/shell/ScreenRouter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace TarelBarcode {
namespace {

using Printing::ConnectionKind;
using Printing::PrinterProfile;
using Testing::Child;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::ViewModels::PrintersViewModel;
using UI::ViewModels::PrintersViewModelServices;
using UI::Views::PrintersView;
using UI::Views::PrintersWindow;
using namespace std::chrono_literals;

// The rows of one connection kind; a kind without rows fails the test.
QList<QWidget*> Rows(const QWidget& view, const char* kind)
{
    // The widgets of one kind share a single object name, so the search returns the whole group at
    // any depth. The emptiness check matters because Shown() and Hidden() both return true for an
    // empty list, and a mistyped name would otherwise pass.
    QList<QWidget*> rows = view.findChildren<QWidget*>(QString::fromLatin1(kind));
    EXPECT_FALSE(rows.isEmpty()) << kind;
    return rows;
}

// isHidden() reads the widget's own hidden flag, so a row counts as shown even when a parent is
// not on screen.
bool Shown(const QList<QWidget*>& rows)
{
    for (QWidget* row : rows)
        if (row->isHidden()) return false;
    return true;
}

// Not the opposite of Shown(): a group with one row shown and another hidden fails both.
bool Hidden(const QList<QWidget*>& rows)
{
    for (QWidget* row : rows)
        if (!row->isHidden()) return false;
    return true;
}

// Leaves Connection at its default, which the connection test finds to be the network kind. Tests
// that need a serial or Bluetooth profile start from this one and overwrite Connection, so host
// and port stay filled in.
PrinterProfile Network(const QString& name, int port = 9100)
{
    PrinterProfile p;
    p.Name = name;
    p.Host = QStringLiteral("127.0.0.1");
    p.Port = port;
    return p;
}

// Replaces the machine's ports and queues with fixed lists, so the results don't depend on the
// hardware. The view model reads them through lambdas that capture the fixture, so it must not
// outlive the test.
class PrintersScreen : public PrinterStoreScreenTest {
protected:
    // The queue list comes back as a future that is already finished, so no test waits for it. An
    // empty vector gives the screen without printers.
    std::unique_ptr<PrintersViewModel> Model(std::vector<PrinterProfile> printers = {})
    {
        PrintersViewModelServices parts;
        parts.ListPorts = [this] { return ports_; };
        parts.ListQueues = [this] { return QtFuture::makeReadyFuture(queues_); };
        return std::make_unique<PrintersViewModel>(Store(std::move(printers)), std::move(parts));
    }

    // The order counts: a printer switched to serial without a port of its own shows the first
    // entry.
    QStringList ports_{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
    // The connection test picks index 1 and expects the second name in the model.
    QStringList queues_{QStringLiteral("Zebra_ZD420"), QStringLiteral("TSC_TE200")};
};

// Walks from no printers to one and back to none, checking at each end which widgets are shown and
// enabled.
TEST_F(PrintersScreen, AnEmptyListInvitesToAddAndAddPutsTheFocusInTheName)
{
    auto vm = Model();
    PrintersWindow window(*vm);
    window.show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // check below needs this.
    QApplication::setActiveWindow(&window);
    Settle();
    PrintersView& view = window.View();
    EXPECT_TRUE(Child<QLabel>(view, "EmptyText")->isVisible());
    EXPECT_EQ(Child<QLabel>(view, "EmptyText")->text(),
              QStringLiteral("No printers yet. Click Add to set up the first one."));
    EXPECT_FALSE(Child<QWidget>(view, "PrintersEditor")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(view, "RemoveButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(view, "TestButton")->isEnabled());

    Child<QPushButton>(view, "AddButton")->click();
    Settle();
    EXPECT_FALSE(Child<QLabel>(view, "EmptyText")->isVisible());
    EXPECT_TRUE(Child<QWidget>(view, "PrintersEditor")->isVisible());
    EXPECT_TRUE(Child<QPushButton>(view, "RemoveButton")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(view, "TestButton")->isEnabled()
                && Child<QPushButton>(view, "StatusButton")->isEnabled()
                && Child<QPushButton>(view, "CalibrateButton")->isEnabled()
                && Child<QPushButton>(view, "DetectButton")->isEnabled());
    // Focus and a full selection belong together: with the whole generated name selected, the
    // first key typed replaces it.
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(view, "NameBox"));
    EXPECT_EQ(Child<QLineEdit>(view, "NameBox")->text(), QStringLiteral("Printer"));
    EXPECT_EQ(Child<QLineEdit>(view, "NameBox")->selectedText(), QStringLiteral("Printer"));
    ASSERT_EQ(Child<QListWidget>(view, "PrintersList")->count(), 1);
    EXPECT_EQ(Child<QListWidget>(view, "PrintersList")->currentRow(), 0);

    // Typing replaces the generated name, and the list row follows.
    QTest::keyClicks(Child<QLineEdit>(view, "NameBox"), QStringLiteral("Bodega"));
    EXPECT_EQ(vm->Name(), QStringLiteral("Bodega"));
    // The row is drawn by a widget set on the list item, so the title is read from the label
    // inside it and not from the item's own text.
    auto* title = Child<QListWidget>(view, "PrintersList")
                      ->itemWidget(Child<QListWidget>(view, "PrintersList")->item(0))
                      ->findChild<QLabel*>(QStringLiteral("ItemTitle"));
    // Stops here on a null label, as the next line reads through the pointer.
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Bodega"));

    // Removing the last printer must bring the invitation back and hide the editor, the same state
    // as at the start.
    Child<QPushButton>(view, "RemoveButton")->click();
    Settle();
    EXPECT_TRUE(Child<QLabel>(view, "EmptyText")->isVisible());
    EXPECT_FALSE(Child<QWidget>(view, "PrintersEditor")->isVisible());
    EXPECT_EQ(Child<QListWidget>(view, "PrintersList")->count(), 0);
}

// The subtitle is built from the profile, and both it and the star must follow edits made in the
// form.
TEST_F(PrintersScreen, TheListShowsTitlesSubtitlesAndTheDefaultStar)
{
    PrinterProfile serial = Network(QStringLiteral("Mostrador"));
    serial.Connection = ConnectionKind::Serial;
    serial.SerialPort = QStringLiteral("/dev/ttyUSB0");
    serial.LanguageId = QStringLiteral("tspl");
    auto vm = Model({Network(QStringLiteral("Bodega")), serial});
    PrintersWindow window(*vm);
    window.show();
    Settle();
    PrintersView& view = window.View();
    ASSERT_EQ(Child<QListWidget>(view, "PrintersList")->count(), 2);
    // Looks the label up again on each call, so no pointer to a row widget is kept while the model
    // changes.
    auto cell = [&view](int row, const char* name) {
        return Child<QListWidget>(view, "PrintersList")
            ->itemWidget(Child<QListWidget>(view, "PrintersList")->item(row))
            ->findChild<QLabel*>(QString::fromLatin1(name));
    };
    // The resolution and "9600 8N1" are not set above, so they come from the profile's defaults.
    // The tooltip is compared here, not the label's own text.
    EXPECT_EQ(cell(1, "ItemSubtitle")->toolTip(), QStringLiteral("TSPL / TSPL2 · 203 dpi · /dev/ttyUSB0 · 9600 8N1"));
    EXPECT_FALSE(cell(0, "ItemStar")->isVisible());

    // Selecting a row in the list must move the view model's selection and refill the form; the
    // clicks below then act on the second printer.
    Child<QListWidget>(view, "PrintersList")->setCurrentRow(1);
    EXPECT_EQ(vm->SelectedItem(), vm->Items().at(1));
    EXPECT_EQ(Child<QLineEdit>(view, "NameBox")->text(), QStringLiteral("Mostrador"));
    Child<QCheckBox>(view, "DefaultBox")->click();
    Settle();
    // The star goes to the selected printer only; the first row must stay without one.
    EXPECT_TRUE(cell(1, "ItemStar")->isVisible());
    EXPECT_FALSE(cell(0, "ItemStar")->isVisible());
    Child<QComboBox>(view, "LanguageBox")->setCurrentIndex(0);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test sends the signal itself.
    emit Child<QComboBox>(view, "LanguageBox")->activated(0);
    EXPECT_EQ(cell(1, "ItemSubtitle")->toolTip(), QStringLiteral("ZPL II · 203 dpi · /dev/ttyUSB0 · 9600 8N1"));
}

// One printer is taken through the network, queue, serial and network kinds in turn, then a stored
// Bluetooth one is selected.
TEST_F(PrintersScreen, TheConnectionButtonsSwapTheRowsOfEachKind)
{
    PrinterProfile bluetooth = Network(QStringLiteral("Móvil"));
    bluetooth.Connection = ConnectionKind::Bluetooth;
    bluetooth.BluetoothAddress = QStringLiteral("00:22:58:3C:1A:7F");
    auto vm = Model({Network(QStringLiteral("Bodega")), bluetooth});
    PrintersWindow window(*vm);
    window.show();
    Settle();
    PrintersView& view = window.View();
    EXPECT_TRUE(Child<QRadioButton>(view, "NetworkRadio")->isChecked());
    EXPECT_TRUE(Shown(Rows(view, "NetworkRows")) && Hidden(Rows(view, "QueueRows")) && Hidden(Rows(view, "SerialRows"))
                && Hidden(Rows(view, "BluetoothRows")));
    // The Bluetooth button exists but is hidden: the kind can be shown for a stored profile but is
    // not offered as a choice.
    EXPECT_TRUE(Child<QRadioButton>(view, "BluetoothRadio")->isHidden());

    Child<QRadioButton>(view, "SystemRadio")->click();
    // Read straight after the click, without Settle(), so the rows have to be swapped within the
    // click itself.
    EXPECT_TRUE(Hidden(Rows(view, "NetworkRows")) && Shown(Rows(view, "QueueRows")));
    EXPECT_EQ(Child<QComboBox>(view, "QueueBox")->count(), 2);
    // No queue is stored in this profile, so none is preselected although two are listed. The
    // serial box below behaves differently and shows its first port.
    EXPECT_EQ(Child<QComboBox>(view, "QueueBox")->currentIndex(), -1);
    Child<QComboBox>(view, "QueueBox")->setCurrentIndex(1);
    emit Child<QComboBox>(view, "QueueBox")->activated(1);
    EXPECT_EQ(vm->QueueName(), QStringLiteral("TSC_TE200"));

    Child<QRadioButton>(view, "SerialRadio")->click();
    EXPECT_TRUE(Hidden(Rows(view, "QueueRows")) && Shown(Rows(view, "SerialRows")));
    EXPECT_EQ(Child<QComboBox>(view, "SerialPortBox")->count(), 2);
    EXPECT_EQ(Child<QComboBox>(view, "SerialPortBox")->currentText(), QStringLiteral("/dev/ttyS0"));
    // A port missing from the list can be typed.
    Child<QComboBox>(view, "SerialPortBox")->lineEdit()->clear();
    // Sent as key presses so that the box reports an edit by the user. The path is not in ports_,
    // which shows that the model takes free text.
    QTest::keyClicks(Child<QComboBox>(view, "SerialPortBox")->lineEdit(), QStringLiteral("/dev/rfcomm0"));
    EXPECT_EQ(vm->SerialPort(), QStringLiteral("/dev/rfcomm0"));
    EXPECT_EQ(Child<QComboBox>(view, "ParityBox")->count(), 3);
    // Index 2 has to stand for XonXoff, so a change in the order of the flow choices breaks this
    // check.
    Child<QComboBox>(view, "FlowBox")->setCurrentIndex(2);
    emit Child<QComboBox>(view, "FlowBox")->activated(2);
    EXPECT_EQ(vm->SelectedItem()->Profile().FlowControl, Printing::SerialFlowControl::XonXoff);

    Child<QRadioButton>(view, "NetworkRadio")->click();
    EXPECT_TRUE(Shown(Rows(view, "NetworkRows")) && Hidden(Rows(view, "SerialRows")));

    // A stored Bluetooth profile shows its own rows, with none of the offered kinds chosen.
    Child<QListWidget>(view, "PrintersList")->setCurrentRow(1);
    Settle();
    EXPECT_TRUE(Shown(Rows(view, "BluetoothRows")) && Hidden(Rows(view, "NetworkRows")));
    // The network button was checked a moment ago. Radio buttons in an exclusive group don't let
    // the checked one be cleared by simply unchecking it, so showing no choice takes extra care in
    // the view.
    EXPECT_FALSE(Child<QRadioButton>(view, "NetworkRadio")->isChecked()
                 || Child<QRadioButton>(view, "SystemRadio")->isChecked()
                 || Child<QRadioButton>(view, "SerialRadio")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(view, "MacBox")->text(), QStringLiteral("00:22:58:3C:1A:7F"));
}

// An emptied width becomes "no value", while an emptied port falls back to the default one.
TEST_F(PrintersScreen, NumberBoxesHandEmptyValuesToTheModel)
{
    PrinterProfile p = Network(QStringLiteral("Bodega"), 6101);
    // Widths are stored in thousandths of the unit shown: 104000 appears as "104", and typing
    // "104.5" stores 104500.
    p.MaxPrintWidth = 104000;
    auto vm = Model({p});
    PrintersWindow window(*vm);
    window.show();
    Settle();
    PrintersView& view = window.View();
    EXPECT_EQ(Child<UI::Controls::OptionalDecimalBox>(view, "MaxWidthBox")->buttonSymbols(),
              QAbstractSpinBox::NoButtons);
    // The maximum is in the unit shown, so 400 here corresponds to 400000 in the profile.
    EXPECT_EQ(Child<UI::Controls::OptionalDecimalBox>(view, "MaxWidthBox")->Maximum(), Core::Decimal(400));
    EXPECT_EQ(Child<UI::Controls::OptionalDecimalBox>(view, "MaxWidthBox")->ShownDecimals(), 1);
    EXPECT_EQ(Child<UI::Controls::OptionalDecimalBox>(view, "MaxWidthBox")->text(), QStringLiteral("104"));
    EXPECT_EQ(Child<UI::Controls::OptionalDecimalBox>(view, "PortBox")->text(), QStringLiteral("6101"));

    // The keys go to the line edit inside the box, which is where the text is typed.
    auto* width = Child<UI::Controls::OptionalDecimalBox>(view, "MaxWidthBox")->findChild<QLineEdit*>();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("104.5"));
    // Nothing confirms the entry here, neither Enter nor leaving the box: the value is applied
    // while it is typed.
    EXPECT_EQ(vm->SelectedItem()->Profile().MaxPrintWidth, 104500);
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Backspace);
    // Empty must reach the profile as nullopt, not as 0. The box then shows "104" only as a
    // placeholder.
    EXPECT_EQ(vm->SelectedItem()->Profile().MaxPrintWidth, std::nullopt);
    EXPECT_EQ(width->placeholderText(), QStringLiteral("104"));

    auto* port = Child<UI::Controls::OptionalDecimalBox>(view, "PortBox")->findChild<QLineEdit*>();
    port->selectAll();
    QTest::keyClick(port, Qt::Key_Backspace);
    // The port has no empty state in the profile: clearing 6101 gives 9100, not the earlier value.
    EXPECT_EQ(vm->SelectedItem()->Profile().Port, 9100);
}

TEST_F(PrintersScreen, AnErrorStatusIsRedUntilTheNextMessage)
{
    // A printer with an empty name makes Save fail, which is the error this test needs.
    auto vm = Model({Network(QString())});
    PrintersWindow window(*vm);
    window.show();
    Settle();
    PrintersView& view = window.View();
    Child<QPushButton>(view, "SaveButton")->click();
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Child<QLabel>(view, "PrintersStatus")->text(), QStringLiteral("Every printer needs a name."));
    // The style class and the colour are checked separately, since a class can be set on a label
    // without the new colour being drawn.
    EXPECT_TRUE(UI::Styles::HasStyleClass(Child<QLabel>(view, "PrintersStatus"), QStringLiteral("error")));
    EXPECT_TRUE(HasColour(Child<QLabel>(view, "PrintersStatus"),
                          TarelBarcode::UI::Styles::Skins::Resource(QStringLiteral("TarelErrorInk"))));

    // The error flag is separate from the text, so it is cleared before the new message is set.
    vm->SetStatusIsError(false);
    vm->SetStatus(QStringLiteral("Ready"));
    Settle();
    EXPECT_FALSE(UI::Styles::HasStyleClass(Child<QLabel>(view, "PrintersStatus"), QStringLiteral("error")));
    EXPECT_FALSE(HasColour(Child<QLabel>(view, "PrintersStatus"),
                           TarelBarcode::UI::Styles::Skins::Resource(QStringLiteral("TarelErrorInk"))));

    // Save with a valid list closes the window; so does Cancel.
    Child<QLineEdit>(view, "NameBox")->setText(QStringLiteral("Bodega"));
    // setText() does not emit textEdited, the signal a QLineEdit sends for typing, so the test
    // emits it to pass the name on.
    emit Child<QLineEdit>(view, "NameBox")->textEdited(Child<QLineEdit>(view, "NameBox")->text());
    Child<QPushButton>(view, "SaveButton")->click();
    Settle();
    EXPECT_FALSE(window.isVisible());
    // Saving is what moves the name from the view model into the store.
    EXPECT_EQ(store_->Printers().At(0).Name, QStringLiteral("Bodega"));
}

// Enter in a field and Ctrl+S press Save, the drawn primary button; Enter on a button the keys
// are on presses that button instead.
TEST_F(PrintersScreen, EnterAndCtrlSPressSaveAndAFocusedButtonTakesEnter)
{
    // One key press on one control; saved tells whether it must press Save and close the window.
    struct Case {
        const char* control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool saved;
    };
    // Return and the keypad's Enter are different keys in Qt, and the second arrives with
    // KeypadModifier, so both are covered. Ctrl+S is tried from two kinds of box. The last case
    // presses Add, which must not save.
    const Case cases[] = {
        {"PortBox", Qt::Key_Return, {}, true},
        {"HostBox", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"NameBox", Qt::Key_S, Qt::ControlModifier, true},
        {"PortBox", Qt::Key_S, Qt::ControlModifier, true},
        {"AddButton", Qt::Key_Return, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + QKeySequence(c.key | c.modifiers).toString().toStdString());
        // Saving closes the window and changes the store, so each case builds its own model and
        // window.
        auto vm = Model({Network(QStringLiteral("Bodega"))});
        PrintersWindow window(*vm);
        window.show();
        window.activateWindow();
        // Keyboard focus and shortcuts need an active window, and activation arrives later from
        // the window system, so the test waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        PrintersView& view = window.View();
        // An edit to save.
        QTest::keyClicks(Child<QLineEdit>(view, "NameBox"), QStringLiteral(" 2"));
        auto* control = Child<QWidget>(view, c.control);
        control->setFocus(Qt::TabFocusReason);
        Settle();
        QTest::keyClick(control, c.key, c.modifiers);
        Settle();
        EXPECT_EQ(window.isVisible(), !c.saved);
        // The edit typed above gives "Bodega 2". When the key goes to Add instead, the store must
        // still hold the old name, although the form already has the new one.
        EXPECT_EQ(store_->Printers().At(0).Name, c.saved ? QStringLiteral("Bodega 2") : QStringLiteral("Bodega"));
        // In the Add case the second item is the proof that Enter pressed that button.
        EXPECT_EQ(vm->Items().size(), c.saved ? 1 : 2);
    }
}

// A name blanked in the box is refused with the form's message, and nothing is stored.
TEST_F(PrintersScreen, ABlankedNameIsRefusedWithTheFormsMessage)
{
    auto vm = Model({Network(QStringLiteral("Bodega")), Network(QStringLiteral("Mostrador"))});
    PrintersWindow window(*vm);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    PrintersView& view = window.View();
    auto* name = Child<QLineEdit>(view, "NameBox");
    name->setFocus(Qt::TabFocusReason);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Backspace);
    // Spaces alone must count as no name. Return then presses Save, as from any other field.
    QTest::keyClicks(name, QStringLiteral("   "));
    QTest::keyClick(name, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Child<QLabel>(view, "PrintersStatus")->text(), QStringLiteral("Every printer needs a name."));
    // The refusal applies to the whole list: both printers stay stored, the first under its old
    // name.
    ASSERT_EQ(store_->Printers().Count(), 2);
    EXPECT_EQ(store_->Printers().At(0).Name, QStringLiteral("Bodega"));
}

// Checks the screen during and after a status request to an emulated printer on the local machine.
TEST_F(PrintersScreen, WhileAnActionRunsTheBarTurnsAndTheActionsWait)
{
    Testing::ZplEmulator printer;
    // The scripted answer carries a time of 400 ms. The checks right after the click rely on the
    // request still running, so a much shorter time could make them fail.
    printer.Script({{{Testing::HostStatus()}, 400ms}});
    auto vm = Model({Network(QStringLiteral("Zebra"), printer.Port())});
    PrintersWindow window(*vm);
    window.show();
    Settle();
    PrintersView& view = window.View();
    EXPECT_FALSE(Child<QProgressBar>(view, "Busy")->isVisible());
    Child<QPushButton>(view, "StatusButton")->click();
    // There is no Settle() before this: the busy state must be set within the click, before any
    // answer is read.
    EXPECT_TRUE(Child<QProgressBar>(view, "Busy")->isVisible());
    // All four actions wait, not only the one that was clicked.
    for (QPushButton* b : {Child<QPushButton>(view, "TestButton"), Child<QPushButton>(view, "StatusButton"),
                           Child<QPushButton>(view, "CalibrateButton"), Child<QPushButton>(view, "DetectButton")})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(Child<QLabel>(view, "PrintersStatus")->text(), QStringLiteral("Checking the printer status…"));
    // qWaitFor() keeps the event loop running so that the answer can arrive. It returns as soon as
    // the model is idle; the ten seconds are only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->IsBusy(); }, 10000));
    Settle();
    EXPECT_FALSE(Child<QProgressBar>(view, "Busy")->isVisible());
    for (QPushButton* b : {Child<QPushButton>(view, "TestButton"), Child<QPushButton>(view, "StatusButton"),
                           Child<QPushButton>(view, "CalibrateButton"), Child<QPushButton>(view, "DetectButton")})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(Child<QLabel>(view, "PrintersStatus")->text(), QStringLiteral("Ready to print (0 jobs queued)."));
}

// The texts must change in a window that is already open, without building it again.
TEST_F(PrintersScreen, ALanguageSwitchRelabelsTheOpenScreen)
{
    PrinterProfile serial = Network(QStringLiteral("Mostrador"));
    serial.Connection = ConnectionKind::Serial;
    auto vm = Model({serial});
    PrintersWindow window(*vm);
    window.show();
    Settle();
    PrintersView& view = window.View();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Printers"));
    EXPECT_EQ(Child<QPushButton>(view, "SaveButton")->text(), QStringLiteral("&Save"));
    EXPECT_EQ(Child<QComboBox>(view, "ParityBox")->itemText(1), QStringLiteral("Odd"));
    Texts::Current().Use(AppLanguage::Spanish);
    Settle();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Impresoras"));
    // The Alt keys follow the texts.
    EXPECT_EQ(Child<QPushButton>(view, "SaveButton")->text(), QStringLiteral("&Guardar"));
    EXPECT_EQ(Child<QComboBox>(view, "ParityBox")->itemText(1), QStringLiteral("Impar"));
    // Changing the item texts must not lose the choice, which refilling the box could easily do.
    EXPECT_EQ(Child<QComboBox>(view, "ParityBox")->currentIndex(), 0);
    // These texts are compared with the Spanish entry itself, so rewording it doesn't break the
    // test.
    EXPECT_EQ(Child<QPushButton>(view, "StatusButton")->toolTip(),
              Texts::Get(QStringLiteral("PrinterStatusTip"), AppLanguage::Spanish));
    EXPECT_EQ(Child<QLineEdit>(view, "NameBox")->placeholderText(),
              Texts::Get(QStringLiteral("PrinterNameHint"), AppLanguage::Spanish));
    EXPECT_EQ(Child<QLabel>(view, "RfidTextLabel")->text(),
              Texts::Get(QStringLiteral("PrinterRfidUnknown"), AppLanguage::Spanish));
}

// The main view model's printers command opens the screen over its store; what was saved there is
// what the program's active printer is read from afterwards.
TEST_F(PrintersScreen, TheShellOpensTheScreenFromThePrintersCommand)
{
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;
    UI::ViewModels::MainViewModelServices parts;
    // Kept in a variable because parts is moved into the router, and the file is read again at the
    // end.
    const QString path = dir_.filePath(QStringLiteral("shell-settings.json"));
    parts.SettingsPath = path;
    UI::Views::ScreenRouter shell(settings, measure, std::move(parts));
    UI::ViewModels::MainViewModel& main = shell.ViewModel();
    // The command stays running while the window is open, which is why its end is awaited after
    // Save.
    main.Printing().ManagePrintersCommand()->Execute();
    PrintersWindow* window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The command doesn't hand the window back, so the test looks for a visible one of
            // that type among the top-level widgets.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<PrintersWindow*>(w); found && found->isVisible()) window = found;
            return window != nullptr;
        },
        5000));
    // The window has a view model of its own making here; Add() selects the new printer, so the
    // name and host set next go to it.
    PrintersViewModel& vm = window->View().Model();
    vm.Add();
    vm.SetName(QStringLiteral("Bodega"));
    vm.SetHost(QStringLiteral("10.0.0.9"));
    Child<QPushButton>(window->View(), "SaveButton")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.Printing().ManagePrintersCommand()->IsRunning(); }, 5000));
    // Must hold before the next line reads through it.
    ASSERT_TRUE(main.Printing().ActivePrinter());
    EXPECT_EQ(main.Printing().ActivePrinter()->Name, QStringLiteral("Bodega"));
    // Loads the file from disk again, which shows that the printer was written there and not only
    // kept in memory.
    EXPECT_EQ(UI::Services::AppSettingsStore::Load(path).Printers.size(), 1u);
}

// Under xvfb-run the screen is drawn by a real X server and kept in the build's artefacts folder.
class PrintersScreenshots : public PrintersScreen {
protected:
    // The prefix is added here, so callers pass only the last part of the picture's name.
    static void Shoot(QWidget& widget, const QString& name) { SavePicture(widget, QStringLiteral("printers-") + name); }
};

// The printers are chosen so that the pictures cover three connection kinds, three printer
// languages, the default mark and the RFID details.
TEST_F(PrintersScreenshots, EachConnectionKindAndTheEmptyList)
{
    Texts::Current().Use(AppLanguage::Spanish);
    PrinterProfile bodega = Network(QStringLiteral("Bodega norte"));
    bodega.Host = QStringLiteral("192.168.10.41");
    bodega.IsDefault = true;
    bodega.HasRfid = true;
    bodega.RfidReaderVersion = QStringLiteral("R62.13.0");
    bodega.MaxPrintWidth = 104000;
    // Starts from an empty profile, not Network(), so no host is carried into a queue printer.
    PrinterProfile caja;
    caja.Name = QStringLiteral("Caja 2");
    caja.LanguageId = QStringLiteral("tspl");
    caja.Connection = ConnectionKind::SystemQueue;
    caja.QueueName = QStringLiteral("TSC_TE200");
    PrinterProfile mostrador;
    mostrador.Name = QStringLiteral("Mostrador");
    mostrador.LanguageId = QStringLiteral("epl");
    mostrador.Connection = ConnectionKind::Serial;
    mostrador.SerialPort = QStringLiteral("/dev/ttyUSB0");
    mostrador.BaudRate = 19200;
    {
        // The inner block ends this window and its model before the empty list is shown.
        auto vm = Model({bodega, caja, mostrador});
        PrintersWindow window(*vm);
        window.show();
        Shoot(window, QStringLiteral("network"));
        vm->SetSelectedItem(vm->Items().at(1));
        Shoot(window, QStringLiteral("queue"));
        vm->SetSelectedItem(vm->Items().at(2));
        vm->RefreshPorts();
        Shoot(window, QStringLiteral("serial"));
        vm->SetSelectedItem(vm->Items().at(0));
        // The ring on the primary button, as Tab leaves it there.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        Child<QPushButton>(window.View(), "SaveButton")->setFocus(Qt::TabFocusReason);
        Shoot(window, QStringLiteral("save-focused"));
        // Comes last because it spoils the first printer: the blank name makes Save fail, and the
        // window stays open with the message to be drawn.
        vm->SetName(QString());
        vm->Save();
        Shoot(window, QStringLiteral("error"));
    }
    {
        auto vm = Model();
        PrintersWindow window(*vm);
        window.show();
        Shoot(window, QStringLiteral("empty"));
    }
}

}  // namespace
}  // namespace TarelBarcode
