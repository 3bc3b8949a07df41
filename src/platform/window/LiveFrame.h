#pragma once
// A top-level widget's frame as the window system reports it now: QWindow::frameMargins(), which
// the X11 plugin rereads after a _NET_FRAME_EXTENTS or geometry change. The widget's own
// frameGeometry() keeps the frame it saw at its last move or resize, which may be from before the
// window manager published it.

#include <QMargins>
#include <QRect>

class QWidget;

namespace LiveFrame {

// The live margins of the widget's native window; null when it has none (yet).
[[nodiscard]] QMargins margins(const QWidget &window);

// The content rectangle grown by the live margins; QWidget::frameGeometry() while there are none.
[[nodiscard]] QRect outerRect(const QWidget &window);

} // namespace LiveFrame
