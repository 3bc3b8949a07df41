#include "platform/overlay/QtWindowExtents.h"

#include <QWidget>
#include <stdexcept>

QtWindowExtents::QtWindowExtents(QWidget *window) : m_window(window)
{
    if (!window)
        throw std::invalid_argument("QtWindowExtents: no window");
}

QString QtWindowExtents::title() const
{
    return m_window->windowTitle();
}

QRect QtWindowExtents::outerRect() const
{
    return m_window->frameGeometry();
}

QRect QtWindowExtents::contentRect() const
{
    return m_window->geometry();
}

void QtWindowExtents::moveOuterTo(int x, int y)
{
    // For a top-level widget move() places the frame's corner, not the content's.
    m_window->move(x, y);
}

void QtWindowExtents::setContentSize(int width, int height)
{
    m_window->resize(width, height);
}
