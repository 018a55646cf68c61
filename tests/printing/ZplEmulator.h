#pragma once

// A ZPL printer on 127.0.0.1 or on one end of a pty pair: answers the host status request with
// scripted replies, "getvar" queries from a table, and records everything else it receives.

#include "support/ZplHostStatus.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TarelBarcode::Testing {

class ZplEmulator {
public:
    struct Reply {
        QList<QByteArray> chunks;  // written one after another
        std::chrono::milliseconds pause{0};  // before each chunk
        bool close = false;  // hang up after the last chunk
    };

    // A TCP printer on a free port.
    ZplEmulator()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        threads_.emplace_back([this] { Accept(); });
    }
    // A serial printer on the given pty device.
    explicit ZplEmulator(const std::string& device)
    {
        const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) threads_.emplace_back([this, fd] { Serve(fd, false); });
    }
    ~ZplEmulator()
    {
        stop_ = true;
        for (auto& t : threads_) t.join();
        if (listener_ >= 0) close(listener_);
    }
    ZplEmulator(const ZplEmulator&) = delete;
    ZplEmulator& operator=(const ZplEmulator&) = delete;

    int Port() const { return port_; }

    // Replies to the host status requests in turn; the last one is repeated. None: silence.
    void Script(std::vector<Reply> replies)
    {
        std::lock_guard lock(mutex_);
        script_ = std::move(replies);
        next_ = 0;
    }
    void Variable(const QByteArray& name, Reply reply)
    {
        std::lock_guard lock(mutex_);
        variables_[name] = std::move(reply);
    }

    // What happened, in order: "~HS" when a request arrived, "answered" as its reply completes,
    // "getvar NAME" and any other command line as received.
    std::vector<std::string> Events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool WaitForEvent(const std::string& event, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (const auto& e : events_)
                if (e == event) return true;
            return false;
        });
    }

private:
    void Note(std::string event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }

    void Accept()
    {
        std::vector<std::thread> connections;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) connections.emplace_back([this, fd] { Serve(fd, true); });
        }
        for (auto& t : connections) t.join();
    }

    // Returns false when the reply hung up. `beforeLast` runs just before the last chunk goes
    // out, so whatever the client sends once it has the whole reply is noted after it.
    bool Answer(int fd, const Reply& reply, const std::function<void()>& beforeLast = {})
    {
        for (qsizetype i = 0; i < reply.chunks.size(); ++i) {
            std::this_thread::sleep_for(reply.pause);
            if (beforeLast && i + 1 == reply.chunks.size()) beforeLast();
            [[maybe_unused]] auto n = write(fd, reply.chunks[i].constData(), reply.chunks[i].size());
        }
        if (beforeLast && reply.chunks.empty()) beforeLast();
        return !reply.close;
    }

    void Serve(int fd, bool socket)
    {
        QByteArray input;
        char buffer[4096];
        bool open = true;
        while (open && !stop_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                if (n == 0 && socket) break;
                continue;
            }
            input.append(buffer, n);
            qsizetype end;
            while (open && (end = input.indexOf("\r\n")) >= 0) {
                const QByteArray line = input.left(end);
                input.remove(0, end + 2);
                if (line.isEmpty()) continue;
                open = Handle(fd, line);
            }
        }
        close(fd);
    }

    bool Handle(int fd, const QByteArray& line)
    {
        if (line == "~HS") {
            Note("~HS");
            Reply reply;
            bool silent = false;
            {
                std::lock_guard lock(mutex_);
                if (script_.empty())
                    silent = true;
                else
                    reply = script_[std::min(next_++, script_.size() - 1)];
            }
            if (silent) return true;
            return Answer(fd, reply, [this] { Note("answered"); });
        }
        if (line.startsWith("! U1 getvar \"")) {
            const QByteArray name = line.mid(13, line.size() - 14);
            Note("getvar " + name.toStdString());
            Reply reply;
            {
                std::lock_guard lock(mutex_);
                const auto it = variables_.find(name);
                if (it == variables_.end()) return true;
                reply = *it;
            }
            return Answer(fd, reply);
        }
        Note(line.toStdString());
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Reply> script_;
    size_t next_ = 0;
    QMap<QByteArray, Reply> variables_;
    std::vector<std::string> events_;
    std::vector<std::thread> threads_;
};

}  // namespace TarelBarcode::Testing
