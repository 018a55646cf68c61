#pragma once

// Waiting on descriptors against one deadline and the caller's token, shared by the transports.

#include "core/model/Cancellation.h"

#include <QString>

#include <chrono>

namespace TarelBarcode::Printing {

using SteadyClock = std::chrono::steady_clock;

enum class WaitResult { Ready, TimedOut, Cancelled };

// Waits until fd shows one of events (POLLIN, POLLOUT), the deadline passes or the token is cancelled.
// An fd of -1 only waits for the deadline or the token.
WaitResult WaitFor(int fd, short events, SteadyClock::time_point deadline, const Core::CancellationToken& token);

// The system's message text for an errno value.
QString SystemMessage(int error);

}  // namespace TarelBarcode::Printing
