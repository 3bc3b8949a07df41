/*
 * Turns SIGTERM into a byte on a pipe whose read end a QSocketNotifier watches, so beforeEnd runs
 * as ordinary code on the event loop, outside signal context. The handler finds the pipe through
 * wakeWriter, which is therefore set before sigaction installs it.
 */
#include "platform/crash/TerminationSignal.h"

#include "platform/crash/FatalSignalHandler.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace TerminationSignal {
namespace {

int wakeWriter = -1;
volatile sig_atomic_t received = 0;

void onTerminate(int signalNumber)
{
    if (received) {
        // The loop has not come to the first one: the default action, at once.
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        ::_exit(128 + signalNumber);
    }
    received = 1;
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWriter, &byte, 1);
    errno = saved;
}

} // namespace

bool endThroughTheEventLoop(std::function<void()> beforeEnd)
{
    QCoreApplication *app = QCoreApplication::instance();
    int ends[2] = {-1, -1};
    // Non-blocking, so the write in the handler can never wait.
    if (!app || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    wakeWriter = ends[1];
    auto *notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [beforeEnd = std::move(beforeEnd)] {
        beforeEnd();
        FatalSignalHandler::dieBySignal(SIGTERM);
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // Slow system calls that the signal interrupts resume, where the kernel can restart them,
    // instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace TerminationSignal
