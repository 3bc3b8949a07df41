#pragma once
// The parent window of every secondary window, dialog and message box of the program. A Wayland
// compositor places a window over its transient parent (the program cannot place itself there)
// and gives it no buttons of its own; under X the program still centres its windows itself.

class QWidget;

namespace SecondaryWindowParent {

// Gives window, about to be shown, a transient parent when it has none and is one of the
// program's own top-level windows (not a menu, a tool tip or mainWindow itself). A modal one
// gets the window in front, which it blocks; any other one mainWindow, so that a window kept for
// the run stays with the main window whichever window it was first opened from.
void give(QWidget &window, QWidget &mainWindow);

} // namespace SecondaryWindowParent
