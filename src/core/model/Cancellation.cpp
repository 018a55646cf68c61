#include "core/model/Cancellation.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace TarelBarcode::Core {

struct CancellationToken::State {
    State() : fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (fd < 0) throw std::runtime_error("eventfd failed");
    }
    ~State() { close(fd); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::atomic<bool> cancelled{false};
    int fd;
};

bool CancellationToken::IsCancellationRequested() const
{
    return state_ && state_->cancelled.load();
}

void CancellationToken::ThrowIfCancellationRequested() const
{
    if (IsCancellationRequested()) throw OperationCanceledException();
}

int CancellationToken::WaitHandle() const
{
    return state_ ? state_->fd : -1;
}

CancellationSource::CancellationSource() : state_(std::make_shared<CancellationToken::State>())
{}

void CancellationSource::Cancel()
{
    if (state_->cancelled.exchange(true)) return;
    const uint64_t one = 1;
    [[maybe_unused]] auto n = write(state_->fd, &one, sizeof one);
}

}  // namespace TarelBarcode::Core
