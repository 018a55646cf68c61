#include "ui/views/printers/PrintersView.h"

#include "ui/assets/Icons.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Controls::OptionalDecimalBox;
using Localization::Texts;
using ViewModels::PrinterItem;
using ViewModels::PrintersViewModel;

namespace {

const char* const kPrintersStyle = R"(
#PrintersView { background: @TarelPanelBrush; }
#PrintersFooter { background: @TarelSurfaceBrush; border-top: 1px solid @TarelLineBrush; }
#PrintersListPane { background: transparent; border: none; border-right: 1px solid @TarelLineBrush; }
#PrintersList { background: transparent; border: none; }
#PrintersList::item { border: none; border-bottom: 1px solid @TarelLineBrush; }
#PrintersList::item:selected { background: @TarelSelectedBrush; }
QScrollArea#PrintersEditorScroll { background: transparent; border: none; }
QScrollArea#PrintersEditorScroll > QWidget > QWidget { background: transparent; }
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { font-size: 12.5px; }
QLabel[class~="label"] { font-size: 12.5px; }
QLabel[class~="hint"] { font-size: 11.5px; color: @TarelMutedBrush; }
QLabel[class~="title"] { font-weight: 600; font-size: 13px; }
QLabel[class~="strong"] { font-weight: 600; font-size: 12.5px; }
QLabel[class~="subtitle"] { font-size: 11px; color: @TarelMutedBrush; }
QLabel[class~="subtitle"][class~="selected"] { color: @TarelInkBrush; }
QLabel[class~="star"] { color: @TarelGoldInk; font-size: 13px; }
QLabel[class~="empty"] { color: @TarelMutedBrush; font-size: 12.5px; }
QLabel[class~="status"] { font-size: 12px; }
QLabel[class~="error"] { color: @TarelErrorInk; }
)";

using Form::LabelColumn;

QPushButton* Button(const char* name, const char* key, IconKey icon)
{
    QPushButton* button = Form::CommandButton(nullptr, QString::fromLatin1(key), icon);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A field row: the label (or nothing) in the caption column, the control stretching.
QWidget* FieldRow(QWidget* label, QWidget* control)
{
    return Form::Row(label, control, nullptr, {.Margin = 0});
}

QWidget* FieldRow(const char* labelKey, QWidget* control)
{
    return FieldRow(Form::Caption(QString::fromLatin1(labelKey)), control);
}

QWidget* Unlabelled(QWidget* control)
{
    return FieldRow(static_cast<QWidget*>(nullptr), control);
}

// A box narrower than its column, kept at the column's left edge.
QWidget* LeftAligned(QWidget* control)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addStretch(1);
    return holder;
}

// The control with a button docked to its right, 6 between.
QWidget* WithButton(QWidget* control, QWidget* button)
{
    auto* holder = new QWidget;
    QHBoxLayout* layout = Form::Across(holder, 6);
    layout->addWidget(control, 1);
    layout->addWidget(button);
    return holder;
}

// The list pane is narrow: long titles and endpoints end in an ellipsis and show whole as a tip.
void SetElided(QLabel* label, const QString& text, int width)
{
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
    label->setToolTip(text);
}

// A list of numbers showing the property's value; a value the list lacks selects nothing.
QComboBox* NumberList(const QList<int32_t>& values, PrintersViewModel& vm, int32_t (PrintersViewModel::*get)() const,
                      void (PrintersViewModel::*set)(int32_t), void (PrintersViewModel::*changed)())
{
    auto* box = new QComboBox;
    for (int32_t v : values) box->addItem(QString::number(v));
    return Bind::Choice(
        box,
        Bind::Of(
            vm, [values, get](const PrintersViewModel& m) { return static_cast<int>(values.indexOf((m.*get)())); },
            [values, set](PrintersViewModel& m, int i) {
                if (i >= 0 && i < values.size()) (m.*set)(values[i]);
            },
            changed));
}

