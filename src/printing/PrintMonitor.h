#pragma once

#include "core/model/Cancellation.h"
#include "printing/PrinterProfile.h"
#include "printing/PrinterStatus.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace TarelBarcode::Printing {

// One step of a followed job.
struct PrintProgress {
    int32_t Printed = 0;
    int32_t Total = 0;
    QList<PrinterProblem> Problems;  // from the last answered poll
    bool Done = false;
    bool Lost = false;

    int32_t Remaining() const { return Total > Printed ? Total - Printed : 0; }
    bool operator==(const PrintProgress&) const = default;
};

// The monitor's sense of time: the start of a watch and the waits between polls.
class MonitorClock {
public:
    virtual ~MonitorClock() = default;
    virtual std::chrono::system_clock::time_point UtcNow() = 0;
    // Throws OperationCanceledException when the token is cancelled meanwhile.
    virtual void Wait(std::chrono::milliseconds duration, const Core::CancellationToken& token) = 0;
    // The wall clock and real waits.
    static std::shared_ptr<MonitorClock> System();
};

// Follows one job on a printer by polling its status in the talk of its language; host commands
// sent through it never share the printer link with a poll. Made for one job and discarded
// afterwards; the work runs on the printer thread pool (PrinterThreadPool) and may outlive the object.
class PrintMonitor {
public:
    // Labels is raised to 1; formats below 1 count as 1.
    PrintMonitor(PrinterProfile profile, int32_t labels, int32_t formats,
                 std::shared_ptr<MonitorClock> clock = MonitorClock::System());

    const PrinterProfile& Profile() const;
    int32_t Total() const;
    int32_t LabelsPerFormat() const;

    // Polls until all labels are printed (a report with Done) or six polls in a row went
    // unanswered (a report with Lost). An empty receiver is refused naming "progress".
    // A cancellation ends the watch as cancelled, or without a report when seen between polls.
    // The receiver is called on the pool thread that runs the watch, never on the caller's: a
    // receiver that touches objects of another thread (widgets, view models) posts to that thread.
    // Reports come one at a time, in order; the future finishes after the last.
    QFuture<void> RunAsync(std::function<void(const PrintProgress&)> progress, Core::CancellationToken token = {});
    // Sends a command once no poll uses the link; its PrintException reaches the caller.
    QFuture<void> SendAsync(Core::HostCommand command, Core::CancellationToken token = {});
    // A host command in the talk of the profile's language, on a connection of its own, on the
    // calling thread: it has gone once the printer's side took it, also from a printer that never
    // closes its side after it. A language without a talk fails with NotSupportedOnPlatform.
    static void SendCommand(const PrinterProfile& profile, Core::HostCommand command,
                            const Core::CancellationToken& token = {});

    // Interval between polls and the time-out of each, by connection.
    static std::chrono::milliseconds PollInterval(ConnectionKind connection);
    static std::chrono::milliseconds PollTimeout(ConnectionKind connection);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace TarelBarcode::Printing
