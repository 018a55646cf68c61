#include "printing/TcpConnection.h"

#include "printing/PrintException.h"
#include "printing/PrinterTransport.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace TarelBarcode::Printing {

namespace {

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

[[noreturn]] void ThrowErrno(int error)
{
    throw TcpConnection::SocketError(error, SystemMessage(error));
}

void Wait(int fd, short events, SteadyClock::time_point deadline, const Core::CancellationToken& token)
{
    switch (WaitFor(fd, events, deadline, token)) {
    case WaitResult::Ready:
        return;
    case WaitResult::TimedOut:
        throw TcpConnection::TimedOut{};
    case WaitResult::Cancelled:
        throw TcpConnection::Cancelled{};
    }
}

// Bytes the socket holds that the printer has not acknowledged, sent or not.
int64_t Unacknowledged(int fd)
{
    int queued = 0;
    if (ioctl(fd, SIOCOUTQ, &queued) != 0) return 0;
    return std::max(queued, 0);
}

// Bytes the printer acknowledged on the connection, its handshake included; -1 when unknown.
// Unlike the queue, which a reset empties, the figure stays as it was once the connection failed.
int64_t Acknowledged(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0
        || length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
        return -1;
    return static_cast<int64_t>(info.tcpi_bytes_acked);
}

// Job connections keep a small queue of their own: what a cancel lets go after the last label
// is little, and a slow printer's bytes wait in its buffers, not in ours.
constexpr int SendQueue = 64 * 1024;

// The time-out of a job: it starts again whenever the printer takes bytes, which the count of
// bytes it acknowledged shows even while the socket has no room for more. A slow reader takes
// them in bursts, whenever its window opens, seconds apart on a link with large segments: only
// a printer that took nothing for the whole time-out has stopped, also after a cancel.
class Progress {
public:
    Progress(int fd, std::chrono::milliseconds timeout)
        : fd_(fd),
          timeout_(timeout),
          took_(SteadyClock::now()),
          queued_(Unacknowledged(fd)),
          acknowledged_(Acknowledged(fd))
    {}
    // Waits for the events; a printer that took nothing for the whole time-out is a time-out.
    void Wait(short events, const Core::CancellationToken& token)
    {
        for (;;) {
            const auto slice = std::min(took_ + timeout_, SteadyClock::now() + std::chrono::milliseconds(100));
            const WaitResult result = WaitFor(fd_, events, slice, token);
            Look();
            switch (result) {
            case WaitResult::Ready:
                return;
            case WaitResult::Cancelled:
                throw TcpConnection::Cancelled{};
            case WaitResult::TimedOut:
                break;
            }
            if (SteadyClock::now() >= took_ + timeout_) throw TcpConnection::TimedOut{};
        }
    }
    void Queued(int64_t bytes) { queued_ += bytes; }
    // Waits while held, until a cancel; a printer is not timed while the job holds itself back.
    void Hold(const std::atomic<bool>& hold, const Core::CancellationToken& token)
    {
        while (hold
               && WaitFor(-1, 0, SteadyClock::now() + std::chrono::milliseconds(20), token) == WaitResult::TimedOut) {}
        Look();
        took_ = SteadyClock::now();
    }

private:
    void Look()
    {
        const int64_t queued = Unacknowledged(fd_);
        const int64_t acknowledged = Acknowledged(fd_);
        // Without the count the shrinking queue tells it.
        if (acknowledged >= 0 ? acknowledged > acknowledged_ : queued < queued_) took_ = SteadyClock::now();
        queued_ = queued;
        acknowledged_ = acknowledged;
    }

    int fd_;
    std::chrono::milliseconds timeout_;
    SteadyClock::time_point took_;
    int64_t queued_;
    int64_t acknowledged_;
};

// Name look-ups can't be cancelled, so one runs on a thread of its own that may outlive the
// call; the call stops waiting for it at the deadline or at the token. The eventfd wakes the wait.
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
                                const Core::CancellationToken& token)
{
    auto lookup = std::make_shared<Lookup>();
    if (lookup->fd < 0) ThrowErrno(errno);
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
    if (!lookup->done) throw TcpConnection::TimedOut{};
    if (lookup->status != 0) {
        const QString message = lookup->status == EAI_SYSTEM ? SystemMessage(lookup->savedErrno)
                                                             : QString::fromLocal8Bit(gai_strerror(lookup->status));
        throw TcpConnection::SocketError(lookup->status, message);
    }
    return lookup;
}

int Connect(const addrinfo* list, SteadyClock::time_point deadline, const Core::CancellationToken& token)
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
    ThrowErrno(lastError);
}

}  // namespace

void TcpConnection::CheckEndpoint(const QString& host, int32_t port)
{
    if (host.trimmed().isEmpty() || port < 1 || port > 65535) throw PrintException(PrintError::InvalidProfile);
}

QString TcpConnection::Endpoint(const QString& host, int32_t port)
{
    return host + u':' + QString::number(port);
}

TcpConnection::TcpConnection(const QString& host, int32_t port, SteadyClock::time_point deadline,
                             const Core::CancellationToken& token)
{
    const auto lookup = Resolve(host.trimmed().toStdString(), std::to_string(port), deadline, token);
    fd_ = Connect(lookup->result, deadline, token);
    setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &SendQueue, sizeof SendQueue);
    ackedBefore_ = std::max<int64_t>(Acknowledged(fd_), 0);
}

TcpConnection::~TcpConnection()
{
    if (fd_ >= 0) close(fd_);
}

void TcpConnection::Write(const QByteArray& bytes, SteadyClock::time_point deadline,
                          const Core::CancellationToken& token)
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

