#pragma once
// One engine environment for the updater tests: the real INI registry and log folder under a
// temporary XDG_CONFIG_HOME (set once per process, before QSettings first looks), the resolver,
// message and proxy stand-ins, a hand-driven clock for the window's timers, the real update
// window with a release-notes preparer of the fixture's own, and a launch and quit that only
// record.

#include "support/CannotRun.h"
#include "support/ManualTimerSource.h"
#include "support/TestCertificates.h"
#include "support/UpdaterDoubles.h"
#include "update/SettingsUserRegistry.h"
#include "update/UpdaterEngine.h"
#include "update/window/ReleaseNotesPreparer.h"
#include "update/window/UpdateWindow.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace GlintarTest {

// The throwaway CA and certificates of the tests' loopback HTTPS server, with nothing left that
// could send a transfer off the machine (libcurl and the provider read the proxy variables).
// Null, the test skipped (failed under CI), where the machine cannot run it.
inline std::unique_ptr<TestCertificates> loopbackCertificates()
{
    for (const char *name :
         {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        qunsetenv(name);
    auto certs = std::make_unique<TestCertificates>();
    if (!certs->ok() || !QSslSocket::supportsSsl()) {
        const QString why = certs->ok() ? QStringLiteral("no TLS backend for the test server") : certs->why();
        [&] { GLINTAR_CANNOT_RUN(qPrintable(why)); }();
        return nullptr;
    }
    return certs;
}

struct UpdaterFixture {
    QTemporaryDir config;
    // XDG_CONFIG_HOME as it was, put back when the fixture goes: whatever reads the variable later
    // in the process (the preferences of a window fixture) must not write into this folder once
    // it is removed, and make it again.
    const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray previousConfigHome = qgetenv("XDG_CONFIG_HOME");
    std::shared_ptr<TableResolver> resolver = std::make_shared<TableResolver>();
    std::shared_ptr<RecordingMessageSink> messages = std::make_shared<RecordingMessageSink>();
    std::shared_ptr<FixedProxy> proxy = std::make_shared<FixedProxy>();
    std::shared_ptr<Blocks::ManualTimerSource> timers = std::make_shared<Blocks::ManualTimerSource>();
    std::shared_ptr<SettingsUserRegistry> registry = std::make_shared<SettingsUserRegistry>();
    std::shared_ptr<ReleaseNotesPreparer> releaseNotes = std::make_shared<ReleaseNotesPreparer>();
    QStringList launched;
    int quits = 0;

    UpdaterFixture() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }
    ~UpdaterFixture()
    {
        if (hadConfigHome)
            qputenv("XDG_CONFIG_HOME", previousConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    UpdaterFixture(const UpdaterFixture &) = delete;
    UpdaterFixture &operator=(const UpdaterFixture &) = delete;

    [[nodiscard]] UpdaterEngine::Environment environment()
    {
        UpdaterEngine::Environment env;
        env.registry = registry;
        env.resolver = resolver;
        env.proxy = proxy;
        env.messages = messages;
        env.timers = timers;
        env.executableName = QStringLiteral("Glintar Control");
        env.shortVersion = QStringLiteral("3.2.2");
        env.preferencesFolder = config.path();
        env.launch = [this](const QString &path, int &) {
            launched << path;
            return true;
        };
        env.quit = [this] { ++quits; };
        env.openUrl = [](const QUrl &) {};
        env.makeWindow = &UpdateWindow::make;
        env.releaseNotes = releaseNotes;
        return env;
    }

    [[nodiscard]] QString logPath() const
    {
        return QDir(config.path()).filePath(QStringLiteral("Updater.log"));
    }
    [[nodiscard]] QByteArray log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A fresh registry and log between test functions (the folder itself stays).
    void reset()
    {
        QDir(config.path()).removeRecursively();
        QDir().mkpath(config.path());
        messages->shown.clear();
        proxy->setting = {};
        resolver->asked.clear();
        launched.clear();
        quits = 0;
    }
};

// The engine's update window: the open one, or a new hidden one.
inline UpdateWindow &updateWindow(UpdaterEngine::Engine &engine)
{
    return dynamic_cast<UpdateWindow &>(*engine.updateWindow());
}
// The open update window, or nullptr.
inline UpdateWindow *openUpdateWindow(const UpdaterEngine::Engine &engine)
{
    return dynamic_cast<UpdateWindow *>(engine.openUpdateWindow());
}

} // namespace GlintarTest
