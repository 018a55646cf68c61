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
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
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

// The caption column of the settings' rows, so that the boxes of one block line up.
constexpr int CaptionColumn = 190;

// A caption of a settings row: size 12.5, vertically centred.
QLabel* Caption(const QString& key)
{
    return Form::Wrapping(QStringLiteral("caption"), key);
}

// A settings row: the caption in its column, the editor after it; the tip, if any, on both.
QWidget* SettingRow(QWidget* caption, QWidget* editor, const QString& tip = {}, int captionWidth = CaptionColumn)
{
    if (!tip.isEmpty())
        for (QWidget* w : {caption, editor}) Bind::Tip(w, tip);
    return Form::Row(caption, editor, nullptr, {.CaptionWidth = captionWidth, .Margin = 0});
}

QWidget* SettingRow(const QString& captionKey, QWidget* editor, const QString& tip = {})
{
    return SettingRow(Caption(captionKey), editor, tip);
}

// Rows of one block, 6 apart.
QWidget* Rows(std::initializer_list<QWidget*> rows)
{
    QVBoxLayout* layout = nullptr;
    QWidget* block = Form::Stack(layout, 6);
    for (QWidget* row : rows) layout->addWidget(row);
    return block;
}

// A text of the page under its name, breaking into lines.
QLabel* Named(QLabel* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// A check box or radio of the settings with its caption from the text table.
template <class Button, class P>
Button* Check(const QString& key, const P& property, const char* name)
{
    auto* button = new Button;
    button->setObjectName(QString::fromLatin1(name));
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

// Printer: the choice, or the note that there is none; the printers button always.
QWidget* PrinterRow(PrintSettingsViewModel& settings)
{
    QHBoxLayout* row = nullptr;
    QWidget* holder = Form::Stack(row, 6);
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
    QObject::connect(printers, &QComboBox::activated, printers,
                     [&settings](int index) { settings.SetPrinterIndex(index); });
    Bind::Follow(
        printers, settings, [printers, &settings] { Bind::SetShown(printers, settings.HasPrinters()); },
        &PrintSettingsViewModel::HasPrintersChanged, &PrintSettingsViewModel::PrintersChanged);
    QLabel* noPrinters =
        Named(Form::KeyText(QStringLiteral("PrintNoPrinters"), QStringLiteral("error fine")), "NoPrinters");
    Bind::Follow(
        noPrinters, settings, [noPrinters, &settings] { Bind::SetShown(noPrinters, !settings.HasPrinters()); },
        &PrintSettingsViewModel::HasPrintersChanged, &PrintSettingsViewModel::PrintersChanged);
    QPushButton* manage = Form::CommandButton(settings.ManagePrintersCommand(), QStringLiteral("PrintersTitleEllipsis"),
                                              IconKey::IconPrinters);
    manage->setObjectName(QStringLiteral("ManagePrinters"));
    Styles::AddStyleClass(manage, QStringLiteral("fine"));
    row->addWidget(printers, 1);
    row->addWidget(noPrinters, 1);
    row->addWidget(manage);
    return holder;
}

// Speed and darkness: unchecked leaves the printer's own setting; the value is kept.
QWidget* PrinterDefaults(PrintSettingsViewModel& settings)
{
    auto* useSpeed = Check<QCheckBox>(QStringLiteral("PrintSpeed"), TAREL_PROP(settings, UseSpeed), "UseSpeed");
    auto* speed = Bind::Enabled(Number(QStringLiteral("SpeedBox"), TAREL_PROP(settings, Speed), 1, 14),
                                TAREL_GET(settings, UseSpeed));
    auto* useDarkness =
        Check<QCheckBox>(QStringLiteral("PrintDarkness"), TAREL_PROP(settings, UseDarkness), "UseDarkness");
    auto* darkness = Bind::Enabled(Number(QStringLiteral("DarknessBox"), TAREL_PROP(settings, Darkness), 0, 30),
                                   TAREL_GET(settings, UseDarkness));
    return Rows({SettingRow(useSpeed, speed, {}, 170), SettingRow(useDarkness, darkness, {}, 170)});
}

// The stored-format note and the button that stores the format in the printer.
QWidget* StorageNote(const IPrintResults& page, ViewModels::Command* storeFormat)
{
    auto* storage = new QFrame;
    storage->setObjectName(QStringLiteral("StorageNote"));
    Styles::SetStyleClasses(storage, QStringLiteral("storage"));
    QVBoxLayout* storageColumn = Form::Column(storage, 6, {10, 8, 10, 8});
    QLabel* note = Bind::Label(Form::Text(QStringLiteral("storageNote")), TAREL_GET(page, StorageNote));
    note->setWordWrap(true);
    storageColumn->addWidget(note);
    QPushButton* store = Form::CommandButton(storeFormat, QStringLiteral("PrintStorageButton"), IconKey::IconMemory);
    store->setObjectName(QStringLiteral("StoreFormat"));
    Styles::AddStyleClass(store, QStringLiteral("fine"));
    storageColumn->addWidget(store, 0, Qt::AlignLeft);
    Bind::Visible(storage, TAREL_GET(page, IsStorageMode));
    return storage;
}

// Whether the quantity is asked depends on the data source only: it is looked at again with the records.
auto AsksQuantity(const PrintSettingsViewModel& settings, const PrintRecordsViewModel& records, bool asked)
{
    return Bind::Of(
        records, [&settings, asked](const PrintRecordsViewModel&) { return settings.AsksQuantity() == asked; },
        &PrintRecordsViewModel::RowsChanged);
}

// The quantity asked, or the copies told by the data source.
void AddQuantity(QVBoxLayout* column, PrintSettingsViewModel& settings, const PrintRecordsViewModel& records)
{
    column->addWidget(Form::KeyText(QStringLiteral("PrintQuantity"), QStringLiteral("head")));
    QWidget* quantity = SettingRow(QStringLiteral("PrintLabelCount"),
                                   Number(QStringLiteral("QuantityBox"), TAREL_PROP(settings, Quantity), 1, 99999));
    quantity->setObjectName(QStringLiteral("QuantityGrid"));
    column->addWidget(Bind::Visible(quantity, AsksQuantity(settings, records, true)));
    QLabel* copiesText =
        Named(Bind::Label(Form::Text(QStringLiteral("caption")), TAREL_GET(settings, CopiesText)), "CopiesText");
    column->addWidget(Bind::Visible(copiesText, AsksQuantity(settings, records, false)));
    column->addSpacing(2);
    column->addWidget(Rows({
        SettingRow(QStringLiteral("PrintCopies"),
                   Number(QStringLiteral("CopiesBox"), TAREL_PROP(settings, Copies), 1, 9999),
                   QStringLiteral("PrintCopiesTip")),
        SettingRow(QStringLiteral("PrintSets"), Number(QStringLiteral("SetsBox"), TAREL_PROP(settings, Sets), 1, 9999),
                   QStringLiteral("PrintSetsTip")),
    }));
}

// The rows of the last rebuild and why a roll is too wide, when there is something to say.
void AddRebuildNotes(QVBoxLayout* column, const IPrintResults& page)
{
    QLabel* rows =
        Named(Bind::Label(Form::Text(QStringLiteral("caption strong")), TAREL_GET(page, RowsText)), "RowsText");
    Bind::Visible(
        rows,
        Bind::Of(
            page, [](const IPrintResults& m) { return !m.RowsText().isEmpty(); }, &IPrintResults::RowsTextChanged));
    column->addWidget(rows);
    QLabel* tooWide =
        Named(Bind::Label(Form::Text(QStringLiteral("caption error")), TAREL_GET(page, TooWideText)), "TooWideText");
    column->addWidget(Bind::Visible(tooWide, TAREL_GET(page, IsTooWide)));
}

// The labels across the roll, and the gap and margin that only several across have.
QWidget* RollColumns(PrintSettingsViewModel& settings)
{
    const auto half = *Core::Decimal::Parse(u"0.5");
    const auto severalAcross = [&settings](QWidget* row) {
        return Bind::Visible(row, TAREL_GET(settings, HasColumns));
    };
    return Rows({
        SettingRow(QStringLiteral("PrintRollColumns"),
                   Number(QStringLiteral("RollColumnsBox"), TAREL_PROP(settings, RollColumns), 1, 6)),
        severalAcross(SettingRow(QStringLiteral("PrintColumnGap"),
                                 Number(QStringLiteral("ColumnGapBox"), TAREL_PROP(settings, ColumnGap), 0, 100,
                                        QStringLiteral("0.0#"), half))),
        severalAcross(SettingRow(QStringLiteral("PrintLeftMargin"),
                                 Number(QStringLiteral("LeftMarginBox"), TAREL_PROP(settings, LeftMargin), 0, 100,
                                        QStringLiteral("0.0#"), half))),
    });
}

// How the labels fill a row of the roll; the order matters only for consecutive labels.
QWidget* FillSection(PrintSettingsViewModel& settings)
{
    QVBoxLayout* fillColumn = nullptr;
    QWidget* fill = Form::Stack(fillColumn, 6);
    fill->setObjectName(QStringLiteral("FillSection"));
    QHBoxLayout* radios = nullptr;
    QWidget* radioRow = Form::Stack(radios, 16);
    auto* consecutive = Check<QRadioButton>(QStringLiteral("PrintFillConsecutive"),
                                            TAREL_PROP(settings, FillConsecutive), "FillConsecutive");
    auto* same = Check<QRadioButton>(QStringLiteral("PrintFillSame"), TAREL_PROP(settings, FillSame), "FillSame");
    auto* group = new QButtonGroup(fill);
    group->addButton(consecutive);
    group->addButton(same);
    radios->addWidget(consecutive);
    radios->addWidget(same);
    radios->addStretch(1);
    fillColumn->addWidget(radioRow);
    QComboBox* order =
        Bind::Choice(new QComboBox, TAREL_GET(settings, FillOrders), TAREL_PROP(settings, FillOrderIndex));
    Styles::SetStyleClasses(order, QStringLiteral("fine"));
    order->setObjectName(QStringLiteral("FillOrder"));
    QWidget* orderRow = SettingRow(QStringLiteral("PrintFillOrder"), order);
    orderRow->setObjectName(QStringLiteral("FillOrderRow"));
    fillColumn->addWidget(Bind::Visible(orderRow, TAREL_GET(settings, FillConsecutive)));
    fillColumn->addWidget(
        Named(Bind::Label(Form::Text(QStringLiteral("muted")), TAREL_GET(settings, RollWidthText)), "RollWidthText"));
    QLabel* gapHint = Form::KeyText(QStringLiteral("PrintRollGapHint"), QStringLiteral("muted"));
    gapHint->setWordWrap(true);
    fillColumn->addWidget(gapHint);
    return Bind::Visible(fill, TAREL_GET(settings, HasColumns));
}

}  // namespace

PrintSettingsView::PrintSettingsView(PrintSettingsViewModel& settings, PrintSettingsViewLinks links, QWidget* parent)
    : PrintSettingsView(parent)
{
    for (const auto& step : Steps(settings, links)) step();
}

PrintSettingsView::PrintSettingsView(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("SettingsPane"));
    // A frame around stops, none itself: Tab goes to what it holds.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumHeight(120);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("SettingsBody"));
    column_ = Form::Column(body, 8, {0, 0, 10, 8});
    setWidget(body);
}

