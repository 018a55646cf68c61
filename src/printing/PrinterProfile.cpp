#include "printing/PrinterProfile.h"

namespace TarelBarcode::Printing {

namespace {

QChar ParityLetter(SerialParity parity)
{
    switch (parity) {
    case SerialParity::None: return u'N';
    case SerialParity::Odd: return u'O';
    case SerialParity::Even: return u'E';
    }
    return u'?';  // a number outside the members, from a hand-edited file
}

}  // namespace

QString PrinterProfile::ConnectionText() const
{
    switch (Connection) {
    case ConnectionKind::Network: return Host + u':' + QString::number(Port);
    case ConnectionKind::Serial:
        return SerialPort + QStringLiteral(" \u00B7 ") + QString::number(BaudRate) + u' ' + QString::number(DataBits)
               + ParityLetter(Parity) + QString::number(StopBits);
    case ConnectionKind::Bluetooth:
        return QStringLiteral("Bluetooth \u00B7 ") + (BluetoothName.isEmpty() ? BluetoothAddress : BluetoothName);
    case ConnectionKind::SystemQueue: break;
    }
    return QueueName;
}

SerialSettings SerialSettings::From(const PrinterProfile& profile)
{
    return {profile.SerialPort.trimmed(), profile.BaudRate, profile.DataBits,
            profile.Parity, profile.StopBits, profile.FlowControl};
}

bool SerialSettings::IsValid() const
{
    return !Port.isEmpty() && BaudRate > 0 && (DataBits == 7 || DataBits == 8) && (StopBits == 1 || StopBits == 2);
}

const QList<int32_t>& SerialSettings::BaudRates()
{
    static const QList<int32_t> rates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return rates;
}

}  // namespace TarelBarcode::Printing
