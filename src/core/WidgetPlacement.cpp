/*
 * Measures and moves a real QWidget for the position helpers, taking the content rectangle from
 * Qt's geometry and the outer one from WindowExtensions.
 */
#include "core/WidgetPlacement.h"

#include "core/WindowExtensions.h"

#include <QWidget>
#include <stdexcept>

WidgetPlacement::WidgetPlacement(QWidget *window) : m_window(window)
{
    if (!window)
        throw std::invalid_argument("WidgetPlacement: no window");
}

QString WidgetPlacement::title() const
{
    return m_window->windowTitle();
}

QRect WidgetPlacement::contentRect() const
{
    return m_window->geometry();
}

void WidgetPlacement::setContentRect(const QRect &rect)
{
    m_window->setGeometry(rect);
}

QRect WidgetPlacement::outerRect() const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    WindowExtensions::GetWindowRect(m_window, left, top, right, bottom);
    // Right and bottom are exclusive, so edges at 100 and 900 give a width of 800.
    return QRect(left, top, right - left, bottom - top);
}
