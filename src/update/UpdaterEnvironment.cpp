#include "update/UpdaterEnvironment.h"

#include "update/EnvironmentProxy.h"
#include "update/HostInfoResolver.h"
#include "update/MessageBoxSink.h"
#include "update/SettingsUserRegistry.h"
#include "widgets/blocks/BlockTimer.h"

#include <GlintarVersion.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace UpdaterEngine {

Environment Environment::forThisMachine()
{
    Environment env;
    env.registry = std::make_shared<SettingsUserRegistry>();
    env.resolver = std::make_shared<HostInfoResolver>();
    env.proxy = std::make_shared<EnvironmentProxy>();
    env.messages = std::make_shared<MessageBoxSink>();
    env.timers = std::make_shared<Blocks::QtTimerSource>();
    env.executableName = QCoreApplication::applicationName();
    env.shortVersion = QString::fromLatin1(GlintarVersion::kShortVersion);
    env.preferencesFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    env.launch = [](const QString &path, int &errorCode) {
        if (QProcess::startDetached(path, {}))
            return true;
        // The launch reports no code of its own; 1 stands for "could not be started".
        errorCode = 1;
        return false;
    };
    env.quit = [] { QCoreApplication::quit(); };
    env.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return env;
}

} // namespace UpdaterEngine
