#pragma once
// Framewick's program: the platform set-up (xcb under X, no high-DPI scaling and none of Qt's scale
// factors, so that overlay pixels are screen pixels), the application object and the event loop. The link to
// Glintar Control is handed in, so that a test driver can stand in for it; null uses the logging stand-in
// that says no link exists.

#include <QByteArray>
#include <functional>

namespace fw {

class App;
class FramewickIPC;

// Runs Framewick to its end and returns the exit code. Call from main() only. started, when
// given, is handed the application object once start-up is done (a driver that stands in for
// the receiver hooks in there).
int runFramewick(int argc, char *argv[], FramewickIPC *ipc, const std::function<void(App &)> &started = {});

// The environment settings that must be made before the GUI application exists.
void prepareFramewickPlatform();

// The platform plug-in Framewick runs on, from QT_QPA_PLATFORM and DISPLAY: xcb whenever an X
// display is named, as the overlay needs it, but a screenless platform (offscreen, minimal)
// that was asked for stays, so that a run meant to be headless never opens a window anywhere.
QByteArray framewickPlatform(const QByteArray &configured, const QByteArray &display);

} // namespace fw