// A list of texts in the current language whose position is bound.
template <class P>
QComboBox* TextList(PrintersViewModel& vm, QStringList (PrintersViewModel::*items)() const, const P& index)
{
    auto* box = new QComboBox;
    auto fill = [box, &vm, items, index] { Form::SetItems(box, (vm.*items)(), index.Value()); };
    Bind::Follow(box, index, fill);
    QObject::connect(&Texts::Current(), &Texts::LanguageChanged, box, fill);
    QObject::connect(box, &QComboBox::activated, box, [index](int i) { index.Assign(i); });
    return box;
}

// A decimal box whose emptied text is a value of its own.
template <class P>
OptionalDecimalBox* DecimalBox(const P& property, int64_t minimum, int64_t maximum, const QString& format)
{
    return Bind::Number(Form::DecimalBox(minimum, maximum, format), property);
}

// A line edit's or a list's placeholder.
template <class Box>
void PlaceholderKey(Box* box, const char* key)
{
    Bind::Key(box, QString::fromLatin1(key), [box](const QString& t) { box->setPlaceholderText(t); });
}

// One row of the list: the title in bold with the default star, the subtitle under it.
QWidget* ItemCell(PrinterItem* item)
{
    auto* cell = new QWidget;
    QVBoxLayout* layout = Form::Column(cell, 2, {12, 8, 10, 8});
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    QLabel* title = Named(Form::Label(QStringLiteral("title")), "ItemTitle");
    auto* star = Named(new QLabel(QStringLiteral("\u2605")), "ItemStar");
    Styles::SetStyleClasses(star, QStringLiteral("star"));
    top->addWidget(title);
    top->addWidget(star);
    top->addStretch();
    layout->addLayout(top);
    QLabel* subtitle = Named(Form::Label(QStringLiteral("subtitle")), "ItemSubtitle");
    layout->addWidget(subtitle);
    Bind::Follow(
        cell, *item,
        [item, title, star, subtitle] {
            title->ensurePolished();
            subtitle->ensurePolished();
            SetElided(title, item->Title(), 200);
            SetElided(subtitle, item->Subtitle(), 224);
            star->setVisible(item->IsDefault());
        },
        &PrinterItem::TitleChanged, &PrinterItem::SubtitleChanged, &PrinterItem::IsDefaultChanged);
    return cell;
}

// The subtitle of the selected row takes the ink: the muted grey doesn't read on the selection.
void MarkSelectedRow(QListWidget* list)
{
    for (int row = 0; row < list->count(); ++row) {
        QWidget* cell = list->itemWidget(list->item(row));
        auto* subtitle = cell ? cell->findChild<QLabel*>(QStringLiteral("ItemSubtitle")) : nullptr;
        if (!subtitle) continue;
        if (list->item(row)->isSelected())
            Styles::AddStyleClass(subtitle, QStringLiteral("selected"));
        else
            Styles::RemoveStyleClass(subtitle, QStringLiteral("selected"));
    }
}

}  // namespace

PrintersView::PrintersView(PrintersViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    // Escape is Cancel in both hosts; Enter and Ctrl+S are Save, as the drawn primary button says.
    const auto save = [m = &model_] {
        if (m->SaveCommand()->CanExecute()) m->SaveCommand()->Execute();
    };
    ScreenKeys::On(
        this, [m = &model_] { m->CancelCommand()->Execute(); }, save);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, save);
    setObjectName(QStringLiteral("PrintersView"));
    setAttribute(Qt::WA_StyledBackground);
    Bind::LocalStyle(this, QString::fromLatin1(kPrintersStyle));

    QVBoxLayout* root = Form::Column(this);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(BuildList());
    middle->addWidget(BuildEditor(), 1);
    root->addLayout(middle, 1);
    root->addWidget(BuildFooter());

    // After Add the new profile's generated name is selected, so typing replaces it.
    connect(&model_, &PrintersViewModel::ProfileAdded, this, [this] {
        QTimer::singleShot(0, this, [this] {
            nameBox_->setFocus(Qt::OtherFocusReason);
            nameBox_->selectAll();
        });
    });
}

