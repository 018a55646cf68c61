#include "printing/TcpTransport.h"

#include "printing/PosixWait.h"
#include "printing/PrintException.h"

#include <QtConcurrent/QtConcurrentRun>

#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

namespace TarelBarcode::Printing {

namespace {

class SocketError : public std::system_error {
public:
    using std::system_error::system_error;
};

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

struct Cancelled {};
struct TimedOut {};

void Wait(int fd, short events, SteadyClock::time_point deadline, const CancellationToken& token)
{
    switch (WaitFor(fd, events, deadline, token)) {
    case WaitResult::Ready: return;
    case WaitResult::TimedOut: throw TimedOut{};
    case WaitResult::Cancelled: throw Cancelled{};
    }
}

// Name look-ups can't be cancelled, so one runs on a thread of its own that may outlive the
// send; the send stops waiting for it at the deadline.
struct Lookup {
    std::mutex mutex;
    addrinfo* result = nullptr;
    int status = 0;
    int savedErrno = 0;
    bool done = false;
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Lookup()
    {
        if (result) freeaddrinfo(result);
        if (fd >= 0) close(fd);
    }
};

std::shared_ptr<Lookup> Resolve(const std::string& host, const std::string& port, SteadyClock::time_point deadline,
                                const CancellationToken& token)
{
    auto lookup = std::make_shared<Lookup>();
    if (lookup->fd < 0) throw SocketError(errno, std::generic_category());
    std::thread([lookup, host, port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
        const int savedErrno = errno;
        std::lock_guard lock(lookup->mutex);
        lookup->result = result;
        lookup->status = status;
        lookup->savedErrno = savedErrno;
        lookup->done = true;
        const uint64_t one = 1;
        [[maybe_unused]] auto n = write(lookup->fd, &one, sizeof one);
    }).detach();
    Wait(lookup->fd, POLLIN, deadline, token);
    std::lock_guard lock(lookup->mutex);
    if (!lookup->done) throw TimedOut{};
    return lookup;
}

int Connect(const addrinfo* list, SteadyClock::time_point deadline, const CancellationToken& token)
{
    int lastError = EHOSTUNREACH;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        Descriptor s(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (s.Get() < 0) {
            lastError = errno;
            continue;
        }
        const int one = 1;
        setsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(s.Get(), a->ai_addr, a->ai_addrlen) < 0) {
            if (errno != EINPROGRESS) {
                lastError = errno;
                continue;
            }
            Wait(s.Get(), POLLOUT, deadline, token);
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                lastError = error;
                continue;
            }
        }
        return s.Release();
    }
    throw SocketError(lastError, std::generic_category());
}

void WriteAll(int fd, const QByteArray& bytes, SteadyClock::time_point deadline, const CancellationToken& token)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        Wait(fd, POLLOUT, deadline, token);
        const ssize_t n = send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            throw SocketError(errno, std::generic_category());
        }
        sent += n;
    }
}

// After the half-close, reads and drops what the printer sends until it closes its side: closing
// with unread data would reset the connection and could lose the end of the job at the printer.
void Drain(int fd, SteadyClock::time_point deadline, const CancellationToken& token)
{
    char buffer[4096];
    for (;;) {
        switch (WaitFor(fd, POLLIN, deadline, token)) {
        case WaitResult::Cancelled: throw Cancelled{};
        case WaitResult::TimedOut: {
            // The printer keeps its side open: fine once it has acknowledged every byte.
            while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
            }
            int unacknowledged = 0;
            if (ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0) throw TimedOut{};
            return;
        }
        case WaitResult::Ready: break;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            throw SocketError(errno, std::generic_category());
        }
    }
}

}  // namespace

void TcpTransport::Send(const QByteArray& bytes, const CancellationToken& token) const
{
    if (host_.trimmed().isEmpty() || port_ < 1 || port_ > 65535) throw PrintException(PrintError::InvalidProfile);
    const QString endpoint = host_ + u':' + QString::number(port_);
    const auto deadline = SteadyClock::now() + timeout_;
    try {
        const auto lookup = Resolve(host_.trimmed().toStdString(), std::to_string(port_), deadline, token);
        if (lookup->status != 0) {
            const QString message = lookup->status == EAI_SYSTEM ? SystemMessage(lookup->savedErrno)
                                                                 : QString::fromLocal8Bit(gai_strerror(lookup->status));
            throw PrintException(PrintError::Unreachable, endpoint + DetailSeparator + message,
                                 std::make_exception_ptr(std::runtime_error(message.toStdString())));
        }
        Descriptor s(Connect(lookup->result, deadline, token));
        WriteAll(s.Get(), bytes, deadline, token);
        if (shutdown(s.Get(), SHUT_WR) < 0) throw SocketError(errno, std::generic_category());
        Drain(s.Get(), deadline, token);
    } catch (const TimedOut&) {
        throw PrintException(PrintError::Timeout, endpoint);
    } catch (const Cancelled&) {
        throw OperationCanceledException();
    } catch (const SocketError& e) {
        throw PrintException(PrintError::Unreachable, endpoint + DetailSeparator + SystemMessage(e.code().value()),
                             std::current_exception());
    }
}

QFuture<void> TcpTransport::SendAsync(QByteArrayView bytes, CancellationToken token)
{
    return QtConcurrent::run([self = *this, data = bytes.toByteArray(), token] {
        token.ThrowIfCancellationRequested();
        self.Send(data, token);
    });
}

}  // namespace TarelBarcode::Printing
