/*
 * Drives the label properties, new label wizard and standard size gallery as a user would, and
 * checks both the widgets and the view models behind them. Most tests build a view model, open its
 * window, find widgets by object name, send keys or clicks, then read the model back; some change
 * the model and read the widgets. Closing is checked through the window's visibility together with
 * the accepted flag or the result. The last test opens the same screens through the shell's
 * commands and follows their values into the current document, where lengths are kept in
 * micrometres. A view model must outlive its window, so it is declared first throughout.
 */
#include "ViewsApp.h"
#include "support/Widgets.h"

#include "ui/controls/LabelPreview.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/localization/Texts.h"
#include "ui/services/PrinterStore.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/labelsetup/LabelPropertiesViewModel.h"
#include "ui/viewmodels/labelsetup/NewLabelWizardViewModel.h"
#include "ui/viewmodels/labelsetup/StandardGalleryViewModel.h"
#include "ui/views/labelsetup/LabelPropertiesView.h"
#include "ui/views/labelsetup/NewLabelWizardView.h"
#include "ui/views/labelsetup/StandardGalleryView.h"
#include "ui/views/shell/ScreenRouter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace TarelBarcode {
namespace {

using Core::LengthUnit;
using Testing::Child;
using UI::Controls::OptionalDecimalBox;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::ViewModels::LabelPropertiesViewModel;
using UI::ViewModels::NewLabelWizardViewModel;
using UI::ViewModels::StandardGalleryViewModel;
using UI::Views::LabelPropertiesWindow;
using UI::Views::NewLabelWindow;
using UI::Views::StandardGalleryWindow;

// A decimal written as the invariant text.
Core::Decimal D(const char* text)
{
    // The parse result is dereferenced without a check, so pass only text that is a valid decimal.
    return *Core::Decimal::Parse(QString::fromLatin1(text));
}

// Goes from the decimal to a double by way of its plain text, so that a box's step can be compared
// with the view model's Increment().
double StepOf(const OptionalDecimalBox* box)
{
    return box->Step().ToPlainString().toDouble();
}

// Types the text over the box's own and leaves the box, as a user does.
void Enter(QAbstractSpinBox* box, const QString& text)
{
    // The old text is removed first, so an empty text leaves the box empty; that is how the tests
    // enter "no length". The signal at the end is emitted by hand because the focus does not move.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    emit box->editingFinished();
}

// The view's widgets that carry the mark.
template <class W>
QList<W*> Marked(const QObject& view, const char* mark)
{
    // The mark is a Qt property set on the widget. A widget without it returns an invalid variant,
    // which toBool() reads as false, so it is left out. The search covers all levels below the
    // view.
    QList<W*> marked;
    for (W* widget : view.findChildren<W*>())
        if (widget->property(mark).toBool()) marked << widget;
    return marked;
}

class SetupScreens : public PrinterStoreScreenTest {
protected:
    static Printing::PrinterProfile Network(const QString& name, const QString& host)
    {
        Printing::PrinterProfile p;
        p.Name = name;
        p.Host = host;
        return p;
    }

