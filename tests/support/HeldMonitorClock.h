#pragma once

#include "core/model/Cancellation.h"
#include "printing/PrintMonitor.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace TarelBarcode::Testing {

// A monitor clock whose waits last until the follow-up is cancelled: after its first poll the
// monitor stays put, so a test decides every report itself. A follow-up never cancelled fails
// after a minute instead of holding the test for ever.
class HeldMonitorClock : public Printing::MonitorClock {
public:
    std::chrono::system_clock::time_point UtcNow() override { return std::chrono::system_clock::now(); }
    void Wait(std::chrono::milliseconds, const Core::CancellationToken& token) override
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!token.IsCancellationRequested()) {
            if (std::chrono::steady_clock::now() > end)
                throw std::runtime_error("the held monitor clock was never cancelled");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        throw Core::OperationCanceledException();
    }
};

}  // namespace TarelBarcode::Testing
