#pragma once

#include "printing/Cancellation.h"
#include "printing/PosixWait.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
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
    TcpConnection(const QString& host, int32_t port, SteadyClock::time_point deadline, const CancellationToken& token);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    void Write(const QByteArray& bytes, SteadyClock::time_point deadline, const CancellationToken& token);
    // Bytes kept back from an earlier read first, else one read of at most size bytes;
    // an empty result means the printer closed the connection.
    QByteArray Read(qsizetype size, SteadyClock::time_point deadline, const CancellationToken& token);
    // Gives bytes back, to be read first by the next Read.
    void Unread(const QByteArray& bytes) { pending_ = bytes + pending_; }
    // Ends a job: half-closes, then reads and drops what the printer sends until it closes its side.
    // A printer that keeps its side open until the deadline has not shown it read the job: a time-out.
    void Finish(SteadyClock::time_point deadline, const CancellationToken& token);

    // Runs work, turning the connection's failures into PrintException for the endpoint: Timeout,
    // Unreachable with the system's message, or OperationCanceledException for the caller's token.
    template <class F>
    static auto Guard(const QString& endpoint, F&& work) -> decltype(work());

private:
    [[noreturn]] static void Fail(const QString& endpoint, std::exception_ptr error);
    int fd_ = -1;
    QByteArray pending_;
};

template <class F>
auto TcpConnection::Guard(const QString& endpoint, F&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const TimedOut&) {
        Fail(endpoint, std::current_exception());
    } catch (const Cancelled&) {
        Fail(endpoint, std::current_exception());
    } catch (const SocketError&) {
        Fail(endpoint, std::current_exception());
    }
}

}  // namespace TarelBarcode::Printing