    static Core::LabelDocument Label()
    {
        // Only the name is filled in; the tests that need a size, unit or description set it on
        // the copy they get.
        Core::LabelDocument document;
        document.Name = QStringLiteral("Shipping");
        return document;
    }
};

TEST_F(SetupScreens, PropertiesShowOneSectionAtATime)
{
    LabelPropertiesViewModel vm(Store(), Label());
    LabelPropertiesWindow window(vm);
    window.show();
    auto& view = window.View();
    EXPECT_EQ(window.size(), QSize(900, 580));
    EXPECT_EQ(window.minimumSize(), QSize(760, 500));
    EXPECT_EQ(window.windowTitle(), Texts::Current()["LpTitle"]);
    // The expression is anchored at both ends, so only names made of Panel and digits count. The
    // loops below rely on exactly Panel0 to Panel5.
    ASSERT_EQ(view.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^Panel\\d+$"))).size(), 6);
    EXPECT_EQ(Child<QListWidget>(view, "LpNavList")->count(), 6);
    for (int section = 0; section < 6; ++section) {
        Child<QListWidget>(view, "LpNavList")->setCurrentRow(section);
        EXPECT_EQ(vm.SectionIndex(), section);
        // Every panel is checked for every section, 36 checks in all, so a panel left visible from
        // the section before would be caught.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Child<QWidget>(view, QStringLiteral("Panel%1").arg(i))->isVisible(), i == section)
                << section << " " << i;
    }
    // No printer: the placeholder in the current language.
    EXPECT_EQ(Child<QComboBox>(view, "PrinterBox")->currentIndex(), -1);
    // A combo box shows its placeholder only while no entry is current, which is why the index of
    // -1 is checked along with the text.
    EXPECT_EQ(Child<QComboBox>(view, "PrinterBox")->placeholderText(), QStringLiteral("No printer"));
}

TEST_F(SetupScreens, PropertiesFieldsKeepTheirBoundsAndFollowTheUnit)
{
    LabelPropertiesViewModel vm(Store({Network(QStringLiteral("Dock"), QStringLiteral("10.0.0.5"))}), Label());
    LabelPropertiesWindow window(vm);
    window.show();
    auto& view = window.View();
    EXPECT_EQ(Child<QComboBox>(view, "PrinterBox")->count(), 1);
    EXPECT_EQ(Child<QComboBox>(view, "PrinterBox")->itemText(0), QStringLiteral("Dock"));

    // Lengths are decimals in the one optional box, the counts whole numbers.
    struct Bound {
        const char* name;
        OptionalDecimalBox* box;
        const char *minimum, *maximum;
        int decimals;
    };
    const Bound bounds[] = {
        {"width", Child<OptionalDecimalBox>(view, "WidthField"), "1", "10000", 2},
        {"margin", Child<OptionalDecimalBox>(view, "MarginLeftField"), "0", "1000000", 2},
        {"gap", Child<OptionalDecimalBox>(view, "GapField"), "0", "1000000", 2},
        {"grid", Child<OptionalDecimalBox>(view, "GridField"), "0.25", "100", 2},
    };
    for (const Bound& b : bounds) {
        // Limits are compared as decimals, not as doubles, so values such as 0.25 must match
        // exactly.
        EXPECT_EQ(b.box->Minimum(), D(b.minimum)) << b.name;
        EXPECT_EQ(b.box->Maximum(), D(b.maximum)) << b.name;
        EXPECT_EQ(b.box->ShownDecimals(), b.decimals) << b.name;
    }
    const std::pair<const char*, int> counts[] = {{"ColumnsField", 20}, {"RowsField", 50}};
    for (const auto& [name, maximum] : counts) {
        EXPECT_EQ(Child<QDoubleSpinBox>(view, name)->minimum(), 1) << name;
        EXPECT_EQ(Child<QDoubleSpinBox>(view, name)->maximum(), maximum) << name;
        EXPECT_EQ(Child<QDoubleSpinBox>(view, name)->decimals(), 0) << name;
    }
    // Speed and darkness are whole numbers in the one optional box.
    const std::pair<const char*, std::pair<int, int>> wholes[] = {{"Speed", {1, 14}}, {"Darkness", {0, 30}}};
    for (const auto& [name, range] : wholes) {
        auto* box = Child<OptionalDecimalBox>(view, name);
        EXPECT_EQ(box->Minimum(), Core::Decimal(range.first)) << name;
        EXPECT_EQ(box->Maximum(), Core::Decimal(range.second)) << name;
        EXPECT_TRUE(box->WholeNumbers()) << name;
    }
    // Values out of range are pulled to the nearest limit when the box is left: 0 becomes the
    // minimum of 1, and 20000 below becomes the maximum of 10000.
    Enter(Child<OptionalDecimalBox>(view, "WidthField"), QStringLiteral("0"));
    EXPECT_EQ(vm.LabelWidth(), 1.0);
    Enter(Child<OptionalDecimalBox>(view, "WidthField"), QStringLiteral("20000"));
    EXPECT_EQ(vm.LabelWidth(), 10000.0);
    // An emptied length is no length: the label keeps its width and the box shows it again.
    Enter(Child<OptionalDecimalBox>(view, "WidthField"), QString());
    EXPECT_EQ(vm.LabelWidth(), 10000.0);
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "WidthField")->CurrentValue(), Core::Decimal(10000));
    // Without the arrow buttons the box still has a step, which is checked further down.
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "MarginLeftField")->buttonSymbols(), QAbstractSpinBox::NoButtons);

    // Unticking speed disables the field and keeps its value.
    vm.SetUseSpeed(true);
    vm.SetSpeed(6);
    EXPECT_TRUE(Child<OptionalDecimalBox>(view, "Speed")->isEnabled());
    vm.SetUseSpeed(false);
    EXPECT_FALSE(Child<OptionalDecimalBox>(view, "Speed")->isEnabled());
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "Speed")->CurrentValue(), Core::Decimal(6));

    // Storage: disabled with the box, 16 characters, the label's name as the proposal.
    EXPECT_FALSE(Child<QWidget>(view, "StorageBlock")->isEnabled());
    vm.SetStorageEnabled(true);
    EXPECT_TRUE(Child<QWidget>(view, "StorageBlock")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(view, "FormatName")->maxLength(), 16);
    EXPECT_EQ(Child<QLineEdit>(view, "FormatName")->placeholderText(), QStringLiteral("Shipping"));
    Child<QLineEdit>(view, "NameBox")->clear();
    // No editingFinished is sent here: the proposed format name has to follow the label's name
    // while it is being typed.
    QTest::keyClicks(Child<QLineEdit>(view, "NameBox"), QStringLiteral("Pallet"));
    EXPECT_EQ(Child<QLineEdit>(view, "FormatName")->placeholderText(), QStringLiteral("Pallet"));

    EXPECT_EQ(Child<QLabel>(view, "WidthCaption")->text(), QStringLiteral("Width (mm)"));
    EXPECT_EQ(StepOf(Child<OptionalDecimalBox>(view, "WidthField")), vm.Increment());
    Child<QComboBox>(view, "UnitBox")->setCurrentIndex(2);
    // Setting the index from code does not emit activated, so the signal is sent by hand to stand
    // for the user's choice.
    emit Child<QComboBox>(view, "UnitBox")->activated(2);
    // The captions and steps below are only meaningful once the unit has really changed, so the
    // test stops here if it has not.
    ASSERT_EQ(vm.Unit(), LengthUnit::Inch);
    EXPECT_EQ(Child<QLabel>(view, "WidthCaption")->text(),
              QStringLiteral("Width (") + vm.UnitSuffix() + QStringLiteral(")"));
    EXPECT_EQ(Child<QLabel>(view, "RadiusCaption")->text(),
              Texts::Current()["LpCornerRadius"] + QStringLiteral(" (") + vm.UnitSuffix() + QStringLiteral(")"));
    // All the marked fields must follow the unit, not just the width: inches are shown with three
    // decimals where millimetres had two.
    for (OptionalDecimalBox* box : Marked<OptionalDecimalBox>(view, "lengthField")) {
        EXPECT_EQ(StepOf(box), vm.Increment());
        EXPECT_EQ(box->ShownDecimals(), 3);
    }

    // Orientation and media are one choice each.
    Child<QRadioButton>(view, "LandscapeButton")->click();
    EXPECT_TRUE(vm.Landscape());
    EXPECT_FALSE(Child<QRadioButton>(view, "Portrait")->isChecked());
    Child<QCheckBox>(view, "RotatedBox")->click();
    EXPECT_TRUE(vm.Rotated());
    // Rotation is separate from the orientation, so ticking it must leave landscape chosen.
    EXPECT_TRUE(Child<QRadioButton>(view, "LandscapeButton")->isChecked());
    // isVisible() is also false when a parent is hidden. The paper section has to be the current
    // one, or the sheet block would look hidden whatever the media is.
    Child<QListWidget>(view, "LpNavList")->setCurrentRow(2);
    EXPECT_FALSE(Child<QWidget>(view, "SheetBlock")->isVisible());
    Child<QRadioButton>(view, "Sheet")->click();
    EXPECT_TRUE(vm.IsSheet());
    EXPECT_FALSE(Child<QRadioButton>(view, "Roll")->isChecked());
    EXPECT_TRUE(Child<QWidget>(view, "SheetBlock")->isVisible());

    // Style: six swatches, the current one selected; a click chooses another.
    EXPECT_EQ(Child<QListWidget>(view, "LpSwatches")->count(), 6);
    EXPECT_EQ(Child<QListWidget>(view, "LpSwatches")->currentRow(), 0);
    EXPECT_EQ(Child<QListWidget>(view, "LpSwatches")->iconSize(), QSize(38, 28));
    // Changing the list's row is enough to choose a swatch, with no separate signal as the combo
    // boxes need.
    Child<QListWidget>(view, "LpSwatches")->setCurrentRow(3);
    EXPECT_EQ(vm.Background(), QStringLiteral("#EAF6FB"));
    vm.SetShowGrid(false);
    // The field's parent is what gets disabled, so whatever else shares that parent goes with it.
    EXPECT_FALSE(Child<OptionalDecimalBox>(view, "GridField")->parentWidget()->isEnabled());

    // The description takes Return as a new line instead of OK.
    Child<QListWidget>(view, "LpNavList")->setCurrentRow(5);
    Child<QPlainTextEdit>(view, "DescriptionBox")->setFocus();
    QTest::keyClicks(Child<QPlainTextEdit>(view, "DescriptionBox"), QStringLiteral("a"));
    QTest::keyClick(Child<QPlainTextEdit>(view, "DescriptionBox"), Qt::Key_Return);
    QTest::keyClicks(Child<QPlainTextEdit>(view, "DescriptionBox"), QStringLiteral("b"));
    EXPECT_EQ(vm.Description(), QStringLiteral("a\nb"));
    EXPECT_GE(Child<QPlainTextEdit>(view, "DescriptionBox")->minimumHeight(), 90);
    // Return has added a line, so it must not also have reached the window as OK: the window stays
    // open and nothing is accepted.
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(vm.Accepted());
}

