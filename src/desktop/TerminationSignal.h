#pragma once

#include "core/model/Cancellation.h"

#include <QCoreApplication>

namespace TarelBarcode::Desktop {

// A SIGTERM (a logout, a service manager) ends the run as Exit does once nothing is left to ask:
// the event loop returns, a job on its way stops at a label's end as Cancel stops it, the run
// marker and the private copies go, so the next start reports no crash. The signal handler only
// writes a byte and cancels the run's token; the rest runs on the application's thread once it is
// back in its event loop, or, when it is not back within a grace of about a second, from a thread
// of its own.
void EndOnTerminationSignal(QCoreApplication& app);
// Cancelled by the SIGTERM, so that work that holds the application's thread (reading a large
// label) stops and lets the event loop end the run; never cancelled before EndOnTerminationSignal.
Core::CancellationToken TerminationToken();

}  // namespace TarelBarcode::Desktop
