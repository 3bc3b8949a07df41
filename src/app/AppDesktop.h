#pragma once
// What App asks of the window system beyond its own objects: the program's front/back state,
// the active window, the keyboard focus, and showing the windows its factory made. The widget
// one (AppDesktopQt) lives with the main window, the one without a display in AppDefaults; App
// links no widget toolkit, so its registry, discovery and tick run without a display.

#include "app/MenuCommandTarget.h"

class QObject;

class AppDesktop {
public:
    virtual ~AppDesktop() = default;
    // The program came to the front (true) or left it: the toggles' colours follow and the front
    // window is repainted.
    virtual void setActive(bool active) = 0;
    // The active window when it serves menu items of its own; nullptr otherwise.
    [[nodiscard]] virtual MenuCommandTarget *activeCommandTarget() = 0;
    // Takes the keyboard focus from the widget that has it.
    virtual void clearFocus() = 0;
    // Shows a window App's window factory made.
    virtual void showWindow(QObject *window) = 0;
    // Repaints it at once.
    virtual void repaintWindow(QObject *window) = 0;
    // Raises it and makes it the active window.
    virtual void bringToFront(QObject *window) = 0;
};
