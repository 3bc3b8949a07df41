#include "framewick/OuterWindowPlacement.h"

#include "platform/overlay/WindowExtents.h"

OuterWindowPlacement::OuterWindowPlacement(WindowExtents &window) : m_window(window) {}

QString OuterWindowPlacement::title() const
{
    return m_window.title();
}

QRect OuterWindowPlacement::contentRect() const
{
    return m_window.contentRect();
}

void OuterWindowPlacement::setContentRect(const QRect &rect)
{
    m_window.setContentSize(rect.width(), rect.height());
}

QRect OuterWindowPlacement::outerRect() const
{
    return m_window.outerRect();
}

int OuterWindowPlacement::trueLeft() const
{
    return outerRect().left();
}

int OuterWindowPlacement::trueTop() const
{
    return outerRect().top();
}

int OuterWindowPlacement::trueWidth() const
{
    return outerRect().width();
}

int OuterWindowPlacement::trueHeight() const
{
    return outerRect().height();
}

void OuterWindowPlacement::SetWindowPos(int x, int y)
{
    m_window.moveOuterTo(x, y);
}

void OuterWindowPlacement::setTrueLeft(int value)
{
    SetWindowPos(value, trueTop());
}

void OuterWindowPlacement::setTrueTop(int value)
{
    SetWindowPos(trueLeft(), value);
}

void OuterWindowPlacement::setTrueWidth(int value)
{
    const int frame = trueWidth() - m_window.contentRect().width();
    m_window.setContentSize(value - frame, m_window.contentRect().height());
}

void OuterWindowPlacement::setTrueHeight(int value)
{
    const int frame = trueHeight() - m_window.contentRect().height();
    m_window.setContentSize(m_window.contentRect().width(), value - frame);
}
