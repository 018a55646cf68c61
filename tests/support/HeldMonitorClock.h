#pragma once

#include "core/model/Cancellation.h"
#include "printing/PrintMonitor.h"

#include <chrono>
#include <thread>

namespace TarelBarcode::Testing {

// A monitor clock whose waits last until the follow-up is cancelled: after its first poll the
// monitor stays put, so a test decides every report itself.
class HeldMonitorClock : public Printing::MonitorClock {
public:
    std::chrono::system_clock::time_point UtcNow() override { return std::chrono::system_clock::now(); }
    void Wait(std::chrono::milliseconds, const Core::CancellationToken& token) override
    {
        while (!token.IsCancellationRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        throw Core::OperationCanceledException();
    }
};

}  // namespace TarelBarcode::Testing
