#pragma once
// What the position helpers need of a real window: its outer rectangle (frame and title bar
// included), the screen it mostly lies on, and the "true" outer values (see WindowPlacement).
// All values are desktop points; Qt has already divided out the screen's scale factor.
// A null window throws std::invalid_argument.

class QWidget;

namespace WindowExtensions {

// The window's outer rectangle: its content grown by the frame margins the window system
// reports now (QWidget::frameGeometry() while there are none); right and bottom exclusive.
void GetWindowRect(const QWidget *window, int &left, int &top, int &right, int &bottom);

// Moves the window so that its outer rectangle is centred over parent's (as GetWindowRect
// measures both), kept inside the available area of parent's screen where it fits. A window the
// window manager has not framed yet is taken to get the parent's frame. A null window or parent
// throws std::invalid_argument.
void CentreOver(QWidget *window, const QWidget *parent);

// Index of the live screen the window's content mostly lies on (ScreenGeometry::FindBestScreen).
int FindBestScreen(const QWidget *window);

int TrueLeft(const QWidget *window);
int TrueTop(const QWidget *window);
int TrueWidth(const QWidget *window);
int TrueHeight(const QWidget *window);

// Each changes one of the window's own left, top, width or height, keeping the frame as it is.
void SetTrueLeft(QWidget *window, int value);
void SetTrueTop(QWidget *window, int value);
void SetTrueWidth(QWidget *window, int value);
void SetTrueHeight(QWidget *window, int value);

} // namespace WindowExtensions
