#pragma once

#include "core/languages/PrinterLanguage.h"
#include "core/model/LabelDocument.h"
#include "core/values/Decimal.h"
#include "printing/PrinterProfile.h"
#include "ui/services/PrinterStore.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// A paired Bluetooth printer as a discovery service would list it; this host has no such service.
struct BluetoothPrinter {
    QString Name;
    QString Address;
};

// One row of the printers list: the working copy of a profile, never the stored one.
class PrinterItem : public ObservableObject {
    Q_OBJECT
public:
    explicit PrinterItem(Printing::PrinterProfile profile, QObject* parent = nullptr);

    Printing::PrinterProfile& Profile() { return profile_; }
    const Printing::PrinterProfile& Profile() const { return profile_; }
    // The name, or "—" while it is empty.
    QString Title() const;
    // Language · resolution · endpoint, and RFID when the printer has a reader.
    QString Subtitle() const;
    bool IsDefault() const { return profile_.IsDefault; }
    // Announces Title, Subtitle and IsDefault after the profile changed.
    void Refresh();

private:
    Printing::PrinterProfile profile_;
signals:
    void IsDefaultChanged();
    void SubtitleChanged();
    void TitleChanged();
};

// What the printers screen asks of the computer; a test replaces them.
struct PrintersViewModelServices {
    // The serial ports, shortest names first.
    std::function<QStringList()> ListPorts;
    // The spooler's queues.
    std::function<QFuture<QStringList>()> ListQueues;
    // The clock printed on the test label.
    std::function<QDateTime()> Now;
};

// The printers screen: the stored profiles as working copies, the editor of the selected one and
// the actions that try it on the printer. The store changes only on Save, and then as a whole.
class PrintersViewModel : public ObservableObject {
    Q_OBJECT
public:
    using OptionalDecimal = std::optional<Core::Decimal>;

    // The store must outlive the view model. The queue list is asked for at once and fills when
    // the spooler answers.
    explicit PrintersViewModel(Services::PrinterStore& store, PrintersViewModelServices parts = {},
                               QObject* parent = nullptr);

    const QList<PrinterItem*>& Items() const { return items_; }
    PrinterItem* SelectedItem() const { return selected_; }
    // A row of Items, or none.
    void SetSelectedItem(PrinterItem* item);
    bool HasSelection() const { return selected_ != nullptr; }

    static const std::vector<const Core::IPrinterLanguage*>& Languages();
    static const QList<int32_t>& DpiOptions();
    static const QList<int32_t>& BaudRates();
    static const QList<int32_t>& DataBitsOptions();
    static const QList<int32_t>& StopBitsOptions();
    // In the current language; the position is the parity or flow-control value.
    QStringList ParityOptions() const;
    QStringList FlowOptions() const;
    const QStringList& SerialPorts() const { return serialPorts_; }
    const QStringList& SystemQueues() const { return systemQueues_; }
    const QList<BluetoothPrinter>& BluetoothPrinters() const { return bluetoothPrinters_; }
    bool SystemQueuesAvailable() const { return true; }
    bool SerialAvailable() const { return true; }
    bool BluetoothAvailable() const { return false; }

    const QString& Status() const { return status_; }
    void SetStatus(const QString& value);
    bool StatusIsError() const { return statusIsError_; }
    void SetStatusIsError(bool value);
    bool IsBusy() const { return isBusy_; }
    void SetIsBusy(bool value);

    // The selected profile's fields. With no selection each reads its neutral value and writes
    // are ignored; a write never announces the property written unless noted.
    QString Name() const;
    void SetName(const QString& value);
    const Core::IPrinterLanguage* Language() const;
    void SetLanguage(const Core::IPrinterLanguage* value);
    int32_t Dpi() const;
    void SetDpi(int32_t value);
    bool IsNetwork() const { return IsKind(Printing::ConnectionKind::Network); }
    void SetIsNetwork(bool on) { SetConnection(on, Printing::ConnectionKind::Network); }
    bool IsSystemQueue() const { return IsKind(Printing::ConnectionKind::SystemQueue); }
    void SetIsSystemQueue(bool on) { SetConnection(on, Printing::ConnectionKind::SystemQueue); }
    bool IsSerial() const { return IsKind(Printing::ConnectionKind::Serial); }
    void SetIsSerial(bool on) { SetConnection(on, Printing::ConnectionKind::Serial); }
    bool IsBluetooth() const { return IsKind(Printing::ConnectionKind::Bluetooth); }
    void SetIsBluetooth(bool on) { SetConnection(on, Printing::ConnectionKind::Bluetooth); }
    QString Host() const;
    void SetHost(const QString& value);
    // An emptied box stores 9100.
    OptionalDecimal Port() const;
    void SetPort(const OptionalDecimal& value);
    std::optional<QString> QueueName() const;
    void SetQueueName(const std::optional<QString>& value);
    QString SerialPort() const;
    // Ignored while the port list is being refilled, so clearing the list keeps the port.
    void SetSerialPort(const QString& value);
    int32_t BaudRate() const;
    void SetBaudRate(int32_t value);
    int32_t DataBits() const;
    void SetDataBits(int32_t value);
    int32_t StopBits() const;
    void SetStopBits(int32_t value);
    int ParityIndex() const;
    void SetParityIndex(int value);
    int FlowIndex() const;
    void SetFlowIndex(int value);
    QString BluetoothAddress() const;
    void SetBluetoothAddress(const QString& value);
    // Always none on this host.
    std::optional<BluetoothPrinter> SelectedBluetooth() const;
    void SetSelectedBluetooth(const std::optional<BluetoothPrinter>& value);
    // An emptied box stores 8.
    OptionalDecimal TimeoutSeconds() const;
    void SetTimeoutSeconds(const OptionalDecimal& value);
    // Millimetres; none or 0 means no maximum.
    OptionalDecimal MaxPrintWidth() const;
    void SetMaxPrintWidth(const OptionalDecimal& value);
    bool IsDefault() const;
    // At most one profile is the default; ticking it clears every other.
    void SetIsDefault(bool value);
    bool HasRfid() const;
    void SetHasRfid(bool value);
    QString RfidText() const;

