#pragma once
// PrefManager's window positions for real windows, measured on the live screens. See
// PrefManager.h for the keys and the clamp.

#include <QString>

class QWidget;

namespace PrefManager {

// Stores the window's place (and size with saveSize) under name, or under its title when name
// is empty. Throws std::invalid_argument for a null window.
void SetWindowPosition(QWidget *window, bool saveSize, const QString &name = QString());

// Restores the saved place (and size with restoreSize) and pulls the window onto the screen it
// lands on. False, window untouched, when nothing was saved or the saved screen is gone.
bool GetWindowPosition(QWidget *window, bool restoreSize, const QString &name = QString());

} // namespace PrefManager
