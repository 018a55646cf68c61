/*
 * Takes the serial settings out of a printer profile and tests them for use.
 */
#include "printing/SerialSettings.h"

namespace TarelBarcode::Printing {

SerialSettings SerialSettings::From(const PrinterProfile& profile)
{
    return {profile.SerialPort.trimmed(), profile.BaudRate, profile.DataBits, profile.Parity, profile.StopBits,
            profile.FlowControl};
}

bool SerialSettings::IsValid() const
{
    // Any positive speed passes: 12345 is refused only by LineSettings, once the port is open.
    return !Port.isEmpty() && BaudRate > 0 && (DataBits == 7 || DataBits == 8) && (StopBits == 1 || StopBits == 2);
}

const QList<int32_t>& SerialSettings::BaudRates()
{
    static const QList<int32_t> rates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return rates;
}

}  // namespace TarelBarcode::Printing
