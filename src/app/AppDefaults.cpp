/*
 * Each factory at the bottom returns a freshly made object behind one of App's service interfaces,
 * so callers see no concrete class and two objects share no state. The objects drop the arguments
 * they have no use for and answer with fixed values such as nullptr or status 3. Several write a
 * log line instead of acting, and two of them keep a flag so that this line appears once per
 * object. Real work is left in two places: the crash reporter ends the process, and the window
 * host opens web pages.
 */
#include "app/AppDefaults.h"

#include "app/AppDesktop.h"
#include "app/AppWindowHost.h"
#include "app/AskUser.h"
#include "app/BugReporterHost.h"
#include "app/CompanionLinkHost.h"
#include "app/UpdaterHost.h"
#include "core/VorloCore.h"
#include "platform/crash/CrashExit.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThread>
#include <QUrl>

namespace {

class LogOnlyAskUser final : public AskUser {
public:
    void showMessage(Icon icon, const QString &text) override
    {
        Q_UNUSED(icon);
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("No message box in this build: ") + text);
    }
};

class NoDesktop final : public AppDesktop {
public:
    void setActive(bool active) override { Q_UNUSED(active); }
    [[nodiscard]] MenuCommandTarget *activeCommandTarget() override { return nullptr; }
    void clearFocus() override {}
    void showWindow(QObject *window) override
    {
        Q_UNUSED(window);
        // The flag belongs to the object, so a second window, or the same one shown again, adds no
        // line, while a new desktop object would log once more.
        if (mSaid)
            return;
        mSaid = true;
        VorloCore::Log(VorloCore::kWarning,
                       QStringLiteral("No window system in this build: windows are not shown."));
    }
    void repaintWindow(QObject *window) override { Q_UNUSED(window); }
    void bringToFront(QObject *window) override { Q_UNUSED(window); }

private:
    bool mSaid = false;
};

class AbsentCompanion final : public CompanionLinkHost {
public:
    // Stays at 3 after Show() as well. That is how _MI_ShowFramewick_Action() learns that the
    // start failed and keeps the caption at "Show Selection".
    [[nodiscard]] int status() const override { return 3; }
    void Init(AppPreferences &prefs) override { Q_UNUSED(prefs); }
    void Show(const std::shared_ptr<Glintar> &unit) override
    {
        Q_UNUSED(unit);
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Framewick could not be started: not part of this build."));
    }
    void Hide() override {}
    void QuitFramewick() override {}
    [[nodiscard]] quint32 frameColor() const override { return 0x3F3F3F; }
    void setFrameColor(quint32 rgb) override { Q_UNUSED(rgb); }
    [[nodiscard]] int activeScreen() const override { return 0; }
    void SendSettings() override {}
    [[nodiscard]] DisplaySelectorView *makeDisplaySelector(QWidget *parent) override
    {
        Q_UNUSED(parent);
        // Only the log line is limited to the first request; each call returns nullptr, so the
        // caller has to manage without a view.
        if (!mSaid) {
            mSaid = true;
            VorloCore::Log(VorloCore::kWarning, QStringLiteral("No display selector in this build."));
        }
        return nullptr;
    }

private:
    bool mSaid = false;
};

class CrashExitReporter final : public BugReporterHost {
public:
    void init() override {}
    bool UnhandledException(const CaughtException &exception) override
    {
        // An exception caught on a worker thread is handed over. Without an application object
        // there is no main event loop to hand it to, so the calling thread goes straight on to the
        // log and the exit.
        if (QCoreApplication::instance() &&
            QThread::currentThread() != QCoreApplication::instance()->thread()) {
            // Reported again on the main thread, which then ends the process.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this, exception] { UnhandledException(exception); },
                Qt::QueuedConnection);
            // The caller gets true before anything is logged, because the queued call runs when
            // the main event loop reaches it. The exception is copied into that call, but the
            // reporter is held by plain pointer and has to live until then.
            return true;
        }
        VorloCore::Log(VorloCore::kCritical, QStringLiteral("Unhandled exception ") + exception.type +
                                                 QStringLiteral(": ") + exception.message);
        // The critical line is logged first so that the recent log fetched here can contain it;
        // once exitProcess() is called there is no later chance to write.
        VorloCore::writeDebugLog(VorloCore::GetRecentLog());
        CrashExit::exitProcess(1);
    }
};

class LoggingUpdater final : public UpdaterHost {
public:
    void Init(const QString &feedAddress, const QString &appName) override
    {
        Q_UNUSED(appName);
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("Update feed: ") + feedAddress);
    }
    void CheckNow() override
    {
        // Uses nothing from Init(), so it works whether or not a feed was given before.
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("Update check: not part of this build."));
    }
};

class NoAppWindows final : public AppWindowHost {
public:
    [[nodiscard]] QObject *makeAboutWindow() override
    {
        // Logged on each call, without a flag: App asks again as long as it holds no About window,
        // so each use of the menu item leaves its line.
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("No About window in this build."));
        return nullptr;
    }
    // App says in the log that there is no preferences window where it needs one.
    [[nodiscard]] QObject *makePreferenceWindow() override { return nullptr; }
    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

} // namespace

namespace AppDefaults {

std::shared_ptr<AskUser> ask()
{
    return std::make_shared<LogOnlyAskUser>();
}

std::shared_ptr<AppDesktop> desktop()
{
    return std::make_shared<NoDesktop>();
}

std::shared_ptr<CompanionLinkHost> companion()
{
    return std::make_shared<AbsentCompanion>();
}

std::shared_ptr<BugReporterHost> bugReporter()
{
    return std::make_shared<CrashExitReporter>();
}

std::shared_ptr<UpdaterHost> updater()
{
    return std::make_shared<LoggingUpdater>();
}

std::shared_ptr<AppWindowHost> windows()
{
    return std::make_shared<NoAppWindows>();
}

} // namespace AppDefaults
