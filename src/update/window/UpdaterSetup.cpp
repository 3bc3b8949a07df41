/*
 * Builds the updater's environment by taking the engine's own one for this machine and replacing
 * four of its members, so whatever is not assigned here keeps the engine's value.
 */
#include "update/window/UpdaterSetup.h"

#include "update/window/MessageBoxSink.h"
#include "update/window/UpdateWindow.h"
#include "widgets/blocks/BlockTimer.h"

#include <QDesktopServices>

namespace UpdaterSetup {

UpdaterEngine::Environment forThisMachine()
{
    UpdaterEngine::Environment env = UpdaterEngine::Environment::forThisMachine();
    env.messages = std::make_shared<MessageBoxSink>();
    env.timers = std::make_shared<Blocks::QtTimerSource>();
    env.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    env.makeWindow = &UpdateWindow::make;
    return env;
}

} // namespace UpdaterSetup