// A length typed into its box reaches the preview and its caption once the box is left, by Tab or
// by a click beside it.
TEST_F(SetupScreens, PropertiesTypedLengthsReachThePreview)
{
    Texts::Current().Use(AppLanguage::Spanish);
    Core::LabelDocument label = Label();
    // Working in inches makes the conversion visible, since the typed numbers and the stored
    // micrometres then differ by a factor of 25400.
    label.Setup.DisplayUnit = LengthUnit::Inch;
    LabelPropertiesViewModel vm(Store(), label);
    LabelPropertiesWindow window(vm);
    window.show();
    // Focus moves only in an active window (an X server without a window manager has none).
    if (!QTest::qWaitForWindowActive(&window)) GTEST_SKIP() << "the window never became active";
    auto* width = Child<OptionalDecimalBox>(window.View(), "WidthField");
    auto* height = Child<OptionalDecimalBox>(window.View(), "HeightField");
    struct Step {
        OptionalDecimalBox* box;
        const char* typed;
        bool tab;  // Tab leaves the box, else a click on the preview beside it
        int32_t width, height;  // µm
    };
    // 4.5 inches times 25400 gives 114300 µm and 6 inches gives 152400 µm. The second step expects
    // the first width again, so entering the height must not disturb it.
    const Step steps[] = {{width, "4.5", true, 114300, 0}, {height, "6", false, 114300, 152400}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        step.box->setFocus();
        step.box->selectAll();
        QTest::keyClicks(step.box, QString::fromLatin1(step.typed));
        if (step.tab)
            QTest::keyClick(step.box, Qt::Key_Tab);
        else
            QTest::mouseClick(Child<QWidget>(window.View(), "Preview"), Qt::LeftButton);
        Settle();
        EXPECT_EQ(vm.Preview().LabelWidth, step.width);
        // A height of 0 in the table means that the step makes no claim about it, as in the first
        // step, where only the width has been typed.
        if (step.height) {
            EXPECT_EQ(vm.Preview().LabelHeight, step.height);
        }
        // The caption must contain the text just as it was typed, so 4.5 keeps its point although
        // the language is Spanish.
        EXPECT_TRUE(Child<QLabel>(window.View(), "PreviewText")->text().contains(QString::fromLatin1(step.typed)))
            << Child<QLabel>(window.View(), "PreviewText")->text().toStdString();
    }
}

