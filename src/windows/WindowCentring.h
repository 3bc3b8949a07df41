#pragma once
// Where the secondary windows open: centred over the window in front (the one the command came
// from) or on the main screen, measured by outer rectangles, frames included.

class QWidget;

namespace WindowCentring {

// The window a new window is placed over: the active window unless it is window itself; while
// the program is not the active one, its visible main window; null when there is neither.
[[nodiscard]] QWidget *frontWindow(const QWidget *window);

// Centres window over parent now (before it is shown, with the frame parent has) and once more
// when the window manager has framed it, whose frame may differ from the one it was measured
// with. Nothing after parent is gone. A null window or parent throws std::invalid_argument.
void centreOver(QWidget *window, QWidget *parent);

// centreOver the front window; without one the window manager places the window.
void centreOverFrontWindow(QWidget *window);

// Centres window in the available area of the main (primary) screen, now and once more when
// the window manager has framed it; until then it is measured with the frame of the window in
// front, which the same manager draws. A null window throws std::invalid_argument.
void centreOnMainScreen(QWidget *window);

} // namespace WindowCentring
