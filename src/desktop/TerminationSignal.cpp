#include "desktop/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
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
    ::sigaction(SIGTERM, &action, nullptr);
}

Core::CancellationToken TerminationToken()
{
    return ending ? ending->Token() : Core::CancellationToken();
}

}  // namespace TarelBarcode::Desktop
