#include "printing/BluetoothTransport.h"

#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"

namespace TarelBarcode::Printing {

void BluetoothTransport::Send(const QByteArray&, const Core::CancellationToken&) const
{
    throw PrintException(PrintError::NotSupportedOnPlatform);
}

QFuture<void> BluetoothTransport::SendAsync(QByteArrayView bytes, Core::CancellationToken token)
{
    return SendOnPrinterPool(*this, bytes, token);
}

bool BluetoothTransport::IsValidAddress(const QString& text)
{
    if (text.size() != 17) return false;
    const auto parts = text.split(u':');
    if (parts.size() != 6) return false;
    for (const auto& part : parts) {
        if (part.size() != 2) return false;
        for (QChar c : part) {
            const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
            if (!hex) return false;
        }
    }
    return true;
}

}  // namespace TarelBarcode::Printing
