#pragma once

#include "printing/PrinterTransport.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace TarelBarcode::Printing {

// Raw TCP to a printer's port: one connection per send, the whole job in one go. Connecting has
// the whole time-out; sending and the wait for the printer to read it all fail only when the
// printer took no byte for that long, or with ConnectionLost when the connection broke.
class TcpTransport : public IPrinterTransport {
public:
    TcpTransport(QString host, int32_t port, std::chrono::milliseconds timeout)
        : host_(std::move(host)),
          port_(port),
          timeout_(timeout)
    {}

    void Send(const QByteArray& bytes, const Core::CancellationToken& token) const override;
    QFuture<void> SendAsync(QByteArrayView bytes, Core::CancellationToken token = {}) override;
    // Each part goes on the connection as it comes. The time-out runs from the last byte the
    // printer took; a printer lost after the connection was made fails with ConnectionLost.
    std::unique_ptr<IPrinterStream> Open(const Core::CancellationToken& token) override;

    // The host as stored in the profile, untrimmed; details name it so.
    const QString& Host() const { return host_; }
    int32_t Port() const { return port_; }
    std::chrono::milliseconds Timeout() const { return timeout_; }

private:
    QString host_;
    int32_t port_;
    std::chrono::milliseconds timeout_;
};

}  // namespace TarelBarcode::Printing