TEST_F(SetupScreens, PropertiesEnterAcceptsAndEscapeCancels)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Either key closes the window, so each one gets a fresh view model and window; otherwise
        // the second key would meet a screen that is already finished.
        LabelPropertiesViewModel vm(Store(), Label());
        LabelPropertiesWindow window(vm);
        window.show();
        // The key is sent to a length field on purpose: here Enter inside a field accepts the
        // whole screen, unlike in the wizard, where it does nothing.
        Child<OptionalDecimalBox>(window.View(), "WidthField")->setFocus();
        QTest::keyClick(Child<OptionalDecimalBox>(window.View(), "WidthField"), key);
        Settle();
        EXPECT_FALSE(window.isVisible()) << key;
        EXPECT_EQ(vm.Accepted(), key == Qt::Key_Return) << key;
    }
}

TEST_F(SetupScreens, KeysPressedOnTheWindowItselfStayTheScreens)
{
    // With no field focused the keys reach the window first: Enter must accept, not press a button.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        LabelPropertiesViewModel vm(Store(), Label());
        LabelPropertiesWindow window(vm);
        window.show();
        window.setFocus();
        QTest::keyClick(&window, key);
        Settle();
        EXPECT_FALSE(window.isVisible()) << key;
        EXPECT_EQ(vm.Accepted(), key == Qt::Key_Return) << key;
    }
}

