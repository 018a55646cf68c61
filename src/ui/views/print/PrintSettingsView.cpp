#include "ui/views/print/PrintSettingsView.h"

#include "ui/controls/OptionalDecimalBox.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/print/PrintRecordsViewModel.h"
#include "ui/viewmodels/print/PrintSettingsViewModel.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using ViewModels::IPrintResults;
using ViewModels::PrintRecordsViewModel;
using ViewModels::PrintSettingsViewModel;

namespace {

using OptionalDecimal = ViewModels::PrintSettingsViewModel::OptionalDecimal;

// A caption of a settings grid: size 12.5, vertically centred.
QLabel* Caption(const QString& key)
{
    return Form::Wrapping(QStringLiteral("caption"), key);
}

QGridLayout* Grid(int firstColumn)
{
    return Form::Grid(nullptr, {firstColumn, 0}, {.RowGap = 6, .ColumnGap = 0});
}

QWidget* Wrap(QLayout* layout)
{
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

// A check box or radio of the settings with its caption from the text table.
template <class Button, class P>
Button* Check(const QString& key, const P& property)
{
    auto* button = new Button;
    Bind::Text(button, key);
    Bind::Check(button, property);
    Styles::SetStyleClasses(button, QStringLiteral("caption"));
    return button;
}

// A whole or decimal number of the settings under the object name given.
template <class P>
Controls::OptionalDecimalBox* Number(const QString& objectName, const P& property, int64_t minimum, int64_t maximum,
                                     const QString& format = QStringLiteral("0"),
                                     const Core::Decimal& step = Core::Decimal(1))
{
    Controls::OptionalDecimalBox* box = Bind::Number(Form::DecimalBox(minimum, maximum, format, step), property);
    box->setObjectName(objectName);
    return box;
}

}  // namespace

PrintSettingsView::PrintSettingsView(PrintSettingsViewModel& settings, PrintSettingsViewLinks links, QWidget* parent)
    : QScrollArea(parent)
{
    const IPrintResults& page = links.Page;
    QScrollArea* scroll = this;
    scroll->setObjectName(QStringLiteral("SettingsPane"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(120);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("SettingsBody"));
    QVBoxLayout* column = Form::Column(body, 8, {0, 0, 10, 8});

    // Printer: the choice, or the note that there is none; the printers button always.
    auto* printerRow = new QHBoxLayout;
    printerRow->setSpacing(6);
    auto* printers = new QComboBox;
    printers->setObjectName(QStringLiteral("PrinterChoice"));
    printers->setModel(&settings.Printers());
    Bind::Follow(
        printers, settings,
        [printers, &settings] {
            const QSignalBlocker block(printers);
            printers->setCurrentIndex(settings.PrinterIndex());
        },
        &PrintSettingsViewModel::PrinterChanged, &PrintSettingsViewModel::PrintersChanged);
    connect(printers, &QComboBox::activated, printers, [&settings](int index) { settings.SetPrinterIndex(index); });
    Bind::Follow(
        printers, settings, [printers, &settings] { Bind::SetShown(printers, settings.HasPrinters()); },
        &PrintSettingsViewModel::HasPrintersChanged, &PrintSettingsViewModel::PrintersChanged);
    auto* noPrinters = Form::KeyText(QStringLiteral("PrintNoPrinters"), QStringLiteral("error fine"));
    noPrinters->setObjectName(QStringLiteral("NoPrinters"));
    noPrinters->setWordWrap(true);
    Bind::Follow(
        noPrinters, settings, [noPrinters, &settings] { Bind::SetShown(noPrinters, !settings.HasPrinters()); },
        &PrintSettingsViewModel::HasPrintersChanged, &PrintSettingsViewModel::PrintersChanged);
    QPushButton* manage = Form::CommandButton(settings.ManagePrintersCommand(), QStringLiteral("PrintersTitleEllipsis"),
                                              IconKey::IconPrinters);
    manage->setObjectName(QStringLiteral("ManagePrinters"));
    Styles::AddStyleClass(manage, QStringLiteral("fine"));
    printerRow->addWidget(printers, 1);
    printerRow->addWidget(noPrinters, 1);
    printerRow->addWidget(manage);
    column->addLayout(printerRow);

    QLabel* summary = Bind::Label(Form::Text(QStringLiteral("muted")), TAREL_GET(page, Summary));
    summary->setObjectName(QStringLiteral("Summary"));
    summary->setWordWrap(true);
    column->addWidget(summary);

    // Speed and darkness: unchecked leaves the printer's own setting; the value is kept.
    QGridLayout* defaults = Grid(170);
    auto* useSpeed = Check<QCheckBox>(QStringLiteral("PrintSpeed"), TAREL_PROP(settings, UseSpeed));
    useSpeed->setObjectName(QStringLiteral("UseSpeed"));
    auto* speed = Bind::Enabled(Number(QStringLiteral("SpeedBox"), TAREL_PROP(settings, Speed), 1, 14),
                                TAREL_GET(settings, UseSpeed));
    auto* useDarkness = Check<QCheckBox>(QStringLiteral("PrintDarkness"), TAREL_PROP(settings, UseDarkness));
    useDarkness->setObjectName(QStringLiteral("UseDarkness"));
    auto* darkness = Bind::Enabled(Number(QStringLiteral("DarknessBox"), TAREL_PROP(settings, Darkness), 0, 30),
                                   TAREL_GET(settings, UseDarkness));
    defaults->addWidget(useSpeed, 0, 0);
    defaults->addWidget(speed, 0, 1);
    defaults->addWidget(useDarkness, 1, 0);
    defaults->addWidget(darkness, 1, 1);
    column->addWidget(Wrap(defaults));
    QLabel* hint = Form::KeyText(QStringLiteral("PrintDefaultsHint"), QStringLiteral("muted"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* toFile = Check<QCheckBox>(QStringLiteral("PrintToFile"), TAREL_PROP(settings, PrintToFile));
    toFile->setObjectName(QStringLiteral("PrintToFile"));
    Bind::Tip(toFile, QStringLiteral("PrintToFileTip"));
    column->addWidget(toFile);

    // The stored-format note and the button that stores the format in the printer.
    auto* storage = new QFrame;
    storage->setObjectName(QStringLiteral("StorageNote"));
    Styles::SetStyleClasses(storage, QStringLiteral("storage"));
    QVBoxLayout* storageColumn = Form::Column(storage, 6, {10, 8, 10, 8});
    QLabel* note = Bind::Label(Form::Text(QStringLiteral("storageNote")), TAREL_GET(page, StorageNote));
    note->setWordWrap(true);
    storageColumn->addWidget(note);
    QPushButton* store =
        Form::CommandButton(links.StoreFormat, QStringLiteral("PrintStorageButton"), IconKey::IconMemory);
    store->setObjectName(QStringLiteral("StoreFormat"));
    Styles::AddStyleClass(store, QStringLiteral("fine"));
    storageColumn->addWidget(store, 0, Qt::AlignLeft);
    Bind::Visible(storage, TAREL_GET(page, IsStorageMode));
    column->addWidget(storage);

    // Quantity: asked, or told by the data source.
    column->addSpacing(6);
    column->addWidget(Form::KeyText(QStringLiteral("PrintQuantity"), QStringLiteral("head")));
    // The same first column as the copies below, so their boxes line up.
    QGridLayout* quantityGrid = Grid(190);
    quantityGrid->addWidget(Caption(QStringLiteral("PrintLabelCount")), 0, 0);
    quantityGrid->addWidget(Number(QStringLiteral("QuantityBox"), TAREL_PROP(settings, Quantity), 1, 99999), 0, 1);
    QWidget* quantity = Wrap(quantityGrid);
    quantity->setObjectName(QStringLiteral("QuantityGrid"));
    // Whether the quantity is asked depends on the data source only: it is looked at again with the records.
    Bind::Visible(quantity,
                  Bind::Of(
                      links.Records, [&settings](const PrintRecordsViewModel&) { return settings.AsksQuantity(); },
                      &PrintRecordsViewModel::RowsChanged));
    column->addWidget(quantity);
    QLabel* copiesText = Bind::Label(Form::Text(QStringLiteral("caption")), TAREL_GET(settings, CopiesText));
    copiesText->setObjectName(QStringLiteral("CopiesText"));
    copiesText->setWordWrap(true);
    Bind::Visible(copiesText,
                  Bind::Of(
                      links.Records, [&settings](const PrintRecordsViewModel&) { return !settings.AsksQuantity(); },
                      &PrintRecordsViewModel::RowsChanged));
    column->addWidget(copiesText);

    QGridLayout* copiesGrid = Grid(190);
    QLabel* copiesLabel = Caption(QStringLiteral("PrintCopies"));
    auto* copies = Number(QStringLiteral("CopiesBox"), TAREL_PROP(settings, Copies), 1, 9999);
    QLabel* setsLabel = Caption(QStringLiteral("PrintSets"));
    auto* sets = Number(QStringLiteral("SetsBox"), TAREL_PROP(settings, Sets), 1, 9999);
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

    QLabel* rows = Bind::Label(Form::Text(QStringLiteral("caption strong")), TAREL_GET(page, RowsText));
    rows->setObjectName(QStringLiteral("RowsText"));
    rows->setWordWrap(true);
    Bind::Visible(
        rows,
        Bind::Of(
            page, [](const IPrintResults& m) { return !m.RowsText().isEmpty(); }, &IPrintResults::RowsTextChanged));
    column->addWidget(rows);
    QLabel* tooWide = Bind::Label(Form::Text(QStringLiteral("caption error")), TAREL_GET(page, TooWideText));
    tooWide->setObjectName(QStringLiteral("TooWideText"));
    tooWide->setWordWrap(true);
    Bind::Visible(tooWide, TAREL_GET(page, IsTooWide));
    column->addWidget(tooWide);

    column->addWidget(BuildRollSettings(settings));
    column->addStretch(1);
    scroll->setWidget(body);
}

QWidget* PrintSettingsView::BuildRollSettings(PrintSettingsViewModel& settings)
{
    auto* roll = new QWidget;
    roll->setObjectName(QStringLiteral("RollSettings"));
    QVBoxLayout* column = Form::Column(roll, 8, {0, 6, 0, 0});
    column->addWidget(Form::KeyText(QStringLiteral("PrintRollSection"), QStringLiteral("head")));

    QGridLayout* grid = Grid(190);
    grid->addWidget(Caption(QStringLiteral("PrintRollColumns")), 0, 0);
    grid->addWidget(Number(QStringLiteral("RollColumnsBox"), TAREL_PROP(settings, RollColumns), 1, 6), 0, 1);
    const auto half = *Core::Decimal::Parse(u"0.5");
    QLabel* gapLabel = Caption(QStringLiteral("PrintColumnGap"));
    auto* gap =
        Number(QStringLiteral("ColumnGapBox"), TAREL_PROP(settings, ColumnGap), 0, 100, QStringLiteral("0.0#"), half);
    QLabel* marginLabel = Caption(QStringLiteral("PrintLeftMargin"));
    auto* margin =
        Number(QStringLiteral("LeftMarginBox"), TAREL_PROP(settings, LeftMargin), 0, 100, QStringLiteral("0.0#"), half);
    grid->addWidget(gapLabel, 1, 0);
    grid->addWidget(gap, 1, 1);
    grid->addWidget(marginLabel, 2, 0);
    grid->addWidget(margin, 2, 1);
    for (QWidget* w : {static_cast<QWidget*>(gapLabel), static_cast<QWidget*>(gap), static_cast<QWidget*>(marginLabel),
                       static_cast<QWidget*>(margin)})
        Bind::Visible(w, TAREL_GET(settings, HasColumns));
    column->addWidget(Wrap(grid));

    // How the labels fill a row of the roll; the order matters only for consecutive labels.
    auto* fill = new QWidget;
    fill->setObjectName(QStringLiteral("FillSection"));
    QVBoxLayout* fillColumn = Form::Column(fill, 6);
    auto* radios = new QHBoxLayout;
    radios->setSpacing(16);
    auto* consecutive =
        Check<QRadioButton>(QStringLiteral("PrintFillConsecutive"), TAREL_PROP(settings, FillConsecutive));
    consecutive->setObjectName(QStringLiteral("FillConsecutive"));
    auto* same = Check<QRadioButton>(QStringLiteral("PrintFillSame"), TAREL_PROP(settings, FillSame));
    same->setObjectName(QStringLiteral("FillSame"));
    auto* group = new QButtonGroup(fill);
    group->addButton(consecutive);
    group->addButton(same);
    radios->addWidget(consecutive);
    radios->addWidget(same);
    radios->addStretch(1);
    fillColumn->addLayout(radios);
    QGridLayout* orderGrid = Grid(190);
    orderGrid->addWidget(Caption(QStringLiteral("PrintFillOrder")), 0, 0);
    QComboBox* order =
        Bind::Choice(new QComboBox, TAREL_GET(settings, FillOrders), TAREL_PROP(settings, FillOrderIndex));
    order->setObjectName(QStringLiteral("FillOrder"));
    Styles::SetStyleClasses(order, QStringLiteral("fine"));
    orderGrid->addWidget(order, 0, 1);
    QWidget* orderRow = Wrap(orderGrid);
    orderRow->setObjectName(QStringLiteral("FillOrderRow"));
    Bind::Visible(orderRow, TAREL_GET(settings, FillConsecutive));
    fillColumn->addWidget(orderRow);
    QLabel* width = Bind::Label(Form::Text(QStringLiteral("muted")), TAREL_GET(settings, RollWidthText));
    width->setObjectName(QStringLiteral("RollWidthText"));
    width->setWordWrap(true);
    fillColumn->addWidget(width);
    QLabel* gapHint = Form::KeyText(QStringLiteral("PrintRollGapHint"), QStringLiteral("muted"));
    gapHint->setWordWrap(true);
    fillColumn->addWidget(gapHint);
    Bind::Visible(fill, TAREL_GET(settings, HasColumns));
    column->addWidget(fill);
    return roll;
}

}  // namespace TarelBarcode::UI::Views
