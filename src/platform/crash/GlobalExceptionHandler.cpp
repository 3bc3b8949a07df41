/*
 * Chains handler instances through one process-wide pointer: the constructor makes the new
 * instance current and remembers both its predecessor and the terminate handler it replaced.
 */
#include "platform/crash/GlobalExceptionHandler.h"

#include "platform/crash/CrashExit.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<GlobalExceptionHandler *> currentHandler{nullptr};
// Set by the first terminate and never cleared, since the process ends either way.
std::atomic<bool> terminating{false};
} // namespace

GlobalExceptionHandler::GlobalExceptionHandler()
{
    mPreviousInstance = currentHandler.exchange(this);
    mPrevious = std::set_terminate(&GlobalExceptionHandler::onTerminate);
}

GlobalExceptionHandler::~GlobalExceptionHandler()
{
    GlobalExceptionHandler *self = this;
    // An instance that is no longer current changes nothing here, so the newer one stays hooked.
    if (currentHandler.compare_exchange_strong(self, mPreviousInstance))
        std::set_terminate(mPrevious);
}

void GlobalExceptionHandler::onTerminate()
{
    // A terminate while the handler runs (the report itself failed) must not report again.
    if (terminating.exchange(true)) {
        std::fputs("Second failure while reporting a native exception: ending.\n", stderr);
        CrashExit::exitProcess(1);
    }
    if (GlobalExceptionHandler *handler = currentHandler.load())
        handler->Event_GotException();
    CrashExit::exitProcess(1);
}