QWidget* PrintersView::BuildList()
{
    PrintersViewModel& vm = model_;
    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("PrintersListPane"));
    pane->setFixedWidth(250);
    QVBoxLayout* layout = Form::Column(pane, 0, {0, 0, 1, 0});

    QGridLayout* stack = Form::Grid(nullptr, {});
    list_ = Named(new QListWidget, "PrintersList");
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    stack->addWidget(list_, 0, 0);
    QLabel* empty = Named(Form::KeyLabel(QStringLiteral("PrintersEmpty"), QStringLiteral("empty")), "EmptyText");
    empty->setWordWrap(true);
    empty->setContentsMargins(14, 14, 14, 14);
    empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->addWidget(empty, 0, 0);
    layout->addLayout(stack, 1);
    Bind::Visible(
        empty,
        Bind::Of(
            vm, [](const PrintersViewModel& m) { return m.Items().isEmpty(); }, &PrintersViewModel::ItemsChanged));

    Bind::Follow(
        list_, vm, [this] { FillList(); }, &PrintersViewModel::ItemsChanged);
    Bind::Follow(
        list_, vm,
        [this, &vm] {
            const QSignalBlocker block(list_);
            const int row = static_cast<int>(vm.Items().indexOf(vm.SelectedItem()));
            list_->setCurrentRow(row);
            if (row < 0) list_->clearSelection();
            MarkSelectedRow(list_);
        },
        &PrintersViewModel::SelectedItemChanged);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { MarkSelectedRow(list_); });
    connect(list_, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0 && row < vm.Items().size()) vm.SetSelectedItem(vm.Items().at(row));
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(6);
    buttons->addWidget(Bind::Command(Button("AddButton", "PrinterAdd", IconKey::IconAdd), vm.AddCommand()));
    buttons->addWidget(Bind::Command(Button("RemoveButton", "PrinterRemove", IconKey::IconDelete), vm.RemoveCommand()));
    buttons->addStretch();
    layout->addLayout(buttons);
    return pane;
}

void PrintersView::FillList()
{
    const QSignalBlocker block(list_);
    list_->clear();
    for (PrinterItem* item : model_.Items()) {
        auto* row = new QListWidgetItem(list_);
        QWidget* cell = ItemCell(item);
        // Only the height: the list gives each row its own width, the cell's texts are cut to it.
        row->setSizeHint(QSize(1, cell->sizeHint().height()));
        list_->setItemWidget(row, cell);
    }
    list_->setCurrentRow(static_cast<int>(model_.Items().indexOf(model_.SelectedItem())));
    MarkSelectedRow(list_);
}

