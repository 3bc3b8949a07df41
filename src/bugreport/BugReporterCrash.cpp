// The crash entry points: the memory reserve, the two hooks, the hand-over to the GUI thread
// and the one-report-at-a-time guard.
#include "bugreport/BugReporter.h"

#include "bugreport/BugReporterConfiguration.h"
#include "core/PrefManager.h"
#include "core/VorloCore.h"
#include "core/gui/PlainText.h"
#include "platform/crash/CrashExit.h"
#include "platform/crash/FatalSignalHandler.h"
#include "platform/crash/GlobalExceptionHandler.h"
#include "platform/crash/RuntimeException.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

namespace {
constexpr qsizetype kReserveBytes = 1048576;

// Class-level state; one set for the whole process.
BugReporterEnvironment &sharedServices()
{
    static BugReporterEnvironment services;
    return services;
}
QByteArray buf;
std::mutex delayedMutex;
std::optional<CaughtException> DelayedException; // guarded by delayedMutex
std::atomic<bool> reporting{false};

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A report is already under way: a second one would stack windows on a failing program.
void enterReport()
{
    if (reporting.exchange(true)) {
        VorloCore::writeDebugLog(
            QStringLiteral("A further failure while a bug report was under way: ending."));
        CrashExit::exitProcess(1);
    }
    // The report ends the program: what waits for the disk goes first.
    PrefManager::WritePending();
}

// Hands the report to the GUI thread and waits there for good: after the window has closed the
// GUI thread itself ends the process (by finish), so that the event loop cannot end first
// (closing the last window quits it) and let the program exit with another code. False when
// there is no GUI thread to hand to (no application object, or it is this thread).
bool reportOnGuiThreadAndWait(const QString &reason, std::function<void()> finish)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || onGuiThread())
        return false;
    QMetaObject::invokeMethod(
        app,
        [reason, finish] {
            BugReporter::ShowExceptionReporter(reason, {});
            finish();
        },
        Qt::BlockingQueuedConnection);
    return true;
}

class MyGlobalExceptionHandler final : public GlobalExceptionHandler {
protected:
    void Event_GotException() override
    {
        const CaughtException caught = CaughtException::fromCurrentException();
        if (!caught.type.isEmpty())
            VorloCore::writeDebugLog(caught.type + QStringLiteral(": ") + caught.message);
        const QString reason = QStringLiteral("C++ exception");
        if (!reportOnGuiThreadAndWait(reason, [] { CrashExit::exitProcess(1); }) && onGuiThread())
            BugReporter::ShowExceptionReporter(reason, {});
        CrashExit::exitProcess(1);
    }
};

class MyFatalSignalHandler final : public FatalSignalHandler {
protected:
    int Event_GotException() override
    {
        const QString reason =
            ExceptionName() + QStringLiteral(" at ") + QString::number(ExceptionAddress(), 16).toUpper();
        VorloCore::writeDebugLog(reason);
        const int number = signalNumberNow();
        if (!reportOnGuiThreadAndWait(reason, [number] { dieBySignal(number); }) && onGuiThread())
            BugReporter::ShowExceptionReporter(reason, {});
        return 4;
    }
};

std::unique_ptr<MyGlobalExceptionHandler> globalHandler;

void releaseReserve()
{
    buf.clear();
    buf.squeeze();
}
} // namespace

void BugReporter::setEnvironment(BugReporterEnvironment services)
{
    sharedServices() = std::move(services);
}

const BugReporterEnvironment &BugReporter::environment()
{
    return sharedServices();
}

qsizetype BugReporter::reserveSize()
{
    return buf.size();
}

void BugReporter::init()
{
    buf = QByteArray(kReserveBytes, '\0');
    // Touch every page: untouched pages would be mapped only when written, and releasing them
    // would free nothing.
    std::memset(buf.data(), 0x5A, static_cast<size_t>(buf.size()));
    static const std::unique_ptr<MyFatalSignalHandler> signalHandler =
        std::make_unique<MyFatalSignalHandler>();
    Q_UNUSED(signalHandler);
    globalHandler.reset();
    globalHandler = std::make_unique<MyGlobalExceptionHandler>();
}

void BugReporter::reportDelayedException()
{
    std::optional<CaughtException> delayed;
    {
        const std::lock_guard<std::mutex> lock(delayedMutex);
        delayed.swap(DelayedException);
    }
    // An earlier hand-over already took the latest exception.
    if (delayed)
        UnhandledException(*delayed);
}

bool BugReporter::UnhandledException(const CaughtException &exception)
{
    releaseReserve();
    if (!QCoreApplication::instance()) {
        // No event loop to show a window on: the log is all the report there can be.
        VorloCore::writeDebugLog(QStringLiteral("Unhandled exception without an application: ") +
                                 exception.type + QStringLiteral(": ") + exception.message);
        CrashExit::exitProcess(1);
    }
    if (!onGuiThread()) {
        {
            const std::lock_guard<std::mutex> lock(delayedMutex);
            DelayedException = exception; // the latest wins
        }
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &BugReporter::reportDelayedException, Qt::QueuedConnection);
        return true;
    }

    enterReport();
    const QString name = GetExceptionName(exception);
    VorloCore::writeDebugLog(name);
    VorloCore::writeDebugLog(exception.message);
    BugReporter window(sharedServices());
    window.ReasonText = name;
    window.SetClassificationBugReport();
    PlainText::setLabel(window.Reason,
                        BugReporterConfiguration::kReasonException() + QLatin1Char(' ') + name);
    window.SetDetails(&exception);
    window.CheckSending();
    window.exec();
    CrashExit::exitProcess(1);
    return false;
}

void BugReporter::ShowExceptionReporter(const QString &reason, const QStringList &backTraceLines)
{
    enterReport();
    BugReporter window(sharedServices());
    releaseReserve();
    std::optional<CaughtException> exception;
    if (backTraceLines.isEmpty()) {
        try {
            throw RuntimeException(QStringLiteral("Dummy Exception to get stack trace."));
        } catch (const RuntimeException &e) {
            exception = CaughtException::describe(e);
        }
    }
    window.BackTraceLines = backTraceLines;
    window.SetClassificationBugReport();
    window.ReasonText = reason;
    PlainText::setLabel(window.Reason, BugReporterConfiguration::kReasonException() + reason);
    window.SetDetails(exception ? &*exception : nullptr);
    window.CheckSending();
    window.exec();
    reporting = false;
}
