#include "ui/viewmodels/printers/PrintersViewModel.h"

#include "core/languages/PrinterLanguages.h"
#include "printing/BluetoothTransport.h"
#include "printing/PrinterTransports.h"
#include "printing/SerialSettings.h"
#include "printing/SerialTransport.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/common/Rounding.h"

#include <qcoro/qcorofuture.h>

#include <QPointer>

#include <limits>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::ConnectionKind;
using Printing::PrinterProfile;

namespace {

const QString kNone = QStringLiteral("\u2014");

QString Text(const char* key)
{
    return Texts::Current()[QString::fromLatin1(key)];
}

int32_t WholePart(const Core::Decimal& value)
{
    return static_cast<int32_t>(
        value.ToInt64Clamped(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- PrinterItem ----

PrinterItem::PrinterItem(PrinterProfile profile, QObject* parent)
    : ObservableObject(parent),
      profile_(std::move(profile))
{}

QString PrinterItem::Title() const
{
    return profile_.Name.isEmpty() ? kNone : profile_.Name;
}

QString PrinterItem::Subtitle() const
{
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(profile_.LanguageId);
    QString text = language ? language->DisplayName() : profile_.LanguageId;
    text +=
        QStringLiteral(" · ") + QString::number(profile_.Dpi) + QStringLiteral(" dpi · ") + profile_.ConnectionText();
    if (profile_.HasRfid.value_or(false)) text += QStringLiteral(" · RFID");
    return text;
}

void PrinterItem::Refresh()
{
    Notify(&PrinterItem::TitleChanged);
    Notify(&PrinterItem::SubtitleChanged);
    Notify(&PrinterItem::IsDefaultChanged);
}

// ---- the list and the editor ----

PrintersViewModel::PrintersViewModel(Services::PrinterStore& store, PrintersViewModelServices parts, QObject* parent)
    : ObservableObject(parent),
      store_(store),
      parts_(std::move(parts))
{
    if (!parts_.ListPorts) parts_.ListPorts = &Printing::SerialTransport::ListPorts;
    if (!parts_.ListQueues) parts_.ListQueues = [] { return Printing::PrinterTransports::ListSystemQueuesAsync(); };
    if (!parts_.Now) parts_.Now = &QDateTime::currentDateTime;
    const auto& stored = store_.Printers().Items();
    for (const PrinterProfile& profile : stored) items_.append(new PrinterItem(profile, this));
    PrinterItem* first = nullptr;
    for (PrinterItem* item : items_)
        if (item->IsDefault()) {
            first = item;
            break;
        }
    if (!first && !items_.isEmpty()) first = items_.front();
    SetSelectedItem(first);
    Detach(LoadQueuesAsync());
}

void PrintersViewModel::SetSelectedItem(PrinterItem* item)
{
    if (item == selected_) return;
    if (item && !items_.contains(item)) return;
    selected_ = item;
    SetStatus(QString());
    for (auto changed : {&PrintersViewModel::NameChanged,
                         &PrintersViewModel::LanguageChanged,
                         &PrintersViewModel::DpiChanged,
                         &PrintersViewModel::IsNetworkChanged,
                         &PrintersViewModel::IsSystemQueueChanged,
                         &PrintersViewModel::IsSerialChanged,
                         &PrintersViewModel::IsBluetoothChanged,
                         &PrintersViewModel::SelectedBluetoothChanged,
                         &PrintersViewModel::BluetoothAddressChanged,
                         &PrintersViewModel::SerialPortChanged,
                         &PrintersViewModel::BaudRateChanged,
                         &PrintersViewModel::DataBitsChanged,
                         &PrintersViewModel::StopBitsChanged,
                         &PrintersViewModel::ParityIndexChanged,
                         &PrintersViewModel::FlowIndexChanged,
                         &PrintersViewModel::HostChanged,
                         &PrintersViewModel::PortChanged,
                         &PrintersViewModel::QueueNameChanged,
                         &PrintersViewModel::TimeoutSecondsChanged,
                         &PrintersViewModel::MaxPrintWidthChanged,
                         &PrintersViewModel::IsDefaultChanged,
                         &PrintersViewModel::HasRfidChanged,
                         &PrintersViewModel::RfidTextChanged})
        Notify(changed);
    Notify(&PrintersViewModel::SelectedItemChanged);
    Notify(&PrintersViewModel::HasSelectionChanged);
    if (remove_) remove_->NotifyCanExecuteChanged();
    NotifyActions();
}

const std::vector<const Core::IPrinterLanguage*>& PrintersViewModel::Languages()
{
    return Core::PrinterLanguages::All();
}

const QList<int32_t>& PrintersViewModel::DpiOptions()
{
    static const QList<int32_t> options{152, 203, 300, 600};
    return options;
}

const QList<int32_t>& PrintersViewModel::BaudRates()
{
    return Printing::SerialSettings::BaudRates();
}

const QList<int32_t>& PrintersViewModel::DataBitsOptions()
{
    static const QList<int32_t> options{7, 8};
    return options;
}

const QList<int32_t>& PrintersViewModel::StopBitsOptions()
{
    static const QList<int32_t> options{1, 2};
    return options;
}

QStringList PrintersViewModel::ParityOptions() const
{
    return {Text("SerialParityNone"), Text("SerialParityOdd"), Text("SerialParityEven")};
}

QStringList PrintersViewModel::FlowOptions() const
{
    return {Text("SerialFlowNone"), Text("SerialFlowHardware"), Text("SerialFlowXonXoff")};
}

void PrintersViewModel::SetStatus(const QString& value)
{
    SetProperty(status_, value, &PrintersViewModel::StatusChanged);
}

void PrintersViewModel::SetStatusIsError(bool value)
{
    SetProperty(statusIsError_, value, &PrintersViewModel::StatusIsErrorChanged);
}

void PrintersViewModel::SetIsBusy(bool value)
{
    if (SetProperty(isBusy_, value, &PrintersViewModel::IsBusyChanged)) NotifyActions();
}

void PrintersViewModel::NotifyActions()
{
    for (AsyncCommand* command : {test_, checkStatus_, calibrate_, detect_})
        if (command) command->NotifyCanExecuteChanged();
}

void PrintersViewModel::Edit(const std::function<void(PrinterProfile&)>& action)
{
    if (!selected_) return;
    action(selected_->Profile());
    selected_->Refresh();
    SetStatus(QString());
}

bool PrintersViewModel::IsKind(ConnectionKind kind) const
{
    return selected_ && selected_->Profile().Connection == kind;
}

QString PrintersViewModel::Name() const
{
    return selected_ ? selected_->Profile().Name : QString();
}

void PrintersViewModel::SetName(const QString& value)
{
    Edit([&](PrinterProfile& p) { p.Name = value.trimmed(); });
}

const Core::IPrinterLanguage* PrintersViewModel::Language() const
{
    return selected_ ? Core::PrinterLanguages::Find(selected_->Profile().LanguageId) : nullptr;
}

void PrintersViewModel::SetLanguage(const Core::IPrinterLanguage* value)
{
    Edit([&](PrinterProfile& p) { p.LanguageId = value ? value->Id() : QStringLiteral("zpl"); });
}

int32_t PrintersViewModel::Dpi() const
{
    return selected_ ? selected_->Profile().Dpi : 203;
}

void PrintersViewModel::SetDpi(int32_t value)
{
    Edit([&](PrinterProfile& p) { p.Dpi = value; });
}

void PrintersViewModel::NotifyConnection()
{
    Notify(&PrintersViewModel::IsNetworkChanged);
    Notify(&PrintersViewModel::IsSystemQueueChanged);
    Notify(&PrintersViewModel::IsSerialChanged);
    Notify(&PrintersViewModel::IsBluetoothChanged);
}

void PrintersViewModel::SetConnection(bool on, ConnectionKind kind)
{
    if (!on || !selected_) return;
    Edit([&](PrinterProfile& p) { p.Connection = kind; });
    NotifyConnection();
    if (kind == ConnectionKind::Serial && serialPorts_.isEmpty()) RefreshPorts();
    if (kind == ConnectionKind::Bluetooth && bluetoothPrinters_.isEmpty()) RefreshBluetoothAsync();
}

QString PrintersViewModel::Host() const
{
    return selected_ ? selected_->Profile().Host : QString();
}

void PrintersViewModel::SetHost(const QString& value)
{
    Edit([&](PrinterProfile& p) { p.Host = value.trimmed(); });
}

PrintersViewModel::OptionalDecimal PrintersViewModel::Port() const
{
    if (!selected_) return std::nullopt;
    return Core::Decimal(selected_->Profile().Port);
}

void PrintersViewModel::SetPort(const OptionalDecimal& value)
{
    Edit([&](PrinterProfile& p) { p.Port = value ? WholePart(*value) : 9100; });
}

std::optional<QString> PrintersViewModel::QueueName() const
{
    if (!selected_) return std::nullopt;
    return selected_->Profile().QueueName;
}

void PrintersViewModel::SetQueueName(const std::optional<QString>& value)
{
    Edit([&](PrinterProfile& p) { p.QueueName = value.value_or(QString()); });
}

QString PrintersViewModel::SerialPort() const
{
    return selected_ ? selected_->Profile().SerialPort : QString();
}

void PrintersViewModel::SetSerialPort(const QString& value)
{
    if (refillingPorts_) return;
    Edit([&](PrinterProfile& p) { p.SerialPort = value.trimmed(); });
}

int32_t PrintersViewModel::BaudRate() const
{
    return selected_ ? selected_->Profile().BaudRate : 9600;
}

void PrintersViewModel::SetBaudRate(int32_t value)
{
    Edit([&](PrinterProfile& p) { p.BaudRate = value <= 0 ? 9600 : value; });
}

int32_t PrintersViewModel::DataBits() const
{
    return selected_ ? selected_->Profile().DataBits : 8;
}

void PrintersViewModel::SetDataBits(int32_t value)
{
    Edit([&](PrinterProfile& p) { p.DataBits = value == 7 ? 7 : 8; });
}

int32_t PrintersViewModel::StopBits() const
{
    return selected_ ? selected_->Profile().StopBits : 1;
}

void PrintersViewModel::SetStopBits(int32_t value)
{
    Edit([&](PrinterProfile& p) { p.StopBits = value == 2 ? 2 : 1; });
}

int PrintersViewModel::ParityIndex() const
{
    return selected_ ? static_cast<int>(selected_->Profile().Parity) : 0;
}

void PrintersViewModel::SetParityIndex(int value)
{
    Edit([&](PrinterProfile& p) {
        p.Parity = static_cast<Printing::SerialParity>(value >= 0 && value <= 2 ? value : 0);
    });
}

int PrintersViewModel::FlowIndex() const
{
    return selected_ ? static_cast<int>(selected_->Profile().FlowControl) : 0;
}

void PrintersViewModel::SetFlowIndex(int value)
{
    Edit([&](PrinterProfile& p) {
        p.FlowControl = static_cast<Printing::SerialFlowControl>(value >= 0 && value <= 2 ? value : 0);
    });
}

QString PrintersViewModel::BluetoothAddress() const
{
    return selected_ ? selected_->Profile().BluetoothAddress : QString();
}

void PrintersViewModel::SetBluetoothAddress(const QString& value)
{
    Edit([&](PrinterProfile& p) { p.BluetoothAddress = value.trimmed().toUpper(); });
}

std::optional<BluetoothPrinter> PrintersViewModel::SelectedBluetooth() const
{
    if (!selected_) return std::nullopt;
    for (const BluetoothPrinter& printer : bluetoothPrinters_)
        if (printer.Address == selected_->Profile().BluetoothAddress) return printer;
    return std::nullopt;
}

void PrintersViewModel::SetSelectedBluetooth(const std::optional<BluetoothPrinter>& value)
{
    if (!value) return;
    Edit([&](PrinterProfile& p) {
        p.BluetoothAddress = value->Address.trimmed().toUpper();
        p.BluetoothName = value->Name;
    });
    Notify(&PrintersViewModel::BluetoothAddressChanged);
}

PrintersViewModel::OptionalDecimal PrintersViewModel::TimeoutSeconds() const
{
    if (!selected_) return std::nullopt;
    return Core::Decimal(selected_->Profile().TimeoutSeconds);
}

void PrintersViewModel::SetTimeoutSeconds(const OptionalDecimal& value)
{
    Edit([&](PrinterProfile& p) { p.TimeoutSeconds = value ? WholePart(*value) : 8; });
}

PrintersViewModel::OptionalDecimal PrintersViewModel::MaxPrintWidth() const
{
    if (!selected_ || !selected_->Profile().MaxPrintWidth) return std::nullopt;
    return MillimetresOf(*selected_->Profile().MaxPrintWidth);
}

void PrintersViewModel::SetMaxPrintWidth(const OptionalDecimal& value)
{
    Edit([&](PrinterProfile& p) {
        if (!value || *value <= Core::Decimal(0))
            p.MaxPrintWidth.reset();
        else
            p.MaxPrintWidth = NearestInt32(*value * Core::Decimal(1000));
    });
}

bool PrintersViewModel::IsDefault() const
{
    return selected_ && selected_->Profile().IsDefault;
}

void PrintersViewModel::SetIsDefault(bool value)
{
    if (!selected_) return;
    for (PrinterItem* item : items_) {
        item->Profile().IsDefault = false;
        item->Refresh();
    }
    Edit([&](PrinterProfile& p) { p.IsDefault = value; });
}

bool PrintersViewModel::HasRfid() const
{
    return selected_ && selected_->Profile().HasRfid.value_or(false);
}

void PrintersViewModel::SetHasRfid(bool value)
{
    if (!selected_) return;
    Edit([&](PrinterProfile& p) {
        p.HasRfid = value;
        if (!value) p.RfidReaderVersion.reset();
    });
    Notify(&PrintersViewModel::RfidTextChanged);
}

QString PrintersViewModel::RfidText() const
{
    if (!selected_ || !selected_->Profile().HasRfid) return Text("PrinterRfidUnknown");
    if (!*selected_->Profile().HasRfid) return Text("PrinterRfidNo");
    const std::optional<QString>& version = selected_->Profile().RfidReaderVersion;
    if (!version) return Text("PrinterRfidYes");
    return Texts::Current().Format(QStringLiteral("PrinterRfidYesVersion"), *version);
}

// ---- list operations ----

QString PrintersViewModel::UniqueName(const QString& base) const
{
    auto taken = [this](const QString& name) {
        for (const PrinterItem* item : items_)
            if (item->Profile().Name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    if (!taken(base)) return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + u' ' + QString::number(n);
        if (!taken(candidate)) return candidate;
    }
}

void PrintersViewModel::Add()
{
    PrinterProfile profile;
    profile.Name = UniqueName(Text("PrinterNewName"));
    profile.IsDefault = items_.isEmpty();
    profile.Connection = ConnectionKind::Network;
    auto* item = new PrinterItem(std::move(profile), this);
    items_.append(item);
    Notify(&PrintersViewModel::ItemsChanged);
    SetSelectedItem(item);
    emit ProfileAdded();
}

void PrintersViewModel::Remove()
{
    if (!selected_) return;
    PrinterItem* removed = selected_;
    const qsizetype position = items_.indexOf(removed);
    items_.removeAt(position);
    if (removed->IsDefault() && !items_.isEmpty()) {
        items_.front()->Profile().IsDefault = true;
        items_.front()->Refresh();
    }
    Notify(&PrintersViewModel::ItemsChanged);
    PrinterItem* next = nullptr;
    if (!items_.isEmpty()) next = items_.at(std::min(position, items_.size() - 1));
    SetSelectedItem(next);
    delete removed;
}

std::optional<QString> PrintersViewModel::Validate() const
{
    auto fail = [](const char* key, const QString& name) {
        return std::optional<QString>(Texts::Current().Format(QString::fromLatin1(key), name));
    };
    for (const PrinterItem* item : items_) {
        const PrinterProfile& p = item->Profile();
        if (p.Name.isEmpty()) return Text("PrinterNameRequired");
        int sameName = 0;
        for (const PrinterItem* other : items_)
            if (other->Profile().Name.compare(p.Name, Qt::CaseInsensitive) == 0) ++sameName;
        if (sameName > 1) return fail("PrinterNameRepeated", p.Name);
        switch (p.Connection) {
        case ConnectionKind::Network:
            if (p.Host.isEmpty()) return fail("PrinterHostRequired", p.Name);
            break;
        case ConnectionKind::SystemQueue:
            if (p.QueueName.isEmpty()) return fail("PrinterQueueRequired", p.Name);
            break;
        case ConnectionKind::Bluetooth:
            if (!Printing::BluetoothTransport::IsValidAddress(p.BluetoothAddress))
                return fail("BluetoothAddressRequired", p.Name);
            break;
        case ConnectionKind::Serial:
            if (p.SerialPort.trimmed().isEmpty()) return fail("SerialPortRequired", p.Name);
            break;
        }
    }
    return std::nullopt;
}

void PrintersViewModel::Save()
{
    if (const std::optional<QString> problem = Validate()) {
        SetStatusIsError(true);
        SetStatus(*problem);
        return;
    }
    std::vector<PrinterProfile> profiles;
    profiles.reserve(static_cast<size_t>(items_.size()));
    bool hasDefault = false;
    for (const PrinterItem* item : items_) {
        profiles.push_back(item->Profile());
        hasDefault = hasDefault || item->Profile().IsDefault;
    }
    if (!profiles.empty() && !hasDefault) profiles.front().IsDefault = true;
    if (const std::optional<QString> failure = store_.Replace(std::move(profiles))) {
        // Nothing was saved: the screen stays open with what the user entered.
        SetStatusIsError(true);
        SetStatus(Texts::Current().Format(QStringLiteral("SettingsSaveFailed"), *failure));
        return;
    }
    emit CloseRequested();
}

void PrintersViewModel::RefreshPorts()
{
    const QString remembered = SerialPort();
    QStringList found;
    refillingPorts_ = true;
    serialPorts_.clear();
    try {
        found = parts_.ListPorts();
    } catch (...) {
        refillingPorts_ = false;
        Notify(&PrintersViewModel::SerialPortsChanged);
        throw;
    }
    serialPorts_ = found;
    Notify(&PrintersViewModel::SerialPortsChanged);
    refillingPorts_ = false;
    if (remembered.isEmpty() && !serialPorts_.isEmpty() && IsSerial()) SetSerialPort(serialPorts_.front());
    Notify(&PrintersViewModel::SerialPortChanged);
    SetStatusIsError(false);
    if (serialPorts_.isEmpty())
        SetStatus(Text("SerialNoPorts"));
    else
        SetStatus(Texts::Current().Format(QStringLiteral("SerialPortsFound"), static_cast<int>(serialPorts_.size()),
                                          serialPorts_.join(QStringLiteral(", "))));
}

QCoro::Task<> PrintersViewModel::LoadQueuesAsync()
{
    // The list is read off this thread and may answer after the screen has closed.
    QPointer<PrintersViewModel> self(this);
    QFuture<QStringList> listing = parts_.ListQueues();
    QStringList names;
    try {
        names = co_await listing;
    } catch (...) {
        // No scheduler to ask: no queues to offer.
    }
    if (!self) co_return;
    systemQueues_ = names;
    Notify(&PrintersViewModel::SystemQueuesChanged);
    Notify(&PrintersViewModel::QueueNameChanged);
}

QCoro::Task<> PrintersViewModel::RefreshQueuesAsync()
{
    co_await LoadQueuesAsync();
}

QCoro::Task<> PrintersViewModel::RefreshBluetoothAsync()
{
    // No service lists paired Bluetooth printers here: the address is typed.
    co_return;
}

// ---- commands ----

Command* PrintersViewModel::AddCommand()
{
    return LazyCommand(add_, this, [this] { Add(); });
}

Command* PrintersViewModel::RemoveCommand()
{
    return LazyCommand(
        remove_, this, [this] { Remove(); }, [this](const QVariant&) { return HasSelection(); });
}

Command* PrintersViewModel::SaveCommand()
{
    return LazyCommand(save_, this, [this] { Save(); });
}

Command* PrintersViewModel::CancelCommand()
{
    return LazyCommand(cancel_, this, [this] { Cancel(); });
}

Command* PrintersViewModel::RefreshPortsCommand()
{
    return LazyCommand(refreshPorts_, this, [this] { RefreshPorts(); });
}

AsyncCommand* PrintersViewModel::RefreshQueuesCommand()
{
    return LazyCommand(refreshQueues_, this, [this] { return RefreshQueuesAsync(); });
}

AsyncCommand* PrintersViewModel::RefreshBluetoothCommand()
{
    return LazyCommand(refreshBluetooth_, this, [this] { return RefreshBluetoothAsync(); });
}

AsyncCommand* PrintersViewModel::TestCommand()
{
    return LazyCommand(
        test_, this, [this] { return TestAsync(); }, [this](const QVariant&) { return CanTest(); });
}

AsyncCommand* PrintersViewModel::CheckStatusCommand()
{
    return LazyCommand(
        checkStatus_, this, [this] { return CheckStatusAsync(); }, [this](const QVariant&) { return CanTest(); });
}

AsyncCommand* PrintersViewModel::CalibrateCommand()
{
    return LazyCommand(
        calibrate_, this, [this] { return CalibrateAsync(); }, [this](const QVariant&) { return CanTest(); });
}

AsyncCommand* PrintersViewModel::DetectCommand()
{
    return LazyCommand(
        detect_, this, [this] { return DetectAsync(); }, [this](const QVariant&) { return CanTest(); });
}

}  // namespace TarelBarcode::UI::ViewModels
