#include "printing/PosixWait.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

namespace TarelBarcode::Printing {

WaitResult WaitFor(int fd, short events, SteadyClock::time_point deadline, const Core::CancellationToken& token)
{
    for (;;) {
        if (token.IsCancellationRequested()) return WaitResult::Cancelled;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) return WaitResult::TimedOut;
        pollfd fds[2] = {{fd, events, 0}, {token.WaitHandle(), POLLIN, 0}};
        const int n = poll(fds, 2, static_cast<int>(std::min<long long>(left, 60'000)));
        if (n < 0 && errno != EINTR) return WaitResult::Ready;  // let the next call report the error
        if (fds[1].revents) return WaitResult::Cancelled;
        if (fds[0].revents) return WaitResult::Ready;
    }
}

QString SystemMessage(int error)
{
    char buffer[256];
    // GNU strerror_r returns the text, which need not be in the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

}  // namespace TarelBarcode::Printing
