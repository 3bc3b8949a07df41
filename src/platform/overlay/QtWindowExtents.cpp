#include "platform/overlay/QtWindowExtents.h"

#include <QWidget>
#include <QWindow>
#include <stdexcept>

QtWindowExtents::QtWindowExtents(QWidget *window) : mWindow(window)
{
    if (!window)
        throw std::invalid_argument("QtWindowExtents: no window");
}

QString QtWindowExtents::title() const
{
    return mWindow->windowTitle();
}

namespace {
// The native window's frame margins as the window system reports them now. The widget's own
// frameGeometry() keeps the frame it saw at its last move or resize, which may be from before
// the window manager published it.
QMargins liveMargins(const QWidget *window)
{
    const QWindow *native = window->windowHandle();
    return native ? native->frameMargins() : QMargins();
}
} // namespace

QRect QtWindowExtents::outerRect() const
{
    const QMargins margins = liveMargins(mWindow);
    return margins.isNull() ? mWindow->frameGeometry() : mWindow->geometry().marginsAdded(margins);
}

QRect QtWindowExtents::contentRect() const
{
    return mWindow->geometry();
}

void QtWindowExtents::moveOuterTo(int x, int y)
{
    const QMargins margins = liveMargins(mWindow);
    if (margins.isNull() || !mWindow->isVisible()) {
        // For a top-level widget move() places the frame's corner, not the content's; before
        // the window is shown the window manager is asked to put the frame there itself.
        mWindow->move(x, y);
        return;
    }
    mWindow->setGeometry(QRect(QPoint(x + margins.left(), y + margins.top()), mWindow->size()));
}

void QtWindowExtents::setContentSize(int width, int height)
{
    mWindow->resize(width, height);
}
