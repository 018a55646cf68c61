#pragma once

// A raw network printer on 127.0.0.1 with a free port chosen by the system: it records every
// connection's bytes until the sender closes, then closes its side. Its options make the printers
// a job can meet: one that reads slowly, resets after so many bytes, closes or resets as soon as
// it accepts, or accepts and never reads.

#include "printing/PrinterProfile.h"

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace TarelBarcode::Testing {

class LoopbackPrinter {
public:
    struct Options {
        bool neverRead = false;  // accept and hold the connection without reading a byte
        QByteArray answer{};  // sent as soon as a connection is accepted
        std::chrono::milliseconds delayBeforeReading{0};
        int receiveBuffer = 0;  // SO_RCVBUF of accepted connections; 0 keeps the system's
        bool discard = false;  // read every byte but keep none, so a long job costs no memory
        // Resets the connection once that many bytes came; 0 never does. What its side took in by
        // then and never read is recorded too: the sender saw it acknowledged, and it is lost.
        qsizetype dropAfter = 0;
        // Stops reading at dropAfter and waits this long before the reset, so that the sender's
        // buffers fill with bytes that will never arrive.
        std::chrono::milliseconds holdBeforeDrop{0};
        // Stops reading at dropAfter and resets as soon as more bytes came in: a side that reads
        // nothing delays its acknowledgements, so the sender may never see the last of them
        // acknowledged, as with a printer that fails in the middle of a fast job.
        bool dropAtOnce = false;
        int readRate = 0;  // bytes a second, read in twentieths; 0 reads as fast as they come
        // Ends each connection as soon as it is accepted, unread, with a reset or a close; the
        // job recorded is what its system took in by then.
        bool closeAtOnce = false;
        bool resetAtOnce = false;
        // Stops reading once that many bytes came and reads on after the pause; 0 never does.
        qsizetype pauseAfter = 0;
        std::chrono::milliseconds pauseFor{0};
        // Each connection is read on a thread of its own, as a printer with several links open.
        bool concurrent = false;
        // Holds the links of host commands (bytes that begin with '~') open after their sender
        // closed, as a printer that never answers them; jobs end as usual. With concurrent.
        bool holdCommandsOpen = false;
    };

    // One connection's bytes and when they came: its first byte and its end.
    struct Received {
        QByteArray bytes;
        std::chrono::steady_clock::time_point firstByte{};
        std::chrono::steady_clock::time_point ended{};
    };

    LoopbackPrinter() : LoopbackPrinter(Options{}) {}
    explicit LoopbackPrinter(Options options) : options_(std::move(options))
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (options_.receiveBuffer > 0)
            setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &options_.receiveBuffer, sizeof options_.receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackPrinter()
    {
        stop_ = true;
        thread_.join();
        for (std::thread& reader : readers_) reader.join();
        close(listener_);
        for (int fd : held_) close(fd);
    }
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    int Port() const { return port_; }

    // The bytes of the next connection that ended, or nothing when none ended in time.
    std::optional<QByteArray> NextJob(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::optional<Received> next = NextReceived(limit);
        if (!next) return std::nullopt;
        return next->bytes;
    }
    // The same with its times.
    std::optional<Received> NextReceived(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, limit, [this] { return !jobs_.empty(); })) return std::nullopt;
        Received job = jobs_.front();
        jobs_.erase(jobs_.begin());
        return job;
    }
    // What each connection from now on is sent as it is accepted (Options::answer).
    void SetAnswer(const QByteArray& answer)
    {
        std::lock_guard lock(mutex_);
        options_.answer = answer;
    }
    int Connections() const { return connections_; }
    // The bytes taken so far by the latest connection whose bytes hold mark, also once it has
    // ended: a job's, told by what only a job holds from the host commands read beside it. None
    // of a printer that discards.
    QByteArray ReadingWith(QByteArrayView mark) const
    {
        std::lock_guard lock(mutex_);
        for (auto it = readings_.rbegin(); it != readings_.rend(); ++it)
            if (it->contains(mark)) return *it;
        return {};
    }
    // Whether a connection is in its pause (Options::pauseAfter) now.
    bool Pausing() const { return pausing_; }
    // The bytes a printer that never reads holds in its system's buffers, taken in and unread.
    QByteArray HeldUnread() const
    {
        std::lock_guard lock(mutex_);
        QByteArray held;
        for (int fd : held_) {
            int unread = 0;
            if (ioctl(fd, FIONREAD, &unread) != 0 || unread <= 0) continue;
            QByteArray bytes(unread, Qt::Uninitialized);
            const ssize_t peeked = recv(fd, bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
            if (peeked > 0) held += bytes.left(peeked);
        }
        return held;
    }

    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort()
    {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        close(s);
        return ntohs(address.sin_port);
    }

private:
    void Run()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            const QByteArray answer = [this] {
                std::lock_guard lock(mutex_);
                return options_.answer;
            }();
            if (!answer.isEmpty()) send(fd, answer.constData(), answer.size(), MSG_NOSIGNAL);
            if (options_.closeAtOnce || options_.resetAtOnce) {
                // Bytes that came before the close were taken in and acknowledged by the system:
                // recorded, as for a reset, once no more come.
                int unread = 0;
                for (int before = -1; unread != before;) {
                    before = unread;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    if (ioctl(fd, FIONREAD, &unread) != 0) unread = 0;
                }
                QByteArray held(unread, Qt::Uninitialized);
                const ssize_t peeked = unread > 0 ? recv(fd, held.data(), held.size(), MSG_PEEK | MSG_DONTWAIT) : 0;
                held.truncate(std::max<ssize_t>(peeked, 0));
                if (options_.resetAtOnce) {
                    const linger abort{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                }
                close(fd);
                const auto now = std::chrono::steady_clock::now();
                std::lock_guard lock(mutex_);
                jobs_.push_back({held, now, now});
                changed_.notify_all();
                continue;
            }
            if (options_.neverRead) {
                std::lock_guard lock(mutex_);
                held_.push_back(fd);
                continue;
            }
            if (options_.concurrent)
                readers_.emplace_back([this, fd] { Receive(fd); });
            else
                Receive(fd);
        }
    }

    void Receive(int fd)
    {
        std::this_thread::sleep_for(options_.delayBeforeReading);
        QByteArray job;
        std::chrono::steady_clock::time_point firstByte{};
        qsizetype received = 0;
        size_t place = 0;  // this connection's among those read
        bool paused = false;
        char buffer[65536];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) == 0) {
                if (stop_) break;
                continue;
            }
            size_t size = sizeof buffer;
            if (options_.readRate > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                size = std::min<size_t>(size, std::max(options_.readRate / 20, 1));
            }
            if (options_.dropAfter > 0) size = std::min<size_t>(size, options_.dropAfter - received);
            if (options_.pauseAfter > 0 && !paused) size = std::min<size_t>(size, options_.pauseAfter - received);
            const ssize_t n = recv(fd, buffer, size, 0);
            if (n <= 0) {
                if (n < 0) job.append("<reset>");
                if (n == 0 && options_.holdCommandsOpen && job.startsWith('~')) {
                    // The sender closed its side; this one stays open until the printer goes.
                    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                break;
            }
            if (!options_.discard) {
                job.append(buffer, n);
                std::lock_guard lock(mutex_);
                if (received == 0) {
                    place = readings_.size();
                    readings_.emplace_back();
                }
                readings_[place].append(buffer, n);
            }
            if (received == 0) firstByte = std::chrono::steady_clock::now();
            received += n;
            if (options_.pauseAfter > 0 && !paused && received >= options_.pauseAfter) {
                paused = true;
                pausing_ = true;
                // A printer that goes away ends its pause, so a long one costs a test no time.
                const auto until = std::chrono::steady_clock::now() + options_.pauseFor;
                while (!stop_ && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                pausing_ = false;
            }
            // What the system took in and this side never read is the printer's too: it is kept,
            // then the connection is reset rather than closed, so the sender's next write fails.
            const auto resetHolding = [&](int unread) {
                if (!options_.discard && unread > 0) {
                    QByteArray rest(unread, Qt::Uninitialized);
                    const ssize_t peeked = recv(fd, rest.data(), rest.size(), MSG_PEEK | MSG_DONTWAIT);
                    if (peeked > 0) job.append(rest.left(peeked));
                }
                const linger abort{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                job.append("<dropped>");
            };
            if (options_.dropAfter > 0 && received >= options_.dropAfter && options_.dropAtOnce) {
                int before = 0, unread = 0;
                if (ioctl(fd, FIONREAD, &before) != 0) before = 0;
                // A sender whose window closed sends nothing more: the reset comes well within its time-out.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                for (unread = before; unread <= before && std::chrono::steady_clock::now() < until;) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    if (ioctl(fd, FIONREAD, &unread) != 0) unread = 0;
                }
                resetHolding(unread);
                break;
            }
            if (options_.dropAfter > 0 && received >= options_.dropAfter) {
                std::this_thread::sleep_for(options_.holdBeforeDrop);
                // Peeked, not read: reading would make room for more before the reset. Bytes still
                // arriving are taken in and acknowledged too, so the count waits until none come.
                int unread = 0;
                for (int before = -1, rounds = 0; unread != before && rounds < 40; ++rounds) {
                    before = unread;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    if (ioctl(fd, FIONREAD, &unread) != 0) unread = 0;
                }
                resetHolding(unread);
                break;
            }
        }
        close(fd);
        const auto ended = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        jobs_.push_back({job, firstByte, ended});
        changed_.notify_all();
    }

    Options options_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> pausing_{false};
    std::vector<int> held_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Received> jobs_;
    std::vector<QByteArray> readings_;  // each connection's bytes so far, in the order their first came
    std::vector<std::thread> readers_;  // only the accepting thread adds to them
    std::thread thread_;
};

// A network profile aimed at a port on 127.0.0.1; every other field keeps its default.
inline Printing::PrinterProfile LoopbackProfile(const QString& name, int port, const QString& language,
                                                int32_t timeoutSeconds = Printing::PrinterProfile().TimeoutSeconds)
{
    Printing::PrinterProfile profile;
    profile.Name = name;
    profile.LanguageId = language;
    profile.Host = QStringLiteral("127.0.0.1");
    profile.Port = port;
    profile.TimeoutSeconds = timeoutSeconds;
    return profile;
}

}  // namespace TarelBarcode::Testing
