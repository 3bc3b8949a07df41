/*
 * Takes a window's frame from its native window's margins, and falls back on Qt's stored frame
 * geometry while those are all zero.
 */
#include "platform/window/LiveFrame.h"

#include <QWidget>
#include <QWindow>

namespace LiveFrame {

QMargins margins(const QWidget &window)
{
    const QWindow *native = window.windowHandle();
    return native ? native->frameMargins() : QMargins();
}

QRect outerRect(const QWidget &window)
{
    const QMargins live = margins(window);
    return live.isNull() ? window.frameGeometry() : window.geometry().marginsAdded(live);
}

} // namespace LiveFrame
