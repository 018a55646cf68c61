#include "printing/PrintMonitor.h"

#include "printing/PosixWait.h"
#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"
#include "printing/PrinterTransports.h"
#include "printing/TcpConnection.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace TarelBarcode::Printing {

namespace {

using namespace std::chrono_literals;

constexpr int MaxFailedPolls = 6;
constexpr auto EmptyJobGrace = 4s;
// How long a command's link waits for the printer to close it.
constexpr auto CommandClose = 1s;

class SystemClock : public MonitorClock {
public:
    std::chrono::system_clock::time_point UtcNow() override { return std::chrono::system_clock::now(); }
    void Wait(std::chrono::milliseconds duration, const Core::CancellationToken& token) override
    {
        if (WaitFor(-1, 0, SteadyClock::now() + duration, token) == WaitResult::Cancelled)
            throw Core::OperationCanceledException();
    }
};

// A lock of one slot whose wait the caller's token can end. Waiters are served in turn, so a
// command gets the link even when the polls follow each other without a pause.
class SlotLock {
public:
    void Acquire(const Core::CancellationToken& token)
    {
        std::unique_lock lock(mutex_);
        const uint64_t ticket = next_++;
        queue_.push_back(ticket);
        while (held_ || queue_.front() != ticket) {
            if (token.IsCancellationRequested()) {
                queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
                freed_.notify_all();
                throw Core::OperationCanceledException();
            }
            freed_.wait_for(lock, 10ms);
        }
        queue_.pop_front();
        held_ = true;
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        freed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::deque<uint64_t> queue_;
    uint64_t next_ = 0;
    bool held_ = false;
};

class Held {
public:
    Held(SlotLock& lock, const Core::CancellationToken& token) : lock_(lock) { lock_.Acquire(token); }
    ~Held() { lock_.Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    SlotLock& lock_;
};

}  // namespace

struct PrintMonitor::State {
    PrinterProfile profile;
    int32_t total = 1;
    int32_t labelsPerFormat = 1;
    std::shared_ptr<MonitorClock> clock;
    SlotLock lock;

    void Run(const std::function<void(const PrintProgress&)>& progress, const Core::CancellationToken& token);
};

std::shared_ptr<MonitorClock> MonitorClock::System()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

PrintMonitor::PrintMonitor(PrinterProfile profile, int32_t labels, int32_t formats, std::shared_ptr<MonitorClock> clock)
    : state_(std::make_shared<State>())
{
    if (!clock) throw std::invalid_argument("clock");
    state_->profile = std::move(profile);
    state_->clock = std::move(clock);
    state_->total = std::max(labels, 1);
    const double perFormat = std::ceil(static_cast<double>(state_->total) / std::max(formats, 1));
    state_->labelsPerFormat = perFormat >= std::numeric_limits<int32_t>::max()
        ? std::numeric_limits<int32_t>::max()
        : std::max(static_cast<int32_t>(perFormat), 1);
}

const PrinterProfile& PrintMonitor::Profile() const
{
    return state_->profile;
}
int32_t PrintMonitor::Total() const
{
    return state_->total;
}
int32_t PrintMonitor::LabelsPerFormat() const
{
    return state_->labelsPerFormat;
}

std::chrono::milliseconds PrintMonitor::PollInterval(ConnectionKind connection)
{
    switch (connection) {
    case ConnectionKind::Network:
        return 700ms;
    case ConnectionKind::Bluetooth:
        return 2500ms;
    case ConnectionKind::Serial:
    case ConnectionKind::SystemQueue:
        break;
    }
    return 1500ms;
}

std::chrono::milliseconds PrintMonitor::PollTimeout(ConnectionKind connection)
{
    switch (connection) {
    case ConnectionKind::Network:
        return 2s;
    case ConnectionKind::Bluetooth:
        return 6s;
    case ConnectionKind::Serial:
    case ConnectionKind::SystemQueue:
        break;
    }
    return 4s;
}

void PrintMonitor::State::Run(const std::function<void(const PrintProgress&)>& progress,
                              const Core::CancellationToken& token)
{
    const auto start = clock->UtcNow();
    int32_t printed = 0;
    int failed = 0;
    bool labelsSeen = false;
    QList<PrinterProblem> problems;
    while (!token.IsCancellationRequested()) {
        std::optional<PrinterStatus> answer;
        {
            Held held(lock, token);
            try {
                answer = StatusQuery::Query(profile, PollTimeout(profile.Connection), token);
            } catch (const PrintException&) {}
        }
        if (answer) {
            failed = 0;
            problems = answer->Problems;
            const int64_t queued =
                int64_t(answer->LabelsRemaining) + int64_t(answer->FormatsInBuffer) * labelsPerFormat;
            const auto remaining = static_cast<int32_t>(std::clamp<int64_t>(queued, 0, total));
            if (remaining >= 1) labelsSeen = true;
            printed = std::max(printed, total - remaining);
            const bool done = remaining == 0 && (labelsSeen || clock->UtcNow() - start > EmptyJobGrace);
            if (done) {
                progress(PrintProgress{total, total, problems, true, false});
                return;
            }
            progress(PrintProgress{printed, total, problems, false, false});
        } else if (++failed >= MaxFailedPolls) {
            progress(PrintProgress{printed, total, problems, false, true});
            return;
        }
        clock->Wait(PollInterval(profile.Connection), token);
    }
}

QFuture<void> PrintMonitor::RunAsync(std::function<void(const PrintProgress&)> progress, Core::CancellationToken token)
{
    if (!progress) throw std::invalid_argument("progress");
    return QtConcurrent::run(PrinterThreadPool(),
                             [state = state_, progress = std::move(progress), token] { state->Run(progress, token); });
}

QFuture<void> PrintMonitor::SendAsync(Core::HostCommand command, Core::CancellationToken token)
{
    return QtConcurrent::run(PrinterThreadPool(), [state = state_, command, token] {
        Held held(state->lock, token);
        SendCommand(state->profile, command, token);
    });
}

void PrintMonitor::SendCommand(const PrinterProfile& profile, Core::HostCommand command,
                               const Core::CancellationToken& token)
{
    const Core::PrinterTalk* talk = TalkOf(profile);
    if (!talk) throw PrintException(PrintError::NotSupportedOnPlatform);
    const QByteArray bytes = talk->Command(command);
    if (profile.Connection != ConnectionKind::Network) {
        PrinterTransports::Create(profile)->Send(bytes, token);
        return;
    }
    TcpConnection::CheckEndpoint(profile.Host, profile.Port);
    const QString endpoint = TcpConnection::Endpoint(profile.Host, profile.Port);
    const auto timeout = PrinterTransports::SendTimeout(profile);
    auto connection = TcpConnection::Guard(endpoint, [&] {
        return std::make_unique<TcpConnection>(profile.Host, profile.Port, SteadyClock::now() + timeout, token);
    });
    TcpConnection::Guard(
        endpoint,
        [&] {
            connection->Send(bytes, timeout, token);
            connection->Flush(timeout);
            // A printer that closes once it read the command shows it did, before the next poll
            // opens a link; one that keeps the link open has taken it all the same.
            (void)connection->AwaitClose(CommandClose);
        },
        PrintError::ConnectionLost);
}

}  // namespace TarelBarcode::Printing
