#pragma once
// PrefManager's window positions for real windows, measured on the live screens. See
// PrefManager.h for the keys and the clamp.

#include <QString>
#include <functional>
#include <memory>

class FramingHost;
class QWidget;

namespace PrefManager {

// Stores the window's place (and size with saveSize) under name, or under its title when name
// is empty. Stores nothing while the window is not framed yet (IsFramed): its place then is not
// the one it is about to take. Throws std::invalid_argument for a null window.
void SetWindowPosition(QWidget *window, bool saveSize, const QString &name = QString());

// Restores the saved place (and size with restoreSize) and pulls the window onto the screen it
// lands on. False, window untouched, when nothing was saved or the saved screen is gone.
bool GetWindowPosition(QWidget *window, bool restoreSize, const QString &name = QString());

// GetWindowPosition for a window that is still being set up. The saved top and height include
// the frame, which a window manager adds only once the window is mapped (until then the frame
// measures 0, and a restore would put the window one title bar higher and taller on every
// start). So the restore runs through WhenFramed. Throws std::invalid_argument for a null window.
void GetWindowPositionWhenShown(QWidget *window, bool restoreSize, const QString &name = QString());

// Runs action once the window has been framed: exposed and with its frame margins known (see
// FramingWatch for when that is and for the bounded waits), one turn of the event loop later.
// Runs it once more when the margins change soon after (a frame that arrives late), never
// after the window is gone. host defaults to the real window system (QtFramingHost).
// Throws std::invalid_argument for a null window.
void WhenFramed(QWidget *window, std::function<void()> action, std::shared_ptr<FramingHost> host = nullptr);

// False while a WhenFramed action on the window has yet to run on its final frame; true for a
// window that is framed, or was never waited for.
[[nodiscard]] bool IsFramed(const QWidget *window);

} // namespace PrefManager