PrintSettingsView* PrintSettingsView::InSteps(PrintSettingsViewModel& settings, PrintSettingsViewLinks links,
                                              QWidget* parent, std::vector<std::function<void()>>& steps)
{
    auto* view = new PrintSettingsView(parent);
    for (auto& step : view->Steps(settings, links))
        steps.push_back([view = QPointer<PrintSettingsView>(view), step = std::move(step)] {
            if (view) step();
        });
    return view;
}

std::vector<std::function<void()>> PrintSettingsView::Steps(PrintSettingsViewModel& settings,
                                                            PrintSettingsViewLinks links)
{
    // Each step's rows are styled as it ends, so that no later step (or the page's showing) pays
    // for them.
    const auto polishNew = [this] {
        for (QWidget* row : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) row->ensurePolished();
    };
    return {
        [this, &settings, links, polishNew] {
            QVBoxLayout* column = column_;
            column->addWidget(PrinterRow(settings));
            column->addWidget(
                Named(Bind::Label(Form::Text(QStringLiteral("muted")), TAREL_GET(links.Page, Summary)), "Summary"));
            column->addWidget(PrinterDefaults(settings));
            QLabel* hint = Form::KeyText(QStringLiteral("PrintDefaultsHint"), QStringLiteral("muted"));
            hint->setWordWrap(true);
            column->addWidget(hint);
            auto* toFile =
                Check<QCheckBox>(QStringLiteral("PrintToFile"), TAREL_PROP(settings, PrintToFile), "PrintToFile");
            Bind::Tip(toFile, QStringLiteral("PrintToFileTip"));
            column->addWidget(toFile);
            column->addWidget(StorageNote(links.Page, links.StoreFormat));
            column->addSpacing(6);
            polishNew();
        },
        [this, &settings, links, polishNew] {
            AddQuantity(column_, settings, links.Records);
            AddRebuildNotes(column_, links.Page);
            column_->addWidget(BuildRollSettings(settings));
            column_->addStretch(1);
            polishNew();
        },
    };
}