TEST_F(SetupScreens, NewLabelWalksItsFiveSteps)
{
    NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
    NewLabelWindow window(vm);
    window.show();
    auto& view = window.View();
    EXPECT_EQ(window.size(), QSize(760, 540));
    // Equal minimum and maximum sizes mean that the user cannot resize the wizard.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(Child<QLabel>(view, "NlCounter")->text(), QStringLiteral("Step 1 / 5"));
    EXPECT_FALSE(Child<QPushButton>(view, "BackButton")->isEnabled());
    // Finish is available from the first step on, so a label can be made without walking through
    // the rest.
    EXPECT_TRUE(Child<QPushButton>(view, "FinishButton")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(view, "NlNoPrinter")->isVisible());
    EXPECT_TRUE(HasColour(Child<QLabel>(view, "NlNoPrinter"),
                          TarelBarcode::UI::Styles::Skins::Resource(QStringLiteral("TarelWarningInk"))));
    EXPECT_EQ(Child<QComboBox>(view, "PrinterBox")->placeholderText(), QStringLiteral("No printer"));

    Child<QPushButton>(view, "NextButton")->click();
    EXPECT_EQ(Child<QStackedWidget>(view, "Steps")->currentIndex(), 1);
    EXPECT_FALSE(Child<QWidget>(view, "SheetBlock")->isVisible());
    EXPECT_FALSE(Child<QComboBox>(view, "FormatBox")->isVisible());
    // The three kinds of paper exclude one another: Sheet shows the sheet fields, Predefined swaps
    // them for the format list, and Roll, the starting choice, needs neither.
    Child<QRadioButton>(view, "Sheet")->click();
    EXPECT_TRUE(Child<QWidget>(view, "SheetBlock")->isVisible());
    Child<QRadioButton>(view, "Predefined")->click();
    EXPECT_FALSE(Child<QWidget>(view, "SheetBlock")->isVisible());
    EXPECT_TRUE(Child<QComboBox>(view, "FormatBox")->isVisible());
    EXPECT_EQ(Child<QComboBox>(view, "FormatBox")->width(), 260);
    Child<QRadioButton>(view, "Roll")->click();

    // One unit for both lists; the fields' steps follow it.
    Child<QComboBox>(view, "PaperUnit")->setCurrentIndex(2);
    emit Child<QComboBox>(view, "PaperUnit")->activated(2);
    EXPECT_EQ(vm.Unit(), LengthUnit::Inch);
    // The second list belongs to a later step but must already show the new unit, because both
    // lists present the one unit in the view model.
    EXPECT_EQ(Child<QComboBox>(view, "SizeUnit")->currentIndex(), 2);
    for (OptionalDecimalBox* box : Marked<OptionalDecimalBox>(view, "lengthField")) {
        EXPECT_EQ(box->Step(), D("0.01"));
        EXPECT_EQ(box->ShownDecimals(), 3);
    }
    // The way back is made through the other list, which proves that the link works in both
    // directions: the steps go from 0.01 inch back to 0.5 mm.
    Child<QComboBox>(view, "SizeUnit")->setCurrentIndex(0);
    emit Child<QComboBox>(view, "SizeUnit")->activated(0);
    for (OptionalDecimalBox* box : Marked<OptionalDecimalBox>(view, "lengthField")) {
        EXPECT_EQ(box->Step(), D("0.5"));
        EXPECT_EQ(box->ShownDecimals(), 2);
    }

    Child<QPushButton>(view, "NextButton")->click();
    EXPECT_EQ(Child<QLabel>(view, "NlCounter")->text(), QStringLiteral("Step 3 / 5"));
    EXPECT_TRUE(Child<QToolButton>(view, "PortraitToggle")->isChecked());
    Child<QToolButton>(view, "PortraitToggle")->click();  // the toggle that is on turns the other on
    EXPECT_TRUE(vm.Landscape());
    EXPECT_TRUE(Child<QToolButton>(view, "LandscapeToggle")->isChecked());
    EXPECT_FALSE(Child<QToolButton>(view, "PortraitToggle")->isChecked());
    Child<QToolButton>(view, "PortraitToggle")->click();
    EXPECT_FALSE(vm.Landscape());
    EXPECT_EQ(Child<QToolButton>(view, "PortraitToggle")->size(), QSize(110, 74));
    Child<QCheckBox>(view, "RotatedBox")->click();
    EXPECT_TRUE(Child<UI::Views::LabelSketch>(view, "Sketch")->IsRotated());
    Child<QCheckBox>(view, "RotatedBox")->click();
    EXPECT_FALSE(Child<UI::Views::LabelSketch>(view, "Sketch")->IsRotated());

    Child<QPushButton>(view, "NextButton")->click();
    EXPECT_EQ(Child<QDoubleSpinBox>(view, "ColumnsField")->minimum(), 1);
    EXPECT_EQ(Child<QDoubleSpinBox>(view, "ColumnsField")->maximum(), 20);
    EXPECT_EQ(Child<QDoubleSpinBox>(view, "RowsField")->maximum(), 50);
    EXPECT_EQ(Child<QDoubleSpinBox>(view, "ColumnsField")->decimals(), 0);
    // The wizard's single margin stops at 500, far below the 1000000 that the properties screen
    // allows for its left margin.
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "MarginField")->Maximum(), Core::Decimal(500));
    // Enter in a field neither advances nor finishes.
    Child<OptionalDecimalBox>(view, "MarginField")->setFocus();
    QTest::keyClick(Child<OptionalDecimalBox>(view, "MarginField"), Qt::Key_Return);
    Settle();
    // Steps are counted from 0 in the view model and from 1 on the counter, so 3 is the step shown
    // as 4 / 5.
    EXPECT_EQ(vm.Step(), 3);
    EXPECT_TRUE(window.isVisible());

    Child<QPushButton>(view, "NextButton")->click();
    EXPECT_EQ(Child<QLabel>(view, "NlCounter")->text(), QStringLiteral("Step 5 / 5"));
    EXPECT_FALSE(Child<QPushButton>(view, "NextButton")->isEnabled());
    ASSERT_EQ(view.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Summary\\d+$"))).size(), 4);
    EXPECT_EQ(Child<QLabel>(view, "Summary1")->text(), vm.SummaryLabel());
    // Without this check the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(Child<QLabel>(view, "Summary1")->text().isEmpty());
    Child<QPushButton>(view, "FinishButton")->click();
    Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(vm.Result().has_value());
}

// On the summary, which has no field, Enter presses Finish, the drawn primary button; a button the
// keys are on takes Enter itself.
TEST_F(SetupScreens, NewLabelEnterOnTheLastStepFinishes)
{
    for (const bool onBack : {false, true}) {
        SCOPED_TRACE(onBack ? "focus on Back" : "focus on the window");
        NewLabelWizardViewModel vm(Store(), LengthUnit::Millimeter);
        NewLabelWindow window(vm);
        window.show();
        window.activateWindow();
        // Keyboard focus only takes effect in an active window, and which widget has the focus is
        // exactly what the two cases differ in.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Four clicks lead from step 0 to step 4, the summary.
        for (int step = 0; step < 4; ++step) Child<QPushButton>(window.View(), "NextButton")->click();
        Settle();
        ASSERT_EQ(vm.Step(), 4);
        // The two branches have different pointer types, so one is cast to give the conditional a
        // common type.
        QWidget* target = onBack ? static_cast<QWidget*>(Child<QPushButton>(window.View(), "BackButton")) : &window;
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        Settle();
        // With the focus on Back, Enter goes back to step 3 and the window stays open without a
        // result. With the focus on the window it finishes: the window closes, a result exists and
        // the step stays at 4.
        EXPECT_EQ(window.isVisible(), onBack);
        EXPECT_EQ(vm.Result().has_value(), !onBack);
        EXPECT_EQ(vm.Step(), onBack ? 3 : 4);
    }
}

