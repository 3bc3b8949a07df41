#include "platform/overlay/QtWindowExtents.h"

#include "platform/window/LiveFrame.h"

#include <QWidget>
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

QRect QtWindowExtents::outerRect() const
{
    return LiveFrame::outerRect(*mWindow);
}

QRect QtWindowExtents::contentRect() const
{
    return mWindow->geometry();
}

void QtWindowExtents::moveOuterTo(int x, int y)
{
    const QMargins margins = LiveFrame::margins(*mWindow);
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
