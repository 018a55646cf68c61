#include "ui/views/printers/PrintersView.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/ViewBindings.h"
#include "ui/views/data/DataWizardForm.h"
#include "ui/views/print/PrintViewParts.h"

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
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;
using ViewModels::PrinterItem;
using ViewModels::PrintersViewModel;
using namespace Form;
using PrintParts::DecimalBox;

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
QLabel[class~="label"] { font-size: 12.5px; }
QLabel[class~="title"] { font-weight: 600; font-size: 13px; }
QLabel[class~="strong"] { font-weight: 600; font-size: 12.5px; }
QLabel[class~="subtitle"] { font-size: 11px; color: @TarelMutedBrush; }
QLabel[class~="star"] { color: @TarelGoldBrush; font-size: 13px; }
QLabel[class~="empty"] { color: @TarelMutedBrush; font-size: 12.5px; }
QLabel[class~="status"] { font-size: 12px; }
QLabel[class~="error"] { color: #D64545; }
)";

// A field row: the label (or nothing) in the 150 px column, the control stretching.
QWidget* FieldRow(QWidget* label, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (label) {
        label->setFixedWidth(LabelColumn);
        if (auto* text = qobject_cast<QLabel*>(label)) {
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        layout->addWidget(label);
    } else {
        layout->addSpacing(LabelColumn);
    }
    layout->addWidget(control, 1);
    return row;
}

QWidget* FieldRow(const char* labelKey, QWidget* control)
{
    return FieldRow(KeyLabel(QString::fromLatin1(labelKey), QStringLiteral("label")), control);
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

// The list pane is narrow: long titles and endpoints end in an ellipsis and show whole as a tip.
void SetElided(QLabel* label, const QString& text, int width)
{
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
    label->setToolTip(text);
}

// The control with a button docked to its right, 6 between.
QWidget* WithButton(QWidget* control, QWidget* button)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(control, 1);
    layout->addWidget(button);
    return holder;
}

// A hint label wraps its words by itself.
QLabel* Hint(const char* key)
{
    return KeyLabel(QString::fromLatin1(key), QStringLiteral("hint"));
}

QComboBox* NumberList(const QList<int32_t>& values, ViewModels::ObservableObject& vm, const char* name,
                      std::function<int32_t()> get, std::function<void(int32_t)> set)
{
    auto* box = new QComboBox;
    for (int32_t v : values) box->addItem(QString::number(v));
    Follow(vm, {name}, box, [box, values, get] {
        const QSignalBlocker block(box);
        box->setCurrentIndex(static_cast<int>(values.indexOf(get())));
    });
    QObject::connect(box, &QComboBox::activated, box, [values, set](int i) {
        if (i >= 0 && i < values.size()) set(values[i]);
    });
    return box;
}

// A list of texts built in the current language, whose position is bound.
QComboBox* TextList(std::function<QStringList()> items, ViewModels::ObservableObject& vm, const char* name,
                    std::function<int()> get, std::function<void(int)> set)
{
    auto* box = new QComboBox;
    auto fill = [box, items, get] { SetItems(box, items(), get()); };
    Follow(vm, {name}, box, fill);
    QObject::connect(&Texts::Current(), &Texts::PropertyChanged, box, fill);
    QObject::connect(box, &QComboBox::activated, box, [set](int i) { set(i); });
    return box;
}

// A line edit's or a list's placeholder.
template <class Box>
void PlaceholderKey(Box* box, const char* key)
{
    BindKey(box, QString::fromLatin1(key), [box](const QString& t) { box->setPlaceholderText(t); });
}

// One row of the list: the title in bold with the default star, the subtitle under it.
QWidget* ItemCell(PrinterItem* item)
{
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(12, 8, 10, 8);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    QLabel* title = Label(QStringLiteral("title"));
    title->setObjectName(QStringLiteral("ItemTitle"));
    auto* star = new QLabel(QStringLiteral("\u2605"));
    star->setObjectName(QStringLiteral("ItemStar"));
    Styles::SetStyleClasses(star, QStringLiteral("star"));
    top->addWidget(title);
    top->addWidget(star);
    top->addStretch();
    layout->addLayout(top);
    QLabel* subtitle = Label(QStringLiteral("subtitle"));
    subtitle->setObjectName(QStringLiteral("ItemSubtitle"));
    layout->addWidget(subtitle);
    Follow(*item, {"Title", "Subtitle", "IsDefault"}, cell, [item, title, star, subtitle] {
        title->ensurePolished();
        subtitle->ensurePolished();
        SetElided(title, item->Title(), 200);
        SetElided(subtitle, item->Subtitle(), 224);
        star->setVisible(item->IsDefault());
    });
    return cell;
}

}  // namespace

