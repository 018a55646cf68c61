/*
 * Picks the transport for a printer profile's connection and lists the system's print queues on
 * the printer pool.
 */
#include "printing/PrinterTransports.h"

#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"
#include "printing/SerialTransport.h"
#include "printing/SpoolerTransport.h"
#include "printing/TcpTransport.h"

#include <algorithm>

namespace TarelBarcode::Printing {

std::chrono::milliseconds PrinterTransports::SendTimeout(const PrinterProfile& profile)
{
    // A profile value of 0 or less gives 1000 ms, and 500 gives 120000 ms.
    return std::chrono::seconds(std::clamp(profile.TimeoutSeconds, 1, 120));
}

std::unique_ptr<IPrinterTransport> PrinterTransports::Create(const PrinterProfile& profile)
{
    switch (profile.Connection) {
    case ConnectionKind::Network:
        return std::make_unique<TcpTransport>(profile.Host, profile.Port, SendTimeout(profile));
    case ConnectionKind::Serial:
        return std::make_unique<SerialTransport>(SerialSettings::From(profile), SendTimeout(profile));
    case ConnectionKind::Bluetooth:
        // Thrown from Create itself, so a caller has to catch it before there is any future to
        // report it.
        throw PrintException(PrintError::NotSupportedOnPlatform);
    case ConnectionKind::SystemQueue:
        // Leaves the switch for the return below, which also takes a value that matches no case.
        break;
    }
    return std::make_unique<SpoolerTransport>(profile.QueueName);
}

QFuture<QStringList> PrinterTransports::ListSystemQueuesAsync(Core::CancellationToken)
{
    // The scheduler may be slow or gone; its answer must not hold up the window.
    return QtConcurrent::run(PrinterThreadPool(), [] { return SpoolerTransport::ListPrinters(); });
}

}  // namespace TarelBarcode::Printing
