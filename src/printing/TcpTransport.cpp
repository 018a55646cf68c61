#include "printing/TcpTransport.h"

#include "printing/PrinterThreadPool.h"
#include "printing/TcpConnection.h"

#include <atomic>
#include <memory>

namespace TarelBarcode::Printing {

void TcpTransport::Send(const QByteArray& bytes, const Core::CancellationToken& token) const
{
    token.ThrowIfCancellationRequested();
    TcpConnection::CheckEndpoint(host_, port_);
    const QString endpoint = TcpConnection::Endpoint(host_, port_);
    const auto deadline = SteadyClock::now() + timeout_;
    auto connection =
        TcpConnection::Guard(endpoint, [&] { return std::make_unique<TcpConnection>(host_, port_, deadline, token); });
    // A connection made and then lost is no printer that can't be reached.
    TcpConnection::Guard(
        endpoint,
        [&] {
            connection->Send(bytes, timeout_, token);
            connection->Finish(timeout_, token);
        },
        PrintError::ConnectionLost);
}

namespace {

class TcpStream : public IPrinterStream {
public:
    TcpStream(const TcpTransport& transport, Core::CancellationToken token)
        : transport_(transport),
          token_(std::move(token)),
          endpoint_(TcpConnection::Endpoint(transport.Host(), transport.Port()))
    {}
    void Write(const QByteArray& bytes, const std::vector<qsizetype>& labelEnds, const std::atomic<bool>* hold) override
    {
        token_.ThrowIfCancellationRequested();
        if (!connection_) {
            TcpConnection::CheckEndpoint(transport_.Host(), transport_.Port());
            const auto deadline = SteadyClock::now() + transport_.Timeout();
            connection_ = TcpConnection::Guard(endpoint_, [&] {
                return std::make_unique<TcpConnection>(transport_.Host(), transport_.Port(), deadline, token_);
            });
            open_ = connection_.get();
        }
        TcpConnection::Guard(
            endpoint_, [&] { connection_->Send(bytes, transport_.Timeout(), token_, labelEnds, hold); },
            PrintError::ConnectionLost);
    }
    void Finish() override
    {
        if (!connection_) Write(QByteArray(), {}, nullptr);
        TcpConnection::Guard(
            endpoint_, [&] { connection_->Finish(transport_.Timeout(), token_); }, PrintError::ConnectionLost);
    }
    void Abandon() override
    {
        if (!connection_) return;
        TcpConnection::Guard(
            endpoint_, [&] { connection_->Drain(transport_.Timeout()); }, PrintError::ConnectionLost);
    }
    bool Aborted() const override { return connection_ && connection_->Aborted(); }
    int64_t Delivered() const override
    {
        const TcpConnection* open = open_;
        return open ? open->Delivered() : 0;
    }
    int64_t Handed() const override
    {
        const TcpConnection* open = open_;
        return open ? open->Handed() : 0;
    }

private:
    const TcpTransport& transport_;
    Core::CancellationToken token_;
    QString endpoint_;
    std::unique_ptr<TcpConnection> connection_;
    std::atomic<const TcpConnection*> open_{nullptr};  // for Delivered on another thread
};

}  // namespace

std::unique_ptr<IPrinterStream> TcpTransport::Open(const Core::CancellationToken& token)
{
    return std::make_unique<TcpStream>(*this, token);
}

QFuture<void> TcpTransport::SendAsync(QByteArrayView bytes, Core::CancellationToken token)
{
    return SendOnPrinterPool(*this, bytes, token);
}

}  // namespace TarelBarcode::Printing
