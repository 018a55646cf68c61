#include "printing/PrinterLink.h"

#include "printing/PrintException.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <memory>
#include <thread>

namespace TarelBarcode::Printing {

namespace {

void Wait(int fd, short events, SteadyClock::time_point deadline, const CancellationToken& token)
{
    switch (WaitFor(fd, events, deadline, token)) {
    case WaitResult::Ready: return;
    case WaitResult::TimedOut: throw PrinterLink::TimedOut{};
    case WaitResult::Cancelled: throw PrinterLink::Cancelled{};
    }
}

[[noreturn]] void ThrowErrno(int error)
{
    throw PrinterLink::SocketError(error, SystemMessage(error));
}

struct AddressList {
    addrinfo* list = nullptr;
    int status = 0;
    int savedErrno = 0;
    ~AddressList()
    {
        if (list) freeaddrinfo(list);
    }
};

// A name look-up can't be cancelled, so it runs on a thread of its own that may outlive the query.
std::shared_ptr<AddressList> Resolve(const QString& host, int32_t port, SteadyClock::time_point deadline,
                                     const CancellationToken& token)
{
    auto promise = std::make_shared<std::promise<std::shared_ptr<AddressList>>>();
    auto result = promise->get_future();
    std::thread([promise, name = host.toStdString(), service = std::to_string(port)] {
        auto found = std::make_shared<AddressList>();
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        found->status = getaddrinfo(name.c_str(), service.c_str(), &hints, &found->list);
        found->savedErrno = errno;
        promise->set_value(std::move(found));
    }).detach();
    for (;;) {
        if (result.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) break;
        if (token.IsCancellationRequested()) throw PrinterLink::Cancelled{};
        if (SteadyClock::now() >= deadline) throw PrinterLink::TimedOut{};
    }
    auto found = result.get();
    if (found->status != 0) {
        const QString message = found->status == EAI_SYSTEM ? SystemMessage(found->savedErrno)
                                                            : QString::fromLocal8Bit(gai_strerror(found->status));
        throw PrinterLink::SocketError(found->status, message);
    }
    return found;
}

}  // namespace

QString AsciiText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        text.append(c < 0x80 ? QChar(c) : QChar(u'?'));
    }
    return text;
}

PrinterLink::PrinterLink(const QString& host, int32_t port, SteadyClock::time_point deadline,
                         const CancellationToken& token)
{
    const auto addresses = Resolve(host.trimmed(), port, deadline, token);
    int lastError = EHOSTUNREACH;
    for (const addrinfo* a = addresses->list; a; a = a->ai_next) {
        const int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            lastError = errno;
            continue;
        }
        const int one = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(s, a->ai_addr, a->ai_addrlen) < 0) {
            if (errno != EINPROGRESS) {
                lastError = errno;
                close(s);
                continue;
            }
            try {
                Wait(s, POLLOUT, deadline, token);
            } catch (...) {
                close(s);
                throw;
            }
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                lastError = error;
                close(s);
                continue;
            }
        }
        fd_ = s;
        return;
    }
    ThrowErrno(lastError);
}

PrinterLink::~PrinterLink()
{
    if (fd_ >= 0) close(fd_);
}

void PrinterLink::Write(const QByteArray& bytes, SteadyClock::time_point deadline, const CancellationToken& token)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        Wait(fd_, POLLOUT, deadline, token);
        const ssize_t n = send(fd_, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            ThrowErrno(errno);
        }
        sent += n;
    }
}

QByteArray PrinterLink::Read(qsizetype size, SteadyClock::time_point deadline, const CancellationToken& token)
{
    if (!pending_.isEmpty()) {
        QByteArray head = pending_.left(size);
        pending_.remove(0, head.size());
        return head;
    }
    QByteArray buffer(size, Qt::Uninitialized);
    for (;;) {
        Wait(fd_, POLLIN, deadline, token);
        const ssize_t n = recv(fd_, buffer.data(), static_cast<size_t>(size), MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            ThrowErrno(errno);
        }
        buffer.truncate(n);
        return buffer;
    }
}

void PrinterLink::Fail(const QString& endpoint, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimedOut&) {
        throw PrintException(PrintError::Timeout, endpoint);
    } catch (const Cancelled&) {
        throw OperationCanceledException();
    } catch (const SocketError& e) {
        throw PrintException(PrintError::Unreachable, endpoint + DetailSeparator + e.Message(), error);
    }
}

}  // namespace TarelBarcode::Printing
