/*
 * Catches exceptions that escape event handlers and worker bodies, offers them to App and throws
 * on those it does not take. notify and runGuarded both go through reportCurrentException, which
 * has to be called inside a catch block because it reads the exception being handled. An exception
 * that nothing catches afterwards ends in onTerminate while that handler is installed.
 */
#include "mainwindow/GlintarApplication.h"

#include "app/App.h"
#include "core/VorloCore.h"
#include "platform/crash/CaughtException.h"
#include "platform/crash/CrashExit.h"

#include <exception>

namespace {
// Hands the exception being handled to App; false when nobody took it.
bool reportCurrentException(App *app)
{
    const CaughtException caught = CaughtException::fromCurrentException();
    if (app)
        return app->Event_UnhandledException(caught);
    VorloCore::Log(VorloCore::kCritical, QStringLiteral("Unhandled exception ") + caught.type +
                                             QStringLiteral(": ") + caught.message);
    return false;
}

[[noreturn]] void onTerminate()
{
    const CaughtException caught = CaughtException::fromCurrentException();
    // The type is empty when std::terminate was reached without an exception in flight, so the log
    // line names the call instead.
    VorloCore::writeDebugLog(QStringLiteral("Terminated: ") +
                             (caught.type.isEmpty() ? QStringLiteral("std::terminate") : caught.type) +
                             QStringLiteral(": ") + caught.message);
    CrashExit::exitProcess(1);
}
} // namespace

GlintarApplication::GlintarApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installTerminateHandler();
}

void GlintarApplication::installTerminateHandler()
{
    // A static local is initialised once, even with several threads calling, so a later call does
    // not displace a terminate handler that was set in the meantime.
    static const bool installed = [] {
        std::set_terminate(onTerminate);
        return true;
    }();
    Q_UNUSED(installed);
}

void GlintarApplication::runGuarded(App &app, const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        // The bare throw passes on the original exception object with its type intact.
        if (!reportCurrentException(&app))
            throw;
    }
}

bool GlintarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!reportCurrentException(mAppObject.data()))
            throw;
    }
    // Reached only when App took the exception; the event then counts as handled.
    return true;
}
