#pragma once

#include "core/model/Cancellation.h"
#include "printing/PosixWait.h"

#include "printing/PrintException.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace TarelBarcode::Printing {

// One TCP connection to a printer, for a job or for a question and its answer: opened, used and
// closed by one call. Every wait ends at the caller's deadline or when its token is cancelled; the
// failures are the nested types, which Guard turns into PrintException.
class TcpConnection {
public:
    struct TimedOut {};
    struct Cancelled {};
    class SocketError : public std::runtime_error {
    public:
        SocketError(int code, const QString& message)
            : std::runtime_error(message.toStdString()),
              code_(code),
              message_(message)
        {}
        int Code() const { return code_; }
        const QString& Message() const { return message_; }

    private:
        int code_;
        QString message_;
    };

    // InvalidProfile for an empty host or a port outside 1..65535.
    static void CheckEndpoint(const QString& host, int32_t port);
    // host ":" port, the host as stored: failures name the endpoint so.
    static QString Endpoint(const QString& host, int32_t port);

    // Looks the trimmed host up and connects to the first address that answers, with no-delay on.
    TcpConnection(const QString& host, int32_t port, SteadyClock::time_point deadline,
                  const Core::CancellationToken& token);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    void Write(const QByteArray& bytes, SteadyClock::time_point deadline, const Core::CancellationToken& token);
    // A job's bytes: the time-out runs from the last byte the printer took, so a printer that
    // reads slowly gets the whole job and one that takes nothing for that long fails. A cancel
    // ends the bytes at the first of the label ends (offsets into bytes, in order) at or after
    // what was written, so that no label is cut; with none after it, at once. A printer that
    // then takes nothing for the time-out is given up (Abort) and the part ends as cancelled;
    // a time-out or a broken connection aborts it too. While hold is set the bytes wait at the
    // first label end at or after what was written, and the time-out waits with them.
    void Send(const QByteArray& bytes, std::chrono::milliseconds timeout, const Core::CancellationToken& token,
              std::span<const qsizetype> labelEnds = {}, const std::atomic<bool>* hold = nullptr);
    // Bytes kept back from an earlier read first, else one read of at most size bytes;
    // an empty result means the printer closed the connection.
    QByteArray Read(qsizetype size, SteadyClock::time_point deadline, const Core::CancellationToken& token);
    // Gives bytes back, to be read first by the next Read.
    void Unread(const QByteArray& bytes) { pending_ = bytes + pending_; }
    // Ends a job: half-closes, then reads and drops what the printer sends until it closes its side.
    // A printer that keeps its side open, taking nothing for the time-out, has not shown it read
    // the job: a time-out, and the connection is aborted.
    void Finish(std::chrono::milliseconds timeout, const Core::CancellationToken& token);
    // Ends a job cut short: nothing more is written, what was lets go, and it returns once the
    // printer has read it all and closed its side, as Finish does. A printer that takes nothing
    // for the time-out is given up: the connection is aborted and Cancelled thrown.
    void Drain(std::chrono::milliseconds timeout);
    // Returns once the printer's side acknowledged every byte sent, without waiting for it to
    // close; a printer that takes nothing for the time-out is a time-out.
    void Flush(std::chrono::milliseconds timeout);
    // Half-closes and waits, at most that long, for the printer to close its side; false when it
    // kept it open. Nothing is aborted.
    bool AwaitClose(std::chrono::milliseconds within);
    // Nothing queued goes any more: the connection is reset when it closes, instead of handing the
    // printer what was still on its way. For a printer our side gives up on.
    void Abort();
    bool Aborted() const { return aborted_; }
    // The bytes of Send that left this computer: those the printer acknowledged. A connection
    // that fails empties its queue, so this counts no byte that was still in it. May be asked
    // from another thread while Send runs.
    int64_t Delivered() const;
    // The bytes of Send the socket took, acknowledged or not: the most the printer can have got.
    int64_t Handed() const { return sent_; }

    // Runs work, turning the connection's failures into PrintException for the endpoint: Timeout,
    // the socket's failure as the given kind with the system's message, or
    // OperationCanceledException for the caller's token.
    template <class F>
    static auto Guard(const QString& endpoint, F&& work, PrintError failed = PrintError::Unreachable)
        -> decltype(work());

private:
    [[noreturn]] static void Fail(const QString& endpoint, std::exception_ptr error, PrintError failed);
    int fd_ = -1;
    QByteArray pending_;
    // Written by the job's thread, read by Delivered from any thread.
    std::atomic<int64_t> sent_{0};
    std::atomic<bool> finishing_{false};
    std::atomic<bool> aborted_{false};
    int64_t ackedBefore_ = 0;  // the connection's own handshake
    mutable std::atomic<int64_t> delivered_{0};  // the most seen: the figure never falls
};

template <class F>
auto TcpConnection::Guard(const QString& endpoint, F&& work, PrintError failed) -> decltype(work())
{
    try {
        return work();
    } catch (const TimedOut&) {
        Fail(endpoint, std::current_exception(), failed);
    } catch (const Cancelled&) {
        Fail(endpoint, std::current_exception(), failed);
    } catch (const SocketError&) {
        Fail(endpoint, std::current_exception(), failed);
    }
}

}  // namespace TarelBarcode::Printing
