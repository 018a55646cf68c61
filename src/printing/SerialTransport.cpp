#include "printing/SerialTransport.h"

#include "printing/AsciiText.h"
#include "printing/PosixWait.h"
#include "printing/PrinterThreadPool.h"

#include <QSerialPortInfo>

#include <fcntl.h>
#include <linux/major.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>

namespace TarelBarcode::Printing {

namespace {

using namespace std::chrono_literals;

struct Speed {
    int32_t rate;
    speed_t code;
};

constexpr Speed Speeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Closes the port on every way out. A send that fails drops what the port still holds first
// (PortWriter::Drop), so that close() can't wait for a line that never drains.
class Port {
public:
    explicit Port(int fd) : fd_(fd) {}
    ~Port()
    {
        if (fd_ < 0) return;
        ioctl(fd_, TIOCNXCL);
        close(fd_);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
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

// A pseudo-terminal keeps no output queue of its own: what was written to it is the other
// side's input already, and a flush would take it back from there.
bool IsPseudoTerminal(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned int kind = major(info.st_rdev);
    return kind == PTY_SLAVE_MAJOR
        || (kind >= UNIX98_PTY_SLAVE_MAJOR && kind < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT);
}

// What a port's writes counted: the bytes that left it, and those it took.
struct PortCounts {
    std::atomic<int64_t> Left{0};
    std::atomic<int64_t> Written{0};
};

// The bytes of one send on an open port and what of them left it: those written less what the
// terminal still holds in its output queue. The time-out runs from the last byte the line took,
// for the writing and the drain after it: a slow line gets the whole job, one held back by flow
// control ends in Timeout and never blocks the thread.
class PortWriter {
public:
    PortWriter(int fd, std::chrono::milliseconds timeout, const QString& port, PortCounts& counts,
               const SerialTransport::OutputQueue& queue)
        : fd_(fd),
          limit_(std::clamp<std::chrono::milliseconds>(timeout, 1000ms, 120000ms)),
          port_(port),
          counts_(counts),
          queue_(queue),
          deadline_(SteadyClock::now() + limit_)
    {
        Look();
    }

    // Writes the bytes. A cancel of the token ends them at the first of the label ends at or
    // after what was written, at once when there is none or nothing was written; false then.
    // While hold is set the bytes wait at such a label end, and the time-out with them.
    bool Write(const QByteArray& bytes, PrintError failed, const Core::CancellationToken& token = {},
               std::span<const qsizetype> labelEnds = {}, const std::atomic<bool>* hold = nullptr)
    {
        const Core::CancellationToken none;
        const Core::CancellationToken* watched = &token;
        qsizetype sent = 0, end = bytes.size();
        for (;;) {
            if (watched != &none && watched->IsCancellationRequested()) {
                end = CancelledEnd(labelEnds, sent, end);
                watched = &none;
            }
            if (sent >= end) break;
            const qsizetype to = hold && *hold && watched != &none ? HeldEnd(labelEnds, sent, end) : end;
            if (sent >= to) {
                while (*hold && WaitFor(-1, 0, SteadyClock::now() + 20ms, *watched) == WaitResult::TimedOut) {}
                Look();
                deadline_ = SteadyClock::now() + limit_;
                continue;
            }
            const ssize_t n = write(fd_, bytes.constData() + sent, static_cast<size_t>(to - sent));
            if (n > 0) {
                sent += n;
                written_ += n;
                counts_.Written = written_;
                deadline_ = SteadyClock::now() + limit_;
                Look();
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) throw PrintException(failed, Detail(errno));
            const auto slice = std::min(deadline_, SteadyClock::now() + 100ms);
            if (WaitFor(fd_, POLLOUT, slice, *watched) != WaitResult::Ready) {
                Look();
                if (SteadyClock::now() >= deadline_) throw PrintException(PrintError::Timeout, port_);
            }
        }
        return watched != &none;
    }
    // Returns once the line took all that was written; a queue that can't be read counts as drained.
    void Drain()
    {
        while (Look() > 0) {
            if (SteadyClock::now() >= deadline_) throw PrintException(PrintError::Timeout, port_);
            std::this_thread::sleep_for(10ms);
        }
    }
    // Gives the line up: what it still holds never goes, and what left is counted with the line
    // held still, so that no byte leaves between the count and the drop.
    void Drop()
    {
        if (IsPseudoTerminal(fd_)) {
            Look();
            return;
        }
        const bool held = tcflow(fd_, TCOOFF) == 0;
        Look();
        tcflush(fd_, TCOFLUSH);
        if (held) tcflow(fd_, TCOON);
    }
    QString Detail(int error) const { return port_ + DetailSeparator + SystemMessage(error); }

private:
    // The terminal's output queue; a shrinking one starts the time-out again.
    int Look()
    {
        const int queued = std::max(queue_(fd_), 0);
        if (queued < queued_) deadline_ = SteadyClock::now() + limit_;
        queued_ = queued;
        const int64_t left = std::max<int64_t>(written_ - queued, 0);
        if (left > counts_.Left.load()) counts_.Left = left;
        return queued;
    }

    int fd_;
    std::chrono::milliseconds limit_;
    QString port_;
    PortCounts& counts_;
    const SerialTransport::OutputQueue& queue_;
    SteadyClock::time_point deadline_;
    int64_t written_ = 0;
    int queued_ = 0;
};

}  // namespace

int SerialTransport::TerminalQueue(int fd)
{
    int queued = 0;
    return ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

QString SerialTransport::DevicePath(const QString& port)
{
    return port.startsWith(u'/') ? port : QStringLiteral("/dev/") + port;
}

bool SerialTransport::IsTransient(int error)
{
    switch (error) {
    case EACCES:
    case EBUSY:
    case EIO:
    case ENXIO:
    case ETIMEDOUT:
    case EHOSTUNREACH:
        return true;
    default:
        return false;
    }
}

bool SerialTransport::LineSettings(termios& t, const SerialSettings& s)
{
    const auto speed =
        std::find_if(std::begin(Speeds), std::end(Speeds), [&](const Speed& x) { return x.rate == s.BaudRate; });
    if (speed == std::end(Speeds)) return false;
    cfmakeraw(&t);
    cfsetispeed(&t, speed->code);
    cfsetospeed(&t, speed->code);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= s.DataBits == 7 ? CS7 : CS8;
    t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    switch (s.Parity) {
    case SerialParity::None:
        break;
    case SerialParity::Odd:
        t.c_cflag |= PARENB | PARODD;
        t.c_iflag |= INPCK;
        break;
    case SerialParity::Even:
        t.c_cflag |= PARENB;
        t.c_iflag |= INPCK;
        break;
    }
    if (s.StopBits == 2) t.c_cflag |= CSTOPB;
    switch (s.FlowControl) {
    case SerialFlowControl::None:
        break;
    case SerialFlowControl::Hardware:
        t.c_cflag |= CRTSCTS;
        break;
    case SerialFlowControl::XonXoff:
        t.c_iflag |= IXON | IXOFF;
        break;
    }
    t.c_cc[VSTART] = 17;  // DC1
    t.c_cc[VSTOP] = 19;  // DC3
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return true;
}

PrintException SerialTransport::Failed(PrintError kind, int error) const
{
    return PrintException(kind, settings_.Port + DetailSeparator + SystemMessage(error));
}

int SerialTransport::OpenPort(int access) const
{
    const QByteArray path = DevicePath(settings_.Port).toLocal8Bit();
    // Only a terminal device is a port: a wrong setting must not write a job into a file.
    struct stat info {};
    if (stat(path.constData(), &info) == 0 && !S_ISCHR(info.st_mode)) throw Failed(PrintError::InvalidProfile, ENOTTY);

    int fd = -1;
    int error = 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        fd = open(path.constData(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // No sharing: the lock keeps out other users of this program, TIOCEXCL everyone else
            // except the super-user.
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                ioctl(fd, TIOCEXCL);
                break;
            }
            error = errno == EWOULDBLOCK ? EBUSY : errno;
            close(fd);
            fd = -1;
        } else {
            error = errno;
        }
        if (attempt == 3 || !IsTransient(error)) break;
        std::this_thread::sleep_for(attempt == 1 ? 600ms : 1200ms);
    }
    if (fd < 0) {
        switch (error) {
        case ENOENT:
        case ENOTDIR:
            throw Failed(PrintError::PortNotFound, error);
        case EACCES:
        case EBUSY:
            throw Failed(PrintError::PortBusy, error);
        default:
            throw Failed(PrintError::Unreachable, error);
        }
    }

    Port port(fd);
    if (!isatty(fd)) throw Failed(PrintError::InvalidProfile, ENOTTY);
    termios t{};
    if (tcgetattr(fd, &t) != 0) throw Failed(PrintError::Unreachable, errno);
    if (!LineSettings(t, settings_)) throw Failed(PrintError::InvalidProfile, EINVAL);
    if (tcsetattr(fd, TCSANOW, &t) != 0) throw Failed(PrintError::InvalidProfile, errno);
    // DTR on, and RTS unless the handshake drives it; not every device has the lines.
    int lines = TIOCM_DTR | (settings_.FlowControl == SerialFlowControl::Hardware ? 0 : TIOCM_RTS);
    ioctl(fd, TIOCMBIS, &lines);
    return port.Release();
}

void SerialTransport::Send(const QByteArray& bytes, const Core::CancellationToken& token) const
{
    if (!settings_.IsValid()) throw PrintException(PrintError::InvalidProfile);
    token.ThrowIfCancellationRequested();
    Port port(OpenPort(O_WRONLY));
    PortCounts counts;
    PortWriter writer(port.Get(), timeout_, settings_.Port, counts, queue_);
    try {
        // The port opened: a write that fails now is a printer lost during the job.
        writer.Write(bytes, PrintError::ConnectionLost);
        writer.Drain();
    } catch (...) {
        writer.Drop();
        throw;
    }
}

// A job in parts on one port, opened by the first part and closed by Finish or Abandon.
class SerialStream : public IPrinterStream {
public:
    SerialStream(const SerialTransport& transport, Core::CancellationToken token)
        : transport_(transport),
          token_(std::move(token))
    {}
    ~SerialStream() override
    {
        if (writer_) writer_->Drop();
    }
    void Write(const QByteArray& bytes, const std::vector<qsizetype>& labelEnds, const std::atomic<bool>* hold) override
    {
        token_.ThrowIfCancellationRequested();
        if (ended_) throw std::logic_error("the stream has ended");
        if (!port_) {
            if (!transport_.Settings().IsValid()) throw PrintException(PrintError::InvalidProfile);
            port_.emplace(transport_.OpenPort(O_WRONLY));
            writer_.emplace(port_->Get(), transport_.Timeout(), transport_.Settings().Port, counts_, transport_.queue_);
        }
        bool whole = false;
        try {
            whole = writer_->Write(bytes, PrintError::ConnectionLost, token_, labelEnds, hold);
        } catch (const PrintException& e) {
            GiveUp();
            // A line that stopped taking bytes after a cancel ends the job as cancelled.
            if (e.Error() == PrintError::Timeout && token_.IsCancellationRequested())
                throw Core::OperationCanceledException();
            throw;
        }
        if (!whole) throw Core::OperationCanceledException();
    }
    void Finish() override
    {
        if (!port_) Write(QByteArray(), {}, nullptr);
        try {
            writer_->Drain();
        } catch (const PrintException&) {
            GiveUp();
            throw;
        }
        End();
    }
    void Abandon() override
    {
        if (!writer_) return;
        try {
            writer_->Drain();
        } catch (const PrintException&) {
            GiveUp();
            throw Core::OperationCanceledException();
        }
        End();
    }
    bool Aborted() const override { return aborted_; }
    int64_t Delivered() const override { return counts_.Left; }
    int64_t Handed() const override { return counts_.Written; }

private:
    void GiveUp()
    {
        writer_->Drop();
        aborted_ = true;
        End();
    }
    void End()
    {
        writer_.reset();
        port_.reset();
        ended_ = true;
    }

