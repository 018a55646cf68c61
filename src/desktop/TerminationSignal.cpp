#include "desktop/TerminationSignal.h"

#include "ui/services/CrashGuard.h"
#include "ui/services/FilePickers.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace TarelBarcode::Desktop {

namespace {

int wakeUp[2] = {-1, -1};
// Made before the handler is installed and never freed: Cancel is an atomic store and an
// eventfd write, both safe inside a signal handler.
Core::CancellationSource* ending = nullptr;

void OnTerminate(int)
{
    const int saved = errno;
    if (ending) ending->Cancel();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

std::atomic<bool> quitting{false};
constexpr auto Grace = std::chrono::milliseconds(1200);

// Work that holds the application's thread and checks no token (the first drawing of a label of
// many objects) would outlast a logout's patience: past the grace the run ends from here, with
// what the orderly end removes, and the same exit status.
void EndAfterGrace(int wakeHandle)
{
    pollfd wake{wakeHandle, POLLIN, 0};
    while (::poll(&wake, 1, -1) < 0)
        if (errno != EINTR) return;
    const auto deadline = std::chrono::steady_clock::now() + Grace;
    while (!quitting.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (quitting.load()) return;
    UI::Services::FilePickers::RemoveCopies();
    UI::Services::CrashGuard::DeleteMarker();
    std::_Exit(0);
}

}  // namespace

void EndOnTerminationSignal(QCoreApplication& app)
{
    if (wakeUp[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeUp) != 0) return;
    ending = new Core::CancellationSource();
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeUp[0], &byte, 1);
        notifier->setEnabled(false);
        // No window is asked: nobody is there to answer during a logout.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { quitting = true; });
    std::thread(EndAfterGrace, ending->Token().WaitHandle()).detach();
    ::sigaction(SIGTERM, &action, nullptr);
}

Core::CancellationToken TerminationToken()
{
    return ending ? ending->Token() : Core::CancellationToken();
}

}  // namespace TarelBarcode::Desktop