namespace {

// The printer language list, by position in the languages' list.
QComboBox* LanguageList(PrintersViewModel& vm)
{
    auto* languages = Named(new QComboBox, "LanguageBox");
    for (const Core::IPrinterLanguage* language : PrintersViewModel::Languages())
        languages->addItem(language->DisplayName());
    Bind::Tip(languages, QStringLiteral("PrinterLanguageTip"));
    Bind::Choice(languages,
                 Bind::Of(
                     vm,
                     [](const PrintersViewModel& m) {
                         const auto& all = PrintersViewModel::Languages();
                         const auto found = std::find(all.begin(), all.end(), m.Language());
                         return found == all.end() ? -1 : static_cast<int>(found - all.begin());
                     },
                     [](PrintersViewModel& m, int i) {
                         const auto& all = PrintersViewModel::Languages();
                         if (i >= 0 && i < static_cast<int>(all.size())) m.SetLanguage(all[static_cast<size_t>(i)]);
                     },
                     &PrintersViewModel::LanguageChanged));
    return languages;
}

// The resolution and the maximum print width, side by side.
QWidget* DpiAndWidth(PrintersViewModel& vm)
{
    auto* dpiRow = new QWidget;
    QGridLayout* dpiGrid = Form::Grid(dpiRow, {100, 12, -1, 8, 0}, {.ColumnGap = 0});
    QComboBox* dpi = Named(NumberList(PrintersViewModel::DpiOptions(), vm, &PrintersViewModel::Dpi,
                                      &PrintersViewModel::SetDpi, &PrintersViewModel::DpiChanged),
                           "DpiBox");
    dpi->setFixedWidth(100);
    dpiGrid->addWidget(dpi, 0, 0);
    QLabel* widthLabel = Form::Caption(QStringLiteral("PrinterMaxWidth"));
    Bind::Tip(widthLabel, QStringLiteral("PrinterMaxWidthTip"));
    dpiGrid->addWidget(widthLabel, 0, 2);
    OptionalDecimalBox* maxWidth =
        Named(DecimalBox(TAREL_PROP(vm, MaxPrintWidth), 0, 400, QStringLiteral("0.#")), "MaxWidthBox");
    maxWidth->SetShowButtons(false);
    maxWidth->setMinimumWidth(70);
    maxWidth->setMaximumWidth(110);
    if (QLineEdit* edit = maxWidth->findChild<QLineEdit*>()) edit->setPlaceholderText(QStringLiteral("104"));
    Bind::Tip(maxWidth, QStringLiteral("PrinterMaxWidthTip"));
    dpiGrid->addWidget(maxWidth, 0, 4, Qt::AlignLeft);
    return dpiRow;
}

// The connection kinds: one exclusive group that may also show none (a stored Bluetooth
// profile on a host that offers no Bluetooth button).
QWidget* ConnectionKinds(PrintersViewModel& vm)
{
    auto* kinds = new QWidget;
    QHBoxLayout* kindsLayout = Form::Across(kinds, 16);
    auto* group = new QButtonGroup(kinds);
    auto radio = [&](const char* name, const QString& key, bool fixed, std::function<void()> choose) {
        auto* button = Named(new QRadioButton, name);
        if (fixed)
            button->setText(key);
        else
            Bind::Text(button, key);
        group->addButton(button);
        kindsLayout->addWidget(button);
        QObject::connect(button, &QRadioButton::toggled, button, [choose](bool on) {
            if (on) choose();
        });
        return button;
    };
    QRadioButton* network =
        radio("NetworkRadio", QStringLiteral("PrinterNetwork"), false, [&vm] { vm.SetIsNetwork(true); });
    QRadioButton* system =
        radio("SystemRadio", QStringLiteral("PrinterSystem"), false, [&vm] { vm.SetIsSystemQueue(true); });
    QRadioButton* serial =
        radio("SerialRadio", QStringLiteral("PrinterSerial"), false, [&vm] { vm.SetIsSerial(true); });
    QRadioButton* bluetooth =
        radio("BluetoothRadio", QStringLiteral("Bluetooth"), true, [&vm] { vm.SetIsBluetooth(true); });
    kindsLayout->addStretch();
    Bind::Tip(serial, QStringLiteral("PrinterSerialTip"));
    system->setEnabled(vm.SystemQueuesAvailable());
    serial->setEnabled(vm.SerialAvailable());
    serial->setVisible(!vm.BluetoothAvailable());
    bluetooth->setVisible(vm.BluetoothAvailable());
    Bind::Follow(
        kinds, vm,
        [=, &vm] {
            group->setExclusive(false);
            const std::pair<QRadioButton*, bool> states[] = {{network, vm.IsNetwork()},
                                                             {system, vm.IsSystemQueue()},
                                                             {serial, vm.IsSerial()},
                                                             {bluetooth, vm.IsBluetooth()}};
            for (const auto& [button, on] : states) {
                const QSignalBlocker block(button);
                button->setChecked(on);
            }
            group->setExclusive(true);
        },
        &PrintersViewModel::IsNetworkChanged, &PrintersViewModel::IsSystemQueueChanged,
        &PrintersViewModel::IsSerialChanged, &PrintersViewModel::IsBluetoothChanged);
    return kinds;
}

// Test label, status and calibration, with the busy bar while one of them runs.
QWidget* Actions(PrintersViewModel& vm)
{
    auto* actions = new QWidget;
    QHBoxLayout* actionsLayout = Form::Across(actions, 10, {0, 8, 0, 0});
    QPushButton* status = Button("StatusButton", "PrinterStatusButton", IconKey::IconInfo);
    Bind::Tip(status, QStringLiteral("PrinterStatusTip"));
    QPushButton* calibrate = Button("CalibrateButton", "PrinterCalibrate", IconKey::IconSettings);
    Bind::Tip(calibrate, QStringLiteral("PrinterCalibrateTip"));
    actionsLayout->addWidget(Bind::Command(Button("TestButton", "PrinterTest", IconKey::IconPrint), vm.TestCommand()));
    actionsLayout->addWidget(Bind::Command(status, vm.CheckStatusCommand()));
    actionsLayout->addWidget(Bind::Command(calibrate, vm.CalibrateCommand()));
    auto* busy = Named(new QProgressBar, "Busy");
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(80);
    busy->setMaximumHeight(10);
    actionsLayout->addWidget(Bind::Visible(busy, TAREL_GET(vm, IsBusy)), 0, Qt::AlignVCenter);
    actionsLayout->addStretch();
    return actions;
}

// RFID: detecting it from the printer, or saying it has it.
QWidget* RfidRow(PrintersViewModel& vm)
{
    auto* rfid = new QWidget;
    QHBoxLayout* rfidLayout = Form::Across(rfid, 12);
    auto* hasRfid = Named(new QCheckBox, "RfidBox");
    Bind::Text(hasRfid, QStringLiteral("PrinterHasRfid"));
    rfidLayout->addWidget(
        Bind::Command(Button("DetectButton", "PrinterDetect", IconKey::IconSearch), vm.DetectCommand()));
    rfidLayout->addWidget(Bind::Check(hasRfid, TAREL_PROP(vm, HasRfid)));
    rfidLayout->addStretch();
    auto* rfidLabel = new QLabel(QStringLiteral("RFID"));
    Styles::SetStyleClasses(rfidLabel, QStringLiteral("strong"));
    return FieldRow(rfidLabel, rfid);
}

// What the printer's RFID setting means, in the language of the moment.
QLabel* RfidText(PrintersViewModel& vm)
{
    QLabel* rfidText = Named(Form::Label(QStringLiteral("hint")), "RfidTextLabel");
    const auto showRfid = [rfidText, &vm] { rfidText->setText(vm.RfidText()); };
    Bind::Follow(rfidText, vm, showRfid, &PrintersViewModel::RfidTextChanged, &PrintersViewModel::HasRfidChanged);
    Bind::Follow(rfidText, Texts::Current(), showRfid, &Texts::LanguageChanged);
    return rfidText;
}

}  // namespace

