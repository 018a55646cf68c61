#pragma once

#include "core/model/Cancellation.h"
#include "printing/PrinterProfile.h"
#include "printing/PrinterTransport.h"

#include <QFuture>
#include <QStringList>

#include <chrono>
#include <memory>

namespace TarelBarcode::Printing {

// Which transport serves a profile.
class PrinterTransports {
public:
    // The transport for the profile's connection; a Bluetooth profile throws NotSupportedOnPlatform.
    // Missing endpoint data is reported by SendAsync.
    static std::unique_ptr<IPrinterTransport> Create(const PrinterProfile& profile);
    // The profile's time-out for sending, clamped to 1..120 seconds.
    static std::chrono::milliseconds SendTimeout(const PrinterProfile& profile);
    // The names of the spooler's queues, read on the printer pool. The token is not consulted.
    static QFuture<QStringList> ListSystemQueuesAsync(Core::CancellationToken token = {});
};

}  // namespace TarelBarcode::Printing
