#pragma once

#include "printing/PrinterTransport.h"

#include <QString>

namespace TarelBarcode::Printing {

// Bluetooth profiles can be stored and checked, but nothing is sent to them on this platform.
class BluetoothTransport : public IPrinterTransport {
public:
    // Both fail with NotSupportedOnPlatform.
    void Send(const QByteArray& bytes, const Core::CancellationToken& token) const override;
    QFuture<void> SendAsync(QByteArrayView bytes, Core::CancellationToken token = {}) override;

    // Six pairs of hexadecimal digits joined by colons, such as 00:22:58:3C:1A:7F.
    static bool IsValidAddress(const QString& text);
};

}  // namespace TarelBarcode::Printing