QWidget* PrintersView::BuildEditor()
{
    PrintersViewModel& vm = model_;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("PrintersEditorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* editor = Named(new QWidget, "PrintersEditor");
    outer->addWidget(editor);
    outer->addStretch();
    scroll->setWidget(content);
    Bind::Visible(editor, TAREL_GET(vm, HasSelection));

    QVBoxLayout* fields = Form::Column(editor, 10, {20, 16, 20, 16});

    // The name, with its help under the box.
    nameBox_ = Named(Bind::Text(new QLineEdit, TAREL_PROP(vm, Name)), "NameBox");
    PlaceholderKey(nameBox_, "PrinterNameHint");
    auto* nameColumn = new QWidget;
    QVBoxLayout* nameLayout = Form::Column(nameColumn, 4);
    nameLayout->addWidget(nameBox_);
    nameLayout->addWidget(Form::Hint(QStringLiteral("PrinterNameHelp")));
    QLabel* nameLabel = Form::KeyLabel(QStringLiteral("PrinterName"), QStringLiteral("strong"));
    QWidget* nameRow = FieldRow(nameLabel, nameColumn);
    static_cast<QHBoxLayout*>(nameRow->layout())->setAlignment(nameLabel, Qt::AlignTop);
    nameLabel->setMinimumHeight(nameBox_->sizeHint().height());
    fields->addWidget(nameRow);

    fields->addWidget(FieldRow("PrinterLanguage", LanguageList(vm)));
    fields->addWidget(FieldRow("PrinterDpi", DpiAndWidth(vm)));
    fields->addWidget(FieldRow("PrinterConnection", ConnectionKinds(vm)));
    BuildConnectionRows(fields);
    OptionalDecimalBox* timeout =
        Named(DecimalBox(TAREL_PROP(vm, TimeoutSeconds), 1, 120, QStringLiteral("0")), "TimeoutBox");
    timeout->setFixedWidth(110);
    fields->addWidget(FieldRow("PrinterTimeout", LeftAligned(timeout)));
    fields->addWidget(Unlabelled(
        Bind::Check(Named(Form::CheckBox(QStringLiteral("PrinterDefault")), "DefaultBox"), TAREL_PROP(vm, IsDefault))));
    fields->addWidget(Unlabelled(Actions(vm)));
    fields->addWidget(Unlabelled(Form::Hint(QStringLiteral("PrinterTestHint"))));
    fields->addWidget(RfidRow(vm));
    fields->addWidget(Unlabelled(RfidText(vm)));
    return scroll;
}

void PrintersView::BuildConnectionRows(QVBoxLayout* fields)
{
    PrintersViewModel& vm = model_;

    auto* host = Named(Bind::Text(new QLineEdit, TAREL_PROP(vm, Host)), "HostBox");
    host->setPlaceholderText(QStringLiteral("192.168.1.50"));
    OptionalDecimalBox* port = Named(DecimalBox(TAREL_PROP(vm, Port), 1, 65535, QStringLiteral("0")), "PortBox");
    port->setFixedWidth(110);
    const QList<QWidget*> networkRows = {FieldRow("PrinterHost", host), FieldRow("PrinterPort", LeftAligned(port))};

    auto* queue = Named(new QComboBox, "QueueBox");
    PlaceholderKey(queue, "PrinterQueuePick");
    Bind::Follow(
        queue, vm,
        [queue, &vm] {
            const QString name = vm.QueueName().value_or(QString());
            Form::SetItems(queue, vm.SystemQueues(), static_cast<int>(vm.SystemQueues().indexOf(name)));
        },
        &PrintersViewModel::SystemQueuesChanged, &PrintersViewModel::QueueNameChanged);
    connect(queue, &QComboBox::activated, this, [queue, &vm](int i) {
        if (i >= 0) vm.SetQueueName(queue->itemText(i));
    });
    auto* refreshQueues = Named(new QPushButton(QStringLiteral("\u21bb")), "RefreshQueuesButton");
    refreshQueues->setAutoDefault(false);
    refreshQueues->setFixedWidth(36);
    Bind::Tip(refreshQueues, QStringLiteral("PrinterRefresh"));
    Bind::Command(refreshQueues, vm.RefreshQueuesCommand());
    const QList<QWidget*> queueRows = {FieldRow("PrinterQueue", WithButton(queue, refreshQueues)),
                                       Unlabelled(Form::Hint(QStringLiteral("PrinterQueueHint")))};

    auto* serialPort = Named(new QComboBox, "SerialPortBox");
    serialPort->setEditable(true);
    serialPort->setInsertPolicy(QComboBox::NoInsert);
    serialPort->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0 · /dev/rfcomm0"));
    Bind::Follow(
        serialPort, vm, [serialPort, &vm] { Form::SetItems(serialPort, vm.SerialPorts(), vm.SerialPort()); },
        &PrintersViewModel::SerialPortsChanged, &PrintersViewModel::SerialPortChanged);
    connect(serialPort->lineEdit(), &QLineEdit::textEdited, this, [&vm](const QString& t) { vm.SetSerialPort(t); });
    connect(serialPort, &QComboBox::activated, this,
            [serialPort, &vm](int i) { vm.SetSerialPort(serialPort->itemText(i)); });
    QAbstractButton* detectPorts =
        Bind::Command(Button("DetectPortsButton", "SerialDetect", IconKey::IconSearch), vm.RefreshPortsCommand());

    auto* line = new QWidget;
    QGridLayout* lineGrid = Form::Grid(line, {}, {.ColumnGap = 0});
    QComboBox* baud = Named(NumberList(PrintersViewModel::BaudRates(), vm, &PrintersViewModel::BaudRate,
                                       &PrintersViewModel::SetBaudRate, &PrintersViewModel::BaudRateChanged),
                            "BaudBox");
    baud->setFixedWidth(110);
    QComboBox* dataBits = Named(NumberList(PrintersViewModel::DataBitsOptions(), vm, &PrintersViewModel::DataBits,
                                           &PrintersViewModel::SetDataBits, &PrintersViewModel::DataBitsChanged),
                                "DataBitsBox");
    dataBits->setFixedWidth(64);
    QComboBox* parity =
        Named(TextList(vm, &PrintersViewModel::ParityOptions, TAREL_PROP(vm, ParityIndex)), "ParityBox");
    parity->setFixedWidth(120);
    int column = 0;
    for (const auto& [key, box] : {std::pair<const char*, QWidget*>{"SerialBaud", baud},
                                   std::pair<const char*, QWidget*>{"SerialDataBits", dataBits},
                                   std::pair<const char*, QWidget*>{"SerialParity", parity}}) {
        if (column > 0) lineGrid->setColumnMinimumWidth(column++, 16);
        lineGrid->addWidget(Form::Caption(QString::fromLatin1(key)), 0, column++);
        lineGrid->setColumnMinimumWidth(column++, 6);
        lineGrid->addWidget(box, 0, column++);
    }
    lineGrid->setColumnStretch(column, 1);

    auto* more = new QWidget;
    QVBoxLayout* moreLayout = Form::Column(more, 6);
    auto* stopFlow = new QHBoxLayout;
    stopFlow->setSpacing(6);
    QComboBox* stopBits = Named(NumberList(PrintersViewModel::StopBitsOptions(), vm, &PrintersViewModel::StopBits,
                                           &PrintersViewModel::SetStopBits, &PrintersViewModel::StopBitsChanged),
                                "StopBitsBox");
    stopBits->setFixedWidth(64);
    QComboBox* flow = Named(TextList(vm, &PrintersViewModel::FlowOptions, TAREL_PROP(vm, FlowIndex)), "FlowBox");
    flow->setMinimumWidth(170);
    stopFlow->addWidget(Form::Caption(QStringLiteral("SerialStopBits")));
    stopFlow->addWidget(stopBits);
    stopFlow->addSpacing(10);
    stopFlow->addWidget(Form::Caption(QStringLiteral("SerialFlow")));
    stopFlow->addWidget(flow);
    stopFlow->addStretch();
    moreLayout->addLayout(stopFlow);
    moreLayout->addWidget(Form::Hint(QStringLiteral("SerialHint")));
    const QList<QWidget*> serialRows = {FieldRow("SerialPort", WithButton(serialPort, detectPorts)), line, more};

    auto* bluetooth = Named(new QComboBox, "BluetoothBox");
    PlaceholderKey(bluetooth, "BluetoothPick");
    Bind::Follow(
        bluetooth, vm,
        [bluetooth, &vm] {
            QStringList names;
            int index = -1;
            const auto chosen = vm.SelectedBluetooth();
            for (const auto& printer : vm.BluetoothPrinters()) {
                if (chosen && chosen->Address == printer.Address) index = static_cast<int>(names.size());
                names << (printer.Name.isEmpty() ? printer.Address : printer.Name);
            }
            Form::SetItems(bluetooth, names, index);
        },
        &PrintersViewModel::SelectedBluetoothChanged, &PrintersViewModel::BluetoothAddressChanged);
    connect(bluetooth, &QComboBox::activated, this, [&vm](int i) {
        if (i >= 0 && i < vm.BluetoothPrinters().size()) vm.SetSelectedBluetooth(vm.BluetoothPrinters().at(i));
    });
    QAbstractButton* findBluetooth = Bind::Command(
        Button("FindBluetoothButton", "BluetoothRefresh", IconKey::IconSearch), vm.RefreshBluetoothCommand());
    auto* mac = Named(Bind::Text(new QLineEdit, TAREL_PROP(vm, BluetoothAddress)), "MacBox");
    mac->setFixedWidth(200);
    mac->setPlaceholderText(QStringLiteral("00:22:58:3C:1A:7F"));
    auto* macRow = new QWidget;
    QVBoxLayout* macLayout = Form::Column(macRow, 6);
    auto* macLine = new QHBoxLayout;
    macLine->setSpacing(6);
    auto* macLabel = new QLabel(QStringLiteral("MAC"));
    Styles::SetStyleClasses(macLabel, QStringLiteral("label"));
    macLine->addWidget(macLabel);
    macLine->addWidget(mac);
    macLine->addStretch();
    macLayout->addLayout(macLine);
    macLayout->addWidget(Form::Hint(QStringLiteral("BluetoothHint")));
    const QList<QWidget*> bluetoothRows = {FieldRow("BluetoothPrinter", WithButton(bluetooth, findBluetooth)),
                                           Unlabelled(macRow)};

    // Each kind's rows carry the kind's name, shown one kind at a time.
    const std::tuple<const char*, const QList<QWidget*>&, bool (PrintersViewModel::*)() const> kindsRows[] = {
        {"NetworkRows", networkRows, &PrintersViewModel::IsNetwork},
        {"QueueRows", queueRows, &PrintersViewModel::IsSystemQueue},
        {"SerialRows", serialRows, &PrintersViewModel::IsSerial},
        {"BluetoothRows", bluetoothRows, &PrintersViewModel::IsBluetooth}};
    for (const auto& [name, rows, shown] : kindsRows)
        for (QWidget* row : rows) {
            fields->addWidget(Named(row, name));
            Bind::Follow(
                row, vm, [row, &vm, shown] { row->setVisible((vm.*shown)()); }, &PrintersViewModel::IsNetworkChanged,
                &PrintersViewModel::IsSystemQueueChanged, &PrintersViewModel::IsSerialChanged,
                &PrintersViewModel::IsBluetoothChanged);
        }
}

QWidget* PrintersView::BuildFooter()
{
    PrintersViewModel& vm = model_;
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("PrintersFooter"));
    QHBoxLayout* layout = Form::Across(footer, 8, {16, 10, 16, 10});
    QLabel* status = Named(Form::Label(QStringLiteral("status")), "PrintersStatus");
    status->setWordWrap(true);
    status->setContentsMargins(0, 0, 12, 0);
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Bind::Label(status, TAREL_GET(vm, Status));
    Bind::Follow(status, TAREL_GET(vm, StatusIsError), [status, &vm] {
        if (vm.StatusIsError())
            Styles::AddStyleClass(status, QStringLiteral("error"));
        else
            Styles::RemoveStyleClass(status, QStringLiteral("error"));
    });
    layout->addWidget(status, 1);
    QPushButton* cancel = Button("CancelButton", "Cancel", IconKey::IconCancel);
    QPushButton* save = Button("SaveButton", "Save", IconKey::IconSave);
    Styles::AddStyleClass(save, QStringLiteral("accent"));
    Bind::Command(cancel, vm.CancelCommand());
    Bind::Command(save, vm.SaveCommand());
    for (QPushButton* b : {cancel, save}) {
        b->setMinimumWidth(90);
        layout->addWidget(b);
    }
    return footer;
}

PrintersWindow::PrintersWindow(PrintersViewModel& model, QWidget* owner)
    : ScreenWindow(new PrintersView(model), {IconKey::IconPrinters, {940, 560}, {760, 460}}, owner)
{
    SetTitle(QStringLiteral("PrintersTitle"));
    CloseOn(&model, &PrintersViewModel::CloseRequested);
}

}  // namespace TarelBarcode::UI::Views
