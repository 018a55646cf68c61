#pragma once

#include "printing/PrinterProfile.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace TarelBarcode::Printing {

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

}  // namespace TarelBarcode::Printing
