/*
 * Builds the environment the engine runs in on a real machine, with the working registry, resolver
 * and proxy reader; messages, makeWindow and caFile are not set here.
 */
#include "update/UpdaterEnvironment.h"

#include "core/UserBaseFolders.h"
#include "update/EnvironmentProxy.h"
#include "update/HostInfoResolver.h"
#include "update/SettingsUserRegistry.h"

#include <GlintarVersion.h>

#include <QCoreApplication>
#include <QProcess>

namespace UpdaterEngine {

Environment Environment::forThisMachine()
{
    Environment env;
    // Held by shared pointers, so copies of the environment use the same objects.
    env.registry = std::make_shared<SettingsUserRegistry>();
    env.resolver = std::make_shared<HostInfoResolver>();
    env.proxy = std::make_shared<EnvironmentProxy>();
    env.executableName = QCoreApplication::applicationName();
    env.shortVersion = QString::fromLatin1(GlintarVersion::kShortVersion);
    env.preferencesFolder = UserBaseFolders::configHome();
    // The started program runs on after this one quits. errorCode is written only on failure.
    env.launch = [](const QString &path, int &errorCode) {
        if (QProcess::startDetached(path, {}))
            return true;
        // The launch reports no code of its own; 1 stands for "could not be started".
        errorCode = 1;
        return false;
    };
    env.quit = [] { QCoreApplication::quit(); };
    return env;
}

} // namespace UpdaterEngine
