#include "printing/PrinterProfile.h"

namespace TarelBarcode::Printing {

namespace {

QChar ParityLetter(SerialParity parity)
{
    switch (parity) {
    case SerialParity::None:
        return u'N';
    case SerialParity::Odd:
        return u'O';
    case SerialParity::Even:
        return u'E';
    }
    return u'?';  // a number outside the members, from a hand-edited file
}

}  // namespace

QString PrinterProfile::ConnectionText() const
{
    switch (Connection) {
    case ConnectionKind::Network:
        return Host + u':' + QString::number(Port);
    case ConnectionKind::Serial:
        return SerialPort + QStringLiteral(" \u00B7 ") + QString::number(BaudRate) + u' ' + QString::number(DataBits)
            + ParityLetter(Parity) + QString::number(StopBits);
    case ConnectionKind::Bluetooth:
        return QStringLiteral("Bluetooth \u00B7 ") + (BluetoothName.isEmpty() ? BluetoothAddress : BluetoothName);
    case ConnectionKind::SystemQueue:
        break;
    }
    return QueueName;
}

}  // namespace TarelBarcode::Printing
