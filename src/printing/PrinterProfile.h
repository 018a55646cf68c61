#pragma once

#include "core/model/EnumNames.h"
#include "core/model/JsonLayer.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>

namespace TarelBarcode::Printing {

TAREL_ENUM(ConnectionKind, Network, SystemQueue, Serial, Bluetooth)
// The numbers are the parity codes of the serial line.
TAREL_ENUM(SerialParity, None, Odd, Even)
TAREL_ENUM(SerialFlowControl, None, Hardware, XonXoff)

// One configured printer: how it is reached and what was learnt about it.
class PrinterProfile {
public:
    QString Name;
    QString LanguageId = QStringLiteral("zpl");
    int32_t Dpi = 203;
    ConnectionKind Connection = ConnectionKind::Network;
    QString Host;
    int32_t Port = 9100;
    QString QueueName;  // the print spooler's queue
    QString SerialPort;  // a device path such as /dev/ttyUSB0
    int32_t BaudRate = 9600;
    int32_t DataBits = 8;
    SerialParity Parity = SerialParity::None;
    int32_t StopBits = 1;
    SerialFlowControl FlowControl = SerialFlowControl::None;
    QString BluetoothAddress;
    QString BluetoothName;
    int32_t TimeoutSeconds = 8;
    bool IsDefault = false;
    std::optional<int32_t> MaxPrintWidth;  // micrometres
    std::optional<bool> HasRfid;  // none: nobody has said
    std::optional<QString> RfidReaderVersion;

    // The one-line endpoint shown in printer lists.
    QString ConnectionText() const;
};

// A text member that older files may hold as null, which reads as empty.
template <class V>
void TextField(V& v, const char* name, QString& text)
{
    if constexpr (std::is_same_v<V, Core::JsonReader>) {
        const auto it = v.In().find(name);
        if (it != v.In().end() && it->is_null()) {
            text.clear();
            return;
        }
    }
    v(name, text);
}

// Members in the order the settings file writes them.
template <class V>
void VisitFields(V& v, PrinterProfile& p)
{
    TextField(v, "name", p.Name);
    TextField(v, "languageId", p.LanguageId);
    v("dpi", p.Dpi);
    v("connection", p.Connection);
    TextField(v, "host", p.Host);
    v("port", p.Port);
    TextField(v, "queueName", p.QueueName);
    TextField(v, "serialPort", p.SerialPort);
    v("baudRate", p.BaudRate);
    v("dataBits", p.DataBits);
    v("parity", p.Parity);
    v("stopBits", p.StopBits);
    v("flowControl", p.FlowControl);
    TextField(v, "bluetoothAddress", p.BluetoothAddress);
    TextField(v, "bluetoothName", p.BluetoothName);
    v("timeoutSeconds", p.TimeoutSeconds);
    v("isDefault", p.IsDefault);
    v.Nullable("maxPrintWidth", p.MaxPrintWidth);
    v.Nullable("hasRfid", p.HasRfid);
    v.Nullable("rfidReaderVersion", p.RfidReaderVersion);
}

// The line settings of one serial operation.
struct SerialSettings {
    QString Port;
    int32_t BaudRate = 9600;
    int32_t DataBits = 8;
    SerialParity Parity = SerialParity::None;
    int32_t StopBits = 1;
    SerialFlowControl FlowControl = SerialFlowControl::None;

    // The port trimmed of white space; the other settings as they are.
    static SerialSettings From(const PrinterProfile& profile);
    bool IsValid() const;
    // The speeds the printers screen offers.
    static const QList<int32_t>& BaudRates();

    bool operator==(const SerialSettings&) const = default;
};

// A network printer's identity as a query found it.
struct PrinterInfo {
    bool HasRfid = false;
    std::optional<QString> RfidReaderVersion;
    std::optional<int32_t> Dpi;
    std::optional<int32_t> PrintWidth;  // micrometres

    bool operator==(const PrinterInfo&) const = default;
};

}  // namespace TarelBarcode::Printing
