/*
 * Catches exceptions that escape Qt event handlers and passes their type name and text to App.
 * notify() swallows an exception App accepts and rethrows one it refuses; the terminate handler,
 * installed by the constructor, reports what it can and ends the process.
 */
#include "app/GlintarApplication.h"

#include "app/App.h"
#include "core/VorloCore.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {
// Hands the exception to App; false when nobody took it.
bool reportException(const QString &className, const QString &details)
{
    if (App *app = App::instance())
        return app->Event_UnhandledException(className, details);
    VorloCore::Log(VorloCore::kCritical, QStringLiteral("Unhandled exception ") + className
                                             + QStringLiteral(": ") + details);
    return false;
}

[[noreturn]] void onTerminate()
{
    QString className = QStringLiteral("std::terminate");
    QString details;
    // Null when std::terminate was called with no exception in flight; the class name then stays
    // "std::terminate".
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            className = QString::fromLatin1(typeid(e).name());
            details = QString::fromUtf8(e.what());
        } catch (...) {
            className = QStringLiteral("unknown exception");
        }
    }
    reportException(className, details);
    // _Exit below runs no destructors or atexit handlers and need not flush streams, so stderr is
    // flushed here.
    std::fflush(stderr);
    std::_Exit(1);
}
} // namespace

GlintarApplication::GlintarApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installTerminateHandler();
}

void GlintarApplication::installTerminateHandler()
{
    static const bool installed = [] {
        std::set_terminate(onTerminate);
        return true;
    }();
    Q_UNUSED(installed);
}

bool GlintarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (!reportException(QString::fromLatin1(typeid(e).name()), QString::fromUtf8(e.what())))
            throw;
    } catch (...) {
        if (!reportException(QStringLiteral("unknown exception"), QString()))
            throw;
    }
    // Reached only after an exception was reported and accepted; true tells Qt the event was dealt
    // with.
    return true;
}