QWidget* PrintSettingsView::BuildRollSettings(PrintSettingsViewModel& settings)
{
    auto* roll = new QWidget;
    roll->setObjectName(QStringLiteral("RollSettings"));
    QVBoxLayout* column = Form::Column(roll, 8, {0, 6, 0, 0});
    auto* across = new QWidget;
    QVBoxLayout* acrossColumn = Form::Column(across, 8, {0, 0, 0, 0});
    acrossColumn->addWidget(Form::KeyText(QStringLiteral("PrintRollSection"), QStringLiteral("head")));
    acrossColumn->addWidget(RollColumns(settings));
    acrossColumn->addWidget(FillSection(settings));
    column->addWidget(Bind::Visible(across, TAREL_GET(settings, IsRoll)));
    QLabel* sheet = Form::KeyText(QStringLiteral("PrintSheetSection"), QStringLiteral("head"));
    column->addWidget(Bind::Visible(sheet, TAREL_GET(settings, IsSheet)));
    QLabel* cells =
        Named(Bind::Label(Form::Text(QStringLiteral("muted")), TAREL_GET(settings, SheetText)), "SheetText");
    cells->setWordWrap(true);
    column->addWidget(Bind::Visible(cells, TAREL_GET(settings, IsSheet)));
    return roll;
}

}  // namespace TarelBarcode::UI::Views
