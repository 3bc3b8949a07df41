/*
 * Lets the placement code read and move a real widget: geometry calls act on the content, while
 * the outer rectangle comes from the live frame.
 */
#include "core/gui/WidgetPlacement.h"

#include "core/gui/WindowExtensions.h"

#include <QWidget>
#include <stdexcept>

WidgetPlacement::WidgetPlacement(QWidget *window) : mWindow(window)
{
    if (!window)
        throw std::invalid_argument("WidgetPlacement: no window");
}

QString WidgetPlacement::title() const
{
    return mWindow->windowTitle();
}

QRect WidgetPlacement::contentRect() const
{
    return mWindow->geometry();
}

void WidgetPlacement::setContentRect(const QRect &rect)
{
    mWindow->setGeometry(rect);
}

QRect WidgetPlacement::outerRect() const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    WindowExtensions::GetWindowRect(mWindow, left, top, right, bottom);
    // The right and bottom edges are exclusive, so edges 100 and 500 give a width of 400.
    return QRect(left, top, right - left, bottom - top);
}
