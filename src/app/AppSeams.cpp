/*
 * Supplies the fallback behaviour for App's neighbours. Starting the companion, initialising or
 * checking updates and asking for an About window end in a log line, while openUrl really hands
 * the page to the desktop. An uncaught exception is moved to the application's thread, logged,
 * written out with the recent log, and ends the process.
 */
#include "app/AppSeams.h"

#include "core/VorloCore.h"
#include "platform/crash/CrashExit.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThread>

void NoCompanionLink::Init(AppPreferences &prefs)
{
    Q_UNUSED(prefs);
}

void NoCompanionLink::Show(const std::shared_ptr<Glintar> &unit)
{
    Q_UNUSED(unit);
    VorloCore::Log(VorloCore::kError,
                   QStringLiteral("Framewick could not be started: not part of this build."));
}

bool BugReporterSeam::UnhandledException(const CaughtException &exception)
{
    // Without an application object there is no thread to hand over to, so the report runs on the
    // caller's thread. The queued lambda copies the exception because it runs after this call has
    // returned.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // Reported again on the main thread, which then ends the process.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, exception] { UnhandledException(exception); },
            Qt::QueuedConnection);
        return true;
    }
    VorloCore::Log(VorloCore::kCritical, QStringLiteral("Unhandled exception ") + exception.type +
                                             QStringLiteral(": ") + exception.message);
    VorloCore::writeDebugLog(VorloCore::GetRecentLog());
    CrashExit::exitProcess(1);
}

void UpdaterSeam::Init(const QString &feedAddress, const QString &appName)
{
    Q_UNUSED(appName);
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Update feed: ") + feedAddress);
}

void UpdaterSeam::CheckNow()
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Update check: not part of this build."));
}

QObject *AppWindowFactory::makeAboutWindow()
{
    VorloCore::Log(VorloCore::kWarning, QStringLiteral("No About window in this build."));
    return nullptr;
}

void AppWindowFactory::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
