#pragma once
// PrefManager's window positions for real windows, measured on the live screens. See
// PrefManager.h for the keys and the clamp.

#include <QString>
#include <functional>

class QWidget;

namespace PrefManager {

// Stores the window's place (and size with saveSize) under name, or under its title when name
// is empty. Throws std::invalid_argument for a null window.
void SetWindowPosition(QWidget *window, bool saveSize, const QString &name = QString());

// Restores the saved place (and size with restoreSize) and pulls the window onto the screen it
// lands on. False, window untouched, when nothing was saved or the saved screen is gone.
bool GetWindowPosition(QWidget *window, bool restoreSize, const QString &name = QString());

// GetWindowPosition for a window that is still being set up. The saved top and height include
// the frame, which a window manager adds only once the window is mapped (until then the frame
// measures 0, and a restore would put the window one title bar higher and taller on every
// start). So the restore runs when the window is first exposed, or at once when it already is.
// Throws std::invalid_argument for a null window.
void GetWindowPositionWhenShown(QWidget *window, bool restoreSize, const QString &name = QString());

// Runs action once the window has been framed, which is when its place may be measured or
// restored by the outer rectangle: at the window's first exposure (one turn of the event loop
// later), or at once when it is already shown. Runs it at most once, and never after the window
// is gone. Throws std::invalid_argument for a null window.
void WhenFramed(QWidget *window, std::function<void()> action);

} // namespace PrefManager
