#include "printing/BluetoothTransport.h"

#include "printing/PrintException.h"

#include <QtConcurrent/QtConcurrentRun>

namespace TarelBarcode::Printing {

QFuture<void> BluetoothTransport::SendAsync(QByteArrayView, CancellationToken)
{
    return QtConcurrent::run([] { throw PrintException(PrintError::NotSupportedOnPlatform); });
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
