#pragma once

#include "core/model/Cancellation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace TarelBarcode::Printing {

// One job written in parts, in order, on one thread: the parts go out as they come where the
// connection allows it, else all at once by Finish. Fails as Send does.
class IPrinterStream {
public:
    virtual ~IPrinterStream() = default;
    void Write(const QByteArray& bytes) { Write(bytes, {}, nullptr); }
    void Write(const QByteArray& bytes, const std::vector<qsizetype>& labelEnds) { Write(bytes, labelEnds, nullptr); }
    // The same with where its labels end in the bytes, in order: a cancel that comes while they
    // go on the connection ends them at the first of those at or after what was written, and
    // the part then fails as cancelled. While hold is set the bytes after that label's end wait.
    virtual void Write(const QByteArray& bytes, const std::vector<qsizetype>& labelEnds,
                       const std::atomic<bool>* hold) = 0;
    // Ends the job; until it returns, a transport that gathers has sent nothing.
    virtual void Finish() = 0;
    // Ends a cancelled job: nothing more goes; what was written leaves, and it returns once the
    // printer has read it (a transport that gathers sends nothing). A printer that stops taking
    // bytes is given up on: the job ends aborted.
    virtual void Abandon() = 0;
    // The link was given up on while bytes still waited for the printer: they never go, and what
    // Delivered counts is all the printer can still get.
    virtual bool Aborted() const = 0;
    // The bytes written that have left this computer for the printer so far, also after a
    // failure: the count of a job that broke off, no byte the failure took back from the
    // connection's queue. The printer's own buffers may still drop some.
    // May be asked from another thread while Write or Finish runs.
    virtual int64_t Delivered() const = 0;
    // The bytes written that the connection took, whether they reached the printer or not: the
    // most it can have got, also when it broke off with some received and not yet acknowledged.
    // May be asked from another thread while Write or Finish runs.
    virtual int64_t Handed() const = 0;
};

// Where a part cancelled after sent of its bytes ends: at the first of the label ends at or after
// sent, within end, so that no label is cut; at sent when nothing went or no label ends after it.
inline qsizetype CancelledEnd(std::span<const qsizetype> labelEnds, qsizetype sent, qsizetype end)
{
    const auto next = std::lower_bound(labelEnds.begin(), labelEnds.end(), sent);
    return sent == 0 || next == labelEnds.end() ? sent : std::min(end, *next);
}

// Where a part held after sent of its bytes waits: at the first of the label ends at or after
// sent, within end, so that no label is cut; at end when no label ends after it.
inline qsizetype HeldEnd(std::span<const qsizetype> labelEnds, qsizetype sent, qsizetype end)
{
    const auto next = std::lower_bound(labelEnds.begin(), labelEnds.end(), sent);
    return sent == 0 ? 0 : next == labelEnds.end() ? end : std::min(end, *next);
}

// Delivers the bytes of one job to one printer; made for one send, keeps no connection.
class IPrinterTransport {
public:
    virtual ~IPrinterTransport() = default;
    // The blocking work of SendAsync, on the calling thread; fails the same way.
    virtual void Send(const QByteArray& bytes, const Core::CancellationToken& token) const = 0;
    // Send on the printer thread pool. Completes when every byte was handed to the printer or the queue; fails with
    // PrintException, or with OperationCanceledException when the caller's token was cancelled.
    virtual QFuture<void> SendAsync(QByteArrayView bytes, Core::CancellationToken token = {}) = 0;
    // A job in parts on the calling thread. This one gathers the parts and sends them by Finish;
    // the transport must outlive the stream.
    virtual std::unique_ptr<IPrinterStream> Open(const Core::CancellationToken& token);
};

}  // namespace TarelBarcode::Printing
