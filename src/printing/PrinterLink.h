#pragma once

#include "printing/Cancellation.h"
#include "printing/PosixWait.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace TarelBarcode::Printing {

// One TCP connection to a printer for a question and its answer: opened, used and closed within
// one query. Waits end at a deadline or at the caller's token; failures are mapped to
// PrintException by the caller through Guard.
class PrinterLink {
public:
    struct TimedOut {};
    struct Cancelled {};
    class SocketError : public std::runtime_error {
    public:
        SocketError(int code, const QString& message)
            : std::runtime_error(message.toStdString()), code_(code), message_(message)
        {
        }
        int Code() const { return code_; }
        const QString& Message() const { return message_; }

    private:
        int code_;
        QString message_;
    };

    // Connects with no-delay on to the trimmed host.
    PrinterLink(const QString& host, int32_t port, SteadyClock::time_point deadline, const CancellationToken& token);
    ~PrinterLink();
    PrinterLink(const PrinterLink&) = delete;
    PrinterLink& operator=(const PrinterLink&) = delete;

    void Write(const QByteArray& bytes, SteadyClock::time_point deadline, const CancellationToken& token);
    // Bytes kept back from an earlier read first, else one read of at most size bytes;
    // an empty result means the printer closed the connection.
    QByteArray Read(qsizetype size, SteadyClock::time_point deadline, const CancellationToken& token);
    // Gives bytes back, to be read first by the next Read.
    void Unread(const QByteArray& bytes) { pending_ = bytes + pending_; }

    // Runs work, turning the link's failures into PrintException for the endpoint host ":" port:
    // Timeout, Unreachable with the system's message, or a cancellation of the caller.
    template <class F>
    static auto Guard(const QString& endpoint, F&& work) -> decltype(work());

private:
    [[noreturn]] static void Fail(const QString& endpoint, std::exception_ptr error);
    int fd_ = -1;
    QByteArray pending_;
};

template <class F>
auto PrinterLink::Guard(const QString& endpoint, F&& work) -> decltype(work())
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

// Bytes as ASCII text; bytes above 127 become "?".
QString AsciiText(const QByteArray& bytes);

}  // namespace TarelBarcode::Printing
