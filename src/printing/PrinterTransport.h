#pragma once

#include "printing/Cancellation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>

namespace TarelBarcode::Printing {

// Delivers the bytes of one job to one printer; made for one send, keeps no connection.
class IPrinterTransport {
public:
    virtual ~IPrinterTransport() = default;
    // The blocking work of SendAsync, on the calling thread; fails the same way.
    virtual void Send(const QByteArray& bytes, const CancellationToken& token) const = 0;
    // Send on the printer thread pool. Completes when every byte was handed to the printer or the queue; fails with
    // PrintException, or with OperationCanceledException when the caller's token was cancelled.
    virtual QFuture<void> SendAsync(QByteArrayView bytes, CancellationToken token = {}) = 0;
};

}  // namespace TarelBarcode::Printing
