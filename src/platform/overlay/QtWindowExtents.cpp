#include "platform/overlay/QtWindowExtents.h"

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
    return mWindow->frameGeometry();
}

QRect QtWindowExtents::contentRect() const
{
    return mWindow->geometry();
}

void QtWindowExtents::moveOuterTo(int x, int y)
{
    // For a top-level widget move() places the frame's corner, not the content's.
    mWindow->move(x, y);
}

void QtWindowExtents::setContentSize(int width, int height)
{
    mWindow->resize(width, height);
}
