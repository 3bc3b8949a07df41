#pragma once
// The mouse on an overlay as the window system delivers it: a press goes to the overlay's window
// under the point, and the moves and the release of that hold to the same window, wherever the
// pointer is then (the overlay may have moved or given the window up since).

#include "platform/overlay/OverlayWindow.h"

#include <QTest>
#include <QWidget>

namespace OverlayMouse {

// The point (overlay pixels) in window's own pixels.
inline QPoint localTo(const OverlayWindow &overlay, const QWidget &window, QPoint point)
{
    return point - (window.pos() - QPoint(overlay.Left(), overlay.Top()));
}

// Presses at point; the window that took the press, or null where the overlay has none.
inline QWidget *press(OverlayWindow &overlay, QPoint point)
{
    const OverlayWindow::WindowPoint at = overlay.windowAt(point);
    if (at.window)
        QTest::mousePress(at.window, Qt::LeftButton, {}, at.local);
    return at.window;
}

inline void move(const OverlayWindow &overlay, QWidget *window, QPoint point)
{
    QTest::mouseMove(window, localTo(overlay, *window, point));
}

inline void release(const OverlayWindow &overlay, QWidget *window, QPoint point)
{
    QTest::mouseRelease(window, Qt::LeftButton, {}, localTo(overlay, *window, point));
}

} // namespace OverlayMouse
