#pragma once

#include "core/model/EnumNames.h"

#include <QString>

#include <cstdint>
#include <optional>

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

}  // namespace TarelBarcode::Printing
