/*
 * Lets a transport that can only send a whole job serve as a stream. Parts are collected in
 * memory, and Finish passes them to the transport's Send in one call, so an abandoned job has sent
 * nothing.
 */
#include "printing/PrinterTransport.h"

#include <atomic>

namespace TarelBarcode::Printing {

namespace {

class GatheringStream : public IPrinterStream {
public:
    GatheringStream(const IPrinterTransport& transport, Core::CancellationToken token)
        : transport_(transport),
          token_(std::move(token))
    {}
    void Write(const QByteArray& bytes, const std::vector<qsizetype>&, const std::atomic<bool>*) override
    {
        token_.ThrowIfCancellationRequested();
        bytes_.append(bytes);
    }
    void Abandon() override { bytes_.clear(); }
    void Finish() override
    {
        transport_.Send(bytes_, token_);
        // Reached only when Send returned: if it throws, the count stays 0 and the gathered bytes
        // stay in place.
        delivered_ = bytes_.size();
        bytes_.clear();
    }
    int64_t Delivered() const override { return delivered_; }
    // What Send took is all or nothing.
    int64_t Handed() const override { return delivered_; }
    bool Aborted() const override { return false; }

private:
    const IPrinterTransport& transport_;
    Core::CancellationToken token_;
    QByteArray bytes_;
    std::atomic<int64_t> delivered_{0};
};

}  // namespace

std::unique_ptr<IPrinterStream> IPrinterTransport::Open(const Core::CancellationToken& token)
{
    return std::make_unique<GatheringStream>(*this, token);
}

}  // namespace TarelBarcode::Printing
