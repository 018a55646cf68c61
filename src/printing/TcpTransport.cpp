#include "printing/TcpTransport.h"

#include "printing/PrinterThreadPool.h"
#include "printing/TcpConnection.h"

#include <memory>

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

namespace {

class TcpStream : public IPrinterStream {
public:
    TcpStream(const TcpTransport& transport, CancellationToken token)
        : transport_(transport),
          token_(std::move(token)),
          endpoint_(TcpConnection::Endpoint(transport.Host(), transport.Port()))
    {}
    void Write(const QByteArray& bytes) override
    {
        token_.ThrowIfCancellationRequested();
        TcpConnection::Guard(endpoint_, [&] {
            const auto deadline = SteadyClock::now() + transport_.Timeout();
            if (!connection_) {
                TcpConnection::CheckEndpoint(transport_.Host(), transport_.Port());
                connection_ = std::make_unique<TcpConnection>(transport_.Host(), transport_.Port(), deadline, token_);
            }
            connection_->Write(bytes, deadline, token_);
        });
    }
    void Finish() override
    {
        if (!connection_) Write({});
        TcpConnection::Guard(endpoint_,
                             [&] { connection_->Finish(SteadyClock::now() + transport_.Timeout(), token_); });
    }

private:
    const TcpTransport& transport_;
    CancellationToken token_;
    QString endpoint_;
    std::unique_ptr<TcpConnection> connection_;
};

}  // namespace

std::unique_ptr<IPrinterStream> TcpTransport::Open(const CancellationToken& token)
{
    return std::make_unique<TcpStream>(*this, token);
}

QFuture<void> TcpTransport::SendAsync(QByteArrayView bytes, CancellationToken token)
{
    return SendOnPrinterPool(*this, bytes, token);
}

}  // namespace TarelBarcode::Printing