TEST_F(SetupScreens, NewLabelEscapeCancels)
{
    NewLabelWizardViewModel vm(Store({Network(QStringLiteral("Dock"), QStringLiteral("10.0.0.5"))}),
                               LengthUnit::Millimeter);
    NewLabelWindow window(vm);
    window.show();
    // One printer in the store is enough to make the warning from the first step disappear.
    EXPECT_FALSE(Child<QLabel>(window.View(), "NlNoPrinter")->isVisible());
    QTest::keyClick(Child<QComboBox>(window.View(), "PrinterBox"), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(vm.Result().has_value());
}

// Searches the items the gallery currently lists and returns null if the id is not among them.
// Null is also the value that clears the gallery's selection, so a wrong id shows up as hidden
// details.
std::shared_ptr<UI::ViewModels::StandardItem> ItemOf(const StandardGalleryViewModel& vm, const QString& id)
{
    for (const auto& item : vm.Items())
        if (item->Label().Id == id) return item;
    return nullptr;
}

TEST_F(SetupScreens, GalleryShowsTheChosenSizeAndItsFit)
{
    StandardGalleryViewModel vm;
    StandardGalleryWindow window(vm);
    window.show();
    Settle();
    auto& view = window.View();
    EXPECT_EQ(window.size(), QSize(1100, 700));
    EXPECT_EQ(window.minimumSize(), QSize(860, 520));
    // The lists sit inside panes, and it is the pane around each list that has the fixed width.
    EXPECT_EQ(Child<QListWidget>(view, "StdCategoryList")->parentWidget()->width(), 180);
    EXPECT_EQ(Child<QListWidget>(view, "StdSizeList")->parentWidget()->width(), 260);
    EXPECT_EQ(Child<QListWidget>(view, "StdSizeList")->count(), static_cast<int>(vm.Items().size()));
    // The gallery opens with its first size already selected, so Create can be used without
    // choosing anything.
    EXPECT_EQ(Child<QListWidget>(view, "StdSizeList")->currentRow(), 0);

    // A roll size in inches: width and height only.
    EXPECT_TRUE(Child<QWidget>(view, "Details")->isVisible());
    EXPECT_EQ(Child<QLabel>(view, "UnitLabel0")->text(), QStringLiteral("in"));
    // The rows marked sheetRow matter only for sheets. They are hidden for this roll size and all
    // appear once a sheet size is selected below.
    for (QWidget* w : Marked<QWidget>(view, "sheetRow")) EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(Child<QLabel>(view, "Status")->isVisible());
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "WidthField")->Step(), D("0.125"));
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "ColumnsField")->Maximum(), Core::Decimal(50));
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "RowsField")->Maximum(), Core::Decimal(100));
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "GapField")->Step(), D("0.0625"));

    vm.SetSelectedItem(ItemOf(vm, QStringLiteral("letter-30")));
    Settle();
    for (QWidget* w : Marked<QWidget>(view, "sheetRow")) EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(Child<QLabel>(view, "Status")->isVisible());
    EXPECT_FALSE(UI::Styles::HasStyleClass(Child<QLabel>(view, "Status"), QStringLiteral("bad")));
    // The wider label no longer fits the sheet with its current columns, so the status turns bad
    // and Create is blocked.
    Enter(Child<OptionalDecimalBox>(view, "WidthField"), QStringLiteral("2.8"));
    EXPECT_FALSE(vm.SheetFits());
    EXPECT_TRUE(UI::Styles::HasStyleClass(Child<QLabel>(view, "Status"), QStringLiteral("bad")));
    EXPECT_TRUE(HasColour(Child<QLabel>(view, "Status"),
                          TarelBarcode::UI::Styles::Skins::Resource(QStringLiteral("TarelErrorInk"))));
    EXPECT_FALSE(Child<QPushButton>(view, "CreateButton")->isEnabled());
    // Enter on a list does nothing while Create is disabled.
    Child<QListWidget>(view, "StdSizeList")->setFocus();
    QTest::keyClick(Child<QListWidget>(view, "StdSizeList"), Qt::Key_Return);
    Settle();
    EXPECT_TRUE(window.isVisible());
    // Two columns of 2.8 take only 5.6 of the sheet's width before gaps and margins, so the layout
    // fits again and the error colour must go.
    Enter(Child<OptionalDecimalBox>(view, "ColumnsField"), QStringLiteral("2"));
    EXPECT_TRUE(vm.SheetFits());
    EXPECT_FALSE(HasColour(Child<QLabel>(view, "Status"),
                           TarelBarcode::UI::Styles::Skins::Resource(QStringLiteral("TarelErrorInk"))));

    // A size in millimetres says so after its fields.
    Child<QListWidget>(view, "StdCategoryList")->setCurrentRow(1);
    Settle();
    // Another category replaces the list of sizes, and the widget must have as many rows as the
    // view model has items.
    EXPECT_EQ(Child<QListWidget>(view, "StdSizeList")->count(), static_cast<int>(vm.Items().size()));

    vm.SetSelectedItem(nullptr);
    Settle();
    EXPECT_FALSE(Child<QWidget>(view, "Details")->isVisible());

    // Clearing the selection hid the details, so a size is selected again before Enter is tried on
    // the list.
    vm.SetSelectedItem(vm.Items().front());
    Settle();
    // The same key that did nothing while Create was disabled now accepts the screen and closes
    // it.
    QTest::keyClick(Child<QListWidget>(view, "StdSizeList"), Qt::Key_Return);
    Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(vm.Accepted());
}