    const SerialTransport& transport_;
    Core::CancellationToken token_;
    std::optional<Port> port_;
    std::optional<PortWriter> writer_;
    PortCounts counts_;
    std::atomic<bool> aborted_{false};
    bool ended_ = false;
};

std::unique_ptr<IPrinterStream> SerialTransport::Open(const Core::CancellationToken& token)
{
    return std::make_unique<SerialStream>(*this, token);
}

QString SerialTransport::Exchange(const QByteArray& request, const std::function<bool(const QString&)>& isComplete,
                                  const Core::CancellationToken& token) const
{
    Port port(OpenPort(O_RDWR));
    PortCounts counts;
    PortWriter writer(port.Get(), timeout_, settings_.Port, counts, queue_);
    try {
        writer.Write(request, PrintError::Unreachable);
        writer.Drain();
    } catch (...) {
        writer.Drop();
        throw;
    }
    const auto deadline = SteadyClock::now() + timeout_;
    QString text = QStringLiteral("");  // silence is an empty answer, not a missing one
    char buffer[256];
    while (SteadyClock::now() < deadline && !token.IsCancellationRequested() && !isComplete(text)) {
        // A read gives up after about 200 ms, so the test and the deadline are looked at often.
        const auto slice = std::min(deadline, SteadyClock::now() + 200ms);
        if (WaitFor(port.Get(), POLLIN, slice, token) != WaitResult::Ready) continue;
        const ssize_t n = read(port.Get(), buffer, sizeof buffer);
        if (n > 0) {
            text += AsciiText(QByteArrayView(buffer, n));
        } else if (n == 0) {
            std::this_thread::sleep_for(50ms);  // hung up: nothing more will come, wait out the time
        } else if (errno != EAGAIN && errno != EINTR) {
            throw Failed(PrintError::Unreachable, errno);
        }
    }
    token.ThrowIfCancellationRequested();
    return text;
}

QFuture<void> SerialTransport::SendAsync(QByteArrayView bytes, Core::CancellationToken token)
{
    return SendOnPrinterPool(*this, bytes, token);
}

QFuture<QString> SerialTransport::ExchangeAsync(QByteArrayView request, std::function<bool(const QString&)> isComplete,
                                                Core::CancellationToken token)
{
    if (request.isNull()) throw std::invalid_argument("request");
    if (!isComplete) throw std::invalid_argument("isComplete");
    return QtConcurrent::run(PrinterThreadPool(),
                             [self = *this, data = request.toByteArray(), isComplete = std::move(isComplete), token] {
                                 if (!self.settings_.IsValid()) throw PrintException(PrintError::InvalidProfile);
                                 token.ThrowIfCancellationRequested();
                                 return self.Exchange(data, isComplete, token);
                             });
}

QStringList SerialTransport::OrderPorts(const QStringList& names)
{
    QStringList ports;
    for (const auto& name : names) {
        if (!ports.contains(name, Qt::CaseInsensitive)) ports.append(name);
    }
    std::stable_sort(ports.begin(), ports.end(), [](const QString& a, const QString& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return ports;
}

QStringList SerialTransport::ListPorts()
{
    try {
        QStringList names;
        for (const auto& info : QSerialPortInfo::availablePorts()) names.append(info.systemLocation());
        return OrderPorts(names);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace TarelBarcode::Printing
