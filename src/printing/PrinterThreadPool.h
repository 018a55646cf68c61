#pragma once

#include "core/model/Cancellation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

class QThreadPool;

namespace TarelBarcode::Printing {

// The threads every printer send, query and watch runs on. Their work mostly waits on a printer,
// sometimes for minutes, so it stays off Qt's global pool, which other work shares.
QThreadPool* PrinterThreadPool();

// Runs a copy of the transport's blocking Send on the printer pool, so the transport may be gone
// before the send ends.
template <class Transport>
QFuture<void> SendOnPrinterPool(const Transport& transport, QByteArrayView bytes, Core::CancellationToken token)
{
    return QtConcurrent::run(PrinterThreadPool(),
                             [self = transport, data = bytes.toByteArray(), token] { self.Send(data, token); });
}

}  // namespace TarelBarcode::Printing