TEST_F(SetupScreens, GalleryMillimetreSizesAndEscape)
{
    StandardGalleryViewModel vm;
    StandardGalleryWindow window(vm);
    window.show();
    Settle();
    auto& view = window.View();
    // The comma runs the selection first and then tests the unit, because UnitText() describes the
    // selected item. The loop therefore stops with the first millimetre size still selected; if
    // there is none, the assertion below ends the test.
    for (const auto& item : vm.Items())
        if (vm.SetSelectedItem(item), vm.UnitText() == u"mm") break;
    ASSERT_EQ(vm.UnitText(), QStringLiteral("mm"));
    EXPECT_EQ(Child<QLabel>(view, "UnitLabel1")->text(), QStringLiteral("mm"));
    // The width step is the same 0.125 as for the inch sizes: in the gallery it does not change
    // with the unit.
    EXPECT_EQ(Child<OptionalDecimalBox>(view, "WidthField")->Step(), D("0.125"));
    QTest::keyClick(Child<QListWidget>(view, "StdSizeList"), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(vm.Accepted());
}

// Under xvfb-run every step, section and the gallery are drawn by a real X server and kept as
// pictures in the build's artefacts folder.
class SetupScreenshots : public SetupScreens {
protected:
    static void Shoot(QWidget& widget, const QString& name) { SavePicture(widget, QStringLiteral("setup-") + name); }
};

TEST_F(SetupScreenshots, EveryStepSectionAndTheGallery)
{
    // The language is shared by the whole process. It is Spanish for the pictures and is set back
    // to English at the end, for whatever runs next.
    Texts::Current().Use(AppLanguage::Spanish);
    // One store with one printer serves the wizard and both properties windows, so it is kept by
    // reference for the whole test.
    auto& store = Store({Network(QStringLiteral("Almacén muelle 2"), QStringLiteral("10.0.0.5"))});
    {
        NewLabelWizardViewModel vm(store, LengthUnit::Millimeter);
        NewLabelWindow window(vm);
        window.show();
        vm.SetPrinterIndex(0);
        Shoot(window, QStringLiteral("new-1-printer"));
        vm.Next();
        // Choosing sheets brings up the extra sheet fields, so the picture shows the step at its
        // fullest.
        vm.SetIsSheet(true);
        Shoot(window, QStringLiteral("new-2-paper"));
        vm.Next();
        Shoot(window, QStringLiteral("new-3-orientation"));
        vm.Next();
        vm.SetColumns(2);
        Shoot(window, QStringLiteral("new-4-size"));
        vm.Next();
        Shoot(window, QStringLiteral("new-5-summary"));
    }
    {
        Core::LabelDocument label = Label();
        label.Description = QStringLiteral("Etiqueta de envío para la zona de carga");
        LabelPropertiesViewModel vm(store, label);
        LabelPropertiesWindow window(vm);
        window.show();
        const char* names[] = {"printer", "dimensions", "paper", "formats", "style", "info"};
        for (int i = 0; i < 6; ++i) {
            vm.SetSectionIndex(i);
            // The third section is the paper one, and it is drawn with the sheet fields open. The
            // choice stays in force for the sections after it.
            if (i == 2) vm.SetIsSheet(true);
            // File names count from 1 while sections count from 0, so section 2 is saved as
            // properties-3-paper.
            Shoot(window, QStringLiteral("properties-%1-%2").arg(i + 1).arg(QString::fromLatin1(names[i])));
        }
    }
    {
        // A tall label: the preview gives its caption the room it needs.
        Core::LabelDocument label = Label();
        // 101600 by 152400 µm is 4 by 6 inches, at 25400 µm to the inch.
        label.Setup.Width = 101600;
        label.Setup.Height = 152400;
        label.Setup.DisplayUnit = LengthUnit::Inch;
        LabelPropertiesViewModel vm(store, label);
        LabelPropertiesWindow window(vm);
        window.show();
        for (int i : {0, 1}) {
            vm.SetSectionIndex(i);
            Shoot(window, QStringLiteral("properties-tall-%1").arg(i + 1));
        }
    }
    {
        StandardGalleryViewModel vm;
        StandardGalleryWindow window(vm);
        window.show();
        Shoot(window, QStringLiteral("gallery-roll"));
        vm.SetSelectedItem(ItemOf(vm, QStringLiteral("letter-30")));
        Shoot(window, QStringLiteral("gallery-sheet"));
        // This is the width that fails the fit in the gallery test, set through the view model
        // instead of being typed.
        vm.SetLabelWidth(2.8);
        Shoot(window, QStringLiteral("gallery-sheet-does-not-fit"));
    }
    Texts::Current().Use(AppLanguage::English);
}

}  // namespace
}  // namespace TarelBarcode