PrintersView::PrintersView(PrintersViewModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("PrintersView"));
    setAttribute(Qt::WA_StyledBackground);
    ApplyScreenStyle(this, QString::fromLatin1(kPrintersStyle));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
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
            NameBox->setFocus(Qt::OtherFocusReason);
            NameBox->selectAll();
        });
    });
}

QWidget* PrintersView::BuildList()
{
    PrintersViewModel& vm = model_;
    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("PrintersListPane"));
    pane->setFixedWidth(250);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);

    auto* stack = new QGridLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    List = new QListWidget;
    List->setObjectName(QStringLiteral("PrintersList"));
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    stack->addWidget(List, 0, 0);
    EmptyText = KeyLabel(QStringLiteral("PrintersEmpty"), QStringLiteral("empty"));
    EmptyText->setWordWrap(true);
    EmptyText->setContentsMargins(14, 14, 14, 14);
    EmptyText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->addWidget(EmptyText, 0, 0);
    layout->addLayout(stack, 1);
    BindVisible(EmptyText, vm, {"Items"}, [&vm] { return vm.Items().isEmpty(); });

    Follow(vm, {"Items"}, List, [this] { FillList(); });
    Follow(vm, {"SelectedItem"}, List, [this, &vm] {
        const QSignalBlocker block(List);
        const int row = static_cast<int>(vm.Items().indexOf(vm.SelectedItem()));
        List->setCurrentRow(row);
        if (row < 0) List->clearSelection();
    });
    connect(List, &QListWidget::currentRowChanged, this, [&vm](int row) {
        if (row >= 0 && row < vm.Items().size()) vm.SetSelectedItem(vm.Items().at(row));
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 10, 10, 10);
    buttons->setSpacing(6);
    AddButton = CommandButton(vm.AddCommand(), QStringLiteral("PrinterAdd"), IconKey::IconAdd);
    RemoveButton = CommandButton(vm.RemoveCommand(), QStringLiteral("PrinterRemove"), IconKey::IconDelete);
    buttons->addWidget(AddButton);
    buttons->addWidget(RemoveButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    return pane;
}

void PrintersView::FillList()
{
    const QSignalBlocker block(List);
    List->clear();
    for (PrinterItem* item : model_.Items()) {
        auto* row = new QListWidgetItem(List);
        QWidget* cell = ItemCell(item);
        // Only the height: the list gives each row its own width, the cell's texts are cut to it.
        row->setSizeHint(QSize(1, cell->sizeHint().height()));
        List->setItemWidget(row, cell);
    }
    List->setCurrentRow(static_cast<int>(model_.Items().indexOf(model_.SelectedItem())));
}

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
    Editor = new QWidget;
    Editor->setObjectName(QStringLiteral("PrintersEditor"));
    outer->addWidget(Editor);
    outer->addStretch();
    scroll->setWidget(content);
    BindVisible(Editor, vm, {"HasSelection"}, [&vm] { return vm.HasSelection(); });

    auto* fields = new QVBoxLayout(Editor);
    fields->setContentsMargins(20, 16, 20, 16);
    fields->setSpacing(10);

    // The name, with its help under the box.
    NameBox = LineEdit(
        vm, "Name", [&vm] { return vm.Name(); }, [&vm](const QString& v) { vm.SetName(v); });
    NameBox->setObjectName(QStringLiteral("NameBox"));
    PlaceholderKey(NameBox, "PrinterNameHint");
    auto* nameColumn = new QWidget;
    auto* nameLayout = new QVBoxLayout(nameColumn);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(4);
    nameLayout->addWidget(NameBox);
    nameLayout->addWidget(Hint("PrinterNameHelp"));
    QLabel* nameLabel = KeyLabel(QStringLiteral("PrinterName"), QStringLiteral("strong"));
    QWidget* nameRow = FieldRow(nameLabel, nameColumn);
    static_cast<QHBoxLayout*>(nameRow->layout())->setAlignment(nameLabel, Qt::AlignTop);
    nameLabel->setMinimumHeight(NameBox->sizeHint().height());
    fields->addWidget(nameRow);

    LanguageBox = new QComboBox;
    for (const Core::IPrinterLanguage* language : PrintersViewModel::Languages())
        LanguageBox->addItem(language->DisplayName());
    Bind::Tip(LanguageBox, QStringLiteral("PrinterLanguageTip"));
    Follow(vm, {"Language"}, LanguageBox, [this, &vm] {
        const auto& all = PrintersViewModel::Languages();
        const auto found = std::find(all.begin(), all.end(), vm.Language());
        const QSignalBlocker block(LanguageBox);
        LanguageBox->setCurrentIndex(found == all.end() ? -1 : static_cast<int>(found - all.begin()));
    });
    connect(LanguageBox, &QComboBox::activated, this, [&vm](int i) {
        const auto& all = PrintersViewModel::Languages();
        if (i >= 0 && i < static_cast<int>(all.size())) vm.SetLanguage(all[static_cast<size_t>(i)]);
    });
    fields->addWidget(FieldRow("PrinterLanguage", LanguageBox));

    // Resolution and the maximum print width share a row.
    auto* dpiRow = new QWidget;
    auto* dpiGrid = new QGridLayout(dpiRow);
    dpiGrid->setContentsMargins(0, 0, 0, 0);
    dpiGrid->setHorizontalSpacing(0);
    dpiGrid->setColumnMinimumWidth(0, 100);
    dpiGrid->setColumnMinimumWidth(1, 12);
    dpiGrid->setColumnMinimumWidth(3, 8);
    dpiGrid->setColumnStretch(4, 1);
    DpiBox = NumberList(
        PrintersViewModel::DpiOptions(), vm, "Dpi", [&vm] { return vm.Dpi(); }, [&vm](int32_t v) { vm.SetDpi(v); });
    DpiBox->setFixedWidth(100);
    dpiGrid->addWidget(DpiBox, 0, 0);
    QLabel* widthLabel = KeyLabel(QStringLiteral("PrinterMaxWidth"), QStringLiteral("label"));
    Bind::Tip(widthLabel, QStringLiteral("PrinterMaxWidthTip"));
    dpiGrid->addWidget(widthLabel, 0, 2);
    MaxWidthBox = DecimalBox(
        vm, "MaxPrintWidth", [&vm] { return vm.MaxPrintWidth(); },
        [&vm](const PrintersViewModel::OptionalDecimal& v) { vm.SetMaxPrintWidth(v); }, 0, 400, QStringLiteral("0.#"));
    MaxWidthBox->SetShowButtons(false);
    MaxWidthBox->setMinimumWidth(70);
    MaxWidthBox->setMaximumWidth(110);
    if (QLineEdit* edit = MaxWidthBox->findChild<QLineEdit*>()) edit->setPlaceholderText(QStringLiteral("104"));
    Bind::Tip(MaxWidthBox, QStringLiteral("PrinterMaxWidthTip"));
    dpiGrid->addWidget(MaxWidthBox, 0, 4, Qt::AlignLeft);
    fields->addWidget(FieldRow("PrinterDpi", dpiRow));

    // The connection kinds: one exclusive group that may also show none (a stored Bluetooth
    // profile on a host that offers no Bluetooth button).
    auto* kinds = new QWidget;
    auto* kindsLayout = new QHBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    kindsLayout->setSpacing(16);
    auto* group = new QButtonGroup(kinds);
    auto radio = [&](const QString& key, bool fixed, std::function<void()> choose) {
        auto* button = new QRadioButton;
        if (fixed)
            button->setText(key);
        else
            BindKey(button, key, [button](const QString& t) { button->setText(t); });
        group->addButton(button);
        kindsLayout->addWidget(button);
        connect(button, &QRadioButton::toggled, button, [choose](bool on) {
            if (on) choose();
        });
        return button;
    };
    NetworkRadio = radio(QStringLiteral("PrinterNetwork"), false, [&vm] { vm.SetIsNetwork(true); });
    SystemRadio = radio(QStringLiteral("PrinterSystem"), false, [&vm] { vm.SetIsSystemQueue(true); });
    SerialRadio = radio(QStringLiteral("PrinterSerial"), false, [&vm] { vm.SetIsSerial(true); });
    BluetoothRadio = radio(QStringLiteral("Bluetooth"), true, [&vm] { vm.SetIsBluetooth(true); });
    kindsLayout->addStretch();
    Bind::Tip(SerialRadio, QStringLiteral("PrinterSerialTip"));
    SystemRadio->setEnabled(vm.SystemQueuesAvailable());
    SerialRadio->setEnabled(vm.SerialAvailable());
    SerialRadio->setVisible(!vm.BluetoothAvailable());
    BluetoothRadio->setVisible(vm.BluetoothAvailable());
    Follow(vm, {"IsNetwork", "IsSystemQueue", "IsSerial", "IsBluetooth"}, kinds, [this, group, &vm] {
        group->setExclusive(false);
        const std::pair<QRadioButton*, bool> states[] = {{NetworkRadio, vm.IsNetwork()},
                                                         {SystemRadio, vm.IsSystemQueue()},
                                                         {SerialRadio, vm.IsSerial()},
                                                         {BluetoothRadio, vm.IsBluetooth()}};
        for (const auto& [button, on] : states) {
            const QSignalBlocker block(button);
            button->setChecked(on);
        }
        group->setExclusive(true);
    });
    fields->addWidget(FieldRow("PrinterConnection", kinds));

    BuildConnectionRows(fields);

    TimeoutBox = DecimalBox(
        vm, "TimeoutSeconds", [&vm] { return vm.TimeoutSeconds(); },
        [&vm](const PrintersViewModel::OptionalDecimal& v) { vm.SetTimeoutSeconds(v); }, 1, 120, QStringLiteral("0"));
    TimeoutBox->setFixedWidth(110);
    fields->addWidget(FieldRow("PrinterTimeout", LeftAligned(TimeoutBox)));

    DefaultBox = CheckBox(
        vm, QStringLiteral("PrinterDefault"), "IsDefault", [&vm] { return vm.IsDefault(); },
        [&vm](bool v) { vm.SetIsDefault(v); });
    fields->addWidget(Unlabelled(DefaultBox));

    auto* actions = new QWidget;
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 8, 0, 0);
    actionsLayout->setSpacing(10);
    TestButton = CommandButton(vm.TestCommand(), QStringLiteral("PrinterTest"), IconKey::IconPrint);
    StatusButton = CommandButton(vm.CheckStatusCommand(), QStringLiteral("PrinterStatusButton"), IconKey::IconInfo);
    Bind::Tip(StatusButton, QStringLiteral("PrinterStatusTip"));
    CalibrateButton = CommandButton(vm.CalibrateCommand(), QStringLiteral("PrinterCalibrate"), IconKey::IconSettings);
    Bind::Tip(CalibrateButton, QStringLiteral("PrinterCalibrateTip"));
    Busy = new QProgressBar;
    Busy->setRange(0, 0);
    Busy->setTextVisible(false);
    Busy->setFixedWidth(80);
    Busy->setMaximumHeight(10);
    BindVisible(Busy, vm, {"IsBusy"}, [&vm] { return vm.IsBusy(); });
    for (QWidget* w : {static_cast<QWidget*>(TestButton), static_cast<QWidget*>(StatusButton),
                       static_cast<QWidget*>(CalibrateButton)})
        actionsLayout->addWidget(w);
    actionsLayout->addWidget(Busy, 0, Qt::AlignVCenter);
    actionsLayout->addStretch();
    fields->addWidget(Unlabelled(actions));
    fields->addWidget(Unlabelled(Hint("PrinterTestHint")));

    auto* rfid = new QWidget;
    auto* rfidLayout = new QHBoxLayout(rfid);
    rfidLayout->setContentsMargins(0, 0, 0, 0);
    rfidLayout->setSpacing(12);
    DetectButton = CommandButton(vm.DetectCommand(), QStringLiteral("PrinterDetect"), IconKey::IconSearch);
    RfidBox = CheckBox(
        vm, QStringLiteral("PrinterHasRfid"), "HasRfid", [&vm] { return vm.HasRfid(); },
        [&vm](bool v) { vm.SetHasRfid(v); });
    rfidLayout->addWidget(DetectButton);
    rfidLayout->addWidget(RfidBox);
    rfidLayout->addStretch();
    auto* rfidLabel = new QLabel(QStringLiteral("RFID"));
    Styles::SetStyleClasses(rfidLabel, QStringLiteral("strong"));
    fields->addWidget(FieldRow(rfidLabel, rfid));
    RfidTextLabel = Label(QStringLiteral("hint"));
    // The text is built in the language of the moment.
    const auto showRfid = [this, &vm] { RfidTextLabel->setText(vm.RfidText()); };
    Follow(vm, {"RfidText", "HasRfid"}, RfidTextLabel, showRfid);
    connect(&Texts::Current(), &Texts::PropertyChanged, RfidTextLabel, showRfid);
    fields->addWidget(Unlabelled(RfidTextLabel));
    return scroll;
}