void TcpConnection::Send(const QByteArray& bytes, std::chrono::milliseconds timeout,
                         const Core::CancellationToken& token, std::span<const qsizetype> labelEnds,
                         const std::atomic<bool>* hold)
{
    Progress progress(fd_, timeout);
    const Core::CancellationToken uncancelled;
    const Core::CancellationToken* watched = &token;
    qsizetype sent = 0, end = bytes.size();
    try {
        for (;;) {
            if (watched->IsCancellationRequested()) {
                end = CancelledEnd(labelEnds, sent, end);
                watched = &uncancelled;
            }
            if (sent >= end) break;
            // As much as the socket takes in one call, up to where a hold stops it.
            const qsizetype to = hold && *hold && watched != &uncancelled ? HeldEnd(labelEnds, sent, end) : end;
            if (sent >= to) {
                progress.Hold(*hold, *watched);
                continue;
            }
            const ssize_t n =
                send(fd_, bytes.constData() + sent, static_cast<size_t>(to - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += n;
                sent_ += n;
                progress.Queued(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) ThrowErrno(errno);
            try {
                progress.Wait(POLLOUT, *watched);
            } catch (const Cancelled&) {
                // Seen at the top of the loop.
            }
        }
    } catch (const TimedOut&) {
        Abort();
        // A printer that stopped taking bytes after a cancel ends the job as cancelled.
        if (watched == &uncancelled) throw Cancelled{};
        throw;
    } catch (const SocketError&) {
        Abort();
        throw;
    }
    if (watched == &uncancelled) throw Cancelled{};
}

void TcpConnection::Drain(std::chrono::milliseconds timeout)
{
    // Given up on already: nothing more reaches the printer.
    if (aborted_) return;
    Progress progress(fd_, timeout);
    if (shutdown(fd_, SHUT_WR) < 0) return;  // already broken: its queue is gone
    finishing_ = true;
    const Core::CancellationToken uncancelled;
    char buffer[4096];
    try {
        for (;;) {
            progress.Wait(POLLIN, uncancelled);
            const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return;
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return;  // broken: nothing more reaches the printer
            }
        }
    } catch (const TimedOut&) {
        Abort();
        throw Cancelled{};
    }
}

void TcpConnection::Flush(std::chrono::milliseconds timeout)
{
    auto deadline = SteadyClock::now() + timeout;
    int64_t queued = Unacknowledged(fd_);
    while (queued > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int64_t now = Unacknowledged(fd_);
        if (now < queued) deadline = SteadyClock::now() + timeout;
        queued = now;
        if (SteadyClock::now() >= deadline) throw TimedOut{};
    }
}

bool TcpConnection::AwaitClose(std::chrono::milliseconds within)
{
    if (shutdown(fd_, SHUT_WR) < 0) return false;
    finishing_ = true;
    const auto deadline = SteadyClock::now() + within;
    const Core::CancellationToken uncancelled;
    char buffer[4096];
    for (;;) {
        if (WaitFor(fd_, POLLIN, deadline, uncancelled) != WaitResult::Ready) return false;
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    }
}

void TcpConnection::Abort()
{
    // A close with a zero linger resets the connection and drops the queue.
    const linger reset{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    aborted_ = true;
}

int64_t TcpConnection::Delivered() const
{
    // Sent before the acknowledgement: asked while Send runs, a send between the two can't count.
    // The end-of-stream mark is acknowledged too, hence the cap.
    const int64_t sent = sent_;
    int64_t acknowledged = Acknowledged(fd_);
    if (acknowledged < 0) {
        // Without the figure the queue tells it, while the connection holds.
        int queued = 0;
        if (ioctl(fd_, SIOCOUTQ, &queued) == 0)
            acknowledged = ackedBefore_ + sent - std::max<int64_t>(queued - (finishing_ ? 1 : 0), 0);
    }
    int64_t known = delivered_;
    if (acknowledged >= 0) {
        const int64_t now = std::clamp<int64_t>(acknowledged - ackedBefore_, 0, sent);
        while (now > known && !delivered_.compare_exchange_weak(known, now)) {}
        known = std::max(known, now);
    }
    return known;
}

QByteArray TcpConnection::Read(qsizetype size, SteadyClock::time_point deadline, const Core::CancellationToken& token)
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

// Closing with unread data would reset the connection and could lose the end of the job at the
// printer, hence the reading after the half-close.
void TcpConnection::Finish(std::chrono::milliseconds timeout, const Core::CancellationToken& token)
{
    Progress progress(fd_, timeout);
    if (shutdown(fd_, SHUT_WR) < 0) ThrowErrno(errno);
    finishing_ = true;
    const Core::CancellationToken uncancelled;
    const Core::CancellationToken* watched = &token;
    char buffer[4096];
    try {
        for (;;) {
            // A printer closes once it has read the job to its end; one that holds the connection
            // without reading may have the bytes in its buffers but never took them. A cancel now
            // lets what went be read, unless the printer takes nothing.
            try {
                progress.Wait(POLLIN, *watched);
            } catch (const Cancelled&) {
                watched = &uncancelled;
                continue;
            }
            const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                ThrowErrno(errno);
            }
        }
    } catch (const TimedOut&) {
        Abort();
        if (watched == &uncancelled) throw Cancelled{};
        throw;
    } catch (const SocketError&) {
        Abort();
        throw;
    }
    if (watched == &uncancelled) throw Cancelled{};
}

void TcpConnection::Fail(const QString& endpoint, std::exception_ptr error, PrintError failed)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimedOut&) {
        throw PrintException(PrintError::Timeout, endpoint);
    } catch (const Cancelled&) {
        throw Core::OperationCanceledException();
    } catch (const SocketError& e) {
        throw PrintException(failed, endpoint + DetailSeparator + e.Message(), error);
    }
}

}  // namespace TarelBarcode::Printing