    Command* AddCommand();
    Command* RemoveCommand();
    Command* SaveCommand();
    Command* CancelCommand();
    Command* RefreshPortsCommand();
    AsyncCommand* RefreshQueuesCommand();
    AsyncCommand* RefreshBluetoothCommand();
    AsyncCommand* TestCommand();
    AsyncCommand* CheckStatusCommand();
    AsyncCommand* CalibrateCommand();
    AsyncCommand* DetectCommand();

    // Applies one change to the selected profile, refreshes its row and clears the status line.
    void Edit(const std::function<void(Printing::PrinterProfile&)>& action);
    // The setter of the four connection flags: only a flag turned on switches the kind.
    void SetConnection(bool on, Printing::ConnectionKind kind);
    void Add();
    void Remove();
    // Validates every profile, then hands the whole list to the store and closes.
    void Save();
    void Cancel() { emit CloseRequested(); }
    void RefreshPorts();
    QCoro::Task<> LoadQueuesAsync();
    QCoro::Task<> RefreshQueuesAsync();
    QCoro::Task<> RefreshBluetoothAsync();
    // The first problem's text, or none when every profile can be stored.
    std::optional<QString> Validate() const;
    // The base, else the base with " 2", " 3" … that no row is named (ignoring case).
    QString UniqueName(const QString& base) const;

    bool CanTest() const { return selected_ && !isBusy_; }
    QCoro::Task<> TestAsync();
    QCoro::Task<> CheckStatusAsync();
    QCoro::Task<> CalibrateAsync();
    QCoro::Task<> DetectAsync();
    // The small label the test prints: a frame, the product title, the profile's name and its
    // resolution with the time it was made.
    static Core::LabelDocument TestLabel(const Printing::PrinterProfile& profile, const QDateTime& now);
    Core::LabelDocument TestLabel(const Printing::PrinterProfile& profile) const;

signals:
    void BaudRateChanged();
    void BluetoothAddressChanged();
    void DataBitsChanged();
    void DpiChanged();
    void FlowIndexChanged();
    void HasRfidChanged();
    void HasSelectionChanged();
    void HostChanged();
    void IsBluetoothChanged();
    void IsBusyChanged();
    void IsDefaultChanged();
    void IsNetworkChanged();
    void IsSerialChanged();
    void IsSystemQueueChanged();
    void ItemsChanged();
    void LanguageChanged();
    void MaxPrintWidthChanged();
    void NameChanged();
    void ParityIndexChanged();
    void PortChanged();
    void QueueNameChanged();
    void RfidTextChanged();
    void SelectedBluetoothChanged();
    void SelectedItemChanged();
    void SerialPortChanged();
    void SerialPortsChanged();
    void StatusChanged();
    void StatusIsErrorChanged();
    void StopBitsChanged();
    void SystemQueuesChanged();
    void TimeoutSecondsChanged();
    void ProfileAdded();
    void CloseRequested();

private:
    bool IsKind(Printing::ConnectionKind kind) const;
    // Clears the error mark and shows the text.
    void ShowNote(const QString& text);
    QCoro::Task<> RunAsync(QString startText, const std::function<QCoro::Task<>()>& action);
    void NotifyActions();
    void NotifyConnection();

    Services::PrinterStore& store_;
    PrintersViewModelServices parts_;
    QList<PrinterItem*> items_;
    PrinterItem* selected_ = nullptr;
    QStringList serialPorts_;
    QStringList systemQueues_;
    QList<BluetoothPrinter> bluetoothPrinters_;
    QString status_;
    bool statusIsError_ = false;
    bool isBusy_ = false;
    bool refillingPorts_ = false;

    Command *add_ = nullptr, *remove_ = nullptr, *save_ = nullptr, *cancel_ = nullptr, *refreshPorts_ = nullptr;
    AsyncCommand *refreshQueues_ = nullptr, *refreshBluetooth_ = nullptr;
    AsyncCommand *test_ = nullptr, *checkStatus_ = nullptr, *calibrate_ = nullptr, *detect_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