void PrintersView::BuildConnectionRows(QVBoxLayout* fields)
{
    PrintersViewModel& vm = model_;

    HostBox = LineEdit(
        vm, "Host", [&vm] { return vm.Host(); }, [&vm](const QString& v) { vm.SetHost(v); });
    HostBox->setPlaceholderText(QStringLiteral("192.168.1.50"));
    PortBox = DecimalBox(
        vm, "Port", [&vm] { return vm.Port(); }, [&vm](const PrintersViewModel::OptionalDecimal& v) { vm.SetPort(v); },
        1, 65535, QStringLiteral("0"));
    PortBox->setFixedWidth(110);
    NetworkRows = {FieldRow("PrinterHost", HostBox), FieldRow("PrinterPort", LeftAligned(PortBox))};

    QueueBox = new QComboBox;
    PlaceholderKey(QueueBox, "PrinterQueuePick");
    Follow(vm, {"SystemQueues", "QueueName"}, QueueBox, [this, &vm] {
        const QString queue = vm.QueueName().value_or(QString());
        SetItems(QueueBox, vm.SystemQueues(), static_cast<int>(vm.SystemQueues().indexOf(queue)));
    });
    connect(QueueBox, &QComboBox::activated, this, [this, &vm](int i) {
        if (i >= 0) vm.SetQueueName(QueueBox->itemText(i));
    });
    RefreshQueuesButton = new QPushButton(QStringLiteral("\u21bb"));
    RefreshQueuesButton->setAutoDefault(false);
    RefreshQueuesButton->setFixedWidth(36);
    Bind::Tip(RefreshQueuesButton, QStringLiteral("PrinterRefresh"));
    BindCommand(RefreshQueuesButton, vm.RefreshQueuesCommand());
    QueueRows = {FieldRow("PrinterQueue", WithButton(QueueBox, RefreshQueuesButton)),
                 Unlabelled(Hint("PrinterQueueHint"))};

    SerialPortBox = new QComboBox;
    SerialPortBox->setEditable(true);
    SerialPortBox->setInsertPolicy(QComboBox::NoInsert);
    SerialPortBox->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0 · /dev/rfcomm0"));
    Follow(vm, {"SerialPorts", "SerialPort"}, SerialPortBox, [this, &vm] {
        const QSignalBlocker block(SerialPortBox);
        QStringList current;
        for (int i = 0; i < SerialPortBox->count(); ++i) current << SerialPortBox->itemText(i);
        if (current != vm.SerialPorts()) {
            SerialPortBox->clear();
            SerialPortBox->addItems(vm.SerialPorts());
        }
        if (SerialPortBox->currentText() != vm.SerialPort()) SerialPortBox->setEditText(vm.SerialPort());
    });
    connect(SerialPortBox->lineEdit(), &QLineEdit::textEdited, this, [&vm](const QString& t) { vm.SetSerialPort(t); });
    connect(SerialPortBox, &QComboBox::activated, this,
            [this, &vm](int i) { vm.SetSerialPort(SerialPortBox->itemText(i)); });
    DetectPortsButton = CommandButton(vm.RefreshPortsCommand(), QStringLiteral("SerialDetect"), IconKey::IconSearch);

    auto* line = new QWidget;
    auto* lineGrid = new QGridLayout(line);
    lineGrid->setContentsMargins(0, 0, 0, 0);
    lineGrid->setHorizontalSpacing(0);
    BaudBox = NumberList(
        PrintersViewModel::BaudRates(), vm, "BaudRate", [&vm] { return vm.BaudRate(); },
        [&vm](int32_t v) { vm.SetBaudRate(v); });
    BaudBox->setFixedWidth(110);
    DataBitsBox = NumberList(
        PrintersViewModel::DataBitsOptions(), vm, "DataBits", [&vm] { return vm.DataBits(); },
        [&vm](int32_t v) { vm.SetDataBits(v); });
    DataBitsBox->setFixedWidth(64);
    ParityBox = TextList([&vm] { return vm.ParityOptions(); }, vm, "ParityIndex", [&vm] { return vm.ParityIndex(); },
                         [&vm](int i) { vm.SetParityIndex(i); });
    ParityBox->setFixedWidth(120);
    int column = 0;
    for (const auto& [key, box] : {std::pair<const char*, QWidget*>{"SerialBaud", BaudBox},
                                   std::pair<const char*, QWidget*>{"SerialDataBits", DataBitsBox},
                                   std::pair<const char*, QWidget*>{"SerialParity", ParityBox}}) {
        if (column > 0) lineGrid->setColumnMinimumWidth(column++, 16);
        lineGrid->addWidget(KeyLabel(QString::fromLatin1(key), QStringLiteral("label")), 0, column++);
        lineGrid->setColumnMinimumWidth(column++, 6);
        lineGrid->addWidget(box, 0, column++);
    }
    lineGrid->setColumnStretch(column, 1);

    auto* more = new QWidget;
    auto* moreLayout = new QVBoxLayout(more);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->setSpacing(6);
    auto* stopFlow = new QHBoxLayout;
    stopFlow->setSpacing(6);
    StopBitsBox = NumberList(
        PrintersViewModel::StopBitsOptions(), vm, "StopBits", [&vm] { return vm.StopBits(); },
        [&vm](int32_t v) { vm.SetStopBits(v); });
    StopBitsBox->setFixedWidth(64);
    FlowBox = TextList([&vm] { return vm.FlowOptions(); }, vm, "FlowIndex", [&vm] { return vm.FlowIndex(); },
                       [&vm](int i) { vm.SetFlowIndex(i); });
    FlowBox->setMinimumWidth(170);
    stopFlow->addWidget(KeyLabel(QStringLiteral("SerialStopBits"), QStringLiteral("label")));
    stopFlow->addWidget(StopBitsBox);
    stopFlow->addSpacing(10);
    stopFlow->addWidget(KeyLabel(QStringLiteral("SerialFlow"), QStringLiteral("label")));
    stopFlow->addWidget(FlowBox);
    stopFlow->addStretch();
    moreLayout->addLayout(stopFlow);
    moreLayout->addWidget(Hint("SerialHint"));
    SerialRows = {FieldRow("SerialPort", WithButton(SerialPortBox, DetectPortsButton)), line, more};

    BluetoothBox = new QComboBox;
    PlaceholderKey(BluetoothBox, "BluetoothPick");
    Follow(vm, {"BluetoothPrinters", "SelectedBluetooth", "BluetoothAddress"}, BluetoothBox, [this, &vm] {
        QStringList names;
        int index = -1;
        const auto chosen = vm.SelectedBluetooth();
        for (const auto& printer : vm.BluetoothPrinters()) {
            if (chosen && chosen->Address == printer.Address) index = static_cast<int>(names.size());
            names << (printer.Name.isEmpty() ? printer.Address : printer.Name);
        }
        SetItems(BluetoothBox, names, index);
    });
    connect(BluetoothBox, &QComboBox::activated, this, [&vm](int i) {
        if (i >= 0 && i < vm.BluetoothPrinters().size()) vm.SetSelectedBluetooth(vm.BluetoothPrinters().at(i));
    });
    FindBluetoothButton =
        CommandButton(vm.RefreshBluetoothCommand(), QStringLiteral("BluetoothRefresh"), IconKey::IconSearch);
    MacBox = LineEdit(
        vm, "BluetoothAddress", [&vm] { return vm.BluetoothAddress(); },
        [&vm](const QString& v) { vm.SetBluetoothAddress(v); });
    MacBox->setFixedWidth(200);
    MacBox->setPlaceholderText(QStringLiteral("00:22:58:3C:1A:7F"));
    auto* mac = new QWidget;
    auto* macLayout = new QVBoxLayout(mac);
    macLayout->setContentsMargins(0, 0, 0, 0);
    macLayout->setSpacing(6);
    auto* macLine = new QHBoxLayout;
    macLine->setSpacing(6);
    auto* macLabel = new QLabel(QStringLiteral("MAC"));
    Styles::SetStyleClasses(macLabel, QStringLiteral("label"));
    macLine->addWidget(macLabel);
    macLine->addWidget(MacBox);
    macLine->addStretch();
    macLayout->addLayout(macLine);
    macLayout->addWidget(Hint("BluetoothHint"));
    BluetoothRows = {FieldRow("BluetoothPrinter", WithButton(BluetoothBox, FindBluetoothButton)), Unlabelled(mac)};

    const std::pair<QList<QWidget*>*, std::function<bool()>> kinds[] = {
        {&NetworkRows, [&vm] { return vm.IsNetwork(); }},
        {&QueueRows, [&vm] { return vm.IsSystemQueue(); }},
        {&SerialRows, [&vm] { return vm.IsSerial(); }},
        {&BluetoothRows, [&vm] { return vm.IsBluetooth(); }}};
    for (const auto& [rows, shown] : kinds)
        for (QWidget* row : *rows) {
            fields->addWidget(row);
            BindVisible(row, vm, {"IsNetwork", "IsSystemQueue", "IsSerial", "IsBluetooth"}, shown);
        }
}

QWidget* PrintersView::BuildFooter()
{
    PrintersViewModel& vm = model_;
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("PrintersFooter"));
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(8);
    StatusLine = Label(QStringLiteral("status"));
    StatusLine->setObjectName(QStringLiteral("PrintersStatus"));
    StatusLine->setWordWrap(true);
    StatusLine->setContentsMargins(0, 0, 12, 0);
    StatusLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Follow(vm, {"Status"}, StatusLine, [this, &vm] { StatusLine->setText(vm.Status()); });
    BindError(StatusLine, vm, "StatusIsError", [&vm] { return vm.StatusIsError(); });
    layout->addWidget(StatusLine, 1);
    CancelButton = CommandButton(vm.CancelCommand(), QStringLiteral("Cancel"), IconKey::IconCancel);
    SaveButton = CommandButton(vm.SaveCommand(), QStringLiteral("Save"), IconKey::IconSave);
    Styles::AddStyleClass(SaveButton, QStringLiteral("accent"));
    for (QPushButton* b : {CancelButton, SaveButton}) {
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
