#pragma once

#include "printing/Cancellation.h"
#include "printing/PrinterProfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QStringList>

#include <chrono>
#include <memory>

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

class PrinterTransports {
public:
    // The transport for the profile's connection; a Bluetooth profile throws NotSupportedOnPlatform.
    // Missing endpoint data is reported by SendAsync.
    static std::unique_ptr<IPrinterTransport> Create(const PrinterProfile& profile);
    // The profile's time-out for sending, clamped to 1..120 seconds.
    static std::chrono::milliseconds SendTimeout(const PrinterProfile& profile);
    // The names of the spooler's queues; already completed. The token is not consulted.
    static QFuture<QStringList> ListSystemQueuesAsync(CancellationToken token = {});
};

}  // namespace TarelBarcode::Printing
