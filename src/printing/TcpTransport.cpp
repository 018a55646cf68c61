#include "printing/TcpTransport.h"

#include "printing/PrinterThreadPool.h"
#include "printing/TcpConnection.h"

namespace TarelBarcode::Printing {

void TcpTransport::Send(const QByteArray& bytes, const CancellationToken& token) const
{
    token.ThrowIfCancellationRequested();
    TcpConnection::CheckEndpoint(host_, port_);
    const auto deadline = SteadyClock::now() + timeout_;
    TcpConnection::Guard(TcpConnection::Endpoint(host_, port_), [&] {
        TcpConnection connection(host_, port_, deadline, token);
        connection.Write(bytes, deadline, token);
        connection.Finish(deadline, token);
    });
}

QFuture<void> TcpTransport::SendAsync(QByteArrayView bytes, CancellationToken token)
{
    return SendOnPrinterPool(*this, bytes, token);
}

}  // namespace TarelBarcode::Printing
