// The print page's left column: printer, job settings, roll and the values asked at print time.
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/data/DataWizardForm.h"
#include "ui/views/print/PrintView.h"
#include "ui/views/print/PrintViewParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using ViewModels::PrintViewModel;
using ViewModels::PromptItem;
using namespace PrintParts;

namespace {

using OptionalDecimal = PrintViewModel::OptionalDecimal;

// A caption of a settings grid: size 12.5, vertically centred.
QLabel* Caption(const QString& key)
{
    QLabel* label = KeyText(key, QStringLiteral("caption"));
    // Word wrap lets a long caption grow in height inside the first column instead of pushing the
    // field beside it to the right.
    label->setWordWrap(true);
    return label;
}

// The first column gets a least width and no stretch, and the second takes the width that is left.
// Grids made with the same number therefore start their fields at the same place as long as no
// caption needs more room: speed, darkness and quantity use 170, while copies, roll and fill order
// use 190.
QGridLayout* Grid(int firstColumn)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, firstColumn);
    grid->setColumnStretch(1, 1);
    return grid;
}

// A bare layout can be neither hidden nor given a tool tip, so the grid goes into a widget that a
// visibility binding can switch as one. The new widget owns the layout but has no parent itself;
// the caller must add it to a layout, which gives it one.
QWidget* Wrap(QLayout* layout)
{
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

// Joins a getter and a setter of the view model to a check box. The two member pointers are copied
// into the lambdas, but the view model is held by reference, so it must outlive the box. The name
// is the one the bindings use for the same value, as "UseSpeed" is used again below to enable the
// speed box.
QCheckBox* Check(PrintViewModel& vm, const QString& key, const char* name, bool (PrintViewModel::*get)() const,
                 void (PrintViewModel::*set)(bool))
{
    QCheckBox* box = Form::CheckBox(
        vm, key, name, [&vm, get] { return (vm.*get)(); }, [&vm, set](bool on) { (vm.*set)(on); });
    Styles::SetStyleClasses(box, QStringLiteral("caption"));
    return box;
}

// The getter gives the value itself or a reference to it.
template <class Get>
Controls::OptionalDecimalBox* Number(PrintViewModel& vm, const char* name, Get get,
                                     void (PrintViewModel::*set)(const OptionalDecimal&), int64_t minimum,
                                     int64_t maximum, const QString& format = QStringLiteral("0"),
                                     const Core::Decimal& step = Core::Decimal(1))
{
    // The lambda's deduced return type drops a reference, so the box is handed a copy of the value
    // whichever kind of getter is passed in. The limits are whole numbers, while the step is a
    // decimal and may be a fraction.
    Controls::OptionalDecimalBox* box = DecimalBox(
        vm, name, [&vm, get] { return (vm.*get)(); }, [&vm, set](const OptionalDecimal& v) { (vm.*set)(v); }, minimum,
        maximum, format, step);
    // The object name is built from the value's name, so "Speed" gives "SpeedBox". Changing the
    // name passed in changes both the binding and what a lookup by object name finds.
    box->setObjectName(QString::fromLatin1(name) + QStringLiteral("Box"));
    return box;
}

}  // namespace

