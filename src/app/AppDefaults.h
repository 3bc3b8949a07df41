#pragma once
// App's defaults: for each neighbour the environment leaves empty, one that does what can be
// done without it and says in the log what is missing, so a program or test without that piece
// still runs and the log tells why a user's action did nothing. App fills every empty service
// with these when it is made; each App has its own, so each says a missing piece once.
#include <memory>

class AppDesktop;
class AppWindowHost;
class AskUser;
class BugReporterHost;
class CompanionLinkHost;
class UpdaterHost;

namespace AppDefaults {

// Every message goes to the log, at level 2; a caution is taken as Cancel.
[[nodiscard]] std::shared_ptr<AskUser> ask();
// No window system: nothing to repaint or focus; the first window that should be shown says so.
[[nodiscard]] std::shared_ptr<AppDesktop> desktop();
// No companion: status 3 (not running), the frame colour 0x3F3F3F on output screen 0; a show
// fails at once and says so.
[[nodiscard]] std::shared_ptr<CompanionLinkHost> companion();
// Installs nothing; an unhandled exception is logged, the recent log written out, and the
// process ends with exit code 1 (off the GUI thread the exception is handed there first).
[[nodiscard]] std::shared_ptr<BugReporterHost> bugReporter();
// Logs the feed it is given and each check asked for.
[[nodiscard]] std::shared_ptr<UpdaterHost> updater();
// No application windows (the About window says so; the preferences request says so where it
// is made); web pages open in the default browser.
[[nodiscard]] std::shared_ptr<AppWindowHost> windows();

} // namespace AppDefaults
