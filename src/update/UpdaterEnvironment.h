#pragma once
// Everything the update engine and its window reach outside themselves, handed in at start-up.
// forThisMachine() gives the real ones; tests build their own.

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class OfferWindow;
class UserRegistry;
class Resolver;
class SystemProxy;
class MessageSink;
class ReleaseNotesPreparer;
namespace Blocks {
class TimerSource;
}

namespace UpdaterEngine {

class Engine;

struct Environment {
    std::shared_ptr<UserRegistry> registry;
    std::shared_ptr<Resolver> resolver;
    std::shared_ptr<SystemProxy> proxy;
    std::shared_ptr<MessageSink> messages;
    // The update window's timers (the Cancel button's delay).
    std::shared_ptr<Blocks::TimerSource> timers;
    // App.ExecutableFile's name: on this platform the program's name as the desktop shows it.
    QString executableName;
    // App.ShortVersion: the running program's version.
    QString shortVersion;
    // The user's preferences folder, where "Updater.log" is written; created when missing.
    QString preferencesFolder;
    // The certificate authorities every transfer trusts in place of the system store (a PEM
    // file); empty in the program,
    // set by tests that run their own server. Verification itself is never switched off.
    QString caFile;
    // Starts the written installer as a process of its own, without arguments; false and an
    // error code when it could not be started.
    std::function<bool(const QString &path, int &errorCode)> launch;
    // The framework's ordinary quit.
    std::function<void()> quit;
    // Opens a clicked release-notes link outside the program (only http and https get here).
    std::function<void(const QUrl &)> openUrl;
    // Makes the hidden update window for an offer; the window owns itself (see OfferWindow).
    std::function<OfferWindow *(Engine &)> makeWindow;
    // What makes the window's release notes ready to show, off the GUI thread: one for the
    // program, made by its start-up object.
    std::shared_ptr<ReleaseNotesPreparer> releaseNotes;

    // The real services that need no display: the INI registry, the system resolver, the
    // environment's proxy, QCoreApplication's name and quit, QProcess::startDetached,
    // GenericConfigLocation for the log. The message boxes, the window's timers, the desktop's
    // browser and the window itself come from the windows' library (UpdaterSetup).
    [[nodiscard]] static Environment forThisMachine();
};

} // namespace UpdaterEngine