// Builds the pane from top to bottom, each part joining the column in the order it appears on the
// page. The bindings hold the view model by reference, so it must live as long as the pane. The
// scroll area comes back without a parent and belongs to the caller.
QWidget* PrintView::BuildSettings(PrintViewModel& vm)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("SettingsPane"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body is resized to the width of the view, so the wrapping texts break there. With this
    // bar off, anything that still needs more width is cut at the edge and cannot be scrolled to.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(120);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("SettingsBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 10, 8);
    column->setSpacing(8);

    // Printer: the choice, or the note that there is none; the printers button always.
    auto* printerRow = new QHBoxLayout;
    printerRow->setSpacing(6);
    auto* printers = new QComboBox;
    printers->setObjectName(QStringLiteral("PrinterChoice"));
    // The combo reads its rows from the view model's own list, so no rows are copied here and a
    // change in that list shows by itself. Only the current row needs the binding below.
    printers->setModel(&vm.Printers());
    // The row is set again both when the chosen printer changes and when the list does, because a
    // changed list can move the chosen printer to another row. The blocker keeps the combo from
    // announcing a change that came from the view model.
    Form::Follow(vm, {"Printer", "Printers"}, printers, [printers, &vm] {
        const QSignalBlocker block(printers);
        printers->setCurrentIndex(vm.PrinterIndex());
    });
    // QComboBox emits activated only when the user picks a row, not when code sets the index. A
    // choice therefore goes to the view model once and does not come back round through the
    // binding above.
    connect(printers, &QComboBox::activated, printers, [&vm](int index) { vm.SetPrinterIndex(index); });
    // The combo and the note below follow the same names with opposite conditions, so one of the
    // two is shown at a time. Both have a stretch of 1 in the row, so the one in sight takes the
    // free width and the button keeps its place.
    Form::BindVisible(printers, vm, {"HasPrinters", "Printers"}, [&vm] { return vm.HasPrinters(); });
    auto* noPrinters = KeyText(QStringLiteral("PrintNoPrinters"), QStringLiteral("error"));
    noPrinters->setObjectName(QStringLiteral("NoPrinters"));
    noPrinters->setWordWrap(true);
    noPrinters->setStyleSheet(QStringLiteral("font-size: 12px;"));
    Form::BindVisible(noPrinters, vm, {"HasPrinters", "Printers"}, [&vm] { return !vm.HasPrinters(); });
    QPushButton* manage =
        Form::CommandButton(vm.ManagePrintersCommand(), QStringLiteral("PrintersTitleEllipsis"), IconKey::IconPrinters);
    manage->setObjectName(QStringLiteral("ManagePrinters"));
    manage->setStyleSheet(QStringLiteral("font-size: 12px;"));
    printerRow->addWidget(printers, 1);
    printerRow->addWidget(noPrinters, 1);
    printerRow->addWidget(manage);
    column->addLayout(printerRow);

    QLabel* summary = BoundText(
        vm, "Summary", [&vm] { return vm.Summary(); }, QStringLiteral("muted"));
    summary->setObjectName(QStringLiteral("Summary"));
    summary->setWordWrap(true);
    column->addWidget(summary);

    // Speed and darkness: unchecked leaves the printer's own setting; the value is kept.
    QGridLayout* defaults = Grid(170);
    QCheckBox* useSpeed =
        Check(vm, QStringLiteral("PrintSpeed"), "UseSpeed", &PrintViewModel::UseSpeed, &PrintViewModel::SetUseSpeed);
    useSpeed->setObjectName(QStringLiteral("UseSpeed"));
    // Speed runs from 1 to 14 in whole steps, since the format and the step are left at their
    // defaults.
    auto* speed = Number(vm, "Speed", &PrintViewModel::Speed, &PrintViewModel::SetSpeed, 1, 14);
    // The check box only enables the number box. Nothing here clears the number, so checking the
    // box again brings back the value that was there.
    Form::BindEnabled(speed, vm, {"UseSpeed"}, [&vm] { return vm.UseSpeed(); });
    QCheckBox* useDarkness = Check(vm, QStringLiteral("PrintDarkness"), "UseDarkness", &PrintViewModel::UseDarkness,
                                   &PrintViewModel::SetUseDarkness);
    useDarkness->setObjectName(QStringLiteral("UseDarkness"));
    // Darkness starts at 0, so zero is a value that can be chosen. Leaving the setting to the
    // printer is the check box's part, not the part of a zero.
    auto* darkness = Number(vm, "Darkness", &PrintViewModel::Darkness, &PrintViewModel::SetDarkness, 0, 30);
    Form::BindEnabled(darkness, vm, {"UseDarkness"}, [&vm] { return vm.UseDarkness(); });
    defaults->addWidget(useSpeed, 0, 0);
    defaults->addWidget(speed, 0, 1);
    defaults->addWidget(useDarkness, 1, 0);
    defaults->addWidget(darkness, 1, 1);
    column->addWidget(Wrap(defaults));
    QLabel* hint = KeyText(QStringLiteral("PrintDefaultsHint"), QStringLiteral("muted"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    QCheckBox* toFile = Check(vm, QStringLiteral("PrintToFile"), "PrintToFile", &PrintViewModel::PrintToFile,
                              &PrintViewModel::SetPrintToFile);
    toFile->setObjectName(QStringLiteral("PrintToFile"));
    Bind::Tip(toFile, QStringLiteral("PrintToFileTip"));
    column->addWidget(toFile);

    // The stored-format note and the button that stores the format in the printer.
    auto* storage = new QFrame;
    storage->setObjectName(QStringLiteral("StorageNote"));
    Styles::SetStyleClasses(storage, QStringLiteral("storage"));
    auto* storageColumn = new QVBoxLayout(storage);
    storageColumn->setContentsMargins(10, 8, 10, 8);
    storageColumn->setSpacing(6);
    QLabel* note = BoundText(vm, "StorageNote", [&vm] { return vm.StorageNote(); });
    note->setWordWrap(true);
    // The transparent background lets the frame's own fill show through behind the note.
    note->setStyleSheet(QStringLiteral("font-size: 11.5px; background: transparent;"));
    storageColumn->addWidget(note);
    QPushButton* store =
        Form::CommandButton(vm.StoreFormatCommand(), QStringLiteral("PrintStorageButton"), IconKey::IconMemory);
    store->setObjectName(QStringLiteral("StoreFormat"));
    store->setStyleSheet(QStringLiteral("font-size: 12px;"));
    storageColumn->addWidget(store, 0, Qt::AlignLeft);
    // The frame is hidden as a whole, so the note and the button inside it need no visibility
    // bindings of their own.
    Form::BindVisible(storage, vm, {"IsStorageMode"}, [&vm] { return vm.IsStorageMode(); });
    column->addWidget(storage);

    // Quantity: asked, or told by the data source.
    column->addSpacing(6);
    column->addWidget(KeyText(QStringLiteral("PrintQuantity"), QStringLiteral("head")));
    QGridLayout* quantityGrid = Grid(170);
    quantityGrid->addWidget(Caption(QStringLiteral("PrintLabelCount")), 0, 0);
    // The count asked for goes from 1 to 99999, ten times the range of the copies and sets boxes
    // further down, which stop at 9999.
    quantityGrid->addWidget(Number(vm, "Quantity", &PrintViewModel::Quantity, &PrintViewModel::SetQuantity, 1, 99999),
                            0, 1);
    QWidget* quantity = Wrap(quantityGrid);
    quantity->setObjectName(QStringLiteral("QuantityGrid"));
    // This grid and the copies text after it have opposite conditions, so the page either asks for
    // the count or tells it. "Records" is followed as well, so the choice is made again when the
    // records change.
    Form::BindVisible(quantity, vm, {"AsksQuantity", "Records"}, [&vm] { return vm.AsksQuantity(); });
    column->addWidget(quantity);
    QLabel* copiesText = BoundText(
        vm, "CopiesText", [&vm] { return vm.CopiesText(); }, QStringLiteral("caption"));
    copiesText->setObjectName(QStringLiteral("CopiesText"));
    copiesText->setWordWrap(true);
    Form::BindVisible(copiesText, vm, {"AsksQuantity", "Records"}, [&vm] { return !vm.AsksQuantity(); });
    column->addWidget(copiesText);

    QGridLayout* copiesGrid = Grid(190);
    QLabel* copiesLabel = Caption(QStringLiteral("PrintCopies"));
    auto* copies = Number(vm, "Copies", &PrintViewModel::Copies, &PrintViewModel::SetCopies, 1, 9999);
    QLabel* setsLabel = Caption(QStringLiteral("PrintSets"));
    auto* sets = Number(vm, "Sets", &PrintViewModel::Sets, &PrintViewModel::SetSets, 1, 9999);
    // The tip goes on the caption and on the box, so it appears over either of them. The casts are
    // needed because a braced list in a range loop must have one element type, and a label pointer
    // and a box pointer do not share one by themselves.
    for (QWidget* w : {static_cast<QWidget*>(copiesLabel), static_cast<QWidget*>(copies)})
        Bind::Tip(w, QStringLiteral("PrintCopiesTip"));
    for (QWidget* w : {static_cast<QWidget*>(setsLabel), static_cast<QWidget*>(sets)})
        Bind::Tip(w, QStringLiteral("PrintSetsTip"));
    copiesGrid->addWidget(copiesLabel, 0, 0);
    copiesGrid->addWidget(copies, 0, 1);
    copiesGrid->addWidget(setsLabel, 1, 0);
    copiesGrid->addWidget(sets, 1, 1);
    column->addSpacing(2);
    column->addWidget(Wrap(copiesGrid));

    QLabel* rows = BoundText(
        vm, "RowsText", [&vm] { return vm.RowsText(); }, QStringLiteral("caption strong"));
    rows->setObjectName(QStringLiteral("RowsText"));
    rows->setWordWrap(true);
    // An empty text hides the label. A hidden widget takes neither height nor spacing in the
    // column, so no gap is left where the line would be.
    Form::BindVisible(rows, vm, {"RowsText"}, [&vm] { return !vm.RowsText().isEmpty(); });
    column->addWidget(rows);
    QLabel* tooWide = BoundText(
        vm, "TooWideText", [&vm] { return vm.TooWideText(); }, QStringLiteral("caption error"));
    tooWide->setObjectName(QStringLiteral("TooWideText"));
    tooWide->setWordWrap(true);
    Form::BindVisible(tooWide, vm, {"IsTooWide"}, [&vm] { return vm.IsTooWide(); });
    column->addWidget(tooWide);

    column->addWidget(BuildRollSettings(vm));
    // The stretch takes the spare height of a tall window, so the settings stay together at the
    // top instead of spreading out.
    column->addStretch(1);
    // The body already has its layout when it is handed over, as QScrollArea needs in order to
    // size it. From here on the scroll area owns it.
    scroll->setWidget(body);
    return scroll;
}

// The number of columns is always asked for. The gap, the margin and the whole fill section appear
// only while HasColumns holds, so a plain roll shows one field. The widget has no parent until
// BuildSettings adds it to its column.
QWidget* PrintView::BuildRollSettings(PrintViewModel& vm)
{
    auto* roll = new QWidget;
    roll->setObjectName(QStringLiteral("RollSettings"));
    auto* column = new QVBoxLayout(roll);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(8);
    column->addWidget(KeyText(QStringLiteral("PrintRollSection"), QStringLiteral("head")));

    QGridLayout* grid = Grid(190);
    grid->addWidget(Caption(QStringLiteral("PrintRollColumns")), 0, 0);
    grid->addWidget(Number(vm, "RollColumns", &PrintViewModel::RollColumns, &PrintViewModel::SetRollColumns, 1, 6,
                           QStringLiteral("0"), Core::Decimal(1)),
                    0, 1);
    // The gap and the margin move by half a unit at a step, so a step up from 2 gives 2.5. Both
    // limits, 0 and 100, stay whole numbers.
    const auto half = *Core::Decimal::Parse(u"0.5");
    QLabel* gapLabel = Caption(QStringLiteral("PrintColumnGap"));
    auto* gap = Number(vm, "ColumnGap", &PrintViewModel::ColumnGap, &PrintViewModel::SetColumnGap, 0, 100,
                       QStringLiteral("0.0#"), half);
    QLabel* marginLabel = Caption(QStringLiteral("PrintLeftMargin"));
    auto* margin = Number(vm, "LeftMargin", &PrintViewModel::LeftMargin, &PrintViewModel::SetLeftMargin, 0, 100,
                          QStringLiteral("0.0#"), half);
    grid->addWidget(gapLabel, 1, 0);
    grid->addWidget(gap, 1, 1);
    grid->addWidget(marginLabel, 2, 0);
    grid->addWidget(margin, 2, 1);
    // A row of a grid layout cannot be hidden as such, so each caption and each box gets its own
    // binding. Leaving one out would keep half a row on the page.
    for (QWidget* w : {static_cast<QWidget*>(gapLabel), static_cast<QWidget*>(gap), static_cast<QWidget*>(marginLabel),
                       static_cast<QWidget*>(margin)})
        Form::BindVisible(w, vm, {"HasColumns"}, [&vm] { return vm.HasColumns(); });
    column->addWidget(Wrap(grid));

    // How the labels fill a row of the roll; the order matters only for consecutive labels.
    auto* fill = new QWidget;
    fill->setObjectName(QStringLiteral("FillSection"));
    auto* fillColumn = new QVBoxLayout(fill);
    fillColumn->setContentsMargins(0, 0, 0, 0);
    fillColumn->setSpacing(6);
    auto* radios = new QHBoxLayout;
    radios->setSpacing(16);
    QRadioButton* consecutive = Form::RadioButton(
        vm, QStringLiteral("PrintFillConsecutive"), "FillConsecutive", [&vm] { return vm.FillConsecutive(); },
        [&vm](bool on) { vm.SetFillConsecutive(on); });
    consecutive->setObjectName(QStringLiteral("FillConsecutive"));
    QRadioButton* same = Form::RadioButton(
        vm, QStringLiteral("PrintFillSame"), "FillSame", [&vm] { return vm.FillSame(); },
        [&vm](bool on) { vm.SetFillSame(on); });
    same->setObjectName(QStringLiteral("FillSame"));
    for (QRadioButton* r : {consecutive, same}) Styles::SetStyleClasses(r, QStringLiteral("caption"));
    // A button group is exclusive by default, so checking one radio button unchecks the other. The
    // group is not a widget and no layout adopts it, so the fill section is made its parent and
    // deletes it.
    auto* group = new QButtonGroup(fill);
    group->addButton(consecutive);
    group->addButton(same);
    radios->addWidget(consecutive);
    radios->addWidget(same);
    radios->addStretch(1);
    fillColumn->addLayout(radios);
    QGridLayout* orderGrid = Grid(190);
    orderGrid->addWidget(Caption(QStringLiteral("PrintFillOrder")), 0, 0);
    QComboBox* order = Form::IndexCombo(
        vm, vm.FillOrders(), "FillOrderIndex", [&vm] { return vm.FillOrderIndex(); },
        [&vm](int i) { vm.SetFillOrderIndex(i); });
    order->setObjectName(QStringLiteral("FillOrder"));
    // When the texts of the orders change, the items are renamed in place, which leaves the
    // current row alone; clearing and refilling the combo would lose it. The loop stops at the
    // shorter of the two lists: two items and three texts rename items 0 and 1 and add nothing.
    Form::Follow(vm, {"FillOrders"}, order, [order, &vm] {
        const QSignalBlocker block(order);
        for (int i = 0; i < order->count() && i < vm.FillOrders().size(); ++i)
            order->setItemText(i, vm.FillOrders()[i]);
    });
    order->setStyleSheet(QStringLiteral("font-size: 12px;"));
    orderGrid->addWidget(order, 0, 1);
    QWidget* orderRow = Wrap(orderGrid);
    orderRow->setObjectName(QStringLiteral("FillOrderRow"));
    // This row lies inside the fill section, so it is in sight only when HasColumns holds too.
    Form::BindVisible(orderRow, vm, {"FillConsecutive"}, [&vm] { return vm.FillConsecutive(); });
    fillColumn->addWidget(orderRow);
    QLabel* width = BoundText(
        vm, "RollWidthText", [&vm] { return vm.RollWidthText(); }, QStringLiteral("muted"));
    width->setObjectName(QStringLiteral("RollWidthText"));
    width->setWordWrap(true);
    fillColumn->addWidget(width);
    QLabel* gapHint = KeyText(QStringLiteral("PrintRollGapHint"), QStringLiteral("muted"));
    gapHint->setWordWrap(true);
    fillColumn->addWidget(gapHint);
    Form::BindVisible(fill, vm, {"HasColumns"}, [&vm] { return vm.HasColumns(); });
    column->addWidget(fill);
    return roll;
}

// Builds one row for each prompt in the list as it stands at the call. Later changes inside an
// item reach its row through the bindings, but a prompt added to the list or taken from it needs
// the pane built anew. The rows keep plain pointers to the items, which must outlive them.
QWidget* PrintView::BuildPrompts(PrintViewModel& vm)
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("PromptsPane"));
    pane->setMinimumHeight(120);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    column->addWidget(KeyText(QStringLiteral("PrintPromptsTitle"), QStringLiteral("head")));

    auto* table = new QFrame;
    Styles::SetStyleClasses(table, QStringLiteral("table"));
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(1, 1, 1, 1);
    tableColumn->setSpacing(0);
    auto* header = new QFrame;
    Styles::SetStyleClasses(header, QStringLiteral("tableHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    // The two titles share the width equally, as do the two columns of each row below, so titles
    // and cells line up. The header stands outside the scroll area and stays in sight while the
    // rows scroll.
    for (const char* key : {"PrintPromptHeader", "PrintValueHeader"}) {
        QLabel* title = KeyText(QString::fromLatin1(key), QStringLiteral("columnTitle"));
        headerRow->addWidget(title, 1);
    }
    tableColumn->addWidget(header);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("PromptList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (PromptItem* item : vm.Prompts()) {
        auto* row = new QWidget;
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 1, 0, 1);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(0);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        auto* label = new QLabel;
        // Plain text keeps a label holding markup characters as it was typed. By default QLabel
        // would guess the format and could take "<b>" for a tag.
        label->setTextFormat(Qt::PlainText);
        Form::Follow(*item, {"Label"}, label, [label, item] { label->setText(item->Label()); });
        label->setWordWrap(true);
        Styles::SetStyleClasses(label, QStringLiteral("promptLabel"));
        auto* value = Form::LineEdit(
            *item, "Value", [item] { return item->Value(); }, [item](const QString& v) { item->SetValue(v); });
        value->setObjectName(QStringLiteral("PromptValue"));
        auto* valueCell = new QWidget;
        auto* valueLayout = new QHBoxLayout(valueCell);
        valueLayout->setContentsMargins(2, 2, 6, 2);
        valueLayout->addWidget(value);
        QLabel* error = BoundText(
            *item, "Error", [item] { return item->Error(); }, QStringLiteral("promptError"));
        error->setObjectName(QStringLiteral("PromptError"));
        error->setWordWrap(true);
        Form::BindVisible(error, *item, {"HasError", "Error"}, [item] { return item->HasError(); });
        grid->addWidget(label, 0, 0, Qt::AlignVCenter);
        grid->addWidget(valueCell, 0, 1);
        // The error spans both columns under the field it belongs to. While hidden it takes no
        // height, so a row without an error is one line of the grid.
        grid->addWidget(error, 1, 0, 1, 2);
        rows->addWidget(row);
    }
    // With few prompts the stretch keeps the rows at the top instead of sharing the height out
    // among them.
    rows->addStretch(1);
    scroll->setWidget(list);
    tableColumn->addWidget(scroll, 1);
    column->addWidget(table, 1);
    return pane;
}

}  // namespace TarelBarcode::UI::Views