namespace TarelBarcode {
namespace {

// Waits up to 5 seconds for a visible top-level window of the given type and returns it. If none
// appears it records a failure and returns null without ending the test, so callers must assert
// the pointer before using it.
template <class Window>
Window* OpenWindow()
{
    Window* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            // The visibility test skips windows of the same type that were closed but still exist,
            // which matters when a screen is opened a second time.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<Window*>(w); window && window->isVisible()) found = window;
            return found != nullptr;
        },
        5000);
    if (!shown) ADD_FAILURE() << Window::staticMetaObject.className() << " did not show within 5 s";
    return found;
}

// Answers every question with its second button ("Don't save" when changes would be lost).
class SecondButton : public QuestionDialogs {
public:
    // Answers are numbered from 0, so 1 is the second button.
    QCoro::Task<int> AskAsync(QString, QString, QStringList) override { co_return 1; }
    // Screens, unlike questions, are really shown, so the test can find their windows and work in
    // them. The task ends only when the awaited screen does.
    QCoro::Task<> ShowScreenAsync(UI::Views::ScreenRequest screen) override
    {
        co_await UI::Views::ShowScreenWindowAsync(std::move(screen));
    }
};

TEST_F(SetupScreens, ShellMakesLabelsThroughTheScreens)
{
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;
    UI::ViewModels::MainViewModelServices parts;
    // The settings path points into the fixture's own directory, which keeps this shell apart from
    // other settings.
    parts.SettingsPath = dir_.filePath(QStringLiteral("shell-settings.json"));
    UI::Views::ScreenRouter shell(settings, measure, std::move(parts));
    SecondButton answers;
    shell.SetDialogs(&answers);
    UI::ViewModels::MainViewModel& main = shell.ViewModel();

    // The wizard: a 60 mm wide label.
    main.NewCommand()->Execute();
    // Execute() returns while the screen is still open, and the command goes on running in the
    // event loop. That lets the test look for the window and operate it.
    NewLabelWindow* wizard = OpenWindow<NewLabelWindow>();
    ASSERT_TRUE(wizard);
    wizard->View().Model().SetLabelWidth(60);
    Child<QPushButton>(wizard->View(), "FinishButton")->click();
    // The document is read only after the command has ended, because the result is applied after
    // the screen closes and not within the click itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.NewCommand()->IsRunning(); }, 5000));
    // The view model takes millimetres and the document stores micrometres, so 60 becomes 60000.
    EXPECT_EQ(main.Controller().Document().Setup.Width, 60000);

    // The properties: OK writes a new height; closing by the title bar writes nothing.
    main.LabelPropertiesCommand()->Execute();
    LabelPropertiesWindow* properties = OpenWindow<LabelPropertiesWindow>();
    ASSERT_TRUE(properties);
    properties->View().Model().SetLabelHeight(40);
    Child<QPushButton>(properties->View(), "OkButton")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.LabelPropertiesCommand()->IsRunning(); }, 5000));
    EXPECT_EQ(main.Controller().Document().Setup.Height, 40000);
    main.LabelPropertiesCommand()->Execute();
    // Every run of the command is matched with a new search; the pointer from the earlier run must
    // not be used once its window has closed.
    properties = OpenWindow<LabelPropertiesWindow>();
    ASSERT_TRUE(properties);
    properties->View().Model().SetLabelHeight(70);
    properties->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.LabelPropertiesCommand()->IsRunning(); }, 5000));
    // The height of 70 existed only in the screen's view model, so the document still holds the 40
    // mm accepted before.
    EXPECT_EQ(main.Controller().Document().Setup.Height, 40000);

    // The gallery: the chosen size becomes the label.
    main.NewFromStandardCommand()->Execute();
    StandardGalleryWindow* gallery = OpenWindow<StandardGalleryWindow>();
    ASSERT_TRUE(gallery);
    // No size is picked, so the one selected when the gallery opens becomes the label.
    Child<QPushButton>(gallery->View(), "CreateButton")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.NewFromStandardCommand()->IsRunning(); }, 5000));
    EXPECT_EQ(main.Controller().Document().Setup.Width, 101600);  // 4 in
}

}  // namespace
}  // namespace TarelBarcode
