#pragma once

#include <QCoreApplication>

namespace TarelBarcode::Desktop {

// A SIGTERM (a logout, a service manager) ends the run as Exit does once nothing is left to ask:
// the event loop returns, the run marker and the private copies go, so the next start reports no
// crash. The signal handler only writes a byte; the rest runs on the application's thread.
void EndOnTerminationSignal(QCoreApplication& app);

}  // namespace TarelBarcode::Desktop
